#include "desktop/FrameBars.h"

#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <cstring>
#include <vector>

#include "desktop/FrameLayout.h"
#include "desktop/toolbar/ToolbarBitmap.h"
#include "frontend/CommandIds.h"
#include "frontend/Satellite.h"
#include "frontend/wx/WxResources.h"

namespace desktop {

namespace {

using frame::LockKey;
using frame::ToolStyle;

// Images lie side by side in the strip, 16 pixels apart, so index 3 starts at x = 48. The mask
// colour has to be set before the conversion, which turns pixels of that colour transparent.
wxBitmap ToolImage(const wxImage& strip, int index) {
    wxImage image = strip.GetSubImage(
        wxRect(index * frame::kToolImageWidth, 0, frame::kToolImageWidth, frame::kToolImageHeight));
    image.SetMaskColour(frame::kToolMaskRed, frame::kToolMaskGreen, frame::kToolMaskBlue);
    return wxBitmap(image);
}

// The image is created uncleared because the copy fills it. wxImage keeps three bytes a pixel,
// red, green, blue, without row padding, so the table must hold exactly width x height x 3 bytes
// in that order.
wxImage ToolStrip() {
    wxImage strip(frame::kToolbarBitmapWidth, frame::kToolImageHeight, false);
    std::span<const std::uint8_t> pixels = frame::ToolbarBitmapPixels();
    std::memcpy(strip.GetData(), pixels.data(), pixels.size());
    return strip;
}

// The drop-down style is tested first, so it wins even for a command that also has a check rule.
wxItemKind KindOf(const frame::ToolButton& button) {
    if (button.style == ToolStyle::DropDown) return wxITEM_DROPDOWN;
    // A button whose command has a check rule shows pressed while it is checked.
    return HasCheckMark(button.command) ? wxITEM_CHECK : wxITEM_NORMAL;
}

// Buttons of 23 x 21 around the 16 x 15 images: the theme's one-pixel border and shadow line,
// two pixels of padding, one more on the left and one less below. The rule is named for this
// toolbar alone.
constexpr const char* kToolbarName = "duovue-toolbar";
// Padding runs top, right, bottom, left: 3 + 16 + 2 and two borders make 23 across; 2 + 15 + 1,
// two borders and the shadow line make 21 down.
constexpr const char* kToolbarStyle =
    "#duovue-toolbar button { min-width: 0; min-height: 0; padding: 2px 2px 1px 3px; }"
    "#duovue-toolbar { padding: 1px; }";

void StyleToolbar(wxToolBar& bar) {
    // The provider applies to the whole screen, so it is added once per process however many
    // toolbars are made; only the widget name is set on each bar.
    static GtkCssProvider* provider = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kToolbarStyle, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return css;
    }();
    (void)provider;
    gtk_widget_set_name(GTK_WIDGET(bar.GTKGetToolbar()), kToolbarName);
}

// Asked of the keyboard state the toolkit keeps from the server's notices: no round trip to
// the server, which the status bar's check on every idle turn would otherwise make six times.
bool LockOn(LockKey key) {
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    if (!keymap) return false;
    switch (key) {
        case LockKey::Caps:
            return gdk_keymap_get_caps_lock_state(keymap);
        case LockKey::Num:
            return gdk_keymap_get_num_lock_state(keymap);
        case LockKey::Scroll:
            return gdk_keymap_get_scroll_lock_state(keymap);
    }
    return false;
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
    // Tools added so far take effect only with Realize, so it must follow the loop.
    if (!bar->Realize()) return nullptr;
    StyleToolbar(*bar);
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
    // The toolkit learns a lock key's new state from a notice of its own, which may come after
    // the key's event and its idle turn: the indicators follow the notice, not the idle turn
    // alone. The handler goes with the bar's widget.
    GtkWidget* widget = bar->GetHandle();
    if (GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
        keymap != nullptr && widget != nullptr) {
        g_object_set_data(G_OBJECT(widget), "duovue-status-bar", bar);
        g_signal_connect_object(keymap, "state-changed", G_CALLBACK(+[](GdkKeymap*, gpointer data) {
                                    auto* bar = static_cast<wxStatusBar*>(
                                        g_object_get_data(G_OBJECT(data), "duovue-status-bar"));
                                    if (bar != nullptr) UpdateIndicators(*bar);
                                }),
                                widget, GConnectFlags(0));
    }
    return bar;
}

void UpdateIndicators(wxStatusBar& bar) {
    int field = 1;
    for (const frame::Indicator& indicator : frame::StatusIndicators()) {
        const wxString text = LockOn(indicator.key) ? ResourceString(indicator.text) : wxString();
        if (bar.GetStatusText(field) != text) bar.SetStatusText(text, field);
        ++field;
    }
}

// An unknown tool or a bar not yet realised has no window to measure from, and the mouse position
// is used instead.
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
    // The allocation is relative to the window, whose origin is in screen coordinates: origin
    // (100, 50) with a tool at (46, 1), 21 high, gives (146, 72).
    return wxPoint(x + allocation.x, y + allocation.y + allocation.height);
}

}  // namespace desktop

namespace desktop {

namespace {

// The holder follows its menu bar in and out of sight (full screen hides the bar alone).
void FollowVisibility(GtkWidget* bar, gpointer holder) {
    // GTK updates the bar's visible flag before connected handlers run, so this one function
    // serves both show and hide.
    gtk_widget_set_visible(GTK_WIDGET(holder), gtk_widget_get_visible(bar));
}

}  // namespace

bool LetMenuBarShrink(wxFrame& frame) {
    wxMenuBar* menuBar = frame.GetMenuBar();
    GtkWidget* bar = menuBar ? menuBar->GetHandle() : nullptr;
    GtkWidget* box = bar ? gtk_widget_get_parent(bar) : nullptr;
    // Nothing has been changed yet, so false leaves the frame as it was. A second call on the same
    // bar also ends here, its parent then being a viewport.
    if (!box || !GTK_IS_BOX(box)) return false;
    int position = 0;
    gtk_container_child_get(GTK_CONTAINER(box), bar, "position", &position, nullptr);
    // A scrolled window that never scrolls sideways and asks no width of its own: the bar is
    // cut at the window's edge instead of holding the window wide.
    GtkWidget* holder = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(holder), GTK_POLICY_EXTERNAL,
                                   GTK_POLICY_NEVER);
    // With room to spare the bar still gets its full natural width.
    gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(holder), TRUE);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(holder), TRUE);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(holder), GTK_SHADOW_NONE);
    // Removal drops the box's reference; this one keeps the bar alive until the holder takes its
    // own.
    g_object_ref(bar);
    gtk_container_remove(GTK_CONTAINER(box), bar);
    gtk_container_add(GTK_CONTAINER(holder), bar);
    g_object_unref(bar);
    // A menu bar cannot scroll by itself, so GTK wraps it in a viewport, which has a shadow of its
    // own to remove.
    GtkWidget* viewport = gtk_bin_get_child(GTK_BIN(holder));
    if (GTK_IS_VIEWPORT(viewport))
        gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
    gtk_box_pack_start(GTK_BOX(box), holder, FALSE, FALSE, 0);
    // Packing appends the holder at the end; this returns it to the place the bar had, above
    // whatever followed it.
    gtk_box_reorder_child(GTK_BOX(box), holder, position);
    // The signals report only later changes, so the present state is copied once here.
    gtk_widget_set_visible(holder, gtk_widget_get_visible(bar));
    g_signal_connect(bar, "show", G_CALLBACK(FollowVisibility), holder);
    g_signal_connect(bar, "hide", G_CALLBACK(FollowVisibility), holder);
    return true;
}

}  // namespace desktop
