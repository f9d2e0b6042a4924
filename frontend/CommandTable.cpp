#include "frontend/CommandTable.h"

#include <cstdint>

#include "engine/MethodRows.h"
#include "engine/StereoEngine.h"
#include "files/SlideList.h"
#include "frontend/FileCommands.h"

namespace commands {

namespace {

using Ctx = CommandContext;

// The offset step is one pixel of the left source, in single precision.
void StepOffset(Ctx& c, float sign) {
    unsigned width = c.engine.GetSourceWidth(0);
    if (width > 0) c.engine.SetOffset(c.engine.GetOffset() + sign * (1.0f / float(width)));
}

// The pan step is a hundredth of the view at the current zoom; there is none at zoom 0 or less.
void StepPan(Ctx& c, float dx, float dy) {
    float zoom = c.engine.GetZoom();
    if (zoom <= 0.0f) return;
    c.engine.SetPanX(c.engine.GetPanX() + dx * 0.01f / zoom);
    c.engine.SetPanY(c.engine.GetPanY() + dy * 0.01f / zoom);
}

void EditColour(Ctx& c, unsigned eye) {
    float r, g, b;
    c.engine.GetEyeColor(eye, r, g, b);
    Rgb8 colour{ChannelToByte(r), ChannelToByte(g), ChannelToByte(b)};
    if (!c.frontEnd.ChooseColour(colour)) return;
    c.engine.SetEyeColor(eye, ByteToChannel(colour.r), ByteToChannel(colour.g),
                         ByteToChannel(colour.b));
    if (c.frontEnd.MarksModified(KindOf(eye == 0 ? SettingId::LeftColor : SettingId::RightColor)))
        c.frontEnd.MarkModified();
}

template <void (SlideList::*step)()>
void Slide(Ctx& c) {
    c.frontEnd.BeginGL();
    (c.slides.*step)();
    c.frontEnd.EndGL();
}

using S = SettingId;

constexpr MenuKey kKey{};
constexpr MenuKey kBareInContext{KeyName::BareInContext};
constexpr MenuKey kNoKey{KeyName::None};
constexpr MenuKey Written(const char* key) {
    return {KeyName::Written, key};
}

constexpr Command Choose(unsigned id, const char* text, SettingId setting, double value,
                         bool resize = false) {
    return {id, text, kKey, Action::Choose, setting, value, nullptr, resize};
}
constexpr Command Toggle(unsigned id, const char* text, SettingId setting) {
    return {id, text, kKey, Action::Toggle, setting, 0.0, nullptr, false};
}
constexpr Command Run(unsigned id, const char* text, MenuKey key, void (*run)(Ctx&),
                      std::optional<SettingId> setting = std::nullopt, bool resize = false) {
    return {id, text, key, Action::Run, setting, 0.0, run, resize};
}
constexpr Command Elsewhere(unsigned id, const char* text, MenuKey key = kKey) {
    return {id, text, key, Action::Elsewhere, std::nullopt, 0.0, nullptr, false};
}

// The commands that choose a format or a method come from their rows and resize: the window
// that shows a picture 1:1 depends on both.
#define CHOOSE_FORMAT(name, number, keyword, panel, command, label, prompt) \
    Choose(command, label, S::Format, number, true),
#define CHOOSE_METHOD(name, number, keyword, panel, command, label, prompt) \
    Choose(command, label, S::StereoType, number, true),

const Command kCommands[] = {
    // File
    // The file operations mark and resize by themselves, by their outcome.
    Run(kOpenLeft, "Open &Left...", kKey, [](Ctx& c) { OpenSourceFile(c, 0, nullptr); }),
    Run(kOpenRight, "Open &Right...", kKey, [](Ctx& c) { OpenSourceFile(c, 1, nullptr); }),
    Run(kOpenSettings, "&Open Settings...", kKey, [](Ctx& c) { OpenSettingFile(c, nullptr); }),
    Run(kSaveSettings, "&Save Settings...", kKey, [](Ctx& c) { SaveSettingFile(c, nullptr); }),
    // Format
    // clang-format off
    DUOVUE_FORMAT_ROWS(CHOOSE_FORMAT)
    // clang-format on
    Run(
        kCycleFormat, nullptr, kKey, [](Ctx& c) { c.engine.CycleFormat(); }, S::Format, true),
    // Stereo type
    // clang-format off
    DUOVUE_STEREO_METHOD_ROWS(CHOOSE_METHOD)
    // clang-format on
    Run(
        kCycleStereoType, nullptr, kKey, [](Ctx& c) { c.engine.CycleStereoType(); }, S::StereoType,
        true),
    // Anaglyph colours, swap and aspect
    // The colour dialogs mark only when the user confirms.
    Run(kEditLeftColor, "Edit Left Color...", kKey, [](Ctx& c) { EditColour(c, 0); }),
    Run(kEditRightColor, "Edit Right Color...", kKey, [](Ctx& c) { EditColour(c, 1); }),
    // How the anaglyph mixes the eyes: the numbers of the AnaglyphMethod setting.
    Choose(kAnaglyphMasks, "Color &Masks", S::AnaglyphMethod, 0),
    Choose(kAnaglyphDubois, "Least-Squares (&Dubois)", S::AnaglyphMethod, 1),
    Toggle(kSwap, "S&wap Left/Right", S::Swap),
    Toggle(kScreenAligned, "Interleave by Screen &Rows", S::ScreenAligned),
    Toggle(kKeepAspectRatio, "Keep &Aspect Ratio", S::KeepAspectRatio),
    // Offset
    Run(
        kOffsetIncrease, "Increase", kKey, [](Ctx& c) { StepOffset(c, 1.0f); }, S::Offset),
    Run(
        kOffsetDecrease, "Decrease", kKey, [](Ctx& c) { StepOffset(c, -1.0f); }, S::Offset),
    Run(
        kOffsetReset, "Reset", kKey, [](Ctx& c) { c.engine.SetOffset(0.0f); }, S::Offset),
    // Viewing area
    Run(
        kPanLeft, "Pan Left", kBareInContext, [](Ctx& c) { StepPan(c, -1.0f, 0.0f); }, S::PanX),
    Run(
        kPanRight, "Pan Right", kBareInContext, [](Ctx& c) { StepPan(c, 1.0f, 0.0f); }, S::PanX),
    Run(
        kPanUp, "Pan Up", kBareInContext, [](Ctx& c) { StepPan(c, 0.0f, -1.0f); }, S::PanY),
    Run(
        kPanDown, "Pan Down", kBareInContext, [](Ctx& c) { StepPan(c, 0.0f, 1.0f); }, S::PanY),
    Run(
        kZoomUp, "Zoom Up", kBareInContext,
        [](Ctx& c) { c.engine.SetZoom(c.engine.GetZoom() * kZoomUpFactor); }, S::Zoom),
    Run(
        kZoomDown, "Zoom Down", kBareInContext,
        [](Ctx& c) { c.engine.SetZoom(c.engine.GetZoom() * kZoomDownFactor); }, S::Zoom),
    Run(
        kViewReset, "Reset", kBareInContext,
        [](Ctx& c) {
            c.engine.SetPanX(0.0f);
            c.engine.SetPanY(0.0f);
            c.engine.SetZoom(1.0f);
        },
        S::Zoom),
    // Statistics and play control
    Toggle(kStatistics, "&Statistics", S::Statistics),
    Run(
        kCyclePlayControl, nullptr, kKey,
        [](Ctx& c) {
            c.engine.SetPlayControl((c.engine.GetPlayControl() + 1) % kPlayControlCount);
        },
        S::PlayControl),
    Choose(kPlayControlShow, "Show", S::PlayControl, ToInt(EnumPlayControl::Show)),
    Choose(kPlayControlAuto, "Auto", S::PlayControl, ToInt(EnumPlayControl::Auto)),
    Choose(kPlayControlHide, "Hide", S::PlayControl, ToInt(EnumPlayControl::Hide)),
    // Play
    Run(kPlayPause, "Play/Pause", kBareInContext,
        [](Ctx& c) {
            // Only the left slot is asked, so a right movie alone always plays.
            if (c.engine.IsPlaying(0))
                c.engine.Pause();
            else
                c.engine.Play();
        }),
    // Not the engine's Stop: the movies stay paused at the start, ready to play from there.
    Run(kStop, "Stop", kKey,
        [](Ctx& c) {
            c.engine.SetPosition(0.0);
            c.engine.Pause();
        }),
    Toggle(kPlayOnLoad, "Play On Load", S::PlayOnLoad),
    Choose(kSpeed25, "25%", S::Speed, 0.25),
    Choose(kSpeed50, "50%", S::Speed, 0.5),
    Choose(kSpeed100, "100%", S::Speed, 1.0),
    Choose(kSpeed150, "150%", S::Speed, 1.5),
    Choose(kSpeed200, "200%", S::Speed, 2.0),
    Toggle(kForceSync, "&Force Sync", S::ForceSync),
    Toggle(kLoop, "&Loop", S::Loop),
    // The volume is passed on unclamped, whatever the sum.
    Run(
        kVolumeUp, "Up", kKey, [](Ctx& c) { c.engine.SetVolume(c.engine.GetVolume() + 500); },
        S::Volume),
    Run(
        kVolumeDown, "Down", kKey, [](Ctx& c) { c.engine.SetVolume(c.engine.GetVolume() - 500); },
        S::Volume),
    Run(
        kMute, "Mute", kKey, [](Ctx& c) { c.engine.Mute(); }, S::Volume),
    // Slide show
    Run(kFirstSlide, "First", kKey, Slide<&SlideList::FirstSlide>),
    Run(kLastSlide, "Last", kKey, Slide<&SlideList::LastSlide>),
    // The menus have always named Shift+PageUp and Shift+PageDown here, while the keys that
    // work are the accelerator table's Shift+Left and Shift+Right.
    Run(kPreviousSlide, "Previous", Written("Shift+PageUp"), Slide<&SlideList::PreviousSlide>),
    Run(kNextSlide, "Next", Written("Shift+PageDown"), Slide<&SlideList::NextSlide>),
    Toggle(kFadeTransition, "Fade Transition", S::Transition),
    // Standing in the same menus, handled by the frame or the application.
    Elsewhere(kSaveChanges, "Save Changes"),
    Elsewhere(kRecentFile1, "Recent File"),
    // Escape quits, but the menu has never said so.
    Elsewhere(kExit, "E&xit", kNoKey),
    Elsewhere(kToggleToolBar, "&Toolbar"),
    Elsewhere(kToggleStatusBar, "&Status Bar"),
    Elsewhere(kHalfSize, "Half Size"),
    Elsewhere(kOriginalSize, "Original Size"),
    Elsewhere(kDoubleSize, "Double Size"),
    Elsewhere(kFullScreen, "Full Screen"),
    Elsewhere(kAbout, "&About Duovue..."),
};

#undef CHOOSE_FORMAT
#undef CHOOSE_METHOD

}  // namespace

std::span<const Command> CommandRows() {
    return kCommands;
}

const Command* FindCommand(unsigned id) {
    for (const Command& row : kCommands)
        if (row.id == id) return &row;
    return nullptr;
}

SettingKind KindOf(SettingId setting) {
    const SettingRow& row = FindSetting(setting);
    if (row.Key(SettingStore::SettingFile)) return SettingKind::SettingFile;
    if (row.Key(SettingStore::Options)) return SettingKind::Option;
    return SettingKind::None;
}

bool Command::Checked(const StereoEngine& engine) const {
    if (!setting) return false;
    if (action == Action::Toggle) return GetSettingAs<bool>(engine, *setting);
    // Exact equality: a speed of 0.3 from a setting file checks no speed item.
    return action == Action::Choose && GetSettingAs<double>(engine, *setting) == value;
}

SettingKind Command::Marks() const {
    // Playback, slides and the file operations (which mark by their outcome) have no setting.
    return setting ? KindOf(*setting) : SettingKind::None;
}

bool RunCommand(unsigned id, CommandContext& context) {
    const Command* row = FindCommand(id);
    if (!row) return false;
    switch (row->action) {
        case Action::Elsewhere:
            return false;
        case Action::Toggle:
            SetSetting(context.engine, *row->setting,
                       !GetSettingAs<bool>(context.engine, *row->setting));
            break;
        case Action::Choose:
            SetSetting(context.engine, *row->setting, row->value);
            break;
        case Action::Run:
            row->run(context);
            break;
    }
    if (row->resize) context.frontEnd.RequestResize();
    // Marked even when the engine ignored the change.
    if (row->Marks() != SettingKind::None && context.frontEnd.MarksModified(row->Marks()))
        context.frontEnd.MarkModified();
    return true;
}

std::optional<bool> CommandChecked(unsigned id, const StereoEngine& engine) {
    const Command* row = FindCommand(id);
    if (!row || !row->HasCheckRule()) return std::nullopt;
    return row->Checked(engine);
}

std::uint8_t ChannelToByte(float channel) {
    double scaled = double(channel) * 255.0;
    // Out-of-range channels keep the low 8 bits of their integer part, as the truncation does.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;
    return std::uint8_t(std::int64_t(scaled) & 0xFF);
}

float ByteToChannel(std::uint8_t byte) {
    return float(byte) * kByteToChannel;
}

}  // namespace commands
