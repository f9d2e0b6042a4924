// The shared command set on a real engine, row by row: what each command does to the engine,
// what it shows checked, and what follows it in the desktop program and in the control.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <set>

#include "engine/StereoEngine.h"
#include "files/SlideList.h"
#include "frontend/CommandTable.h"
#include "frontend/FileCommands.h"
#include "testkit/GLTestWindow.h"

namespace {

using namespace commands;

// The two policies as the desktop view and the control follow them, recording what followed.
class RecordingFrontEnd : public FrontEnd {
  public:
    // One flag picks the policy for both MarksModified and WheelZooms, so a test runs the same
    // steps as the desktop program (false) or as the control (true).
    explicit RecordingFrontEnd(bool control) : control_(control) {}
    // The control marks for every kind except None, while the desktop marks only for SettingFile.
    // A kind that is neither, such as an option, therefore marks in the control alone.
    bool MarksModified(SettingKind kind) const override {
        return control_ ? kind != SettingKind::None : kind == SettingKind::SettingFile;
    }
    void MarkModified() override { ++marks; }
    void RequestResize() override { ++resizes; }
    // The dialog is recorded before the answer is decided, so a cancelled dialog still shows up in
    // dialogs. An empty chosenFile stands for a cancel and leaves path untouched.
    bool ChooseFile(FileDialog kind, std::string& path) override {
        dialogs.push_back(kind);
        if (chosenFile.empty()) return false;
        path = chosenFile;
        return true;
    }
    // Keeps the colour the dialog was offered even on a cancel, so a test can check where the
    // dialog started. The optional tells a cancel apart from choosing black, which is a valid
    // colour.
    bool ChooseColour(Rgb8& colour) override {
        offeredColour = colour;
        if (!chosenColour) return false;
        colour = *chosenColour;
        return true;
    }
    void SettingFileUsed(const std::string& path) override { usedSettingFiles.push_back(path); }
    void OpenFailed(const OpenFailure& failure) override { failures.push_back(failure); }
    // The desktop zooms on any wheel turn, the control only with ctrl held; the other two
    // arguments play no part in either policy.
    bool WheelZooms(bool ctrl, bool, bool) const override { return !control_ || ctrl; }

    // Counts add up over the life of the object. The tests compare them exactly, so they either
    // start from a fresh Engine or allow for what earlier commands have added.
    int marks = 0, resizes = 0;
    std::vector<FileDialog> dialogs;
    std::string chosenFile;
    std::optional<Rgb8> chosenColour;
    Rgb8 offeredColour{};
    std::vector<std::string> usedSettingFiles;
    std::vector<OpenFailure> failures;

  private:
    bool control_;
};

// Bundles what a command needs to run. The context refers to the three members before it, so it
// has to stay declared after them: members are built in declaration order.
struct Engine {
    StereoEngine engine;
    SlideList slides;
    RecordingFrontEnd frontEnd;
    CommandContext context{engine, slides, frontEnd};
    // The policy is fixed here for the object's whole life. The slide list gets its engine in the
    // body, when both exist already.
    explicit Engine(bool control = false) : frontEnd(control) { slides.SetEngine(&engine); }
    // A failed ASSERT_TRUE leaves only the function it stands in, so a command that does not run
    // is reported with its id and the calling test goes on. The macro also requires a void return
    // type, which is why Run hands nothing back.
    void Run(unsigned id) { ASSERT_TRUE(RunCommand(id, context)) << id; }
};

// Both ends are included: Range(32826, 32828) holds three ids.
std::set<unsigned> Range(unsigned first, unsigned last) {
    std::set<unsigned> ids;
    for (unsigned id = first; id <= last; ++id) ids.insert(id);
    return ids;
}

// Plain union, so ids named in more than one set count once and the lists below may overlap
// freely.
std::set<unsigned> Join(std::initializer_list<std::set<unsigned>> sets) {
    std::set<unsigned> all;
    for (const auto& s : sets) all.insert(s.begin(), s.end());
    return all;
}

// R and M as the command tables state them, and what the control marks instead.
// Checkerboard (32845) chooses a method as 32788-32796 do.
const std::set<unsigned> kResizes = Join({Range(32782, 32797), {32845}});
// Built on kResizes, so every row that resizes also marks in both front ends. These sets are
// filled at start-up in the order they are written, hence each must stay below the ones it uses.
const std::set<unsigned> kDesktopMarks =
    Join({kResizes, {32800}, Range(32801, 32810), Range(32819, 32823), Range(32826, 32828)});
// The anaglyph method (32846, 32847) and the screen alignment (32848) are the options file's in
// the desktop program and stored with the control.
const std::set<unsigned> kControlMarks = Join({kDesktopMarks,
                                               {32843, 32811, 32812},
                                               Range(32813, 32815),
                                               {32818, 32824, 32825},
                                               {32842},
                                               Range(32846, 32848)});

// Goes by the table's own rows, so a newly added row is checked at once: if it resizes or marks,
// its id must be added to the sets above, otherwise the expected counts are zero.
TEST(CommandTable, EveryRowIsFollowedByItsResizeAndMarkInBothFrontEnds) {
    for (const Command& row : CommandRows()) {
        for (bool control : {false, true}) {
            // A fresh engine and recorder for each row and front end keep the counts at zero
            // before the command, so an expected 1 means exactly one resize or mark from this
            // command.
            Engine e(control);
            // Dialogs are cancelled: a cancelled file or colour command changes nothing.
            bool ran = RunCommand(row.id, e.context);
            // RunCommand reports false just for the rows whose action is Elsewhere. Their resize
            // and mark counts are still compared below.
            EXPECT_EQ(ran, row.action != Action::Elsewhere) << row.id;
            // The resize set does not depend on the front end; only the marks differ between the
            // two.
            EXPECT_EQ(e.frontEnd.resizes, kResizes.count(row.id) ? 1 : 0)
                << row.id << (control ? " control" : " desktop");
            const auto& marks = control ? kControlMarks : kDesktopMarks;
            EXPECT_EQ(e.frontEnd.marks, marks.count(row.id) ? 1 : 0)
                << row.id << (control ? " control" : " desktop");
        }
    }
}

// One command run: before prepares a new engine, then the command with this id runs, then expect
// reads the result. An id may appear several times with different starting states, as 32812 does
// to show both directions of its toggle.
struct EffectCase {
    unsigned id;
    std::function<void(StereoEngine&)> before;
    std::function<void(const StereoEngine&)> expect;
};

// Gives the exact bit pattern, so an expected value can be written in hexadecimal and a difference
// in the last place is visible in the failure message.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

TEST(CommandTable, EachCommandDoesWhatItsRowSays) {
    // Leaves the engine as constructed. The rows using it rely on the new engine's defaults: 32800
    // expecting swap to be on, for example, shows a change because swap starts off.
    auto none = [](StereoEngine&) {};
    const EffectCase cases[] = {
        {32782, [](StereoEngine& e) { e.SetFormat(3); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetFormat(), ToInt(EnumFormat::Separated)); }},
        {32784, none,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetFormat(), ToInt(EnumFormat::HorizontallyCombinedAndCompressed));
         }},
        {32786, none,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetFormat(), ToInt(EnumFormat::VerticallyCombinedAndCompressed));
         }},
        {32787, none,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetFormat(), ToInt(EnumFormat::HorizontallyCombined));
         }},
        {32794, none,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetStereoType(), ToInt(EnumStereoType::HorizontallySplitted));
         }},
        {32791, none,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetStereoType(), ToInt(EnumStereoType::HorizontallyInterLeaved));
         }},
        // Quad buffer is set from the menu whether or not the display has stereo buffers.
        {32796, none,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetStereoType(), ToInt(EnumStereoType::QuadBuffer));
         }},
        {32797, none,
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetStereoType(), ToInt(EnumStereoType::RightOnly));
         }},
        {32800, none, [](const StereoEngine& e) { EXPECT_TRUE(e.GetSwap()); }},
        {32843, none, [](const StereoEngine& e) { EXPECT_FALSE(e.GetKeepAspectRatio()); }},
        {32803, [](StereoEngine& e) { e.SetOffset(0.25f); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetOffset(), 0.0f); }},
        // No left source: no step, yet the row still marks (checked in the test above).
        {32801, [](StereoEngine& e) { e.SetOffset(0.25f); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetOffset(), 0.25f); }},
        {32802, none, [](const StereoEngine& e) { EXPECT_EQ(e.GetOffset(), 0.0f); }},
        {32804, [](StereoEngine& e) { e.SetZoom(2.0f); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetPanX(), -0.01f / 2.0f); }},
        {32805, none, [](const StereoEngine& e) { EXPECT_EQ(e.GetPanX(), 0.01f); }},
        {32806, [](StereoEngine& e) { e.SetZoom(0.5f); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetPanY(), -0.01f / 0.5f); }},
        {32807, none, [](const StereoEngine& e) { EXPECT_EQ(e.GetPanY(), 0.01f); }},
        // Zoom 0 or less: the pan commands change nothing, the zoom commands keep multiplying.
        {32804, [](StereoEngine& e) { e.SetZoom(0.0f); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetPanX(), 0.0f); }},
        {32807, [](StereoEngine& e) { e.SetZoom(-1.0f); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetPanY(), 0.0f); }},
        {32808, [](StereoEngine& e) { e.SetZoom(-1.0f); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetZoom(), -1.0f * 1.1f); }},
        {32808, none, [](const StereoEngine& e) { EXPECT_EQ(Bits(e.GetZoom()), 0x3F8CCCCDu); }},
        {32809, none, [](const StereoEngine& e) { EXPECT_EQ(Bits(e.GetZoom()), 0x3F68BA2Eu); }},
        {32810,
         [](StereoEngine& e) {
             // All three values start away from their defaults, so a reset that forgot one of them
             // would fail.
             e.SetPanX(0.5f);
             e.SetPanY(-0.5f);
             e.SetZoom(3.0f);
         },
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetPanX(), 0.0f);
             EXPECT_EQ(e.GetPanY(), 0.0f);
             EXPECT_EQ(e.GetZoom(), 1.0f);
         }},
        {32811, none, [](const StereoEngine& e) { EXPECT_TRUE(e.GetStatistics()); }},
        {32812, [](StereoEngine& e) { e.SetPlayControl(ToInt(EnumPlayControl::Show)); },
         [](const StereoEngine& e) {
             EXPECT_EQ(e.GetPlayControl(), ToInt(EnumPlayControl::Hide));
         }},
        {32812, none,
         [](const StereoEngine& e) {
             // A new engine is at neither Show nor Hide, and the toggle takes it to Show. Together
             // with the case before it the rule is: Show becomes Hide, and the starting state
             // becomes Show.
             EXPECT_EQ(e.GetPlayControl(), ToInt(EnumPlayControl::Show));
         }},
        {32815, none,
         [](const StereoEngine& e) {
             // Unlike 32812, this command sets Hide outright instead of toggling.
             EXPECT_EQ(e.GetPlayControl(), ToInt(EnumPlayControl::Hide));
         }},
        {32818, none, [](const StereoEngine& e) { EXPECT_FALSE(e.GetPlayOnLoad()); }},
        {32819, none, [](const StereoEngine& e) { EXPECT_EQ(e.GetSpeed(), 0.25); }},
        {32823, none, [](const StereoEngine& e) { EXPECT_EQ(e.GetSpeed(), 2.0); }},
        {32824, none, [](const StereoEngine& e) { EXPECT_FALSE(e.GetForceSync()); }},
        {32825, none, [](const StereoEngine& e) { EXPECT_FALSE(e.GetLoop()); }},
        {32826, none, [](const StereoEngine& e) { EXPECT_EQ(e.GetVolume(), 500); }},
        // Unclamped both ways.
        {32826, [](StereoEngine& e) { e.SetVolume(9800); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetVolume(), 10300); }},
        {32827, [](StereoEngine& e) { e.SetVolume(-9800); },
         [](const StereoEngine& e) { EXPECT_EQ(e.GetVolume(), -10300); }},
        {32828, none, [](const StereoEngine& e) { EXPECT_EQ(e.GetVolume(), -10000); }},
        {32842, none, [](const StereoEngine& e) { EXPECT_TRUE(e.GetTransition()); }},
    };
    for (const EffectCase& c : cases) {
        // The expect functions do not know which command they belong to, so the trace adds the id
        // to their failure messages.
        SCOPED_TRACE(c.id);
        // A new engine per case keeps one command's effect from becoming the next one's starting
        // state.
        Engine e;
        c.before(e.engine);
        e.Run(c.id);
        c.expect(e.engine);
    }
}

TEST(CommandTable, ZoomStepsAreRoundedToSinglePrecisionEachTime) {
    struct Case {
        int steps;
        float zoom;
    };
    for (Case c : {Case{1, 1.0f}, Case{5, 0.99999988f}}) {
        Engine e;
        // All steps up run before the first step down. Alternating them would return to 1.0 after
        // each pair and hide the accumulated error.
        for (int i = 0; i < c.steps; ++i) e.Run(kZoomUp);
        for (int i = 0; i < c.steps; ++i) e.Run(kZoomDown);
        EXPECT_EQ(Bits(e.engine.GetZoom()), Bits(c.zoom)) << c.steps << " steps";
    }
}

// Collects the ids shown checked for one engine state. A command without a check rule and a
// command whose rule says off both end up left out; CheckMarksFollowTheEngine tells these two
// apart at its end.
std::set<unsigned> CheckedCommands(const StereoEngine& engine) {
    std::set<unsigned> checked;
    for (const Command& row : CommandRows())
        if (CommandChecked(row.id, engine).value_or(false)) checked.insert(row.id);
    return checked;
}

TEST(CommandTable, CheckMarksFollowTheEngine) {
    struct Case {
        const char* what;
        std::function<void(StereoEngine&)> set;
        // The complete set, compared for equality: a mark too many fails just as a missing one
        // does.
        std::set<unsigned> checked;
    };
    // The last case changes the speed alone, which swaps 32821 for 32822 and leaves the rest of
    // the new engine's set as it was.
    const Case cases[] = {
        {"a new engine",
         [](StereoEngine&) {},
         {32782, 32788, 32814, 32818, 32821, 32824, 32825, 32843, 32846, 32848}},
        {"everything else",
         [](StereoEngine& e) {
             // Each setting is moved away from its default, so this case shares no id with the new
             // engine's set. Settings that are switched off, such as loop (32825) and screen
             // alignment (32848), simply drop out.
             e.SetFormat(ToInt(EnumFormat::VerticallyCombinedAndCompressed));
             e.SetStereoType(ToInt(EnumStereoType::QuadBuffer));
             e.SetPlayControl(ToInt(EnumPlayControl::Hide));
             e.SetSwap(true);
             e.SetStatistics(true);
             e.SetTransition(true);
             e.SetPlayOnLoad(false);
             e.SetForceSync(false);
             e.SetLoop(false);
             e.SetKeepAspectRatio(false);
             e.SetSpeed(2.0);
             e.SetAnaglyphMethod(1);
             e.SetScreenAligned(false);
         },
         {32786, 32796, 32815, 32800, 32811, 32842, 32823, 32847}},
        // Only exact speeds check; values outside the enumerations check nothing.
        {"odd values",
         [](StereoEngine& e) {
             // Format, method, play control, speed and anaglyph method each lose their mark, with
             // no fallback to a default row. What remains are the five on/off settings that a new
             // engine has switched on.
             e.SetSpeed(0.3);
             e.SetFormat(7);
             e.SetStereoType(-1);
             e.SetPlayControl(3);
             e.SetAnaglyphMethod(2);
         },
         {32818, 32824, 32825, 32843, 32848}},
        {"speed 1.5",
         [](StereoEngine& e) { e.SetSpeed(1.5); },
         {32782, 32788, 32814, 32818, 32822, 32824, 32825, 32843, 32846, 32848}},
    };
    for (const Case& c : cases) {
        // Check marks depend on the engine alone, so no context or front end is needed here.
        StereoEngine engine;
        c.set(engine);
        EXPECT_EQ(CheckedCommands(engine), c.checked) << c.what;
    }
    // Commands without a check rule report none at all.
    StereoEngine engine;
    // An empty result is not the same as false: it means that the command has no check state.
    // 32787 and 32797 belong here although they set a format and a method, and so does the toggle
    // 32812.
    for (unsigned id : {32787u, 32797u, 32798u, 32801u, 32812u, 32816u, 32817u, 32826u, 32838u})
        EXPECT_FALSE(CommandChecked(id, engine).has_value()) << id;
}

TEST(CommandTable, ColourConversionsTruncateAndUseTheSinglePrecisionFactor) {
    struct Case {
        float channel;
        std::uint8_t byte;
    };
    // The channel is multiplied by 255, cut towards zero and reduced to its low eight bits,
    // without clamping. So 0.5 gives 127.5 and then 127; 1.5 gives 382, less 256 is 126; -0.1
    // gives -25, plus 256 is 231.
    const Case cases[] = {{0.0f, 0},   {1.0f, 255},  {0.5f, 127}, {0.999f, 254},
                          {1.5f, 126}, {-0.1f, 231}, {2.0f, 254}, {0.003921569f, 1}};
    for (Case c : cases) EXPECT_EQ(ChannelToByte(c.channel), c.byte) << c.channel;
    // Pins the factor to one exact float. ByteToChannel is expected to multiply by it, so a stored
    // colour depends on this very value.
    EXPECT_EQ(Bits(kByteToChannel), 0x3B808081u);
    EXPECT_EQ(ByteToChannel(255), 255.0f * 0.003921569f);
    EXPECT_EQ(ByteToChannel(0), 0.0f);
}

TEST(CommandTable, TheColourDialogStartsAtTheEyesColourAndSetsTheChosenOne) {
    for (bool control : {false, true}) {
        Engine e(control);
        // Eye 1 is the right one. Three different channel values make a mix-up of red, green and
        // blue visible in the offered colour.
        e.engine.SetEyeColor(1, 0.5f, 1.0f, 0.0f);
        e.Run(kEditRightColor);  // cancelled
        EXPECT_EQ(e.frontEnd.offeredColour.r, 127);
        EXPECT_EQ(e.frontEnd.offeredColour.g, 255);
        EXPECT_EQ(e.frontEnd.offeredColour.b, 0);
        // A cancel does not mark in the control either, although a chosen colour does.
        EXPECT_EQ(e.frontEnd.marks, 0);
        float r, g, b;
        e.engine.GetEyeColor(1, r, g, b);
        // The channel must still be exactly 0.5. Writing the offered colour back would have turned
        // it into 127 times the factor, about 0.498.
        EXPECT_EQ(r, 0.5f) << "a cancelled dialog changes nothing";

        // Setting the optional turns the same command from a cancel into a choice; 51 comes out as
        // about 0.2.
        e.frontEnd.chosenColour = Rgb8{255, 0, 51};
        e.Run(kEditRightColor);
        e.engine.GetEyeColor(1, r, g, b);
        EXPECT_EQ(r, 255.0f * 0.003921569f);
        EXPECT_EQ(g, 0.0f);
        EXPECT_EQ(b, 51.0f * 0.003921569f);
        // The colours are options: only the control marks them.
        EXPECT_EQ(e.frontEnd.marks, control ? 1 : 0);
        float lr, lg, lb;
        e.engine.GetEyeColor(0, lr, lg, lb);
        EXPECT_EQ(lr, 1.0f) << "the other eye keeps its colour";
    }
}

// Only the last four characters count, dot included, and case is ignored.
TEST(FileCommands, NamesAreClassifiedByTheirLastFourCharacters) {
    struct Case {
        const char* name;
        FileKind kind;
    };
    // ".duv" is a setting file although nothing stands before the dot, while "duv" is too short to
    // match. "a.duv.png" ends in ".png" and "a.xduv" in "xduv", so both count as sources.
    const Case cases[] = {
        {"a.duv", FileKind::SettingFile},  {"/x/B.DUV", FileKind::SettingFile},
        {"c.Xml", FileKind::SettingFile},  {".duv", FileKind::SettingFile},
        {"list.duw", FileKind::SlideList}, {"LIST.TXT", FileKind::SlideList},
        {"p.jpeg", FileKind::Source},      {"noextension", FileKind::Source},
        {"duv", FileKind::Source},         {"a.duv.png", FileKind::Source},
        {"a.xduv", FileKind::Source},      {"", FileKind::Source},
    };
    for (Case c : cases) EXPECT_EQ(ClassifyByExtension(c.name), c.kind) << c.name;
}

// File operations need a context for the pictures they open.
class FileCommandsGL : public ::testing::Test {
  protected:
    // The order matters: the window supplies the OpenGL context that InitGL needs, and a failed
    // assertion here keeps the test body from running without one.
    void SetUp() override {
        ASSERT_TRUE(testsupport::EnsureDisplay());
        window = std::make_unique<testsupport::GLTestWindow>(64, 64);
        ASSERT_TRUE(window->ok());
        e.engine.InitGL();
        picture = dir.File("wide.png");
        // The picture is 320 pixels wide, so a source width of 320 in the tests means that this
        // picture is loaded.
        ASSERT_TRUE(testsupport::SavePicture(testsupport::Picture(320, 20, {9, 9, 9}), picture));
    }
    // Runs before the fixture's members are destroyed, so the engine gives up its OpenGL objects
    // while the window still exists.
    void TearDown() override { e.engine.ReleaseGL(); }
    // Declared first and therefore destroyed last, after the engine in e.
    std::unique_ptr<testsupport::GLTestWindow> window;
    testsupport::TempDir dir;
    // Built with the default argument, so these tests follow the desktop policy.
    Engine e;
    std::string picture;
};

TEST_F(FileCommandsGL, TheOffsetStepIsOnePixelOfTheLeftSource) {
    ASSERT_TRUE(OpenSourceFile(e.context, 0, picture.c_str()));
    // With a left source 320 pixels wide, one step is 1/320 = 0.003125. Without a left source the
    // same command leaves the offset alone.
    e.Run(kOffsetIncrease);
    EXPECT_EQ(e.engine.GetOffset(), 1.0f / 320.0f);
    e.Run(kOffsetDecrease);
    e.Run(kOffsetDecrease);
    // Written as the same chain of float operations the commands perform, since the comparison is
    // exact: up to 1/320, back to 0, then down to -1/320.
    EXPECT_EQ(e.engine.GetOffset(), 1.0f / 320.0f - 1.0f / 320.0f - 1.0f / 320.0f);
}

// A failed open still marks once but does not resize; a successful one does both.
TEST_F(FileCommandsGL, SourceOpensResizeOnlyOnSuccessAndAlwaysMark) {
    struct Case {
        std::string path;
        unsigned slot;
        bool opened;
    };
    const Case cases[] = {
        {picture, 0, true}, {picture, 1, true}, {dir.File("missing.png"), 0, false}};
    for (const Case& c : cases) {
        // Separate from the fixture's engine, so each case starts without sources and with zero
        // counts. It shares the fixture's OpenGL context but needs its own InitGL and ReleaseGL.
        Engine fresh;
        fresh.engine.InitGL();
        EXPECT_EQ(OpenSourceFile(fresh.context, c.slot, c.path.c_str()), c.opened) << c.path;
        EXPECT_EQ(fresh.frontEnd.resizes, c.opened ? 1 : 0) << c.path;
        EXPECT_EQ(fresh.frontEnd.marks, 1) << c.path;
        EXPECT_EQ(fresh.engine.GetSourceWidth(c.slot), c.opened ? 320u : 0u);
        fresh.engine.ReleaseGL();
    }
    // With the dialog: a cancel changes nothing, a choice opens it.
    e.Run(kOpenRight);
    EXPECT_EQ(e.frontEnd.dialogs, std::vector<FileDialog>{FileDialog::OpenSource});
    // Neither count can be negative, so a sum of zero means that both are zero.
    EXPECT_EQ(e.frontEnd.marks + e.frontEnd.resizes, 0);
    e.frontEnd.chosenFile = picture;
    e.Run(kOpenRight);
    EXPECT_EQ(e.engine.GetSourceWidth(1), 320u);
    EXPECT_EQ(e.frontEnd.marks, 1);
}

// A setting file that does not read is told and leaves the document's path alone.
TEST_F(FileCommandsGL, SettingFilesAreUsedByTheirPathOnlyWhenTheyRead) {
    const std::string saved = dir.File("saved.duv"), broken = dir.File("broken.duv");
    // This open accounts for the single mark expected further down.
    ASSERT_TRUE(OpenSourceFile(e.context, 0, picture.c_str()));
    EXPECT_TRUE(SaveSettingFile(e.context, saved.c_str()));
    // The elements are opened but not closed, so the file exists and can be read yet does not
    // parse.
    testsupport::WriteBytes(broken, "<duvu><left>");
    EXPECT_FALSE(OpenSettingFile(e.context, broken.c_str()));
    ASSERT_EQ(e.frontEnd.failures.size(), 1u);
    EXPECT_EQ(e.frontEnd.failures[0].file, FailedFile::SettingFile);
    EXPECT_EQ(e.frontEnd.failures[0].name, broken);
    EXPECT_EQ(e.frontEnd.failures[0].reason, "it is not a Duovue setting file");
    EXPECT_EQ(e.engine.GetSourceWidth(0), 320u) << "the picture stays";
    // Opening the picture has resized already, so the setting file's own resize is measured as a
    // difference.
    const int resizesBefore = e.frontEnd.resizes;
    EXPECT_TRUE(OpenSettingFile(e.context, saved.c_str()));
    EXPECT_EQ(e.frontEnd.resizes, resizesBefore + 1) << "a setting file that reads resizes";
    // One entry comes from saving and one from opening; the broken file has left none.
    EXPECT_EQ(e.frontEnd.usedSettingFiles, (std::vector<std::string>{saved, saved}));
    // Opening and saving a setting file never marks the document modified.
    EXPECT_EQ(e.frontEnd.marks, 1);
    // An empty choice makes both dialogs below count as cancelled.
    e.frontEnd.chosenFile.clear();
    e.Run(kSaveSettings);
    e.Run(kOpenSettings);
    // Just these two appear, because OpenSourceFile, SaveSettingFile and OpenSettingFile take a
    // path and ask nothing.
    EXPECT_EQ(e.frontEnd.dialogs,
              (std::vector<FileDialog>{FileDialog::SaveSettings, FileDialog::OpenSettings}));
    EXPECT_EQ(e.frontEnd.usedSettingFiles.size(), 2u) << "cancelled dialogs use no path";
}

// A source that fails to open is told, with its eye and why, and the eye keeps what it showed;
// an empty eye stays empty.
TEST_F(FileCommandsGL, AFailedSourceIsToldAndTheEyeKeepsWhatItShowed) {
    const std::string damaged = dir.File("damaged.png"), list = dir.File("missing.duw");
    // The explicit length of 17 takes in the eight signature bytes, the eight of " garbage" and
    // the literal's closing zero. The file starts like a PNG and fails on its content, giving a
    // different reason from a missing file.
    testsupport::WriteBytes(damaged, std::string("\x89PNG\r\n\x1a\n garbage", 17));
    ASSERT_TRUE(OpenSourceFile(e.context, 0, picture.c_str()));
    // Set after the picture is open and away from the default, so a failed open that reset the
    // layout would be noticed.
    e.engine.SetFormat(ToInt(EnumFormat::HorizontallyCombined));
    struct Case {
        unsigned slot;
        std::string path;
        FailedFile file;
        const char* reason;
        // An eye without a source reports the name "none" and width 0, which is what the right eye
        // must still show after its failure.
        const char* nameAfter;
        unsigned widthAfter;
    };
    const Case cases[] = {
        {0, dir.File("missing.png"), FailedFile::LeftSource, "the file was not found",
         picture.c_str(), 320},
        {0, damaged, FailedFile::LeftSource, "unsupported or damaged picture", picture.c_str(),
         320},
        {1, damaged, FailedFile::RightSource, "unsupported or damaged picture", "none", 0},
    };
    // The cases share the fixture's engine on purpose: the left picture has to survive one failure
    // after another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case expects exactly one failure, so those of the case before must go first.
        e.frontEnd.failures.clear();
        EXPECT_FALSE(OpenSourceFile(e.context, c.slot, c.path.c_str()));
        ASSERT_EQ(e.frontEnd.failures.size(), 1u);
        EXPECT_EQ(e.frontEnd.failures[0].file, c.file);
        EXPECT_EQ(e.frontEnd.failures[0].name, c.path);
        EXPECT_EQ(e.frontEnd.failures[0].reason, c.reason);
        EXPECT_STREQ(e.engine.GetFileName(c.slot), c.nameAfter);
        EXPECT_EQ(e.engine.GetSourceWidth(c.slot), c.widthAfter);
        EXPECT_EQ(e.engine.GetFormat(), ToInt(EnumFormat::HorizontallyCombined))
            << "the layout stays as the user left it";
    }
    // A slide list that cannot be read is told as well.
    e.frontEnd.failures.clear();
    // The .duw ending sends the path to the slide list, so the failure names SlideList and not an
    // eye.
    EXPECT_FALSE(OpenByExtension(e.context, list.c_str()));
    ASSERT_EQ(e.frontEnd.failures.size(), 1u);
    EXPECT_EQ(e.frontEnd.failures[0].file, FailedFile::SlideList);
    EXPECT_EQ(e.frontEnd.failures[0].reason, "the file was not found");
    EXPECT_EQ(e.engine.GetSourceWidth(0), 320u);
}

// Only the first dropped file is used. Normally its extension decides how it opens; with held set
// it goes to the right source whatever its name.
TEST_F(FileCommandsGL, DropsOpenTheFirstFileByExtensionOrAsTheRightSource) {
    const std::string setting = dir.File("DROP.DUV");
    ASSERT_TRUE(OpenSourceFile(e.context, 0, picture.c_str()));
    ASSERT_TRUE(SaveSettingFile(e.context, setting.c_str()));
    struct Case {
        std::vector<std::string> files;
        bool held;
        bool result;
        // Tells the two routes apart: a setting file that opens adds a path here, while a picture
        // dropped as the right source shows in rightWidth.
        std::size_t usedSettingFiles;
        unsigned rightWidth;
    };
    // A held .duv is tried as a picture and fails, so it uses no setting path and leaves the right
    // eye empty. An empty drop and a name of 2000 characters are both turned down with false.
    const Case cases[] = {
        {{}, false, false, 0, 0},
        {{setting, picture}, false, true, 1, 0},  // a setting file, the second ignored
        {{setting}, true, false, 0, 0},           // held: the right source, which a .duv is not
        {{picture, setting}, true, true, 0, 320},
        {{std::string(2000, 'x')}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        Engine fresh;
        fresh.engine.InitGL();
        EXPECT_EQ(DropFiles(fresh.context, c.files, c.held), c.result);
        EXPECT_EQ(fresh.frontEnd.usedSettingFiles.size(), c.usedSettingFiles);
        EXPECT_EQ(fresh.engine.GetSourceWidth(1), c.rightWidth);
        fresh.engine.ReleaseGL();
    }
}

}  // namespace
