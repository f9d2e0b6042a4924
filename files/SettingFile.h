// The setting file (.duv): one viewing setup of the engine, its two sources and the settings
// that belong to the picture, as an XML document with the root `duvu`.
#pragma once

class StereoEngine;

// Both change the process's working directory to the base directory while they run (a
// relative path is resolved against it) and restore it on every way out. They return 1 on
// success and 0 on failure; a read that fails half-way keeps what it applied.
int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path);
int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path);
