// The player's side of the picture helper against a helper that misbehaves on purpose: every
// misbehaviour fails one decode with a reason, and the decode after it works.
#include <IL/il.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engine/ImageHelperClient.h"
#include "tests/imaged/RogueHelper.h"
#include "tests/imaged/TestPrograms.h"

namespace {

// The content does not matter to the rogue helper, which is told how to behave through the
// argument that otherwise carries the picture type.
const unsigned char kBytes[] = {1, 2, 3, 4};

DecodeFailure Decode(ImageHelperClient& client, unsigned behaviour, MappedPixels& pixels) {
    DecodeAnswer answer;
    return client.Decode(behaviour, false, 64, kBytes, sizeof kBytes, answer, pixels);
}

// Reads 16 bytes in a row, four per pixel. The expected pixel is given with its length because it
// contains zero bytes. A failed ASSERT leaves only this function, not the test that called it.
void ExpectRedTwoByTwo(ImageHelperClient& client) {
    MappedPixels pixels;
    DecodeAnswer answer;
    ASSERT_EQ(client.Decode(rogue::kGood, false, 64, kBytes, sizeof kBytes, answer, pixels),
              DecodeFailure::None);
    EXPECT_EQ(answer.usedWidth, 2u);
    EXPECT_EQ(answer.usedHeight, 2u);
    ASSERT_NE(pixels.data(), nullptr);
    for (int i = 0; i < 16; i += 4)
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pixels.data()) + i, 4),
                  std::string("\xff\0\0\xff", 4));
}

// The rogue alone, and the rogue handing every picture on to the libvips rogue: each
// misbehaviour is then the libvips helper's.
struct HelperPair {
    const char* what;
    const char* libvips;  // the libvips helper beside the tests, or none
    // Combined with the behaviour by a bitwise or, so one list of cases serves both helpers.
    unsigned flag;
};
const HelperPair kHelperPairs[] = {
    {"the light helper", nullptr, 0},
    {"the libvips helper", "duovue-rogue-libvips", rogue::kHandedOn},
};

std::string LibvipsHelper(const HelperPair& pair) {
    return pair.libvips != nullptr ? testprograms::Beside(pair.libvips) : std::string();
}

struct RogueCase {
    const char* what;
    unsigned behaviour;
    DecodeFailure failure;
    bool replaced;  // the helper is killed and a new one starts
};

TEST(ImageHelperClient, AMisbehavingHelperFailsOneDecodeWithAReasonAndTheNextOneWorks) {
    const RogueCase cases[] = {
        {"half an answer", rogue::kCutAnswer, DecodeFailure::HelperFailed, true},
        {"dies", rogue::kDieSilently, DecodeFailure::Damaged, true},
        {"crashes", rogue::kAbort, DecodeFailure::Damaged, true},
        {"size against memory", rogue::kSizeDisagrees, DecodeFailure::HelperFailed, true},
        {"never answers", rogue::kNeverAnswers, DecodeFailure::TookTooLong, true},
        {"unsealed memory", rogue::kUnsealed, DecodeFailure::HelperFailed, true},
        {"another request", rogue::kWrongSequence, DecodeFailure::HelperFailed, true},
        {"failure with a file", rogue::kFailureWithPixels, DecodeFailure::HelperFailed, true},
        {"two files", rogue::kTwoFiles, DecodeFailure::HelperFailed, true},
        {"an honest refusal", 1, DecodeFailure::Unsupported, false},
    };
    for (const HelperPair& pair : kHelperPairs) {
        SCOPED_TRACE(pair.what);
        // A limit of 500 ms keeps the case that never answers short.
        ImageHelperClient client(testprograms::Beside("duovue-rogue-imaged"), LibvipsHelper(pair),
                                 500);
        for (const RogueCase& c : cases) {
            SCOPED_TRACE(c.what);
            // A good decode before every case shows that the client recovered from the previous
            // one, and makes sure that a helper is running whose process can be compared
            // afterwards. The call after the loop does the same for the last case.
            ExpectRedTwoByTwo(client);
            const pid_t before = client.HelperProcess();
            ASSERT_GT(before, 0);
            const pid_t light = client.HelperProcess(ImageHelperClient::kLight);
            MappedPixels pixels;
            EXPECT_EQ(Decode(client, c.behaviour | pair.flag, pixels), c.failure);
            EXPECT_EQ(pixels.data(), nullptr);
            if (pair.flag != 0) {
                // The light helper did its part properly by handing the picture on, so the libvips
                // helper's misbehaviour must not cost it its process.
                EXPECT_EQ(client.HelperProcess(ImageHelperClient::kLight), light)
                    << "the light helper that handed the picture on is kept";
                const pid_t libvips = client.HelperProcess(ImageHelperClient::kLibvips);
                if (c.replaced) {
                    EXPECT_EQ(libvips, -1) << "a helper that misbehaved is kept";
                } else {
                    EXPECT_GT(libvips, 0);
                }
            } else if (c.replaced) {
                EXPECT_EQ(client.HelperProcess(), -1) << "a helper that misbehaved is kept";
                // Signal 0 delivers nothing and only tests whether the process exists. A dead
                // child that nobody has waited for still exists, so this also shows that the
                // helper was reaped.
                EXPECT_NE(kill(before, 0), 0) << "the helper that misbehaved is still alive";
            } else {
                // A refusal is a proper answer, so the same process must go on serving.
                EXPECT_EQ(client.HelperProcess(), before);
            }
        }
        ExpectRedTwoByTwo(client);
    }
}

// A picture handed on is decoded by the libvips helper, once; one the light helper answers
// itself never reaches it.
TEST(ImageHelperClient, OnlyAPictureHandedOnGoesToBothHelpers) {
    // Starting the libvips helper only when needed is what gives the -1 below its meaning: no
    // process may exist before a picture has been handed on.
    ImageHelperClient client(testprograms::Beside("duovue-rogue-imaged"),
                             testprograms::Beside("duovue-rogue-libvips"), 5000,
                             ImageHelperClient::LibvipsStart::WhenNeeded);
    MappedPixels pixels;
    ASSERT_EQ(Decode(client, rogue::kGood, pixels), DecodeFailure::None);
    EXPECT_EQ(client.RequestsSent(ImageHelperClient::kLibvips), 0u);
    EXPECT_EQ(client.HelperProcess(ImageHelperClient::kLibvips), -1);
    ASSERT_EQ(Decode(client, rogue::kGood | rogue::kHandedOn, pixels), DecodeFailure::None);
    // The light helper has seen both pictures, the libvips helper only the second.
    EXPECT_EQ(client.RequestsSent(ImageHelperClient::kLight), 2u);
    EXPECT_EQ(client.RequestsSent(ImageHelperClient::kLibvips), 1u);
    // After a picture was handed on, HelperProcess without an argument refers to the libvips
    // helper.
    EXPECT_EQ(client.HelperProcess(), client.HelperProcess(ImageHelperClient::kLibvips));
    ASSERT_NE(pixels.data(), nullptr);
    EXPECT_EQ(pixels.data()[0], 0xff);
}

// A decoder that takes three seconds, whatever the picture: a picture whose header declares a
// few pixels has about a second and fails; one that declares many has time enough.
TEST(ImageHelperClient, ADecodeHasTimeInProportionToThePixelsItsHeaderDeclares) {
    struct BudgetCase {
        const char* what;
        std::string bytes;
        DecodeFailure failure;
    };
    // The second bitmap declares 8000 x 5000 pixels, which at one bit each would take 5,000,000
    // bytes, but carries only 64. Its longer time can therefore come only from the header, not
    // from the amount of data.
    const BudgetCase cases[] = {
        {"a tiny ASCII bitmap", "P1\n4 4\n0 1 0 1\n1 0 1 0\n0 1 0 1\n1 0 1 0\n",
         DecodeFailure::TookTooLong},
        {"a bitmap that declares 40 megapixels", "P4\n8000 5000\n" + std::string(64, '\xAA'),
         DecodeFailure::None},
    };
    // PNM goes to the libvips helper where there is one.
    for (const HelperPair& pair : kHelperPairs) {
        SCOPED_TRACE(pair.what);
        ImageHelperClient client(testprograms::Beside("duovue-rogue-imaged"), LibvipsHelper(pair),
                                 ImageHelperClient::kDefaultTimeLimitMs);
        for (const BudgetCase& c : cases) {
            SCOPED_TRACE(c.what);
            // If the slow decoder fitted into the time for one pixel, the tiny bitmap would
            // succeed and the case would prove nothing.
            ASSERT_LT(ImageHelperClient::TimeLimitFor(1, ImageHelperClient::kDefaultTimeLimitMs),
                      int(rogue::kSlowPnmMs))
                << "the fixture must outlast a small picture's time";
            MappedPixels pixels;
            DecodeAnswer answer;
            // The client serves both cases, so requests are counted as a difference. Exactly one
            // means that a decode that ran out of time is not tried again.
            const unsigned before = client.RequestsSent();
            EXPECT_EQ(client.Decode(IL_PNM, false, 64,
                                    reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                    c.bytes.size(), answer, pixels),
                      c.failure);
            EXPECT_EQ(client.RequestsSent() - before, 1u);
        }
    }
}

// The budget is the decode's: a helper that takes longer to set itself up than a small
// picture's budget still decodes that picture, as its first.
TEST(ImageHelperClient, AHelperSlowToStartStillHasTheWholeBudgetForItsFirstDecode) {
    // Twice the budget of a one-pixel picture: if starting up counted towards the decode, this
    // first decode would be bound to fail.
    const std::string startMs = std::to_string(
        2 * ImageHelperClient::TimeLimitFor(1, ImageHelperClient::kDefaultTimeLimitMs));
    // A child process inherits the environment as it is when it starts, so the variable is set
    // before any client is made.
    ASSERT_EQ(setenv(rogue::kSlowStartVariable, startMs.c_str(), 1), 0);
    for (const HelperPair& pair : kHelperPairs) {
        SCOPED_TRACE(pair.what);
        ImageHelperClient client(testprograms::Beside("duovue-rogue-imaged"), LibvipsHelper(pair),
                                 ImageHelperClient::kDefaultTimeLimitMs,
                                 ImageHelperClient::LibvipsStart::WhenNeeded);
        const std::string tiny = "P1\n2 2\n0 1\n1 0\n";
        MappedPixels pixels;
        DecodeAnswer answer;
        EXPECT_EQ(
            client.Decode(IL_PNM, false, 64, reinterpret_cast<const unsigned char*>(tiny.data()),
                          tiny.size(), answer, pixels),
            DecodeFailure::None);
    }
    // Removed again so that helpers started by later tests are not delayed. The loop uses EXPECT,
    // so a failure there still reaches this line.
    unsetenv(rogue::kSlowStartVariable);
}

// Counts the entries of /proc/self/fd other than "." and "..". Reading the folder takes a
// descriptor that is listed as well, hence the one subtracted at the end.
int OpenDescriptors() {
    int count = 0;
    DIR* folder = opendir("/proc/self/fd");
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    closedir(folder);
    return count - 1;  // the folder's own
}

// Children of every thread of this process, from the kernel's list.
int ChildProcesses() {
    // The kernel lists a child under the thread that created it, so the lists of all threads are
    // added up. A list that cannot be opened adds nothing.
    int count = 0;
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
        for (pid_t pid; children >> pid;) ++count;
    }
    closedir(tasks);
    return count;
}

TEST(ImageHelperClient, AThousandDecodesWithACrashEveryTenthLeaveDescriptorsAndProcessesFlat) {
    ImageHelperClient client(testprograms::Beside("duovue-rogue-imaged"), 5000);
    MappedPixels pixels;
    // The first decode comes before the count, so that the descriptors for a running helper are
    // part of the baseline.
    ASSERT_EQ(Decode(client, rogue::kGood, pixels), DecodeFailure::None);
    const int descriptors = OpenDescriptors();
    int crashes = 0;
    for (int i = 0; i < 1000; ++i) {
        // Rounds 9, 19 and so on up to 999 crash, which makes 100 of them.
        const bool crash = i % 10 == 9;
        const DecodeFailure failure = Decode(client, crash ? rogue::kAbort : rogue::kGood, pixels);
        ASSERT_EQ(failure, crash ? DecodeFailure::Damaged : DecodeFailure::None) << i;
        crashes += crash;
    }
    EXPECT_EQ(crashes, 100);
    // The last round was a crash, so one more good decode brings a helper back; only then are the
    // descriptors comparable with the baseline.
    ASSERT_EQ(Decode(client, rogue::kGood, pixels), DecodeFailure::None);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // The one child allowed is the helper now in use.
    EXPECT_LE(ChildProcesses(), 1) << "helpers left behind";
}

TEST(ImageHelperClient, AHelperKilledDuringADecodeFailsItAndTheNextDecodeStartsANewOne) {
    // The limit of 20 seconds is far beyond the 200 ms after which the helper is killed, so the
    // decode fails through the helper's death and not through the time limit.
    ImageHelperClient client(testprograms::Beside("duovue-rogue-imaged"), 20000);
    // Started explicitly, so that the process to kill is known before the decode begins.
    client.Start();
    const pid_t helper = client.HelperProcess();
    ASSERT_GT(helper, 0);
    std::thread killer([helper] {
        // The decode below is waiting by then; if not, it still fails, as it must.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(helper, SIGKILL);
    });
    MappedPixels pixels;
    EXPECT_EQ(Decode(client, rogue::kNeverAnswers, pixels), DecodeFailure::Damaged);
    killer.join();
    ExpectRedTwoByTwo(client);
    EXPECT_NE(client.HelperProcess(), helper);
}

TEST(ImageHelperClient, AMissingHelperFailsTheDecodeAndNothingElse) {
    // Without a program to start, the decode reports HelperFailed, and no process is recorded.
    ImageHelperClient client(testprograms::Beside("no-such-helper"), 500);
    MappedPixels pixels;
    EXPECT_EQ(Decode(client, rogue::kGood, pixels), DecodeFailure::HelperFailed);
    EXPECT_EQ(client.HelperProcess(), -1);
}

}  // namespace
