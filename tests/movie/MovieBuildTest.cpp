// Building a pipeline for each kind of file: outcome, size, length and the diagnostic line.
#include <gtest/gtest.h>

#include "movie/MovieSource.h"
#include "testkit/FlicFiles.h"
#include "testkit/TestSupport.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/movie/TraceCapture.h"

using namespace moviefixtures;

namespace {

struct BuildCase {
    const Movie* movie;
    bool loadAudio;
    HRESULT result;
    int width, height;
    const char* line;  // diagnostic line a failure writes
    SourceFailure failure;
};

const char kNoSource[] = "Could not add source filter to graph!  (hr==VFW_E_NOT_FOUND)";

const BuildCase kCases[] = {
    {&kAvi, true, S_OK, kWidth, kHeight, nullptr, SourceFailure::None},
    {&kMp4, true, S_OK, kWidth, kHeight, nullptr, SourceFailure::None},
    {&kWebm, true, S_OK, kWidth, kHeight, nullptr, SourceFailure::None},
    {&kMpg, true, S_OK, kWidth, kHeight, nullptr, SourceFailure::None},
    {&kAvi, false, S_OK, kWidth, kHeight, nullptr, SourceFailure::None},
    {&kSilentMp4, true, S_OK, kWidth, kHeight, nullptr, SourceFailure::None},
    {&kSilentMp4, false, S_OK, kWidth, kHeight, nullptr, SourceFailure::None},
    // Sound alone plays, and there is no picture.
    {&kAudioOnly, true, S_OK, 0, 0, nullptr, SourceFailure::None},
    {&kAudioOnly, false, E_FAIL, 0, 0, "Could not connect pins!  hr=0x80040217",
     SourceFailure::NoVideoStream},
    {&kTextAvi, true, E_FAIL, 0, 0, kNoSource, SourceFailure::UnknownType},
    // GStreamer's own message rides on the line.
    {&kMissing, true, E_FAIL, 0, 0,
     "Could not add source filter to graph!  hr=0x80070002: ", SourceFailure::NotFound},
};

std::string Name(const testing::TestParamInfo<BuildCase>& info) {
    return std::string(info.param.movie->kind) + (info.param.loadAudio ? "WithSound" : "Silent");
}

}  // namespace

class MovieBuildTest : public testing::TestWithParam<BuildCase> {};

TEST_P(MovieBuildTest, BuildsOrFailsWithItsDiagnostic) {
    const BuildCase& c = GetParam();
    std::string path = Path(*c.movie);
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the fixtures";
    TraceCapture trace;
    MovieSource movie;
    ASSERT_EQ(movie.Build(path.c_str(), c.loadAudio), c.result) << trace.All();
    EXPECT_EQ(movie.GetBuildFailure(), c.failure) << trace.All();
    // Every line ends in a plain newline added by the trace itself, never a carriage return.
    EXPECT_EQ(trace.All().find('\r'), std::string::npos) << trace.All();
    int width = 1234, height = 5678;
    EXPECT_EQ(movie.GetVideoWidth(&width), S_OK);
    EXPECT_EQ(movie.GetVideoHeight(&height), S_OK);
    if (SUCCEEDED(c.result)) {
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_NEAR(movie.GetDuration(), 4.0, 0.1);
        double position = -1.0;
        EXPECT_EQ(movie.GetPosition(&position), S_OK);
        EXPECT_NEAR(position, 0.0, 0.001);  // the file's own clock may start elsewhere
        EXPECT_FALSE(movie.IsRunning());
    } else {
        // Nothing built: the caller's values stay as they were, nothing answers.
        EXPECT_EQ(width, 1234);
        EXPECT_EQ(height, 5678);
        EXPECT_TRUE(trace.HasLineStartingWith(c.line)) << trace.All();
        double position = 0.0;
        EXPECT_EQ(movie.GetPosition(&position), E_FAIL);
        EXPECT_EQ(movie.Pause(), E_FAIL);
        EXPECT_FALSE(movie.PollEvents());
    }
}

INSTANTIATE_TEST_SUITE_P(Files, MovieBuildTest, testing::ValuesIn(kCases), Name);

// A stream whose frames the chain refuses never prerolls: the build gives up once every
// stream has been shown and none could be linked, with its reason, rather than waiting out
// its time as though the file were merely slow.
TEST(MovieBuild, AVideoWhoseFramesCannotBeShownFailsAsUnplayable) {
    struct FlicCase {
        const char* what;
        unsigned width, height;
        HRESULT result;
        SourceFailure failure;
    };
    const FlicCase cases[] = {
        {"a FLIC of 320 x 200", 320, 200, S_OK, SourceFailure::None},
        {"a FLIC of 0 x 0", 0, 0, E_FAIL, SourceFailure::CannotPlay},
        {"a FLIC of 65535 x 65535", 65535, 65535, E_FAIL, SourceFailure::CannotPlay},
    };
    testsupport::TempDir dir;
    for (const FlicCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("animation.fli");
        testsupport::WriteBytes(path, testsupport::FlicWithOneBlackFrame(c.width, c.height));
        TraceCapture trace;
        MovieSource movie;
        EXPECT_EQ(movie.Build(path.c_str(), true), c.result) << trace.All();
        EXPECT_EQ(movie.GetBuildFailure(), c.failure) << trace.All();
    }
}

TEST(MovieBuild, ANewBuildReplacesTheOldPipeline) {
    MovieSource movie;
    ASSERT_EQ(movie.Build(Path(kAudioOnly).c_str(), true), S_OK);
    EXPECT_EQ(movie.GetVideoWidth(), 0);
    ASSERT_EQ(movie.Build(Path(kAvi).c_str(), true), S_OK);
    EXPECT_EQ(movie.GetVideoWidth(), kWidth);
    // A failed build leaves nothing: not even the size of the movie before it.
    ASSERT_EQ(movie.Build(Path(kMissing).c_str(), true), E_FAIL);
    int width = 7;
    movie.GetVideoWidth(&width);
    EXPECT_EQ(width, 7);
}
