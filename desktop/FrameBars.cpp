#include "desktop/FrameBars.h"

#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cstring>
#include <vector>

#include "desktop/FrameLayout.h"
#include "desktop/WxResources.h"
#include "desktop/commands/CommandIds.h"
#include "desktop/commands/Satellite.h"
#include "desktop/toolbar/ToolbarBitmap.h"

namespace desktop {

namespace {

using frame::LockKey;
using frame::ToolStyle;

wxBitmap ToolImage(const wxImage& strip, int index) {
    wxImage image = strip.GetSubImage(
        wxRect(index * frame::kToolImageWidth, 0, frame::kToolImageWidth, frame::kToolImageHeight));
    image.SetMaskColour(frame::kToolMaskRed, frame::kToolMaskGreen, frame::kToolMaskBlue);
    return wxBitmap(image);
}

wxImage ToolStrip() {
    wxImage strip(frame::kToolbarBitmapWidth, frame::kToolImageHeight, false);
    std::span<const std::uint8_t> pixels = frame::ToolbarBitmapPixels();
    std::memcpy(strip.GetData(), pixels.data(), pixels.size());
    return strip;
}

wxItemKind KindOf(const frame::ToolButton& button) {
    if (button.style == ToolStyle::DropDown) return wxITEM_DROPDOWN;
    // A button whose command has a check rule shows pressed while it is checked.
    return HasCheckMark(button.command) ? wxITEM_CHECK : wxITEM_NORMAL;
}

wxKeyCode KeyOf(LockKey key) {
    switch (key) {
        case LockKey::Caps:
            return WXK_CAPITAL;
        case LockKey::Num:
            return WXK_NUMLOCK;
        case LockKey::Scroll:
            return WXK_SCROLL;
    }
    return WXK_NONE;
}

}  // namespace

wxToolBar* CreateFrameToolBar(wxFrame& frame) {
    wxToolBar* bar = frame.CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_TOP,
                                         commands::ToolkitId(commands::kToggleToolBar));
    if (!bar) return nullptr;
    // GTK sizes the buttons around the images; the images keep their 16 x 15.
    bar->SetToolBitmapSize(wxSize(frame::kToolImageWidth, frame::kToolImageHeight));
    const wxImage strip = ToolStrip();
    for (const frame::ToolButton& button : frame::ToolbarButtons()) {
        if (button.style == ToolStyle::Separator) {
            bar->AddSeparator();
            continue;
        }
        const std::string text = commands::CurrentResources::String(button.command);
        bar->AddTool(commands::ToolkitId(button.command), wxEmptyString,
                     ToolImage(strip, button.image), FromUtf8(commands::TooltipOf(text)),
                     KindOf(button));
    }
    if (!bar->Realize()) return nullptr;
    bar->Hide();
    return bar;
}

wxStatusBar* CreateFrameStatusBar(wxFrame& frame, bool shown) {
    const auto indicators = frame::StatusIndicators();
    wxStatusBar* bar = frame.CreateStatusBar(int(indicators.size()) + 1, wxSTB_DEFAULT_STYLE,
                                             commands::ToolkitId(commands::kToggleStatusBar));
    if (!bar) return nullptr;
    // Each indicator is as wide as its text, the message pane takes the rest.
    std::vector<int> widths{-1};
    for (const frame::Indicator& indicator : indicators)
        widths.push_back(bar->GetTextExtent(ResourceString(indicator.text)).x + 12);
    bar->SetStatusWidths(int(widths.size()), widths.data());
    bar->SetStatusText(ResourceString(commands::kIdleMessage), 0);
    bar->Show(shown);
    UpdateIndicators(*bar);
    return bar;
}

void UpdateIndicators(wxStatusBar& bar) {
    int field = 1;
    for (const frame::Indicator& indicator : frame::StatusIndicators()) {
        const wxString text =
            wxGetKeyState(KeyOf(indicator.key)) ? ResourceString(indicator.text) : wxString();
        if (bar.GetStatusText(field) != text) bar.SetStatusText(text, field);
        ++field;
    }
}

wxPoint ToolBottomLeft(wxToolBar& bar, int toolId) {
    const int position = bar.GetToolPos(toolId);
    GtkToolItem* item =
        position < 0 ? nullptr : gtk_toolbar_get_nth_item(bar.GTKGetToolbar(), position);
    GtkWidget* widget = item ? GTK_WIDGET(item) : nullptr;
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (!window) return wxGetMousePosition();
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    int x = 0, y = 0;
    gdk_window_get_origin(window, &x, &y);
    return wxPoint(x + allocation.x, y + allocation.y + allocation.height);
}

}  // namespace desktop
