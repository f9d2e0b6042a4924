// Where relative file names are found, without changing the process's working directory.
//
// The working directory belongs to the whole process: a library loaded into someone else's
// program that changed it even for a moment would send the host's own relative opens, on its
// other threads, to the wrong folder. Relative names are joined onto their folder instead.
// A reader that hands names of its own on (a setting file opening its sources) puts its
// folder in force for its thread alone, where the working directory used to be changed, so
// that a name whose own folder leaves it relative is found there.
#pragma once

#include <string>

namespace platform {

// `name` as the file system is to be asked for it: joined onto `folder`, which is itself taken
// relative to this thread's folder in force. A null or empty folder, or one that cannot be
// entered, leaves the name relative to the folder in force (by default the working
// directory). Absolute and empty names come back as given; a null name as an empty one.
std::string ResolveName(const char* folder, const char* name);

// Puts `folder` (resolved as above) in force for relative names on this thread until the end
// of the scope; scopes nest.
class ScopedNameFolder {
  public:
    explicit ScopedNameFolder(const char* folder);
    ~ScopedNameFolder();
    ScopedNameFolder(const ScopedNameFolder&) = delete;
    ScopedNameFolder& operator=(const ScopedNameFolder&) = delete;

  private:
    std::string folder_;
    const std::string* previous_;
};

}  // namespace platform
