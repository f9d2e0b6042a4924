// The words every front end uses for a file that could not be opened: the console prints them
// after "ERROR: ", the desktop program prints them on standard error when it cannot start
// with its file and shows them in a message box while it runs.
#pragma once

#include <cstdio>
#include <string>

#include "engine/SourceFailure.h"

namespace commands {

enum class FailedFile { LeftSource, RightSource, SettingFile, SlideList };

struct OpenFailure {
    FailedFile file = FailedFile::LeftSource;
    std::string name;
    std::string reason;  // a short sentence without a final full stop
};

// "Can't open the left source file NAME." and its kin, without a line feed.
std::string FailureLine(FailedFile file, const char* name);
// "Reason: REASON."
std::string ReasonLine(const char* reason);
// The source of this eye: 0 left, anything else right.
FailedFile SourceOfSlot(unsigned slot);

// Why a setting file or slide list could not be read: the file itself when it is missing, not
// a regular file or unreadable, else `otherwise` (the content was not what it should be).
std::string FileReason(const char* path, const char* otherwise);
// The reason of a setting file that could not be read, and of a slide list.
inline constexpr const char kNotASettingFile[] = "it is not a Duovue setting file";
inline constexpr const char kNotASlideList[] = "it is not a slide list";

// "ERROR: " and the failure line, then the reason line when `sayWhy`, each with a line feed.
void PrintOpenFailure(std::FILE* out, const OpenFailure& failure, bool sayWhy);

}  // namespace commands
