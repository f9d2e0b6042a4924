// Whole-file reading and replacing for the small text files of this library.
#pragma once

#include <cstddef>
#include <string>

#include "files/FileCalls.h"

namespace files {

// Setting, options and list files are a few hundred bytes; anything beyond this is not one
// of them and is refused rather than loaded into memory.
constexpr std::size_t kMaxFileBytes = 16u << 20;

// Reads a regular file of at most kMaxFileBytes. Never blocks on a pipe or a device.
bool ReadRegularFile(const char* path, std::string& bytes, FileCalls& calls);
bool ReadRegularFile(const char* path, std::string& bytes);

// Writes the bytes to a new, unnamed file in the same folder, names it once it is whole and
// renames it over the path, so that the path holds either the old content or the whole new
// one, never a part, and a save killed while it writes leaves nothing behind. (Where the file
// system has no unnamed files, the new file is named from the start and removed on failure.)
// Past a file-size limit the write simply fails: SIGXFSZ is ignored unless handled. An existing
// file keeps its permissions; a write-protected one (no write permission for the caller, or none
// for anyone) is not replaced. A symbolic link is followed, so the file it names is replaced and
// the link stays.
// The calls that open, write, sync, link, rename and close go through `calls`.
bool ReplaceFile(const char* path, const std::string& bytes, FileCalls& calls);
bool ReplaceFile(const char* path, const std::string& bytes);

}  // namespace files
