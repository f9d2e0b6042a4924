// The setting file (.duv): one viewing setup of the engine, its two sources and the settings
// that belong to the picture, as an XML document with the root `duvu`.
#pragma once

class StereoEngine;
namespace files {
class FileCalls;
}

// Both change the process's working directory to the base directory while they run (a
// relative path is resolved against it) and restore it on every way out. They return 1 on
// success and 0 on failure. The file is read and parsed whole before anything is applied, so
// a read that fails changes nothing; a write that fails leaves the old file as it was.
int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path);
int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path);

// The same through the given system calls (FileCalls.h) instead of the system's own.
int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path,
                    files::FileCalls& calls);
int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path,
                     files::FileCalls& calls);
