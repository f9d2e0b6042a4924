// The resource tables turned into wxWidgets menus, accelerator tables, dialogs and filters.
#pragma once

#include <wx/accel.h>
#include <wx/menu.h>
#include <wx/string.h>

#include "frontend/Resources.h"

namespace desktop {

wxString FromUtf8(const std::string& text);
// A string of the current resource module (empty when it lacks the string).
wxString ResourceString(unsigned id);

// True for a command that shows a check mark (or a pressed button) by some rule.
bool HasCheckMark(unsigned id);
// A menu bar from a menu's top-level popups.
wxMenuBar* BuildMenuBar(const commands::Menu& menu);
// The first popup of a menu, as a context menu.
wxMenu* BuildPopup(const commands::Menu& menu);
wxAcceleratorTable BuildAccelerators(unsigned tableId);
// "Description|pattern|...||" in the form the file dialogs take.
wxString ToWxFilter(const std::string& filter);

}  // namespace desktop
