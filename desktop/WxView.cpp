/*
 * Connects wxWidgets to the toolkit-neutral command set: it picks the GL pixel format by asking
 * the display, turns mouse events into flag words, and runs the modal file and colour dialogs. The
 * dialog functions change the caller's value only after OK, so a cancelled dialog leaves it as it
 * was.
 */
#include "desktop/WxView.h"

#include <wx/colordlg.h>
#include <wx/filedlg.h>

#include "desktop/WxResources.h"
#include "desktop/commands/PointerInput.h"
#include "desktop/commands/Satellite.h"

namespace desktop {

const wxGLAttributes& ViewGLAttributes(bool* stereo) {
    // Stereo only where the display offers it, because a canvas made with a refused request
    // is unusable.
    static wxGLAttributes withStereo, plain, noAlpha;
    // The lists are static because a reference to one of them is returned, and they are filled
    // only once because each builder call adds to its list.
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
        noAlpha.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).Stencil(1).EndList();
    }
    *stereo = false;
    // Formats are tried from the richest down, and the flag becomes true only together with the
    // stereo list.
    if (wxGLCanvas::IsDisplaySupported(withStereo)) {
        *stereo = true;
        return withStereo;
    }
    if (wxGLCanvas::IsDisplaySupported(plain)) return plain;
    // The last resort is returned without asking the display; it drops the demand for 8 bits in
    // each channel.
    return noAlpha;
}

// Reports what is held down during the event, not what caused it, so a move in the middle of a
// drag still carries its button.
unsigned MouseFlagsOf(const wxMouseEvent& e) {
    using namespace commands;
    return (e.LeftIsDown() ? kMouseLeft : 0) | (e.RightIsDown() ? kMouseRight : 0) |
           (e.ShiftDown() ? kMouseShift : 0) | (e.ControlDown() ? kMouseCtrl : 0) |
           (e.MiddleIsDown() ? kMouseMiddle : 0) | (e.Aux1IsDown() ? kMouseExtra1 : 0) |
           (e.Aux2IsDown() ? kMouseExtra2 : 0);
}

bool ChooseFileWithDialog(wxWindow* parent, commands::FileDialog kind, std::string& path) {
    const bool save = kind == commands::FileDialog::SaveSettings;
    // Opening and saving settings share one filter; only OpenSource gets the other.
    const unsigned filter = kind == commands::FileDialog::OpenSource ? commands::kFilterSources
                                                                     : commands::kFilterSettings;
    // Saving asks before it replaces a file, while opening accepts only a file that exists.
    long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(parent, wxEmptyString, wxEmptyString, wxEmptyString,
                        ToWxFilter(commands::CurrentResources::String(filter)), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    return true;
}

bool ChooseColourWithDialog(wxWindow* parent, commands::Rgb8& colour) {
    wxColourData data;
    // The dialog starts on the caller's current colour.
    data.SetColour(wxColour(colour.r, colour.g, colour.b));
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    wxColour chosen = dialog.GetColourData().GetColour();
    colour = {chosen.Red(), chosen.Green(), chosen.Blue()};
    return true;
}

}  // namespace desktop
