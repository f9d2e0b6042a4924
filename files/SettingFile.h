// The setting file (.duv): one viewing setup of the engine, its two sources and the settings
// that belong to the picture, as an XML document with the root `duvu`.
#pragma once

class StereoEngine;
namespace files {
class FileCalls;
}

// A relative path is found in the base directory, and so are the relative source names of a
// read whenever the engine's own base directory leaves them relative; the process's working
// directory is never changed. Both return 1 on success and 0 on failure. The file is read and
// parsed whole before anything is applied, so a read that fails changes nothing; a write that
// fails leaves the old file as it was.
int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path);
int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path);

// The same through the given system calls (FileCalls.h) instead of the system's own.
int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path,
                    files::FileCalls& calls);
int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path,
                     files::FileCalls& calls);
