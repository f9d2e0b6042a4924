// The desktop program's options file, options.xml: the main window's flags and the engine's
// presentation options, read once while the main window is created and written once while it
// is destroyed.
#pragma once

class StereoEngine;
namespace files {
class FileCalls;
}

// The main frame's four flags, with the values it starts with when there is no options file.
struct MainFrameFlags {
    bool fullScreen = false;
    bool toolBar = true;
    bool statusBar = true;
    // On by default so that a changed setting is never dropped at exit without a question.
    bool saveModified = true;
};

// 1 when the file was read (or written), 0 otherwise. The file is read and parsed whole
// before anything is applied, so a read that fails (a file that is missing, not well-formed
// or has another root) changes nothing; a save that fails leaves the old file as it was.
int LoadOptions(StereoEngine& engine, MainFrameFlags& flags, const char* path);
int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags, const char* path);

// The same through the given system calls (FileCalls.h) instead of the system's own.
int LoadOptions(StereoEngine& engine, MainFrameFlags& flags, const char* path,
                files::FileCalls& calls);
int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags, const char* path,
                files::FileCalls& calls);

// The same at the options file's usual place (see OptionsPath.h); saving there creates the
// user's configuration folder when that is the place.
int LoadOptions(StereoEngine& engine, MainFrameFlags& flags);
int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags);
