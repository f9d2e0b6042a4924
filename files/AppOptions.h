// The desktop program's options file, options.xml: the main window's flags and the engine's
// presentation options, read once while the main window is created and written once while it
// is destroyed.
#pragma once

class StereoEngine;

// The main frame's four flags, with the values it starts with when there is no options file.
struct MainFrameFlags {
    bool fullScreen = false;
    bool toolBar = true;
    bool statusBar = true;
    // On by default so that a changed setting is never dropped at exit without a question.
    bool saveModified = true;
};

// 1 when the file was read (or written), 0 otherwise. A read that fails half-way keeps what
// it applied; a file that is missing or has another root changes nothing.
int LoadOptions(StereoEngine& engine, MainFrameFlags& flags, const char* path);
int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags, const char* path);

// The same at the options file's usual place (see OptionsPath.h); saving there creates the
// user's configuration folder when that is the place.
int LoadOptions(StereoEngine& engine, MainFrameFlags& flags);
int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags);
