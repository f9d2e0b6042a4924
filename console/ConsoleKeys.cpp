/*
 * A key code goes from HandleKey or HandleSpecialKey into Dispatch, which runs the action of the
 * first matching table row on the caller's ConsoleState. The actions forward to the engine or the
 * window through its pointers, so both must be set before a key arrives. The size helpers turn the
 * engine's client size into a window size, which leaving full screen needs as well.
 */
#include "console/ConsoleKeys.h"

#include <GL/freeglut.h>

#include "engine/SettingsTable.h"
#include "engine/StereoEngine.h"
#include "platform/WindowFit.h"

WindowSize SourceWindowSize(const StereoEngine& engine, WindowSize screen) {
    return SizeWithinScreen(engine.GetClientWidth(), engine.GetClientHeight(), screen);
}

WindowSize SizeWithinScreen(unsigned width, unsigned height, WindowSize screen) {
    // This also keeps the casts below within int. A size of 1920 x 0 gives 640 x 480, which is
    // returned without being fitted to the screen.
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return {kFirstWindowWidth, kFirstWindowHeight};
    return FitWithin({static_cast<int>(width), static_cast<int>(height)}, screen);
}

WindowSize FitWithin(WindowSize size, WindowSize limit) {
    const platform::Extent fitted =
        platform::FitWithin({size.width, size.height}, {limit.width, limit.height});
    return {fitted.width, fitted.height};
}

namespace {

void ExitProgram(ConsoleState& s) {
    s.window->Exit();
}
void TogglePlay(ConsoleState& s) {
    if (s.engine->IsPlaying(0))
        s.engine->Pause();
    else
        s.engine->Play();
}
void StopMovie(ConsoleState& s) {
    s.engine->Stop();
}
void Rewind(ConsoleState& s) {
    s.engine->SetPosition(0.0);
}
void NextFormat(ConsoleState& s) {
    s.engine->CycleFormat();
}
void NextStereoType(ConsoleState& s) {
    s.engine->CycleStereoType();
}
// The setting is a template argument so that each instance is a plain function the table can point
// to.
template <SettingId id>
void Toggle(ConsoleState& s) {
    SetSetting(*s.engine, id, !GetSettingAs<bool>(*s.engine, id));
}
void NextPlayControl(ConsoleState& s) {
    // Steps 0, 1, 2 and back to 0.
    s.engine->SetPlayControl((s.engine->GetPlayControl() + 1) % 3);
}
void ToggleFullScreen(ConsoleState& s) {
    // The window is not asked for its mode, so this flag must already match it, as when the
    // program starts in full screen.
    s.fullScreen = !s.fullScreen;
    if (s.fullScreen) {
        s.window->EnterFullScreen();
    } else {
        // The size from before full screen is not kept; it is worked out again from the sources.
        const WindowSize size = SourceWindowSize(*s.engine, s.window->ScreenSize());
        s.window->Reshape(size.width, size.height);
        s.window->MoveTo(100, 100);
    }
}

}  // namespace

const ConsoleKey kConsoleKeys[] = {
    {"Esc", "Exit the program.", 27, false, ExitProgram},
    {"c", "Toggle Play/Pause.", 'c', false, TogglePlay},
    {"x", "Stop.", 'x', false, StopMovie},
    {"z", "Rewind.", 'z', false, Rewind},
    {"f", "Change the Source Format.", 'f', false, NextFormat},
    {"t", "Change the Stereo Rendering Type.", 't', false, NextStereoType},
    {"w", "Swap Left/Right side.", 'w', false, Toggle<SettingId::Swap>},
    {"l", "Toggle the Loop mode.", 'l', false, Toggle<SettingId::Loop>},
    {"s", "Show/Hide the Statistics Information.", 's', false, Toggle<SettingId::Statistics>},
    {"p", "Hide/Auto/Show the Play Control.", 'p', false, NextPlayControl},
    {"F1", "Toggle the Full Screen mode.", GLUT_KEY_F1, true, ToggleFullScreen},
};
const int kConsoleKeyCount = sizeof kConsoleKeys / sizeof kConsoleKeys[0];

namespace {

bool Dispatch(ConsoleState& state, int code, bool special) {
    for (const ConsoleKey& key : kConsoleKeys) {
        // Both fields must match because the two code ranges overlap: GLUT_KEY_F1 is 1, which as a
        // character is Ctrl+A.
        if (key.special == special && key.code == code) {
            key.action(state);
            return true;
        }
    }
    return false;
}

}  // namespace

bool HandleKey(ConsoleState& state, int key) {
    // For example, 355 becomes 99, the code of 'c'. A negative remainder matches no row.
    return Dispatch(state, key % 256, false);
}

bool HandleSpecialKey(ConsoleState& state, int key) {
    return Dispatch(state, key, true);
}
