// The command numbers shared by the desktop program and the control. They are the commands'
// identity everywhere: in the tables, in satellite resources and in tests. Only the toolkit
// layer turns them into its own ids (see ToolkitId).
#pragma once

namespace commands {

enum CommandId : unsigned {
    kOpenLeft = 32778,
    kOpenRight = 32779,
    kOpenSettings = 32780,
    kSaveSettings = 32781,
    // The commands that choose a format (32782-32786) or a method (32788-32796, 32845) are
    // numbered in the format and method rows (engine/MethodRows.h); see CommandOf.
    kCycleFormat = 32787,
    kCycleStereoType = 32797,
    kEditLeftColor = 32798,
    kEditRightColor = 32799,
    kSwap = 32800,
    kOffsetIncrease = 32801,
    kOffsetDecrease = 32802,
    kOffsetReset = 32803,
    kPanLeft = 32804,
    kPanRight = 32805,
    kPanUp = 32806,
    kPanDown = 32807,
    kZoomUp = 32808,
    kZoomDown = 32809,
    kViewReset = 32810,
    kStatistics = 32811,
    kCyclePlayControl = 32812,
    kPlayControlShow = 32813,
    kPlayControlAuto = 32814,
    kPlayControlHide = 32815,
    kPlayPause = 32816,
    kStop = 32817,
    kPlayOnLoad = 32818,
    kSpeed25 = 32819,
    kSpeed50 = 32820,
    kSpeed100 = 32821,
    kSpeed150 = 32822,
    kSpeed200 = 32823,
    kForceSync = 32824,
    kLoop = 32825,
    kVolumeUp = 32826,
    kVolumeDown = 32827,
    kMute = 32828,
    kHalfSize = 32832,
    kOriginalSize = 32833,
    kDoubleSize = 32834,
    kFullScreen = 32835,
    kFirstSlide = 32838,
    kLastSlide = 32839,
    kPreviousSlide = 32840,
    kNextSlide = 32841,
    kFadeTransition = 32842,
    kKeepAspectRatio = 32843,
    kSaveChanges = 32844,
    // 32845 is the checkerboard's, in the method rows.
    kAnaglyphMasks = 32846,
    kAnaglyphDubois = 32847,
    kScreenAligned = 32848,
    kFileNew = 57600,
    kRecentFile1 = 57616,
    kRecentFileLast = 57631,
    kAbout = 57664,
    kExit = 57665,
    kToggleToolBar = 59392,
    kToggleStatusBar = 59393,
};

// Toolkits that reserve ids of 0x7FFF and above get the numbers folded below it: the
// 32768 block moves down by 16384, the 57344 framework block by 32768. Both stay above the
// toolkits' own small ids and never meet.
constexpr int ToolkitId(unsigned command) {
    return command < 49152 ? int(command - 16384) : int(command - 32768);
}
constexpr unsigned CommandFromToolkitId(int id) {
    return id < 24576 ? unsigned(id) + 16384 : unsigned(id) + 32768;
}
static_assert(ToolkitId(kToggleStatusBar) < 0x7FFF && ToolkitId(kOpenLeft) > 6000);
static_assert(CommandFromToolkitId(ToolkitId(kAbout)) == kAbout);
static_assert(CommandFromToolkitId(ToolkitId(kSaveChanges)) == kSaveChanges);

}  // namespace commands
