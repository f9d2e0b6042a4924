// What a front end (the desktop view or the control) supplies to the shared command set: its
// dialogs and the few places where the two differ in what follows a command.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/FailureTexts.h"

namespace commands {

// The settings a command changes, by where they are kept. The desktop document marks itself
// modified only for what a setting file stores; the control marks for everything its host
// stores with it; playback and slide navigation mark nothing anywhere.
enum class SettingKind {
    None,         // playback, slide navigation
    SettingFile,  // sources, format, stereo type, swap, offset, pan, zoom, speed, volume
    Option,       // colours, aspect, statistics, play control, force sync, loop, fade, play on load
};

enum class FileDialog {
    OpenSource,    // filter string 32830
    OpenSettings,  // filter string 32831
    SaveSettings,  // filter string 32831, asks before overwriting
};

struct Rgb8 {
    std::uint8_t r, g, b;
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // Whether a change of this kind marks the front end's document (or control) modified.
    virtual bool MarksModified(SettingKind kind) const = 0;
    virtual void MarkModified() = 0;
    // After a change of source size, format or stereo type: the desktop resizes its frame,
    // the control fires its event.
    virtual void RequestResize() = 0;

    // The file dialog of that kind; false when cancelled.
    virtual bool ChooseFile(FileDialog kind, std::string& path) = 0;
    // The colour dialog starting at `colour`; false when cancelled.
    virtual bool ChooseColour(Rgb8& colour) = 0;

    // Around file and slide work that may touch GL: the desktop keeps its context current
    // all the time, the control makes it current only for this.
    virtual void BeginGL() {}
    virtual void EndGL() {}

    // A setting file was read or written under this path: the desktop document takes the
    // path and becomes unmodified, the control has no path.
    virtual void SettingFileUsed(const std::string& path) = 0;
    // A source, setting file or slide list named by the user did not open; what was shown
    // before is still shown. The desktop tells the user; by default nothing is said.
    virtual void OpenFailed(const OpenFailure&) {}
    // Whether the wheel zooms with these modifiers (the control wants Ctrl alone).
    virtual bool WheelZooms(bool ctrl, bool shift, bool anyButton) const = 0;
};

}  // namespace commands
