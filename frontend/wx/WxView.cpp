/*
 * Supplies the steps around a view's window: choosing a pixel format, making the GL context, and
 * running the dialogs and file drops of the command set. ViewGLAttributes is both the source of
 * the format and the test CreateViewContext repeats before it makes a context. The file and colour
 * choosers write to their reference argument only after OK, so a cancelled dialog leaves the
 * caller's value as it was. Text and paths cross between wx and the command set as UTF-8.
 */
#include "frontend/wx/WxView.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "engine/StereoEngine.h"
#include "frontend/FileCommands.h"
#include "frontend/PointerInput.h"
#include "frontend/Satellite.h"
#include "frontend/wx/WxResources.h"

namespace desktop {

const wxGLAttributes& ViewGLAttributes(bool* stereo) {
    // Stereo only where the display offers it, because a canvas made with a refused request
    // is unusable.
    static wxGLAttributes withStereo, plain, noAlpha;
    // The lists are built on the first call and stay in statics, so the returned reference remains
    // valid after the call. Display support is asked anew each time.
    static bool built = false;
    if (!built) {
        built = true;
        withStereo.PlatformDefaults()
            .RGBA()
            .MinRGBA(8, 8, 8, 8)
            .DoubleBuffer()
            .Depth(16)
            .Stencil(1)
            .Stereo()
            .EndList();
        plain.PlatformDefaults()
            .RGBA()
            .MinRGBA(8, 8, 8, 8)
            .DoubleBuffer()
            .Depth(16)
            .Stencil(1)
            .EndList();
        // Asks for no minimum channel sizes, for displays that cannot give 8 bits each with alpha.
        noAlpha.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).Stencil(1).EndList();
    }
    *stereo = false;
    if (wxGLCanvas::IsDisplaySupported(withStereo)) {
        *stereo = true;
        return withStereo;
    }
    if (wxGLCanvas::IsDisplaySupported(plain)) return plain;
    // Returned without a support test; CreateViewContext makes that test and reports a failure.
    return noAlpha;
}

unsigned MouseFlagsOf(const wxMouseEvent& e) {
    using namespace commands;
    // Each held button or key adds its own bit, so a left drag with Shift gives kMouseLeft |
    // kMouseShift.
    return (e.LeftIsDown() ? kMouseLeft : 0) | (e.RightIsDown() ? kMouseRight : 0) |
           (e.ShiftDown() ? kMouseShift : 0) | (e.ControlDown() ? kMouseCtrl : 0) |
           (e.MiddleIsDown() ? kMouseMiddle : 0) | (e.Aux1IsDown() ? kMouseExtra1 : 0) |
           (e.Aux2IsDown() ? kMouseExtra2 : 0);
}

bool ChooseFileWithDialog(wxWindow* parent, commands::FileDialog kind, std::string& path) {
    const bool save = kind == commands::FileDialog::SaveSettings;
    const unsigned filter = kind == commands::FileDialog::OpenSource ? commands::kFilterSources
                                                                     : commands::kFilterSettings;
    // Saving asks before it replaces a file; opening accepts only a file that exists.
    long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, wxEmptyString, wxEmptyString, wxEmptyString,
                        ToWxFilter(commands::CurrentResources::String(filter)), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    return true;
}

bool ChooseColourWithDialog(wxWindow* parent, commands::Rgb8& colour) {
    wxColourData data;
    // The caller's colour is the dialog's starting choice as well as the place for the result.
    data.SetColour(wxColour(colour.r, colour.g, colour.b));
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    wxColour chosen = dialog.GetColourData().GetColour();
    colour = {chosen.Red(), chosen.Green(), chosen.Blue()};
    return true;
}

void ShowDialogTemplate(wxWindow* parent, const commands::DialogTemplate& t,
                        const std::string& iconPath, bool modal) {
    using commands::DialogItemKind;
    // A box that is not modal outlives this call and goes with its OK.
    auto* owned = new wxDialog(parent, wxID_ANY, FromUtf8(t.caption));
    wxDialog& dialog = *owned;
    // The font must be set before the first conversion, because dialog units are measured by the
    // dialog's font. A size of zero or less falls back to 8 points.
    dialog.SetFont(
        wxFont(wxFontInfo(t.fontPoints > 0 ? t.fontPoints : 8).FaceName(FromUtf8(t.fontFace))));
    // A horizontal unit is a quarter of the average character width and a vertical one an eighth
    // of the height: with characters 8 by 16 pixels, 40 by 16 units become 80 by 32 pixels.
    auto pixels = [&](int x, int y) { return dialog.ConvertDialogToPixels(wxPoint(x, y)); };
    for (const commands::DialogItem& item : t.items) {
        wxPoint at = pixels(item.x, item.y);
        wxSize size(pixels(item.width, item.height).x, pixels(item.width, item.height).y);
        switch (item.kind) {
            case DialogItemKind::Icon: {
                // A missing icon leaves its place empty and says nothing in a box of its own.
                wxLogNull quiet;
                wxBitmap icon;
                if (wxFileExists(FromUtf8(iconPath)))
                    icon.LoadFile(FromUtf8(iconPath), wxBITMAP_TYPE_PNG);
                if (icon.IsOk()) {
                    // Stretched to the item's box in both directions, so the picture's proportions
                    // follow the template.
                    wxImage scaled =
                        icon.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
                    // The dialog is the parent of each control made here and deletes it when it is
                    // destroyed itself.
                    new wxStaticBitmap(&dialog, wxID_ANY, wxBitmap(scaled), at, size);
                }
                break;
            }
            case DialogItemKind::Text:
                new wxStaticText(&dialog, wxID_ANY, FromUtf8(item.text), at, size);
                break;
            case DialogItemKind::DefaultButton: {
                // The id wxID_OK lets wx end a modal dialog by itself, and it is the id the
                // handler for the other case is bound to.
                auto* ok = new wxButton(&dialog, wxID_OK, FromUtf8(item.text), at, size);
                ok->SetDefault();
                break;
            }
        }
    }
    wxPoint extent = pixels(t.width, t.height);
    // Sets the inner area, so the title bar and borders do not take room from the items.
    dialog.SetClientSize(extent.x, extent.y);
    dialog.CentreOnParent();
    if (modal) {
        dialog.ShowModal();
        // ShowModal only hides the dialog when it ends, so the heap object still has to be
        // destroyed.
        dialog.Destroy();
        return;
    }
    // By default wx would merely hide a dialog that is not modal, leaving it alive until its
    // parent goes. Both the button and the window's close therefore destroy it.
    dialog.Bind(
        wxEVT_BUTTON, [owned](wxCommandEvent&) { owned->Destroy(); }, wxID_OK);
    dialog.Bind(wxEVT_CLOSE_WINDOW, [owned](wxCloseEvent&) { owned->Destroy(); });
    dialog.Show();
}

bool CommandDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) {
    std::vector<std::string> files;
    for (const wxString& name : names) files.push_back(name.utf8_string());
    // The drop callback brings no key state, so the keyboard is asked directly; either key sets
    // the same flag.
    const bool held = wxGetKeyState(WXK_CONTROL) || wxGetKeyState(WXK_SHIFT);
    // The context is used without a null test, so it must be set and outlive the drop target.
    commands::DropFiles(*context_, files, held);
    return true;
}

void ShowResourceError(unsigned message) {
    wxMessageBox(ResourceString(message), ResourceString(commands::kAppTitle), wxOK | wxICON_ERROR);
}

std::unique_ptr<wxGLContext> CreateViewContext(wxGLCanvas& canvas, GtkWidget* drawingWidget,
                                               bool stereo, StereoEngine& engine) {
    // The window must exist on the X server before a context can be made current on it; a
    // frame still hidden creates it without showing it.
    if (drawingWidget) gtk_widget_realize(drawingWidget);
    // Realising may still leave the widget without a GDK window, so both are tested before any GL
    // call.
    if (!drawingWidget || !gtk_widget_get_window(drawingWidget)) {
        ShowResourceError(commands::kMsgNoClientDc);
        return nullptr;
    }
    bool probed = false;
    // The probe's own stereo answer is not used: the `stereo` argument decides what the engine is
    // told.
    if (!canvas.IsDisplaySupported(ViewGLAttributes(&probed))) {
        ShowResourceError(commands::kMsgChoosePixelFormat);
        return nullptr;
    }
    if (stereo) engine.SetQuadBufferAvailable(true);
    auto context = std::make_unique<wxGLContext>(&canvas);
    // A wxGLContext object can exist without a usable context behind it; on this path the
    // unique_ptr frees it and the caller gets null.
    if (!context->IsOK()) {
        ShowResourceError(commands::kMsgCreateContext);
        return nullptr;
    }
    return context;
}

}  // namespace desktop
