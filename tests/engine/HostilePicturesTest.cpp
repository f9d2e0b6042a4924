// Pictures that break or exhaust the picture helper, opened the way the front ends open them:
// through the engine, with a real GL context and the real helper. The player keeps going and
// says why each one failed.
#include <IL/il.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/ImageDecoder.h"
#include "engine/ImageHelperClient.h"
#include "engine/PicturePrefetch.h"
#include "engine/StereoEngine.h"
#include "platform/Trace.h"
#include "protocol/ImageCheck.h"
#include "testkit/GLTestWindow.h"
#include "testkit/SanitizedBuild.h"

namespace {

using testsupport::Picture;

// A number of kilobytes from a line of /proc/<pid>/status ("VmRSS:  1234 kB").
long StatusKb(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + (pid > 0 ? std::to_string(pid) : std::string("self")) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

int OpenDescriptors() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (dirent* entry = readdir(fds)) count += entry->d_name[0] != '.';
    closedir(fds);
    return count;
}

// A GIF of width x height whose `frames` frames are each 2 x 2. A decoder that makes every
// frame a whole picture of the screen's size asks for gigabytes for a file of a few hundred
// bytes that declares an allowed size.
std::string ManyFramedGif(unsigned width, unsigned height, int frames) {
    std::string out = "GIF89a";
    auto u16 = [&out](unsigned v) { out += char(v & 255), out += char(v >> 8); };
    u16(width), u16(height);
    out += std::string("\x80\x00\x00", 3);              // two colours, global table
    out += std::string("\x00\x00\x00\xff\xff\xff", 6);  // black, white
    for (int i = 0; i < frames; ++i) {
        out += std::string("\x21\xf9\x04\x00\x00\x00\x00\x00", 8);  // graphic control
        out += '\x2c', u16(0), u16(0), u16(2), u16(2), out += '\0';
        out += std::string("\x02\x02\x84\x51\x00", 5);  // four pixels, compressed
    }
    return out + ';';
}

// A run-length coded TGA of width x height BGRA pixels of one colour: a few megabytes that
// decode into half a gigabyte, in about a second.
std::string LargeRleTga(unsigned width, unsigned height) {
    std::string out(18, '\0');
    out[2] = 10;  // run-length true colour
    auto put16 = [&out](std::size_t at, unsigned v) {
        out[at] = char(v & 255);
        out[at + 1] = char(v >> 8);
    };
    put16(12, width);
    put16(14, height);
    out[16] = 32;
    out[17] = 8;  // eight bits of alpha, bottom row first
    const std::uint64_t pixels = std::uint64_t(width) * height;
    out.reserve(out.size() + std::size_t(pixels / 128 + 1) * 5);
    for (std::uint64_t done = 0; done < pixels;) {
        const unsigned run = unsigned(std::min<std::uint64_t>(128, pixels - done));
        out += char(0x80 | (run - 1));
        out += std::string("\x40\x80\xc0\xff", 4);
        done += run;
    }
    return out;
}

class HostilePicturesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<testsupport::GLTestWindow>(64, 64);
        ASSERT_TRUE(window->ok()) << "no GL window (Xvfb missing?)";
        good = dir.File("good.png");
        ASSERT_TRUE(testsupport::SavePicture(Picture(9, 6, {10, 200, 30}), good));
    }
    std::unique_ptr<testsupport::GLTestWindow> window;
    testsupport::TempDir dir;
    std::string good;
};

TEST_F(HostilePicturesTest, AnAnimationOfManyScreenSizedFramesShowsItsFirstInBoundedMemory) {
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers need the address space the helper is otherwise denied";
#endif
    // 10000 x 10000 is a size a picture may have; 40 frames of it would be 4 GB, over the
    // helper's 3 GB of address space. Only the first frame is shown, and only it is decoded.
    const std::string bytes = ManyFramedGif(10000, 10000, 40);
    ASSERT_EQ(
        CheckImageBytes(IL_GIF, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
        DecodeFailure::None)
        << "the engine's own checks must let it through to the helper";
    const std::string name = dir.File("frames.gif");
    testsupport::WriteBytes(name, bytes);
    StereoEngine engine;
    engine.InitGL();
    EXPECT_TRUE(engine.OpenSource(0, name.c_str(), true))
        << SourceFailureReason(engine.GetOpenFailure(0));
    const pid_t helper = SharedImageHelper().HelperProcess();
    ASSERT_GT(helper, 0);
    EXPECT_LT(StatusKb(helper, "VmPeak:"), 1L << 20) << "kB";
    EXPECT_TRUE(engine.OpenSource(0, good.c_str(), true));
    EXPECT_EQ(engine.GetSourceWidth(0), 9u);
    EXPECT_EQ(SharedImageHelper().HelperProcess(), helper);
}

TEST_F(HostilePicturesTest, AHelperKilledDuringADecodeFailsThatOpenAndTheNextOneWorks) {
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "without its address-space limit the helper would take 4 GB if not killed";
#endif
    // A decode that takes a second or so: 11000 x 11000 pixels of a few megabytes.
    const std::string name = dir.File("large.tga");
    testsupport::WriteBytes(name, LargeRleTga(11000, 11000));
    // A good picture of the same helper's formats before and after.
    const std::string targa = dir.File("good.tga");
    ASSERT_TRUE(testsupport::SavePicture(Picture(9, 6, {10, 200, 30}), targa));
    StereoEngine engine;
    engine.InitGL();
    ASSERT_TRUE(engine.OpenSource(0, targa.c_str(), true));
    const pid_t helper = SharedImageHelper().HelperProcess();
    ASSERT_GT(helper, 0);
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        // Killed once the decode is well under way: a quarter of a gigabyte of pixels.
        for (int wait = 0; wait < 4000 && !killed; ++wait) {
            if (StatusKb(helper, "VmRSS:") > 256 * 1024) killed = kill(helper, SIGKILL) == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    EXPECT_FALSE(engine.OpenSource(0, name.c_str(), true));
    killer.join();
    ASSERT_TRUE(killed) << "the decode ended before it could be killed";
    EXPECT_EQ(engine.GetOpenFailure(0), SourceFailure::DamagedPicture)
        << SourceFailureReason(engine.GetOpenFailure(0));
    EXPECT_TRUE(engine.OpenSource(0, targa.c_str(), true));
    EXPECT_EQ(engine.GetSourceWidth(0), 9u);
    EXPECT_NE(SharedImageHelper().HelperProcess(), helper);
}

TEST_F(HostilePicturesTest, AThousandOpensWithACrashEveryTenthLeaveMemoryAndDescriptorsFlat) {
    // An SGI picture that passes the engine's checks and crashes the old image library.
    const std::string fault = testsupport::ReadBytes(DUOVUE_LIBRARY_FAULTS "/fault-sgi-rle");
    ASSERT_GT(fault.size(), 1u);
    const std::string crash = dir.File("crash.sgi");
    testsupport::WriteBytes(crash, fault.substr(1));
    StereoEngine engine;
    engine.InitGL();
    auto open = [&](int i) {
        const bool crashes = i % 10 == 9;
        const bool opened = engine.OpenSource(0, (crashes ? crash : good).c_str(), true);
        EXPECT_EQ(opened, !crashes) << i;
        EXPECT_EQ(engine.GetOpenFailure(0),
                  crashes ? SourceFailure::DamagedPicture : SourceFailure::None)
            << i;
        return !::testing::Test::HasFailure();
    };
    // Whatever the first opens set up once (the helper, the media framework) is there before
    // anything is counted.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(open(i));
    const int descriptors = OpenDescriptors();
    const long memory = StatusKb(0, "VmRSS:");
    int helpers = 0;
    pid_t helper = SharedImageHelper().HelperProcess();
#ifdef SANITIZED_BUILD
    // Each crash starts a sanitized helper, ten times slower; fewer rounds show the same.
    constexpr int kOpens = 200;
#else
    constexpr int kOpens = 1000;
#endif
    for (int i = 0; i < kOpens; ++i) {
        ASSERT_TRUE(open(i));
        const pid_t now = SharedImageHelper().HelperProcess();
        helpers += now != helper && now > 0;
        helper = now;
    }
    EXPECT_GE(helpers, kOpens / 10 - 1)
        << "each crash takes its helper down; the next open starts one";
    EXPECT_EQ(OpenDescriptors(), descriptors);
#ifndef SANITIZED_BUILD
    // About half a megabyte of it is noise (and the failed movie attempts that follow each
    // picture that does not decode); a leak of a few kilobytes an open would show. The
    // sanitizers hold freed memory back on purpose, and find leaks themselves.
    EXPECT_LT(StatusKb(0, "VmRSS:") - memory, 4 * 1024) << "kB more after 1000 opens";
#else
    (void)memory;
#endif
}

// Opens that fail, each kind on its own: pictures the engine's checks refuse, one the helper
// refuses, and a file that only the movie path tries. Each goes on to a movie build that
// fails too, which is where a few kilobytes an open used to stay behind.
TEST_F(HostilePicturesTest, OpensThatFailLeaveMemoryAndDescriptorsFlat) {
    struct Case {
        const char* name;
        std::string bytes;
        bool toTheHelper;  // passes the engine's own checks
        SourceFailure failure;
    };
    const Case cases[] = {
        {"junk.gif", std::string(600, 'x'), false, SourceFailure::DamagedPicture},
        {"huge.gif", "GIF89a" + std::string(600, 'x'), false, SourceFailure::PictureTooLarge},
        {"cut.gif", ManyFramedGif(64, 64, 0).substr(0, 19) + std::string(600, 'x'), true,
         SourceFailure::DamagedPicture},
        {"junk.avi", std::string(600, 'x'), false, SourceFailure::UnknownType},
    };
    StereoEngine engine;
    engine.InitGL();
#ifdef SANITIZED_BUILD
    constexpr int kOpens = 100;
#else
    constexpr int kOpens = 500;
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.toTheHelper) {
            ASSERT_EQ(
                CheckImageBytes(IL_GIF, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                c.bytes.size()),
                DecodeFailure::None)
                << "the engine's own checks must let it through to the helper";
        }
        const std::string name = dir.File(c.name);
        testsupport::WriteBytes(name, c.bytes);
        auto open = [&] {
            const bool opened = engine.OpenSource(0, name.c_str(), true);
            const SourceFailure failure = engine.GetOpenFailure(0);
            EXPECT_FALSE(opened);
            EXPECT_EQ(failure, c.failure) << SourceFailureReason(failure);
            return !opened && failure == c.failure;
        };
        // What the first failures set up once (the helper, the media framework's plugins)
        // is there before anything is counted.
        for (int i = 0; i < 20; ++i) ASSERT_TRUE(open());
        const int descriptors = OpenDescriptors();
        for (int i = 0; i < kOpens; ++i) ASSERT_TRUE(open()) << i;
        EXPECT_EQ(OpenDescriptors(), descriptors);
#ifndef SANITIZED_BUILD
        // The allocator's arenas may still grow over the first batch, once, by a few hundred
        // kB on a loaded machine; a leak grows with every batch. So the second batch is
        // counted: a kilobyte an open would be half a megabyte, what is left of it is noise.
        const long memory = StatusKb(0, "VmRSS:");
        for (int i = 0; i < kOpens; ++i) ASSERT_TRUE(open()) << i;
        EXPECT_LT(StatusKb(0, "VmRSS:") - memory, 256) << "kB more after " << kOpens << " opens";
#endif
    }
}

// A picture decoded ahead (as a front end does while it sets up its window) and then opened:
// a decode that failed ahead is not run again for the same unchanged file, and every refusal
// leaves its reason in the trace.
TEST_F(HostilePicturesTest, ADecodeThatFailedAheadIsNotRunAgainByTheOpen) {
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        bool changedBeforeTheOpen;  // written anew between the decode ahead and the open
        unsigned requests;          // of the helper, ahead and at the open together
        SourceFailure failure;
        const char* traced;  // a line that says why, or nullptr for a picture that opens
    };
    const std::string cut = ManyFramedGif(64, 64, 0).substr(0, 19) + std::string(600, 'x');
    const Case cases[] = {
        {"damaged", "cut.gif", cut, false, 1, SourceFailure::DamagedPicture, "not decoded again"},
        {"damaged, then replaced", "cut.gif", cut, true, 2, SourceFailure::DamagedPicture,
         "picture not decoded"},
        {"no file of its type by its first bytes", "junk.gif", std::string(600, 'x'), false, 0,
         SourceFailure::DamagedPicture, "picture not read"},
        {"refused by the engine's own checks", "cut.png",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16), false, 0,
         SourceFailure::DamagedPicture, "refused before decoding"},
        {"too large by its header", "huge.gif", "GIF89a" + std::string(600, 'x'), false, 0,
         SourceFailure::PictureTooLarge, "refused before decoding"},
        {"a good picture", "good.png", testsupport::ReadBytes(good), false, 1, SourceFailure::None,
         nullptr},
    };
    std::vector<std::string> lines;
    const platform::TraceSink previous =
        platform::SetTraceSink([&lines](const std::string& line) { lines.push_back(line); });
    StereoEngine engine;
    engine.InitGL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir.File(c.name);
        testsupport::WriteBytes(name, c.bytes);
        lines.clear();
        const unsigned before = SharedImageHelper().RequestsSent();
        PrefetchPicture(name.c_str());
        if (c.changedBeforeTheOpen) {
            // Once the decode ahead has asked the helper, it has read the file: the open then
            // reads another.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (SharedImageHelper().RequestsSent() == before &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const std::string moved = name + ".new";
            testsupport::WriteBytes(moved, c.bytes);
            ASSERT_EQ(std::rename(moved.c_str(), name.c_str()), 0);
        }
        const bool opened = engine.OpenSource(0, name.c_str(), false);
        EXPECT_EQ(opened, c.failure == SourceFailure::None);
        EXPECT_EQ(engine.GetOpenFailure(0), c.failure);
        EXPECT_EQ(SharedImageHelper().RequestsSent() - before, c.requests);
        if (c.traced != nullptr) {
            bool found = false;
            for (const std::string& line : lines) found |= line.find(c.traced) != std::string::npos;
            EXPECT_TRUE(found) << "no trace line with \"" << c.traced << "\"";
        }
    }
    platform::SetTraceSink(previous);
}

}  // namespace
