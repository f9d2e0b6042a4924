// The statistics panel's lines as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/StatisticsLines.h"

namespace {

// Checks the text of the statistics panel, from whole panels down to single keyword lines and the
// length limit. Panel asks the formatter for each line index in turn and collects the lines it
// agrees to write, so a line left out moves the later ones up. The tests fill a snapshot, build
// the panel and compare text or positions in the result. No engine or window is needed.
std::vector<std::string> Panel(const overlay::StatisticsSnapshot& snapshot) {
    std::vector<std::string> lines;
    // One buffer serves all the lines, since push_back copies the text into a string before the
    // next call overwrites it.
    char text[kMaxTextLine];
    for (int i = 0; i < overlay::kStatisticsLineCount; ++i)
        if (overlay::FormatStatisticsLine(i, snapshot, text)) lines.push_back(text);
    return lines;
}

TEST(StatisticsLines, EveryLineAndValue) {
    // The switches here are the opposite of the snapshot's defaults, which are checked further
    // down, so both wordings of each are covered.
    overlay::StatisticsSnapshot s;
    s.fileName = "left.png";
    s.framesPerSecond = 59.94f;
    s.width = 640;
    s.height = 480;
    s.zoom = 1.5f;
    s.panX = 0.25f;
    s.panY = -0.5f;
    s.position = 12.5;
    s.duration = 120.0;
    s.speed = 2.0;
    s.playing = true;
    s.loop = false;
    s.forceSync = false;
    s.loadAudio = false;
    s.volume = -2500;
    s.format = ToInt(EnumFormat::VerticallyCombined);
    s.stereoType = ToInt(EnumStereoType::Sharp3D);
    s.swap = true;
    s.offset = 0.1f;
    const std::vector<std::string> expected = {
        "Filename: left.png",
        "FPS:      59.94",
        "Size:     640 x 480",
        "Viewing:  x 1.50 @ (0.25, -0.50)",
        "Position: 12.500000",
        "Duration: 120.000000",
        "Speed:    x 2.00",
        "State:    Playing",
        "Loop:     No",
        "Sync:     Don't care",
        "Audio:    Ignore",
        "Volume:   -2500",
        "Format:   Vertically combined",
        "Stereo:   Sharp3D",
        "Swapped:  Yes",
        "Offset:   0.10",
    };
    EXPECT_EQ(Panel(s), expected);
    // A movie that stopped on an error adds the reason as a last line.
    s.failure = "its stream failed while playing";
    // The same snapshot is used again with just the reason added, so the first 16 lines must stay
    // as they were.
    std::vector<std::string> failed = expected;
    failed.push_back("Failure:  its stream failed while playing");
    EXPECT_EQ(Panel(s), failed);

    overlay::StatisticsSnapshot defaults;
    const std::vector<std::string> panel = Panel(defaults);
    // Stops the test on a wrong count, because the fixed indexes below would otherwise name other
    // lines or run past the end. Without a failure text the panel has 16 lines.
    ASSERT_EQ(panel.size(), 16u);
    EXPECT_EQ(panel[7], "State:    Stop");
    EXPECT_EQ(panel[8], "Loop:     Yes");
    EXPECT_EQ(panel[9], "Sync:     Force");
    EXPECT_EQ(panel[10], "Audio:    Load");
    EXPECT_EQ(panel[14], "Swapped:  No");
}

TEST(StatisticsLines, KeywordLinesOfEveryValue) {
    const char* formats[] = {"Format:   Separate movies", "Format:   Horizontally combined",
                             "Format:   Horizontally combined and compressed",
                             "Format:   Vertically combined",
                             "Format:   Vertically combined and compressed"};
    const char* types[] = {"Stereo:   Left only",
                           "Stereo:   Right only",
                           "Stereo:   Anagryph",
                           "Stereo:   Horizontal split",
                           "Stereo:   Vertical split",
                           "Stereo:   Horizontal interleaved",
                           "Stereo:   Vertical interleaved",
                           "Stereo:   Sharp3D",
                           "Stereo:   Quad-buffer",
                           "Stereo:   Checkerboard"};
    // The tables are indexed by enum value, so their order matters. A value added to either enum's
    // count stops the build here until its text is added, and the loops below cannot run past the
    // arrays.
    static_assert(std::size(formats) == kFormatCount && std::size(types) == kStereoTypeCount);
    for (int i = 0; i < kFormatCount; ++i) EXPECT_STREQ(overlay::FormatKeywordLine(i), formats[i]);
    for (int i = 0; i < kStereoTypeCount; ++i)
        EXPECT_STREQ(overlay::StereoKeywordLine(i), types[i]);
}

TEST(StatisticsLines, OutOfRangeFormatAndStereoLinesAreLeftOut) {
    struct Case {
        std::int32_t format, stereoType;
        std::size_t lines;
        // The line at index 12, where Format stands in a full panel, followed by Stereo at 13 and
        // Swapped at 14.
        const char* thirteenth;
    };
    // Each bad value costs one of the 16 lines. Without Format, Stereo moves up to index 12;
    // without Stereo, Format stays there; without both, 14 lines remain and Swapped moves from 14
    // to 12. The values cover the first one past the end as well as negative ones.
    const Case cases[] = {
        {kFormatCount, ToInt(EnumStereoType::LeftOnly), 15, "Stereo:   Left only"},
        {-1, ToInt(EnumStereoType::LeftOnly), 15, "Stereo:   Left only"},
        {ToInt(EnumFormat::Separated), kStereoTypeCount, 15, "Format:   Separate movies"},
        {7, -3, 14, "Swapped:  No"},
    };
    for (const Case& c : cases) {
        overlay::StatisticsSnapshot s;
        s.format = c.format;
        s.stereoType = c.stereoType;
        const std::vector<std::string> panel = Panel(s);
        ASSERT_EQ(panel.size(), c.lines) << c.format << " " << c.stereoType;
        EXPECT_EQ(panel[12], c.thirteenth);
        // The last line must survive in each case, which shows that a refused line is skipped and
        // does not end the panel.
        EXPECT_EQ(panel.back(), "Offset:   0.00");
    }
}

TEST(StatisticsLines, TextLineIsCutAt1023Characters) {
    const std::string name(2000, 'n');
    char text[kMaxTextLine];
    overlay::FormatTextLine(text, "Filename: %s", name.c_str());
    // The label takes 10 characters, so 1013 of the 2000 letters fit. The cut text is still
    // terminated, or building a string from it would read past the end.
    EXPECT_EQ(std::string(text), "Filename: " + name.substr(0, 1023 - 10));
}

}  // namespace
