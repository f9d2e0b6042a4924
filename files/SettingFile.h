// The setting file (.duv): one viewing setup of the engine, its two sources and the settings
// that belong to the picture, as an XML document with the root `duvu`.
#pragma once

class StereoEngine;

// A relative path is found in the base directory, and so are the relative source names of a
// read whenever the engine's own base directory leaves them relative; the process's working
// directory is never changed. Both return 1 on success and 0 on failure; a read that fails
// half-way keeps what it applied.
int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path);
int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path);
