/*
 * Checks the engine's stored settings and the small functions that choose texture sizes and read
 * GL's version and extension strings. InitGL is not called here, so no window or GL context is
 * needed. Settings go in through the engine's public setters and come back through its getters,
 * while Inspect shows internal state such as the pattern's dirty flag. Engines are local to their
 * tests, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/GLStrings.h"
#include "engine/StereoEngine.h"
#include "engine/TextureSize.h"
#include "engine/TextureSupport.h"
#include "testkit/EngineInspection.h"

namespace {

// Nothing is set before the checks, so a changed default shows up here. Other tests lean on these
// values: the cycles start from Separated and LeftOnly, and the 60 frames per second must drop to
// 0 once statistics are switched on.
TEST(EngineDefaults, NewEngineHasTheDocumentedSettings) {
    StereoEngine engine;
    EXPECT_EQ(engine.GetFormat(), ToInt(EnumFormat::Separated));
    EXPECT_EQ(engine.GetStereoType(), ToInt(EnumStereoType::LeftOnly));
    EXPECT_FLOAT_EQ(engine.GetZoom(), 1.0f);
    EXPECT_DOUBLE_EQ(engine.GetSpeed(), 1.0);
    EXPECT_TRUE(engine.GetLoop());
    EXPECT_TRUE(engine.GetForceSync());
    EXPECT_TRUE(engine.GetPlayOnLoad());
    EXPECT_TRUE(engine.GetKeepAspectRatio());
    EXPECT_FALSE(engine.GetStatistics());
    EXPECT_FALSE(engine.GetSwap());
    EXPECT_FALSE(engine.GetTransition());
    EXPECT_EQ(engine.GetPlayControl(), ToInt(EnumPlayControl::Auto));
    EXPECT_EQ(engine.GetVolume(), 0);
    EXPECT_EQ(Inspect(engine).GetViewportWidth(), 640);
    EXPECT_EQ(Inspect(engine).GetViewportHeight(), 480);
    EXPECT_STREQ(engine.GetStatisticsFontName(), "Courier");
    EXPECT_EQ(engine.GetStatisticsFontHeight(), 16);
    EXPECT_STREQ(engine.GetFileName(0), "none");
    EXPECT_STREQ(engine.GetFileName(1), "none");
    EXPECT_STREQ(engine.GetBaseDirectory(), "");
    EXPECT_FLOAT_EQ(Inspect(engine).GetFramesPerSecond(), 60.0f);
    EXPECT_EQ(Inspect(engine).GetKnobPosition(), -1000);
    EXPECT_FALSE(Inspect(engine).IsGLInitialised());
    float r, g, b;
    engine.GetEyeColor(0, r, g, b);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. Comparing tuples checks the three channels at once.
    EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{1.0f, 0.0f, 0.0f}));
    engine.GetEyeColor(1, r, g, b);
    EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{0.0f, 0.0f, 1.0f}));
    engine.GetBaseColor(r, g, b);
    EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{0.0f, 0.0f, 0.0f}));
    engine.GetStatisticsColor(r, g, b);
    EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{1.0f, 1.0f, 1.0f}));
}

TEST(EngineCycles, FormatCycleVisitsEveryLayoutAndReturns) {
    StereoEngine engine;
    // A new engine starts at Separated, so the list begins with the layout after it and ends with
    // Separated, which closes the circle in five steps.
    const std::int32_t expected[] = {
        ToInt(EnumFormat::HorizontallyCombined),
        ToInt(EnumFormat::HorizontallyCombinedAndCompressed), ToInt(EnumFormat::VerticallyCombined),
        ToInt(EnumFormat::VerticallyCombinedAndCompressed), ToInt(EnumFormat::Separated)};
    for (std::int32_t next : expected) {
        engine.CycleFormat();
        EXPECT_EQ(engine.GetFormat(), next);
    }
    EXPECT_FALSE(Inspect(engine).IsPatternDirty())
        << "a format change must not rebuild the stencil";
    // 17 matches no layout. The setter takes it as it is, and the cycle must leave it there rather
    // than jump back to a known layout.
    engine.SetFormat(17);
    engine.CycleFormat();
    EXPECT_EQ(engine.GetFormat(), 17) << "values outside the enumeration are left alone";
}

TEST(EngineCycles, StereoTypeCycleReachesQuadBufferOnlyWhenAvailable) {
    for (bool quad : {false, true}) {
        StereoEngine engine;
        engine.SetQuadBufferAvailable(quad);
        std::vector<std::int32_t> seen;
        // Ten steps from LeftOnly. With quad buffer there are ten types, so the tenth step lands
        // on LeftOnly again; without it the circle is nine long, and the tenth step is already the
        // second visit to RightOnly.
        for (int i = 0; i < 10; ++i) {
            engine.CycleStereoType();
            seen.push_back(engine.GetStereoType());
        }
        std::vector<std::int32_t> expected = {ToInt(EnumStereoType::RightOnly),
                                              ToInt(EnumStereoType::Anagryph),
                                              ToInt(EnumStereoType::HorizontallySplitted),
                                              ToInt(EnumStereoType::VerticallySplitted),
                                              ToInt(EnumStereoType::HorizontallyInterLeaved),
                                              ToInt(EnumStereoType::VerticallyInterLeaved),
                                              ToInt(EnumStereoType::Sharp3D)};
        // Checkerboard follows Quad Buffer, whether or not the cycle passes through it.
        if (quad) {
            expected.push_back(ToInt(EnumStereoType::QuadBuffer));
            expected.push_back(ToInt(EnumStereoType::Checkerboard));
            expected.push_back(ToInt(EnumStereoType::LeftOnly));
        } else {
            expected.push_back(ToInt(EnumStereoType::Checkerboard));
            expected.push_back(ToInt(EnumStereoType::LeftOnly));
            expected.push_back(ToInt(EnumStereoType::RightOnly));
        }
        EXPECT_EQ(seen, expected) << "quad buffer available: " << quad;
    }
    StereoEngine engine;
    // The same rule as for formats, tried with a value below the enumeration.
    engine.SetStereoType(-3);
    engine.CycleStereoType();
    EXPECT_EQ(engine.GetStereoType(), -3);
}

// The dirty flag says that the stencil pattern has to be rebuilt. The two interleaved types,
// Sharp3D and Checkerboard set it; the others leave it clear, even after a resize.
TEST(EngineCycles, StencilTypesAndResizeMarkThePatternDirty) {
    struct Case {
        std::int32_t type;
        bool dirty;
    };
    const Case cases[] = {{ToInt(EnumStereoType::LeftOnly), false},
                          {ToInt(EnumStereoType::RightOnly), false},
                          {ToInt(EnumStereoType::Anagryph), false},
                          {ToInt(EnumStereoType::HorizontallySplitted), false},
                          {ToInt(EnumStereoType::VerticallySplitted), false},
                          {ToInt(EnumStereoType::HorizontallyInterLeaved), true},
                          {ToInt(EnumStereoType::VerticallyInterLeaved), true},
                          {ToInt(EnumStereoType::Sharp3D), true},
                          {ToInt(EnumStereoType::QuadBuffer), false},
                          {ToInt(EnumStereoType::Checkerboard), true}};
    for (const Case& c : cases) {
        // A fresh engine for each row, because a flag set by one type could otherwise still be set
        // when the next is checked.
        StereoEngine setType;
        setType.SetStereoType(c.type);
        EXPECT_EQ(Inspect(setType).IsPatternDirty(), c.dirty) << "SetStereoType " << c.type;

        // Resize marks it for the same types, whatever marked it before.
        StereoEngine resized;
        resized.SetStereoType(c.type);
        resized.Resize(800, 600);
        EXPECT_EQ(Inspect(resized).IsPatternDirty(), c.dirty) << "Resize with type " << c.type;
        // The new size must be stored for every type, also for those that leave the flag clear.
        EXPECT_EQ(Inspect(resized).GetViewportWidth(), 800);
        EXPECT_EQ(Inspect(resized).GetViewportHeight(), 600);
    }
}

TEST(EngineSettings, IndexTwoOrMoreNamesNoSlot) {
    StereoEngine engine;
    engine.SetEyeColor(2, 0.5f, 0.5f, 0.5f);
    // Starting from 9 shows that the getter writes its outputs for a bad index: black is reported,
    // rather than the variables left as they were. The colour set just before must not come back
    // either.
    float r = 9, g = 9, b = 9;
    engine.GetEyeColor(2, r, g, b);
    EXPECT_EQ((std::tuple{r, g, b}), (std::tuple{0.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(engine.OpenSource(2, "a.png", true));
    EXPECT_EQ(engine.GetSourceWidth(2), 0u);
    EXPECT_EQ(engine.GetSourceHeight(7), 0u);
    EXPECT_EQ(engine.GetSourceDuration(2), 0.0);
    EXPECT_FALSE(engine.IsPlaying(2));
    // The rejected open must not have put "a.png" into one of the two real slots.
    EXPECT_STREQ(engine.GetFileName(0), "none");
    EXPECT_STREQ(engine.GetFileName(1), "none");
}

TEST(EngineSettings, SettersStoreWithoutClampingAndStatisticsResetsTheFrameRate) {
    StereoEngine engine;
    // Negative zoom and speed come back exactly as given, so whoever uses these values cannot
    // count on a range being enforced by the setters.
    engine.SetZoom(-3.5f);
    engine.SetOffset(12.0f);
    engine.SetSpeed(-2.0);
    engine.SetVolume(5);
    EXPECT_FLOAT_EQ(engine.GetZoom(), -3.5f);
    EXPECT_FLOAT_EQ(engine.GetOffset(), 12.0f);
    EXPECT_DOUBLE_EQ(engine.GetSpeed(), -2.0);
    EXPECT_EQ(engine.GetVolume(), 5);
    engine.Mute();
    // Mute works by overwriting the volume with -10000, so the earlier 5 is gone. Sound comes back
    // by setting a volume, and 0 is an ordinary value here, not silence.
    EXPECT_EQ(engine.GetVolume(), -10000);
    engine.SetVolume(0);
    EXPECT_EQ(engine.GetVolume(), 0);
    engine.SetStatistics(true);
    // Down from the default of 60: switching statistics on starts the measured rate afresh.
    EXPECT_FLOAT_EQ(Inspect(engine).GetFramesPerSecond(), 0.0f);
    // Without a context the font is only stored.
    engine.SetStatisticsFont("DejaVu Sans Mono", 24);
    EXPECT_STREQ(engine.GetStatisticsFontName(), "DejaVu Sans Mono");
    EXPECT_EQ(engine.GetStatisticsFontHeight(), 24);
    // Changing only the height hands the stored name back in.
    engine.SetStatisticsFont(engine.GetStatisticsFontName(), 20);
    EXPECT_STREQ(engine.GetStatisticsFontName(), "DejaVu Sans Mono");
    EXPECT_EQ(engine.GetStatisticsFontHeight(), 20);
    EXPECT_EQ(engine.GetPosition(), 0.0);
    EXPECT_FALSE(engine.IsPlaying(0));
}

TEST(EngineSettings, NextPowerOfTwoIsCappedAt4096) {
    // The smallest result is 64, even for 0, and exact powers stay as they are: 64 gives 64, but
    // 65 gives 128. Above 4096 the result is smaller than the input, as 5000 gives 4096, so a
    // caller cannot assume that the picture fits.
    const std::pair<unsigned, unsigned> cases[] = {
        {0, 64},      {1, 64},      {64, 64},      {65, 128},    {480, 512},
        {720, 1024},  {1024, 1024}, {1025, 2048},  {2048, 2048}, {2049, 4096},
        {4096, 4096}, {5000, 4096}, {100000, 4096}};
    for (auto [n, expected] : cases) EXPECT_EQ(NextPowerOfTwo(n), expected) << n;
}

// At least one texel beyond the picture, to a multiple of 64 that halves evenly level by level,
// never beyond the power of two.
TEST(EngineSettings, TextureSideIsBeyondThePictureToAStepWhereThePowerOfTwoHasRoomToSpare) {
    struct SideCase {
        unsigned used, anySize, powerOfTwo;
    };
    // 2160 goes to 2176, which is 34 times 64. 3840 is itself 60 times 64, so the spare texel
    // pushes it a whole step on, to 3904. 64 and 4096 get no spare texel, because the power of two
    // caps them. The last column is what a side becomes where free sizes are not supported: 2160
    // then takes 4096.
    const SideCase cases[] = {{0, 64, 64},        {1, 64, 64},        {63, 64, 64},
                              {64, 64, 64},       {65, 128, 128},     {129, 192, 256},
                              {191, 192, 256},    {192, 256, 256},    {2160, 2176, 4096},
                              {3000, 3008, 4096}, {3840, 3904, 4096}, {4031, 4032, 4096},
                              {4032, 4096, 4096}, {4095, 4096, 4096}, {4096, 4096, 4096}};
    for (const SideCase& c : cases) {
        EXPECT_EQ(TextureSide(c.used, true), c.anySize) << c.used;
        EXPECT_EQ(TextureSide(c.used, false), c.powerOfTwo) << c.used;
    }
}

TEST(EngineSettings, AnyTextureSizeComesWithGL2OrTheExtension) {
    struct SupportCase {
        const char* version;
        const char* extensions;
        bool anySize;
    };
    // Either source is enough: a version of 2.0 or later without an extension list, or an older
    // version that lists the extension. Names must match as whole words, so a longer name
    // containing the right one does not count, whether the extra letters come before or after it.
    // A missing or unreadable version counts as no support.
    const SupportCase cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", true},
        {"2.0", nullptr, true},
        {"1.5 Mesa", "GL_ARB_multitexture GL_ARB_texture_non_power_of_two", true},
        {"1.3", "GL_ARB_texture_non_power_of_two_x GL_EXT_bgra", false},  // a longer name
        {"1.1", "GL_EXT_bgra xGL_ARB_texture_non_power_of_two", false},
        {"1.10", "", false},
        {nullptr, nullptr, false},
        {"garbage", "", false},
    };
    for (const SupportCase& c : cases)
        EXPECT_EQ(TextureSupportOf(c.version, c.extensions).anySize, c.anySize)
            << (c.version ? c.version : "(null)") << " / " << (c.extensions ? c.extensions : "");
    EXPECT_TRUE(GLExtensionListed("GL_A GL_B", "GL_B"));
    EXPECT_FALSE(GLExtensionListed("GL_A GL_B", ""));
    // Text after the numbers is ignored, and major and minor are compared as numbers: 1.4 reaches
    // 1.3, 1.2 does not.
    EXPECT_TRUE(GLVersionAtLeast("1.4.0 NVIDIA", 1, 3));
    EXPECT_FALSE(GLVersionAtLeast("1.2", 1, 3));
}

TEST(EngineSettings, SmallerLevelsComeWithGL3OrTheFramebufferExtension) {
    struct LevelsCase {
        const char* version;
        const char* extensions;
        bool levels;
    };
    // This threshold is separate from the one for free sizes: a 2.1 context has those by its
    // version alone, yet needs the framebuffer extension for smaller levels. From 3.0 on the
    // version is enough, even with a null extension list.
    const LevelsCase cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "", true},
        {"3.0 Mesa", nullptr, true},
        {"2.1 Mesa", "GL_ARB_multitexture GL_ARB_framebuffer_object", true},
        {"2.1", "GL_ARB_framebuffer_object_sRGB", false},  // a longer name
        {"1.5 Mesa", "", false},
        {nullptr, nullptr, false},
    };
    for (const LevelsCase& c : cases)
        EXPECT_EQ(TextureSupportOf(c.version, c.extensions).levels, c.levels)
            << (c.version ? c.version : "(null)") << " / " << (c.extensions ? c.extensions : "");
}

TEST(EngineSources, OpenSourceBeforeInitGLKeepsTheNameAndFails) {
    StereoEngine engine;
    // The open fails because GL is not up, yet the slot still records what was asked for: the
    // name, and from the last argument that audio is not wanted.
    EXPECT_FALSE(engine.OpenSource(0, "left.png", false));
    EXPECT_STREQ(engine.GetFileName(0), "left.png");
    EXPECT_FALSE(Inspect(engine).GetLoadAudio(0));
    // 300 characters, to show that the stored name is not limited to a short fixed length.
    std::string longName(300, 'a');
    EXPECT_FALSE(engine.OpenSource(1, longName.c_str(), true));
    EXPECT_EQ(std::string(engine.GetFileName(1)), longName) << "kept whole, not cut";
    // A null name is accepted without a crash and puts the slot back to "none", the name a new
    // engine reports, replacing the long one.
    EXPECT_FALSE(engine.OpenSource(1, nullptr, true));
    EXPECT_STREQ(engine.GetFileName(1), "none");
}

}  // namespace
