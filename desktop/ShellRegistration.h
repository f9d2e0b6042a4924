// Makes the program and its setting-file type known to the user's desktop: a desktop entry
// and a shared-mime-info type for ".duv", written into the user's XDG data folder when they
// are missing or name another program. Never fails the caller.
#pragma once

#include <string>

namespace desktop {

inline constexpr const char* kSettingMimeType = "application/x-duovue-setting";

// The desktop entry and the mime-type description for a program in `programDirectory`
// (ending in '/').
std::string DesktopEntryText(const std::string& programDirectory);
std::string MimeTypeText();

// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share; empty when neither.
std::string UserDataFolder();

// True when everything is in place afterwards (written now or already there).
bool RegisterWithShell(const std::string& programDirectory);

}  // namespace desktop
