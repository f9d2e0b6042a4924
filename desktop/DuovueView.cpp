#include "desktop/DuovueView.h"

#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "desktop/Document.h"
#include "desktop/MainFrame.h"
#include "desktop/WxResources.h"
#include "desktop/commands/FileCommands.h"
#include "desktop/commands/Resources.h"
#include "desktop/commands/Satellite.h"
#include "engine/StereoEngine.h"
#include "platform/FrameLog.h"

namespace {

constexpr int kDrawTimerId = 1;
constexpr int kDrawIntervalMs = 10;
// GTK's own input method, which composes nothing from plain letters.
constexpr const char* kPlainInputMethod = "gtk-im-context-simple";

bool gStereo = false;

// Drops on the view: only the first file counts, and Ctrl or Shift held at the moment of the
// drop opens it as the right source.
class ViewDropTarget : public wxFileDropTarget {
  public:
    explicit ViewDropTarget(commands::CommandContext* context) : context_(context) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        std::vector<std::string> files;
        for (const wxString& name : names) files.push_back(name.utf8_string());
        bool held = wxGetKeyState(WXK_CONTROL) || wxGetKeyState(WXK_SHIFT);
        commands::DropFiles(*context_, files, held);
        return true;
    }

  private:
    commands::CommandContext* context_;
};

// The mouse flags as one value, compared whole: only-this-button means no other button and
// neither Shift nor Ctrl.
constexpr unsigned kLeft = 1, kRight = 2, kShiftKey = 4, kCtrlKey = 8, kMiddle = 16, kExtra1 = 32,
                   kExtra2 = 64;

unsigned FlagsOf(const wxMouseEvent& e) {
    return (e.LeftIsDown() ? kLeft : 0) | (e.RightIsDown() ? kRight : 0) |
           (e.ShiftDown() ? kShiftKey : 0) | (e.ControlDown() ? kCtrlKey : 0) |
           (e.MiddleIsDown() ? kMiddle : 0) | (e.Aux1IsDown() ? kExtra1 : 0) |
           (e.Aux2IsDown() ? kExtra2 : 0);
}

}  // namespace

const wxGLAttributes& DuovueView::Attributes(bool* stereo) {
    // Double-buffered RGBA with alpha, 16 depth bits and a stencil; stereo only where the
    // display offers it, because a canvas made with a refused request is unusable.
    static wxGLAttributes withStereo, plain, noAlpha;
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
    if (wxGLCanvas::IsDisplaySupported(withStereo)) {
        *stereo = true;
        return withStereo;
    }
    if (wxGLCanvas::IsDisplaySupported(plain)) return plain;
    return noAlpha;
}

DuovueView::DuovueView(MainFrame* frame, StereoEngine* engine, SlideList* slides, DuovueDoc* doc)
    : wxGLCanvas(frame, Attributes(&gStereo), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      frame_(frame),
      engine_(engine),
      slides_(slides),
      doc_(doc),
      context_{*engine, *slides, *this},
      timer_(this, kDrawTimerId),
      frameLog_(platform::FrameLog::FromEnvironment("DUOVUE_FRAME_LOG")) {
    // Taken now, before any satellite: the context menu may come from the current module, the
    // keys are always the program's own.
    contextMenu_.reset(desktop::BuildPopup(commands::CurrentResources::Module()
                                               .FindMenu(commands::kContextMenu)
                                               .value_or(commands::Menu{})));
    SetAcceleratorTable(desktop::BuildAccelerators(commands::kViewAccelerators));
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    SetUpContext(gStereo);
    engine_->InitGL();
    timer_.Start(kDrawIntervalMs);
    SetDropTarget(new ViewDropTarget(&context_));

    Bind(wxEVT_PAINT, &DuovueView::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SIZE, &DuovueView::OnSize, this);
    Bind(wxEVT_TIMER, &DuovueView::OnTimer, this);
    for (auto type : {wxEVT_MOTION, wxEVT_MIDDLE_DOWN, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        Bind(type, &DuovueView::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &DuovueView::OnWheel, this);
    Bind(wxEVT_CONTEXT_MENU, &DuovueView::OnContextMenu, this);
    Bind(wxEVT_SET_FOCUS, &DuovueView::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &DuovueView::OnFocus, this);
}

DuovueView::~DuovueView() {
    timer_.Stop();
    ReleaseContext();
}

void DuovueView::ShowError(unsigned message) {
    wxMessageBox(desktop::ResourceString(message), desktop::ResourceString(commands::kAppTitle),
                 wxOK | wxICON_ERROR);
}

void DuovueView::SetUpContext(bool stereo) {
    // The window must exist on the X server before a context can be made current on it; the
    // frame is still hidden here, so it is created without being shown.
    if (m_wxwindow) gtk_widget_realize(m_wxwindow);
    if (!m_wxwindow || !gtk_widget_get_window(m_wxwindow)) {
        ShowError(commands::kMsgNoClientDc);
        return;
    }
    bool probed = false;
    if (!IsDisplaySupported(Attributes(&probed))) {
        ShowError(commands::kMsgChoosePixelFormat);
        return;
    }
    if (stereo) engine_->SetQuadBufferAvailable(true);
    glContext_ = std::make_unique<wxGLContext>(this);
    if (!glContext_->IsOK()) {
        glContext_.reset();
        ShowError(commands::kMsgCreateContext);
        return;
    }
    if (!glContext_->SetCurrent(*this)) {
        ShowError(commands::kMsgMakeCurrent);
        return;
    }
    current_ = true;
}

void DuovueView::ReleaseContext() {
    // The engine's GL objects go while their context is still current, then the context.
    engine_->ReleaseGL();
    glContext_.reset();
    current_ = false;
}

void DuovueView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (frameLog_) frameLog_->FrameBegins();
    engine_->DrawFrame();
    // A context that never came up fails every swap; once is enough to say so.
    if ((!current_ || !SwapBuffers()) && !swapFailureShown_) {
        swapFailureShown_ = true;
        ShowError(commands::kMsgSwapBuffers);
    }
    if (frameLog_) frameLog_->FrameEnds();
}

void DuovueView::OnSize(wxSizeEvent& event) {
    event.Skip();
    wxSize size = GetClientSize();
    // A minimised frame has no size worth drawing at; the restored one comes later.
    if (size.x > 0 && size.y > 0) engine_->Resize(size.x, size.y);
}

void DuovueView::OnTimer(wxTimerEvent&) {
    Refresh(false);
}

void DuovueView::OnMouse(wxMouseEvent& event) {
    event.Skip();
    const int x = event.GetX(), y = event.GetY();
    const unsigned flags = FlagsOf(event);
    const bool leftOnly = flags == kLeft;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MIDDLE_DOWN) {
        dragStartX_ = x;
        dragStartY_ = y;
        dragStartPanX_ = engine_->GetPanX();
        dragStartPanY_ = engine_->GetPanY();
        return;
    }
    if (type == wxEVT_MOTION && flags == kMiddle) {
        wxSize size = GetClientSize();
        if (size.x > 0 && size.y > 0) {
            float dx = float(x - dragStartX_), dy = float(y - dragStartY_);
            // A split picture shows each eye at half the view along the split axis.
            float kx = engine_->GetStereoType() == HorizontallySplitted ? 2.0f : 1.0f;
            float ky = engine_->GetStereoType() == VerticallySplitted ? 2.0f : 1.0f;
            float zoom = engine_->GetZoom();
            engine_->SetPanX(dragStartPanX_ - kx * 2.0f * (dx / float(size.x)) / zoom);
            engine_->SetPanY(dragStartPanY_ - ky * 2.0f * (dy / float(size.y)) / zoom);
        }
    }
    if (type == wxEVT_LEFT_DOWN) SetFocus();
    engine_->MouseMove(x, y, leftOnly);
    if (type == wxEVT_LEFT_UP) engine_->MouseUp(x, y);
}

void DuovueView::OnWheel(wxMouseEvent& event) {
    // Only the vertical wheel zooms; a tilt or a horizontal scroll goes on as it came.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    const unsigned flags = FlagsOf(event);
    if (!WheelZooms(flags & kCtrlKey, flags & kShiftKey, flags & (kLeft | kRight | kMiddle))) {
        event.Skip();
        return;
    }
    float factor =
        event.GetWheelRotation() > 0 ? commands::kZoomUpFactor : commands::kZoomDownFactor;
    engine_->SetZoom(engine_->GetZoom() * factor);
}

void DuovueView::OnContextMenu(wxContextMenuEvent& event) {
    wxPoint at = event.GetPosition();
    PopupMenu(contextMenu_.get(), at == wxDefaultPosition ? at : ScreenToClient(at));
}

void DuovueView::OnFocus(wxFocusEvent& event) {
    event.Skip();
    // Letters are keys of the view: while it has the focus its input method is the plain one,
    // which passes them through; the one that was chosen comes back when the focus goes.
    if (!m_imContext || !GTK_IS_IM_MULTICONTEXT(m_imContext)) return;
    auto* context = GTK_IM_MULTICONTEXT(m_imContext);
    if (event.GetEventType() == wxEVT_SET_FOCUS) {
        const char* id = gtk_im_multicontext_get_context_id(context);
        savedInputMethod_ = id ? id : "";
        inputMethodSaved_ = true;
        gtk_im_multicontext_set_context_id(context, kPlainInputMethod);
    } else if (inputMethodSaved_) {
        inputMethodSaved_ = false;
        gtk_im_multicontext_set_context_id(
            context, savedInputMethod_.empty() ? nullptr : savedInputMethod_.c_str());
    }
}

bool DuovueView::RunCommand(unsigned id) {
    return commands::RunCommand(id, context_);
}

bool DuovueView::OpenByExtension(const char* path) {
    return commands::OpenByExtension(context_, path);
}

bool DuovueView::SaveSettingFile(const char* path) {
    return commands::SaveSettingFile(context_, path);
}

bool DuovueView::MarksModified(commands::SettingKind kind) const {
    // The document stands for what a setting file stores; the options file keeps the rest.
    return kind == commands::SettingKind::SettingFile;
}

void DuovueView::MarkModified() {
    doc_->SetModified(true);
}

void DuovueView::RequestResize() {
    frame_->RunFrameCommand(commands::kOriginalSize);
}

bool DuovueView::ChooseFile(commands::FileDialog kind, std::string& path) {
    const bool save = kind == commands::FileDialog::SaveSettings;
    const unsigned filter = kind == commands::FileDialog::OpenSource ? commands::kFilterSources
                                                                     : commands::kFilterSettings;
    long style = save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    wxFileDialog dialog(frame_, wxEmptyString, wxEmptyString, wxEmptyString,
                        desktop::ToWxFilter(commands::CurrentResources::String(filter)), style);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath().utf8_string();
    return true;
}

bool DuovueView::ChooseColour(commands::Rgb8& colour) {
    wxColourData data;
    data.SetColour(wxColour(colour.r, colour.g, colour.b));
    wxColourDialog dialog(frame_, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    wxColour chosen = dialog.GetColourData().GetColour();
    colour = {chosen.Red(), chosen.Green(), chosen.Blue()};
    return true;
}

void DuovueView::SettingFileUsed(const std::string& path) {
    doc_->SetModified(false);
    doc_->SetPathName(path, true);
}

bool DuovueView::WheelZooms(bool, bool, bool) const {
    return true;
}
