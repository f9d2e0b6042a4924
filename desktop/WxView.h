// The window pieces the desktop view and the control share: the GL pixel format they ask for,
// the mouse flags of a wx event, and the file and colour dialogs of the command set.
#pragma once

#include <wx/glcanvas.h>

#include <string>

#include "desktop/commands/FrontEnd.h"
#include "desktop/commands/Resources.h"

namespace desktop {

// Double-buffered RGBA with alpha, 16 depth bits and a stencil, with stereo buffers where the
// display offers them (`stereo` tells whether it does).
const wxGLAttributes& ViewGLAttributes(bool* stereo);

// The event's buttons and keys as the shared command set's mouse flags.
unsigned MouseFlagsOf(const wxMouseEvent& event);

// The dialogs of the file and colour commands; false when cancelled.
bool ChooseFileWithDialog(wxWindow* parent, commands::FileDialog kind, std::string& path);
bool ChooseColourWithDialog(wxWindow* parent, commands::Rgb8& colour);

// A dialog of the resources, shown modally until its button closes it; the icon item shows the
// PNG at `iconPath`.
void ShowDialogTemplate(wxWindow* parent, const commands::DialogTemplate& dialog,
                        const std::string& iconPath);

}  // namespace desktop
