/*
 * Keeps the program's commands in one table and runs them by id. RunCommand looks up the row,
 * calls its action on the engine, slide list or front end held in the context, then asks for a
 * resize and marks the settings modified as the row says. CommandChecked reads the same row to
 * tell a menu whether its item is ticked. Rows without an action only lend their labels, and their
 * commands must be handled by the caller. The colour conversions at the end serve the anaglyph
 * colour commands.
 */
#include "desktop/commands/CommandTable.h"

#include <cstdint>

#include "desktop/commands/FileCommands.h"
#include "engine/StereoEngine.h"
#include "files/SlideList.h"

namespace commands {

namespace {

using K = SettingKind;
using Ctx = CommandContext;

// The offset step is one pixel of the left source, in single precision.
void StepOffset(Ctx& c, float sign) {
    // A left source of width 0 gives no step, which also avoids a division by zero. For a source
    // 1920 pixels wide, one step is 1/1920, about 0.00052.
    unsigned width = c.engine.GetSourceWidth(0);
    if (width > 0) c.engine.SetOffset(c.engine.GetOffset() + sign * (1.0f / float(width)));
}

// The pan step is a hundredth of the view at the current zoom; there is none at zoom 0 or less.
void StepPan(Ctx& c, float dx, float dy) {
    // Dividing by the zoom keeps the step the same size on screen: 0.01 at zoom 1, 0.005 at zoom
    // 2. A zoom of 0 would divide by zero, and a negative one would turn the direction around.
    float zoom = c.engine.GetZoom();
    if (zoom <= 0.0f) return;
    c.engine.SetPanX(c.engine.GetPanX() + dx * 0.01f / zoom);
    c.engine.SetPanY(c.engine.GetPanY() + dy * 0.01f / zoom);
}

// Takes the eye's colour through bytes for the dialog and back to floats for the engine.
// Cancelling returns before the engine is touched, so the stored colour does not even pick up
// rounding.
void EditColour(Ctx& c, unsigned eye) {
    float r, g, b;
    c.engine.GetEyeColor(eye, r, g, b);
    Rgb8 colour{ChannelToByte(r), ChannelToByte(g), ChannelToByte(b)};
    if (!c.frontEnd.ChooseColour(colour)) return;
    c.engine.SetEyeColor(eye, ByteToChannel(colour.r), ByteToChannel(colour.g),
                         ByteToChannel(colour.b));
    // Marking is done here and the table rows say K::None, because RunCommand would mark the
    // settings even after a cancelled dialog.
    if (c.frontEnd.MarksModified(K::Option)) c.frontEnd.MarkModified();
}

// The step is a template argument, so each instance is a function of its own that fits a table row
// without captured state.
template <void (SlideList::*step)()>
void Slide(Ctx& c) {
    // The slide step has to stay between BeginGL and EndGL, so code added here must not return
    // before EndGL.
    c.frontEnd.BeginGL();
    (c.slides.*step)();
    c.frontEnd.EndGL();
}

// Expands to the last four fields of a row: the action, the check test, the resize flag and the
// kind of setting it marks. A change of format asks for a resize.
#define FORMAT(value)                                                     \
    [](Ctx& c) { c.engine.SetFormat(value); },                            \
        [](const StereoEngine& e) { return e.GetFormat() == (value); }, true, K::SettingFile
// Built like FORMAT, resize included; the item is ticked while the engine's stereo type equals the
// row's value.
#define STEREO(value)                                                     \
    [](Ctx& c) { c.engine.SetStereoType(value); },                        \
        [](const StereoEngine& e) { return e.GetStereoType() == (value); }, true, K::SettingFile
// Pastes the name into a setter and a getter, so Loop calls SetLoop(!GetLoop()) and is ticked
// while GetLoop() is true. The engine must have both methods under that name. The kind is a
// parameter because some toggles belong to the setting file and others to the options.
#define TOGGLE(Name, kind)                                                \
    [](Ctx& c) { c.engine.Set##Name(!c.engine.Get##Name()); },            \
        [](const StereoEngine& e) { return e.Get##Name(); }, false, kind
// Picks one state directly, while kCyclePlayControl adds one modulo 3, going from 2 back to 0.
// Both mark the options, not the setting file.
#define PLAY_CONTROL(value)                                               \
    [](Ctx& c) { c.engine.SetPlayControl(value); },                       \
        [](const StereoEngine& e) { return e.GetPlayControl() == (value); }, false, K::Option
// Speeds check only on exact equality of the stored double.
#define SPEED(value)                                                      \
    [](Ctx& c) { c.engine.SetSpeed(value); },                             \
        [](const StereoEngine& e) { return e.GetSpeed() == (value); }, false, K::SettingFile
// Leaves the action and the check test null, so RunCommand returns false and CommandChecked has no
// answer for these ids.
#define NOT_HERE nullptr, nullptr, false, K::None

// Ids must be unique, because the lookup stops at the first match. The third field, where it is
// set, repeats the label with a different key. The cycling commands have no label at all. A new
// row needs its resize flag and setting kind chosen with care, since RunCommand acts on them
// without knowing what the action did.
const Command kCommands[] = {
    // File
    {kOpenLeft, "Open &Left...\tCtrl+L", nullptr,
     [](Ctx& c) { OpenSourceFile(c, 0, nullptr); }, nullptr, false, K::None},
    {kOpenRight, "Open &Right...\tCtrl+R", nullptr,
     [](Ctx& c) { OpenSourceFile(c, 1, nullptr); }, nullptr, false, K::None},
    {kOpenSettings, "&Open Settings...\tCtrl+O", nullptr,
     [](Ctx& c) { OpenSettingFile(c, nullptr); }, nullptr, false, K::None},
    {kSaveSettings, "&Save Settings...\tCtrl+S", nullptr,
     [](Ctx& c) { SaveSettingFile(c, nullptr); }, nullptr, false, K::None},
    // Format
    {kFormatSeparated, "Separated", nullptr, FORMAT(Separated)},
    {kFormatHorizontal, "Horizontally Combined", nullptr, FORMAT(HorizontallyCombined)},
    {kFormatHorizontalCompressed, "Horizontally Combined and Compressed", nullptr,
     FORMAT(HorizontallyCombinedAndCompressed)},
    {kFormatVertical, "Vertically Combined", nullptr, FORMAT(VerticallyCombined)},
    {kFormatVerticalCompressed, "Vertically Combined and Compressed", nullptr,
     FORMAT(VerticallyCombinedAndCompressed)},
    {kCycleFormat, nullptr, nullptr, [](Ctx& c) { c.engine.CycleFormat(); }, nullptr, true,
     K::SettingFile},
    // Stereo type
    {kLeftOnly, "Left Only", nullptr, STEREO(LeftOnly)},
    {kRightOnly, "Right Only", nullptr, STEREO(RightOnly)},
    {kAnagryph, "Anagryph", nullptr, STEREO(Anagryph)},
    {kHorizontallySplitted, "Horizontally Splitted", nullptr, STEREO(HorizontallySplitted)},
    {kVerticallySplitted, "Vertically Splitted", nullptr, STEREO(VerticallySplitted)},
    {kHorizontallyInterleaved, "Horizontally Interleaved", nullptr,
     STEREO(HorizontallyInterLeaved)},
    {kVerticallyInterleaved, "Vertically Interleaved", nullptr, STEREO(VerticallyInterLeaved)},
    {kSharp3D, "Sharp3D", nullptr, STEREO(Sharp3D)},
    {kQuadBuffer, "Quad Buffer", nullptr, STEREO(QuadBuffer)},
    {kCycleStereoType, nullptr, nullptr, [](Ctx& c) { c.engine.CycleStereoType(); }, nullptr,
     true, K::SettingFile},
    // Anaglyph colours, swap and aspect
    {kEditLeftColor, "Edit Left Color...", nullptr, [](Ctx& c) { EditColour(c, 0); }, nullptr,
     false, K::None},
    {kEditRightColor, "Edit Right Color...", nullptr, [](Ctx& c) { EditColour(c, 1); }, nullptr,
     false, K::None},
    {kSwap, "S&wap Left/Right\tW", nullptr, TOGGLE(Swap, K::SettingFile)},
    {kKeepAspectRatio, "Keep &Aspect Ratio\tA", nullptr, TOGGLE(KeepAspectRatio, K::Option)},
    // Offset
    {kOffsetIncrease, "Increase\t+", nullptr, [](Ctx& c) { StepOffset(c, 1.0f); }, nullptr,
     false, K::SettingFile},
    {kOffsetDecrease, "Decrease\t-", nullptr, [](Ctx& c) { StepOffset(c, -1.0f); }, nullptr,
     false, K::SettingFile},
    {kOffsetReset, "Reset\t*", nullptr, [](Ctx& c) { c.engine.SetOffset(0.0f); }, nullptr,
     false, K::SettingFile},
    // Viewing area
    {kPanLeft, "Pan Left\tCtrl+Left Arrow", "Pan Left\tLeft Arrow",
     [](Ctx& c) { StepPan(c, -1.0f, 0.0f); }, nullptr, false, K::SettingFile},
    {kPanRight, "Pan Right\tCtrl+Right Arrow", "Pan Right\tRight Arrow",
     [](Ctx& c) { StepPan(c, 1.0f, 0.0f); }, nullptr, false, K::SettingFile},
    {kPanUp, "Pan Up\tCtrl+Up Arrow", "Pan Up\tUp Arrow", [](Ctx& c) { StepPan(c, 0.0f, -1.0f); },
     nullptr, false, K::SettingFile},
    {kPanDown, "Pan Down\tCtrl+Down Arrow", "Pan Down\tDown Arrow",
     [](Ctx& c) { StepPan(c, 0.0f, 1.0f); }, nullptr, false, K::SettingFile},
    {kZoomUp, "Zoom Up\tCtrl+PageUp", "Zoom Up\tPageUp",
     [](Ctx& c) { c.engine.SetZoom(c.engine.GetZoom() * kZoomUpFactor); }, nullptr, false,
     K::SettingFile},
    {kZoomDown, "Zoom Down\tCtrl+PageDown", "Zoom Down\tPageDown",
     [](Ctx& c) { c.engine.SetZoom(c.engine.GetZoom() * kZoomDownFactor); }, nullptr, false,
     K::SettingFile},
    {kViewReset, "Reset\tCtrl+Home", "Reset\tHome",
     [](Ctx& c) {
         // Restores the viewing area only; the stereo offset has a reset command of its own.
         c.engine.SetPanX(0.0f);
         c.engine.SetPanY(0.0f);
         c.engine.SetZoom(1.0f);
     },
     nullptr, false, K::SettingFile},
    // Statistics and play control
    {kStatistics, "&Statistics\tS", nullptr, TOGGLE(Statistics, K::Option)},
    {kCyclePlayControl, nullptr, nullptr,
     [](Ctx& c) { c.engine.SetPlayControl((c.engine.GetPlayControl() + 1) % 3); }, nullptr,
     false, K::Option},
    {kPlayControlShow, "Show", nullptr, PLAY_CONTROL(Show)},
    {kPlayControlAuto, "Auto", nullptr, PLAY_CONTROL(Auto)},
    {kPlayControlHide, "Hide", nullptr, PLAY_CONTROL(Hide)},
    // Play
    {kPlayPause, "Play/Pause\tCtrl+Space", "Play/Pause\tSpace",
     [](Ctx& c) {
         // Only the left slot is asked, so a right movie alone always plays.
         if (c.engine.IsPlaying(0))
             c.engine.Pause();
         else
             c.engine.Play();
     },
     nullptr, false, K::None},
    {kStop, "Stop\t.", nullptr,
     [](Ctx& c) {
         // Stop consists of a jump to position 0 followed by a pause, so the movie rests at its
         // start.
         c.engine.SetPosition(0.0);
         c.engine.Pause();
     },
     nullptr, false, K::None},
    {kPlayOnLoad, "Play On Load", nullptr, TOGGLE(PlayOnLoad, K::Option)},
    {kSpeed25, "25%", nullptr, SPEED(0.25)},
    {kSpeed50, "50%", nullptr, SPEED(0.5)},
    {kSpeed100, "100%", nullptr, SPEED(1.0)},
    {kSpeed150, "150%", nullptr, SPEED(1.5)},
    {kSpeed200, "200%", nullptr, SPEED(2.0)},
    {kForceSync, "&Force Sync\tCtrl+F", nullptr, TOGGLE(ForceSync, K::Option)},
    {kLoop, "&Loop\tL", nullptr, TOGGLE(Loop, K::Option)},
    // The volume is passed on unclamped, whatever the sum.
    {kVolumeUp, "Up", nullptr, [](Ctx& c) { c.engine.SetVolume(c.engine.GetVolume() + 500); },
     nullptr, false, K::SettingFile},
    {kVolumeDown, "Down", nullptr, [](Ctx& c) { c.engine.SetVolume(c.engine.GetVolume() - 500); },
     nullptr, false, K::SettingFile},
    {kMute, "Mute", nullptr, [](Ctx& c) { c.engine.Mute(); }, nullptr, false, K::SettingFile},
    // Slide show
    {kFirstSlide, "First\tShift+Home", nullptr, Slide<&SlideList::FirstSlide>, nullptr, false,
     K::None},
    {kLastSlide, "Last\tShift+End", nullptr, Slide<&SlideList::LastSlide>, nullptr, false,
     K::None},
    {kPreviousSlide, "Previous\tShift+PageUp", nullptr, Slide<&SlideList::PreviousSlide>,
     nullptr, false, K::None},
    {kNextSlide, "Next\tShift+PageDown", nullptr, Slide<&SlideList::NextSlide>, nullptr, false,
     K::None},
    {kFadeTransition, "Fade Transition\tCtrl+T", nullptr, TOGGLE(Transition, K::Option)},
    // Standing in the same menus, handled by the frame or the application.
    {kSaveChanges, "Save Changes", nullptr, NOT_HERE},
    {kRecentFile1, "Recent File", nullptr, NOT_HERE},
    {kExit, "E&xit", nullptr, NOT_HERE},
    {kToggleToolBar, "&Toolbar", nullptr, NOT_HERE},
    {kToggleStatusBar, "&Status Bar", nullptr, NOT_HERE},
    {kHalfSize, "Half Size\tF9", nullptr, NOT_HERE},
    {kOriginalSize, "Original Size\tF10", nullptr, NOT_HERE},
    {kDoubleSize, "Double Size\tF11", nullptr, NOT_HERE},
    {kFullScreen, "Full Screen\tAlt+Return", nullptr, NOT_HERE},
    {kAbout, "&About Duovue...", nullptr, NOT_HERE},
};

#undef FORMAT
#undef STEREO
#undef TOGGLE
#undef PLAY_CONTROL
#undef SPEED
#undef NOT_HERE

}  // namespace

// The span refers to the static table without copying it, so it stays valid for the whole run and
// keeps the table's order.
std::span<const Command> CommandRows() {
    return kCommands;
}

// Returns null for an unknown id. A found row belongs to the static table, so the pointer stays
// valid and must not be freed.
const Command* FindCommand(unsigned id) {
    for (const Command& row : kCommands)
        if (row.id == id) return &row;
    return nullptr;
}

// False means that nothing was run, because the id is unknown or its row has no action, and the
// caller can then try its own handling. True means only that the action was called: a cancelled
// colour dialog also gives true.
bool RunCommand(unsigned id, CommandContext& context) {
    const Command* row = FindCommand(id);
    if (!row || !row->run) return false;
    // The action comes first, so the front end sees the engine's new state when it is asked for a
    // resize.
    row->run(context);
    if (row->resize) context.frontEnd.RequestResize();
    // Marked even when the engine ignored the change.
    if (row->marks != SettingKind::None && context.frontEnd.MarksModified(row->marks))
        context.frontEnd.MarkModified();
    return true;
}

// Has three answers: true or false for an item that can be ticked, and no value for an unknown id
// or a plain command. kLoop gives true or false, while kStop gives no value.
std::optional<bool> CommandChecked(unsigned id, const StereoEngine& engine) {
    const Command* row = FindCommand(id);
    if (!row || !row->checked) return std::nullopt;
    return row->checked(engine);
}

// Cuts the fraction off instead of rounding: 1.0 gives 255, and 0.5 gives 127 from 127.5. The
// range test is written as a negation so that NaN, which fails every comparison, also ends up as
// 0.
std::uint8_t ChannelToByte(float channel) {
    double scaled = double(channel) * 255.0;
    // Out-of-range channels keep the low 8 bits of their integer part, as the truncation does.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
    // Going through a 64-bit integer keeps the conversion defined for negative and large values. A
    // channel of 1.2 scales to 306 and leaves 50, and -0.1 becomes -25 and leaves 231.
    return std::uint8_t(std::int64_t(scaled) & 0xFF);
}

// Scales linearly by one shared factor, so byte 0 gives exactly 0.
float ByteToChannel(std::uint8_t byte) {
    return float(byte) * kByteToChannel;
}

}  // namespace commands
