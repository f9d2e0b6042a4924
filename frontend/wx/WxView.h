// The window pieces the desktop view and the control share: the GL pixel format they ask for,
// the mouse flags of a wx event, dropped files, and the file and colour dialogs of the command
// set.
#pragma once

#include <wx/dnd.h>
#include <wx/glcanvas.h>

#include <memory>
#include <string>

#include "frontend/CommandTable.h"
#include "frontend/FrontEnd.h"
#include "frontend/Resources.h"

class StereoEngine;
typedef struct _GtkWidget GtkWidget;

namespace desktop {

// Double-buffered RGBA with alpha, 16 depth bits and a stencil, with stereo buffers where the
// display offers them (`stereo` tells whether it does).
const wxGLAttributes& ViewGLAttributes(bool* stereo);

// A message of the resources in a modal box with the error icon.
void ShowResourceError(unsigned message);

// The GL context of a view or control window, made through the steps of the drawing-context
// set-up; each failing step shows its message and gives no context. `drawingWidget` is the
// canvas's own GTK widget, realised here so that the context can be made current on it.
// A window with stereo buffers is reported to the engine.
std::unique_ptr<wxGLContext> CreateViewContext(wxGLCanvas& canvas, GtkWidget* drawingWidget,
                                               bool stereo, StereoEngine& engine);

// The event's buttons and keys as the shared command set's mouse flags.
unsigned MouseFlagsOf(const wxMouseEvent& event);

// The dialogs of the file and colour commands; false when cancelled.
bool ChooseFileWithDialog(wxWindow* parent, commands::FileDialog kind, std::string& path);
bool ChooseColourWithDialog(wxWindow* parent, commands::Rgb8& colour);

// Drops on a view or a control go to the command set's drop rule, with Ctrl or Shift as held at
// the moment of the drop.
class CommandDropTarget : public wxFileDropTarget {
  public:
    explicit CommandDropTarget(commands::CommandContext* context) : context_(context) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override;

  private:
    commands::CommandContext* context_;
};

// A dialog of the resources, shown modally until its button closes it; the icon item shows the
// PNG at `iconPath`.
// Modal until its OK; or shown and left to its OK, for a session where nothing could give a
// modal box the focus.
void ShowDialogTemplate(wxWindow* parent, const commands::DialogTemplate& dialog,
                        const std::string& iconPath, bool modal = true);

}  // namespace desktop
