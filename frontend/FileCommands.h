// The file operations behind the file commands, the command line and dropped files, shared by
// the desktop view and the control. Each takes a path, or null to ask with a file dialog.
#pragma once

#include <string>
#include <vector>

#include "frontend/CommandTable.h"

namespace commands {

enum class FileKind { SettingFile, SlideList, Source };

// By the last four characters without regard to case (a shorter name is compared whole).
FileKind ClassifyByExtension(const char* path);
bool IsSettingFileName(const char* path);

bool OpenSourceFile(CommandContext& context, unsigned slot, const char* path);
bool OpenSettingFile(CommandContext& context, const char* path);
bool SaveSettingFile(CommandContext& context, const char* path);
bool OpenByExtension(CommandContext& context, const char* path);

// The longest dropped name that is taken; the rest of a longer one is cut.
inline constexpr std::size_t kMaxDroppedName = 1023;
// Only the first file counts; with Ctrl or Shift down it opens as the right source.
bool DropFiles(CommandContext& context, const std::vector<std::string>& files, bool ctrlOrShift);

}  // namespace commands
