// The real picture helper: how it limits itself, what it answers for pictures that are not
// whole or too large, and that the player replaces it when it is gone.
#include <IL/il.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/ImageHelperClient.h"
#include "engine/ImageTypes.h"
#include "protocol/ImageCheck.h"
#include "testkit/SanitizedBuild.h"
#include "testkit/TestSupport.h"
#include "tests/imaged/TestPrograms.h"

namespace {

using testsupport::Picture;
using testsupport::TempDir;

std::string Bytes(const std::string& path) {
    return testsupport::ReadBytes(path);
}

DecodeFailure Decode(ImageHelperClient& client, unsigned ilType, const std::string& bytes,
                     DecodeAnswer& answer, MappedPixels& pixels) {
    return client.Decode(ilType, true, 4096, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), answer, pixels);
}

std::string StatusLine(pid_t pid, const std::string& file, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return line;
    return "";
}

std::string Squeezed(std::string line) {
    std::string out;
    for (char c : line)
        if (c != ' ' && c != '\t') out += c;
    return out;
}

class ImageHelperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Picture picture(5, 3, {10, 200, 30});
        picture.at(0, 0) = {255, 0, 0};  // top left
        ASSERT_TRUE(testsupport::SavePicture(picture, dir.File("good.png")));
        good = Bytes(dir.File("good.png"));
    }
    TempDir dir;
    std::string good;
};

TEST_F(ImageHelperTest, TheHelperIsFoundBesideTheProgram) {
    EXPECT_EQ(FindImageHelper(), testprograms::Beside("duovue-imaged"));
}

// The libraries the dynamic loader brings in with a program, one per line.
std::string LoadedLibraries(const std::string& program) {
    std::string out;
    if (FILE* pipe = popen(("ldd '" + program + "' 2>&1").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// The image library and the forty-odd libraries it pulls in are loaded by the helper alone:
// the players start a good deal sooner without them.
TEST_F(ImageHelperTest, OnlyTheHelperLoadsTheImageLibrary) {
    EXPECT_NE(LoadedLibraries(FindImageHelper()).find("libIL.so"), std::string::npos);
    for (const char* program : {"Duolite", "Duovue", "DuvuCtrl.so"}) {
        SCOPED_TRACE(program);
        const std::string libraries = LoadedLibraries(testprograms::Beside(program));
        ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
        for (const char* library : {"libIL.so", "libILU.so", "libILUT.so"})
            EXPECT_EQ(libraries.find(library), std::string::npos) << library;
    }
}

// The light helper starts without libvips and the libraries it brings; the helper beside it
// has them.
TEST_F(ImageHelperTest, OnlyTheHelperBesideTheLightOneLoadsLibvips) {
    const std::string libvipsHelper = LibvipsHelperBeside(FindImageHelper());
    EXPECT_EQ(libvipsHelper, testprograms::Beside("duovue-imaged-vips"));
    const std::string light = LoadedLibraries(FindImageHelper());
    ASSERT_NE(light.find("libc.so"), std::string::npos) << light;
    EXPECT_EQ(light.find("libvips"), std::string::npos) << light;
    EXPECT_NE(LoadedLibraries(libvipsHelper).find("libvips.so"), std::string::npos);
}

TEST_F(ImageHelperTest, TheHelperDecodesBottomRowFirstIntoOpaqueRgba) {
    ImageHelperClient client(FindImageHelper());
    DecodeAnswer answer;
    MappedPixels pixels;
    ASSERT_EQ(Decode(client, IL_PNG, good, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(answer.width, 5u);
    EXPECT_EQ(answer.height, 3u);
    ASSERT_NE(pixels.data(), nullptr);
    const unsigned char* topLeft = pixels.data() + 2 * 5 * 4;  // row 0 is the bottom row
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(topLeft), 4),
              std::string("\xff\0\0\xff", 4));
    EXPECT_EQ(pixels.data()[1], 200);
    EXPECT_EQ(pixels.data()[3], 255);
}

// An RGBA PNG, row 0 the top row, every pixel `fill` but the top left one `corner`.
std::string RgbaPng(const std::string& path, int width, int height, const unsigned char (&fill)[4],
                    const unsigned char (&corner)[4]) {
    std::vector<unsigned char> rgba(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::copy(fill, fill + 4, &rgba[i]);
    // The library's rows go bottom first: the top left pixel is the first of the last row.
    std::copy(corner, corner + 4, &rgba[std::size_t(height - 1) * width * 4]);
    ilInit();
    ILuint image = ilGenImage();
    ilBindImage(image);
    ilTexImage(width, height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, rgba.data());
    ilSetInteger(IL_ORIGIN_MODE, IL_ORIGIN_LOWER_LEFT);
    ilEnable(IL_FILE_OVERWRITE);
    const bool saved = ilSave(IL_PNG, path.c_str()) == IL_TRUE;
    ilDeleteImages(1, &image);
    return saved ? Bytes(path) : std::string();
}

// The player's artwork keeps its alpha and is never scaled; a user's picture is opaque, and
// fitted into the largest side.
TEST_F(ImageHelperTest, AlphaIsKeptOnlyWhenAskedAndSuchAPictureIsNeverScaled) {
    const std::string clear =
        RgbaPng(dir.File("clear.png"), 4, 2, {10, 20, 30, 0}, {200, 100, 50, 128});
    ASSERT_FALSE(clear.empty());
    const std::string wide = RgbaPng(dir.File("wide.png"), 128, 4, {1, 2, 3, 40}, {1, 2, 3, 40});
    ASSERT_FALSE(wide.empty());
    ImageHelperClient client(FindImageHelper());
    auto decode = [&](const std::string& bytes, unsigned largest, bool keepAlpha,
                      DecodeAnswer& answer, MappedPixels& pixels) {
        return client.Decode(IL_PNG, false, largest,
                             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             answer, pixels, keepAlpha);
    };
    auto texel = [](const MappedPixels& pixels, std::size_t index) {
        const unsigned char* t = pixels.data() + index * 4;
        return std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) +
               "," + std::to_string(t[3]);
    };
    DecodeAnswer answer;
    MappedPixels pixels;
    ASSERT_EQ(decode(clear, 64, true, answer, pixels), DecodeFailure::None);
    ASSERT_EQ(answer.usedWidth, 4u);
    EXPECT_EQ(texel(pixels, 4), "200,100,50,128") << "the top left, in the last row";
    EXPECT_EQ(texel(pixels, 0), "10,20,30,0");
    ASSERT_EQ(decode(clear, 64, false, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(texel(pixels, 4), "200,100,50,255") << "opaque when not asked";

    EXPECT_EQ(decode(wide, 64, true, answer, pixels), DecodeFailure::TooLarge);
    ASSERT_EQ(decode(wide, 64, false, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(answer.usedWidth, 64u);
    ASSERT_EQ(decode(wide, 128, true, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(texel(pixels, 127), "1,2,3,40");

    // A picture without alpha asked to keep it comes opaque.
    ASSERT_EQ(decode(good, 64, true, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(pixels.data()[3], 255);
}

TEST_F(ImageHelperTest, PicturesStillHeldKeepTheirPixelsWhileTheNextOnesDecode) {
    // As the two eyes of a camera's file: decoded one after the other, then read together.
    const testsupport::Rgb colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    std::string files[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(testsupport::SavePicture(Picture(6, 4, colours[i]), dir.File("c.png")));
        files[i] = Bytes(dir.File("c.png"));
    }
    ImageHelperClient client(FindImageHelper());
    DecodeAnswer answer;
    MappedPixels held[3];
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Decode(client, IL_PNG, files[i], answer, held[i]), DecodeFailure::None);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(held[i].data(), nullptr);
            EXPECT_EQ(held[i].data()[0], colours[i].r);
            EXPECT_EQ(held[i].data()[1], colours[i].g);
            EXPECT_EQ(held[i].data()[2], colours[i].b);
        }
        for (MappedPixels& pixels : held) pixels.Reset();
    }
}

TEST_F(ImageHelperTest, APictureOverTheLargestSideIsScaledToFitByAveraging) {
    // 256 x 128: fine vertical stripes on the left half, solid blue on the right, and a red
    // top row; fitted into 64 it becomes 64 x 32, four by four pixels to a texel.
    Picture picture(256, 128, {0, 0, 255});
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            picture.at(x, y) = x % 2 ? testsupport::Rgb{255, 255, 255} : testsupport::Rgb{0, 0, 0};
    picture.Fill(0, 0, 256, 4, {255, 0, 0});
    ASSERT_TRUE(testsupport::SavePicture(picture, dir.File("stripes.png")));
    ImageHelperClient client(FindImageHelper());
    DecodeAnswer answer;
    MappedPixels pixels;
    const std::string bytes = Bytes(dir.File("stripes.png"));
    ASSERT_EQ(client.Decode(IL_PNG, true, 64, reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size(), answer, pixels),
              DecodeFailure::None);
    EXPECT_EQ(answer.width, 256u);
    EXPECT_EQ(answer.usedWidth, 64u);
    EXPECT_EQ(answer.usedHeight, 32u);
    auto texel = [&](unsigned x, unsigned y) {
        const unsigned char* t = pixels.data() + (std::size_t(y) * 64 + x) * 4;
        return std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]) +
               "," + std::to_string(t[3]);
    };
    EXPECT_EQ(texel(0, 0), "128,128,128,255") << "stripes average to grey, not alias";
    EXPECT_EQ(texel(31, 10), "128,128,128,255");
    EXPECT_EQ(texel(32, 0), "0,0,255,255");
    EXPECT_EQ(texel(63, 30), "0,0,255,255");
    EXPECT_EQ(texel(5, 31), "255,0,0,255") << "the top row stays on top";
}

void ExpectLimitsAndOwnDescriptors(pid_t helper) {
    EXPECT_EQ(Squeezed(StatusLine(helper, "status", "NoNewPrivs:")), "NoNewPrivs:1");
#ifndef SANITIZED_BUILD
    EXPECT_EQ(Squeezed(StatusLine(helper, "status", "Seccomp:")), "Seccomp:2");
    EXPECT_NE(StatusLine(helper, "limits", "Max address space").find("3221225472"),
              std::string::npos);
#endif
    EXPECT_EQ(Squeezed(StatusLine(helper, "limits", "Max core file size")),
              "Maxcorefilesize00bytes");
    EXPECT_EQ(Squeezed(StatusLine(helper, "limits", "Max open files")), "Maxopenfiles3232files");
    // Its memory files count in no address space: each is capped by the file size instead.
    EXPECT_EQ(Squeezed(StatusLine(helper, "limits", "Max file size")),
              "Maxfilesize536870912536870912bytes");
    // No capabilities, even when the player runs as root.
    for (const char* set : {"CapInh:", "CapPrm:", "CapEff:", "CapAmb:"})
        EXPECT_EQ(Squeezed(StatusLine(helper, "status", set)), set + std::string(16, '0'));
    if (geteuid() == 0) {
        EXPECT_EQ(Squeezed(StatusLine(helper, "status", "CapBnd:")),
                  "CapBnd:" + std::string(16, '0'));
    }

    const std::string folder = "/proc/" + std::to_string(helper) + "/fd";
    DIR* fds = opendir(folder.c_str());
    ASSERT_NE(fds, nullptr) << folder;
    std::set<std::string> targets;
    while (dirent* entry = readdir(fds)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        char target[512] = {};
        readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (fd > 3) targets.insert(target);
    }
    closedir(fds);
    // Beyond the standard three and its socket, only the memory file of its pictures.
    for (const std::string& target : targets)
        EXPECT_EQ(target.rfind("/memfd:duovue-picture", 0), 0u) << target;
}

TEST_F(ImageHelperTest, EachHelperRunsWithItsLimitsAndOnlyItsOwnDescriptors) {
    ASSERT_TRUE(testsupport::SavePicture(Picture(5, 3, {10, 200, 30}), dir.File("good.tga")));
    const std::string targa = Bytes(dir.File("good.tga"));
    // A descriptor this process leaves open across exec, as a careless host might.
    const int leaked = open(dir.File("good.png").c_str(), O_RDONLY);
    ASSERT_GE(leaked, 0);
    ImageHelperClient client(FindImageHelper());
    DecodeAnswer answer;
    MappedPixels pixels;
    ASSERT_EQ(Decode(client, IL_TGA, targa, answer, pixels), DecodeFailure::None);
    ASSERT_EQ(Decode(client, IL_PNG, good, answer, pixels), DecodeFailure::None);
    close(leaked);
    for (ImageHelperClient::Helper helper :
         {ImageHelperClient::kLight, ImageHelperClient::kLibvips}) {
        SCOPED_TRACE(helper);
        ASSERT_GT(client.HelperProcess(helper), 0);
        ExpectLimitsAndOwnDescriptors(client.HelperProcess(helper));
    }
}

TEST_F(ImageHelperTest, TheDecodersMemoryKeptForTheNextPictureGoesBackOnceTheHelperIsIdle) {
#ifdef SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizers' allocator holds freed memory back on purpose";
#endif
    // 2400 x 1500: the image library's rows take 10 MB, more than the helper keeps in its
    // heap anyway.
    ASSERT_TRUE(testsupport::SavePicture(Picture(2400, 1500, {9, 8, 7}), dir.File("large.tga")));
    const std::string large = Bytes(dir.File("large.tga"));
    ImageHelperClient client(FindImageHelper());
    DecodeAnswer answer;
    MappedPixels pixels;
    ASSERT_EQ(Decode(client, IL_TGA, large, answer, pixels), DecodeFailure::None);
    ASSERT_EQ(Decode(client, IL_TGA, large, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(pixels.data()[0], 9);
    const pid_t helper = client.HelperProcess();
    auto anonymousKb = [helper] {
        return std::atol(Squeezed(StatusLine(helper, "status", "RssAnon:")).c_str() + 8);
    };
    const long kept = anonymousKb();
    long now = kept;
    for (int wait = 0; wait < 40 && now > kept - 8 * 1024; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        now = anonymousKb();
    }
    EXPECT_LT(now, kept - 8 * 1024) << "kB still held after " << kept << " kB";
    ASSERT_EQ(Decode(client, IL_TGA, large, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(client.HelperProcess(), helper);
}

TEST_F(ImageHelperTest, AHelperKilledBetweenDecodesIsReplacedByTheNextDecode) {
    ImageHelperClient client(FindImageHelper());
    DecodeAnswer answer;
    MappedPixels pixels;
    ASSERT_EQ(Decode(client, IL_PNG, good, answer, pixels), DecodeFailure::None);
    const pid_t first = client.HelperProcess();
    ASSERT_EQ(kill(first, SIGKILL), 0);
    // Gone, though not yet collected: as a helper killed a while before the next picture.
    siginfo_t gone{};
    ASSERT_EQ(waitid(P_PID, id_t(first), &gone, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(Decode(client, IL_PNG, good, answer, pixels), DecodeFailure::None);
    EXPECT_NE(client.HelperProcess(), first);
    EXPECT_NE(pixels.data(), nullptr);
}

// Runs a shell command in which SRC and OUT stand for the two files; true when it succeeded.
bool Convert(std::string command, const std::string& source, const std::string& target) {
    for (auto [word, path] : {std::pair<const char*, std::string>{"SRC", source}, {"OUT", target}})
        command.replace(command.find(word), 3, "'" + path + "'");
    return std::system(command.c_str()) == 0;
}

struct RouteCase {
    const char* name;         // its extension gives the type the request names
    const char* make;         // from the source PNG, as Convert runs it
    unsigned light, libvips;  // the requests each helper gets
};

// Each picture goes to the helper that reads it and is decoded once; only a JPEG that the light
// helper does not read itself goes to both, the light one having read no more than its header.
// A show of plain photos never starts the libvips helper when it is started only when needed.
TEST_F(ImageHelperTest, EachPictureGoesToTheHelperThatReadsIt) {
#define ICC "/usr/share/color/icc/ghostscript/"
    const RouteCase cases[] = {
        {"plain.jpg", "convert SRC -quality 90 JPEG:OUT", 1, 0},
        {"progressive.jpg", "convert SRC -interlace JPEG JPEG:OUT", 1, 0},
        {"grey.jpg", "convert SRC -colorspace gray JPEG:OUT", 1, 0},
        {"plain.bmp", "convert SRC BMP3:OUT", 1, 0},
        {"plain.tga", "convert SRC -type TrueColor TGA:OUT", 1, 0},
        {"plain.pam", "convert SRC PAM:OUT", 1, 0},
        // The libvips helper starts with the first of these.
        {"plain.png", "convert SRC PNG24:OUT", 0, 1},
        {"png.tga", "convert SRC PNG24:OUT", 0, 1},
        {"plain.tif", "convert SRC TIFF:OUT", 0, 1},
        {"cmyk.jpg", "convert SRC -colorspace CMYK JPEG:OUT", 1, 1},
        {"ycck.jpg", "convert SRC -colorspace CMYK -sampling-factor 2x2 JPEG:OUT", 1, 1},
        {"a98.jpg", "convert SRC -profile " ICC "srgb.icc -profile " ICC "a98.icc JPEG:OUT", 1, 1},
    };
#undef ICC
    Picture picture(40, 30, {30, 160, 90});
    picture.Fill(0, 0, 20, 15, {220, 40, 40});
    ASSERT_TRUE(testsupport::SavePicture(picture, dir.File("source.png")));
    ImageHelperClient client(FindImageHelper(), ImageHelperClient::kDefaultTimeLimitMs,
                             ImageHelperClient::LibvipsStart::WhenNeeded);
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(Convert(c.make, dir.File("source.png"), path));
        const std::string bytes = Bytes(path);
        const unsigned light = client.RequestsSent(ImageHelperClient::kLight),
                       libvips = client.RequestsSent(ImageHelperClient::kLibvips);
        DecodeAnswer answer;
        MappedPixels pixels;
        const ImageTypeEntry* type = FindImageType(c.name);
        ASSERT_EQ(client.Decode(type->ilType, type->flip, 4096,
                                reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                answer, pixels),
                  DecodeFailure::None);
        EXPECT_EQ(answer.width, 40u);
        // The block in one corner stands out from the rest of its column, whatever the colours.
        const unsigned char* top = pixels.data() + 29 * 40 * 4;
        const unsigned char* bottom = pixels.data();
        EXPECT_GT(std::abs(top[0] - bottom[0]) + std::abs(top[1] - bottom[1]), 60);
        EXPECT_EQ(client.RequestsSent(ImageHelperClient::kLight) - light, c.light);
        EXPECT_EQ(client.RequestsSent(ImageHelperClient::kLibvips) - libvips, c.libvips);
        if (client.RequestsSent(ImageHelperClient::kLibvips) == 0) {
            EXPECT_EQ(client.HelperProcess(ImageHelperClient::kLibvips), -1);
        }
    }
}

// Started after the first picture instead, the libvips helper is up before a picture needs it,
// and takes that picture without a start of its own.
TEST_F(ImageHelperTest, TheLibvipsHelperCanStartInTheBackgroundAfterTheFirstPicture) {
    ASSERT_TRUE(testsupport::SavePicture(Picture(16, 8, {10, 200, 30}), dir.File("first.jpg")));
    const std::string photo = Bytes(dir.File("first.jpg"));
    ImageHelperClient client(FindImageHelper(), ImageHelperClient::kDefaultTimeLimitMs,
                             ImageHelperClient::LibvipsStart::AfterFirstPicture);
    client.Start();
    EXPECT_EQ(client.HelperProcess(ImageHelperClient::kLibvips), -1) << "before any picture";
    DecodeAnswer answer;
    MappedPixels pixels;
    ASSERT_EQ(Decode(client, IL_JPG, photo, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(client.RequestsSent(ImageHelperClient::kLibvips), 0u);
    pid_t started = -1;
    for (int wait = 0; wait < 400 && started <= 0; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        started = client.HelperProcess(ImageHelperClient::kLibvips);
    }
    ASSERT_GT(started, 0);
    ASSERT_EQ(Decode(client, IL_PNG, good, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(client.HelperProcess(ImageHelperClient::kLibvips), started);
}

// Without a libvips helper, the light one takes every picture and refuses those it would hand
// on, with a reason.
TEST_F(ImageHelperTest, WithoutTheLibvipsHelperTheLightOneRefusesWhatItWouldHandOn) {
    ASSERT_TRUE(testsupport::SavePicture(Picture(16, 8, {10, 200, 30}), dir.File("first.jpg")));
    const std::string photo = Bytes(dir.File("first.jpg"));
    ImageHelperClient client(FindImageHelper(), "", ImageHelperClient::kDefaultTimeLimitMs);
    DecodeAnswer answer;
    MappedPixels pixels;
    EXPECT_EQ(Decode(client, IL_JPG, photo, answer, pixels), DecodeFailure::None);
    EXPECT_EQ(Decode(client, IL_PNG, good, answer, pixels), DecodeFailure::Unsupported);
    EXPECT_EQ(client.RequestsSent(ImageHelperClient::kLight), 2u);
    EXPECT_EQ(client.HelperProcess(ImageHelperClient::kLibvips), -1);
}

// A TIFF whose one strip declares a picture of width x height RGB pixels.
std::string Tiff(std::uint32_t width, std::uint32_t height) {
    std::string out("II*\0\x08\0\0\0", 8);
    auto u16 = [&out](unsigned v) { out += char(v & 255), out += char(v >> 8); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    struct Entry {
        unsigned tag, type;
        std::uint32_t value;
    };
    const Entry entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 8},
                             {259, 3, 1},     {262, 3, 2},      {273, 4, 200},
                             {277, 3, 3},     {278, 4, height}, {279, 4, 64}};
    u16(std::size(entries));
    for (const Entry& e : entries) {
        u16(e.tag), u16(e.type), u32(1);
        if (e.type == 3)
            u16(e.value), u16(0);
        else
            u32(e.value);
    }
    u32(0);
    out.resize(200, '\0');
    return out + std::string(64, '\x40');
}

// A PAM of the given header lines and `samples` bytes of samples.
std::string Pam(const std::string& lines, std::size_t samples) {
    return "P7\n" + lines + "ENDHDR\n" + std::string(samples, '\x40');
}

struct FailureCase {
    const char* what;
    unsigned ilType;
    std::string bytes;
    DecodeFailure failure;
};

TEST_F(ImageHelperTest, PicturesThatCannotBeShownFailWithAReasonAndTheHelperStays) {
    const FailureCase cases[] = {
        // The helper runs the player's structure checks again: it trusts no client either.
        {"a PNG cut short", IL_PNG, good.substr(0, good.size() / 2), DecodeFailure::Damaged},
        {"noise as a JPEG", IL_JPG, std::string(5000, '\x5a'), DecodeFailure::Damaged},
        {"a GIF declaring 51143 x 51143", IL_GIF, "GIF89a" + std::string(40, '\xc7'),
         DecodeFailure::TooLarge},
        // No header check reads a TIFF's size: the helper learns it from the library.
        {"a TIFF of 12000 x 12000", IL_TIF, Tiff(12000, 12000), DecodeFailure::TooLarge},
        {"a TIFF of 4 x 4 without its samples", IL_TIF, Tiff(4, 4).substr(0, 220),
         DecodeFailure::Damaged},
        // A PAM's header: every number once and in bounds, a standard tuple type at its own
        // depth, nothing else, and every sample it promises.
        {"a PAM of 20000 x 20000 with a few samples", kPamImageType,
         Pam("WIDTH 20000\nHEIGHT 20000\nDEPTH 3\nMAXVAL 255\n", 64), DecodeFailure::Damaged},
        {"a PAM whose width comes twice", kPamImageType,
         Pam("WIDTH 2\nHEIGHT 2\nWIDTH 2\nDEPTH 1\nMAXVAL 255\n", 4), DecodeFailure::Damaged},
        {"a PAM without its largest value", kPamImageType, Pam("WIDTH 2\nHEIGHT 2\nDEPTH 1\n", 4),
         DecodeFailure::Damaged},
        {"a PAM whose largest value is 65536", kPamImageType,
         Pam("WIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 65536\n", 8), DecodeFailure::Damaged},
        {"a PAM of RGB one sample deep", kPamImageType,
         Pam("WIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nTUPLTYPE RGB\n", 4), DecodeFailure::Damaged},
        {"a PAM with a keyword of its own", kPamImageType,
         Pam("WIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nCOLOUR 1\n", 4), DecodeFailure::Damaged},
        {"a PAM whose header never ends", kPamImageType,
         "P7\nWIDTH 2\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\n" + std::string(64, '\x40'),
         DecodeFailure::Damaged},
        {"a PAM without all its samples", kPamImageType,
         Pam("WIDTH 4\nHEIGHT 4\nDEPTH 3\nMAXVAL 65535\n", 95), DecodeFailure::Damaged},
        {"a PAM of five samples a tuple", kPamImageType,
         Pam("WIDTH 2\nHEIGHT 2\nDEPTH 5\nMAXVAL 255\n", 20), DecodeFailure::Unsupported},
    };
    ASSERT_TRUE(testsupport::SavePicture(Picture(5, 3, {10, 200, 30}), dir.File("good.jpg")));
    const std::string photo = Bytes(dir.File("good.jpg"));
    ImageHelperClient client(FindImageHelper());
    DecodeAnswer answer;
    MappedPixels pixels;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both helpers run, whichever of them the case goes to.
        ASSERT_EQ(Decode(client, IL_PNG, good, answer, pixels), DecodeFailure::None);
        ASSERT_EQ(Decode(client, IL_JPG, photo, answer, pixels), DecodeFailure::None);
        const pid_t light = client.HelperProcess(ImageHelperClient::kLight),
                    libvips = client.HelperProcess(ImageHelperClient::kLibvips);
        EXPECT_EQ(Decode(client, c.ilType, c.bytes, answer, pixels), c.failure);
        EXPECT_EQ(client.HelperProcess(ImageHelperClient::kLight), light);
        EXPECT_EQ(client.HelperProcess(ImageHelperClient::kLibvips), libvips);
    }
}

// Inputs on which the fuzzer found the image library crashing or corrupting its heap (the
// first byte picks the type, as in the fuzz target). The helper takes the blow: each decode
// ends, with whatever answer, and the next one works.
TEST_F(ImageHelperTest, InputsThatBreakTheImageLibraryAreContainedInTheHelper) {
    const char* const types[] = {"a.bmp", "a.gif", "a.jpg", "a.pnm", "a.png", "a.psd",
                                 "a.psp", "a.sgi", "a.tga", "a.tif", "a.raw"};
    ImageHelperClient client(FindImageHelper());
    DecodeAnswer answer;
    MappedPixels pixels;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DUOVUE_LIBRARY_FAULTS)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = Bytes(entry.path().string());
        ASSERT_GT(bytes.size(), 1u);
        const ImageTypeEntry* type = FindImageType(types[unsigned(bytes[0]) % std::size(types)]);
        Decode(client, type->ilType, bytes.substr(1), answer, pixels);
        EXPECT_EQ(Decode(client, IL_PNG, good, answer, pixels), DecodeFailure::None);
        ++inputs;
    }
    EXPECT_GE(inputs, 5);
}

}  // namespace
