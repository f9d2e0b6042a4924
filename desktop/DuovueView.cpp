#include "desktop/DuovueView.h"

#include <GL/gl.h>
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "desktop/Document.h"
#include "desktop/MainFrame.h"
#include "engine/StereoEngine.h"
#include "frontend/FileCommands.h"
#include "frontend/Resources.h"
#include "frontend/Satellite.h"
#include "frontend/wx/WxResources.h"
#include "frontend/wx/WxView.h"
#include "platform/FrameLog.h"
#include "platform/Trace.h"

namespace {

constexpr int kDrawTimerId = 1;
// GTK's own input method, which composes nothing from plain letters.
constexpr const char* kPlainInputMethod = "gtk-im-context-simple";

bool gStereo = false;

}  // namespace

DuovueView::DuovueView(MainFrame* frame, StereoEngine* engine, SlideList* slides, DuovueDoc* doc)
    : wxGLCanvas(frame, desktop::ViewGLAttributes(&gStereo), wxID_ANY, wxDefaultPosition,
                 wxDefaultSize, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      frame_(frame),
      engine_(engine),
      slides_(slides),
      doc_(doc),
      context_{*engine, *slides, *this},
      timer_(this, kDrawTimerId, "Duovue", [engine] { return engine->NextTickIn(); }),
      frameLog_(platform::FrameLog::FromEnvironment("DUOVUE_FRAME_LOG")),
      presenter_(*engine, "Duovue") {
    // Taken now, before any satellite: the context menu may come from the current module, the
    // keys are always the program's own.
    contextMenu_.reset(desktop::BuildPopup(commands::CurrentResources::Module()
                                               .FindMenu(commands::kContextMenu)
                                               .value_or(commands::Menu{})));
    SetAcceleratorTable(desktop::BuildAccelerators(commands::kViewAccelerators));
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    SetUpContext(gStereo);
    engine_->InitGL();
    // Where InitGL chose the processor compositor (by the renderer, or DUOVUE_COMPOSITOR), its
    // frames go to the canvas's window through the X server, past the GL.
    if (current_) presenter_.Follow(GTKGetDrawingWindow());
    engine_->SetComposeOnlyChanges(true);
    timer_.Start();
    SetDropTarget(new desktop::CommandDropTarget(&context_));

    Bind(wxEVT_PAINT, &DuovueView::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SIZE, &DuovueView::OnSize, this);
    Bind(wxEVT_TIMER, &DuovueView::OnTimer, this);
    for (auto type :
         {wxEVT_MOTION, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        Bind(type, &DuovueView::OnMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &DuovueView::OnWheel, this);
    Bind(wxEVT_CONTEXT_MENU, &DuovueView::OnContextMenu, this);
    Bind(wxEVT_SET_FOCUS, &DuovueView::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &DuovueView::OnFocus, this);
    // The interleaves keep to the screen's rows, so the engine follows where the canvas is:
    // the frame's moves carry it along, and a new layout of the frame moves it within.
    topLevel_ = wxGetTopLevelParent(this);
    if (topLevel_ != nullptr) topLevel_->Bind(wxEVT_MOVE, &DuovueView::OnFrameMove, this);
    TellScreenOrigin();
    Bind(wxEVT_IDLE, &DuovueView::OnIdle, this);
}

DuovueView::~DuovueView() {
    if (topLevel_ != nullptr) topLevel_->Unbind(wxEVT_MOVE, &DuovueView::OnFrameMove, this);
    timer_.Stop();
    ReleaseContext();
}

void DuovueView::SetUpContext(bool stereo) {
    glContext_ = desktop::CreateViewContext(*this, m_wxwindow, stereo, *engine_);
    if (!glContext_) return;
    exposes_ = std::make_unique<desktop::ExposeWatch>(GTKGetDrawingWindow());
    if (!glContext_->SetCurrent(*this)) {
        desktop::ShowResourceError(commands::kMsgMakeCurrent);
        return;
    }
    current_ = true;
}

void DuovueView::ReleaseContext() {
    // The engine's GL objects go while their context is still current, then the context.
    presenter_.Release();
    engine_->ReleaseGL();
    glContext_.reset();
    current_ = false;
}

void DuovueView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // A paint the timer did not ask for is an expose, and so is one that came with an expose
    // from the X server: either needs the picture whether or not it changed. A tick whose
    // picture did not change is neither composed nor swapped, which makes a still picture
    // nearly free once shown.
    const bool exposed = exposes_ && exposes_->Take();
    if (!tickPending_ || exposed) engine_->Invalidate();
    tickPending_ = false;
    if (frameLog_) frameLog_->FrameBegins();
    if (!swappedOnce_ && sizeChanged_ && current_) {
        glClear(GL_COLOR_BUFFER_BIT);
        SwapBuffers();
        sizeChanged_ = false;
    }
    if (current_) presenter_.Follow(GTKGetDrawingWindow());
    const bool composed = engine_->DrawFrame();
    // Whatever the tick found to tell goes to the frame, composed or not.
    EngineEvent event;
    while (engine_->PollEvent(event)) frame_->ShowEngineEvent(event);
    timer_.AfterTick(engine_->NextTickIn());
    if (!composed) return;
    swappedOnce_ = true;
    // A frame the processor composed is in the window already: there is no back buffer to
    // swap. A context that never came up fails every swap; once is enough to say so.
    if (!presenter_.Presented() && (!current_ || !SwapBuffers()) && !swapFailureShown_) {
        swapFailureShown_ = true;
        desktop::ShowResourceError(commands::kMsgSwapBuffers);
    }
    // The swap's picture waits in the connection's buffer until the toolkit next flushes it,
    // which at start-up comes only after a second frame has been composed: send it now.
    gdk_display_flush(gtk_widget_get_display(m_wxwindow));
    if (frameLog_) frameLog_->FrameEnds();
}

void DuovueView::OnSize(wxSizeEvent& event) {
    event.Skip();
    wxSize size = GetClientSize();
    // A minimised frame has no size worth drawing at; the restored one comes later.
    TellScreenOrigin();
    if (size.x > 0 && size.y > 0) {
        sizeChanged_ = true;
        engine_->Resize(size.x, size.y);
    }
}

// The canvas's own place, not the frame's: the frame's title, menus and bars lie above it.
void DuovueView::TellScreenOrigin() {
    const wxPoint at = ClientToScreen(wxPoint(0, 0));
    engine_->SetScreenOrigin(at.x, at.y);
}

// A move to the other parity builds the pattern again, and the next tick composes it.
void DuovueView::OnFrameMove(wxMoveEvent& event) {
    event.Skip();
    TellScreenOrigin();
}

void DuovueView::OnTimer(wxTimerEvent&) {
    if (!timer_.Due()) return;
    tickPending_ = true;
    Refresh(false);
}

// Whatever the toolkit delivered (a key, a menu command, a drop, a dialog's answer) may have
// changed the picture: the engine says whether the timer must tick again.
void DuovueView::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (timer_.Resting()) timer_.Wake(engine_->NextTickIn());
}

void DuovueView::OnMouse(wxMouseEvent& event) {
    event.Skip();
    static const struct {
        wxEventType type;
        commands::PointerEvent event;
    } kEvents[] = {{wxEVT_MOTION, commands::PointerEvent::Move},
                   {wxEVT_MIDDLE_DOWN, commands::PointerEvent::MiddleDown},
                   {wxEVT_MIDDLE_UP, commands::PointerEvent::MiddleUp},
                   {wxEVT_LEFT_DOWN, commands::PointerEvent::LeftDown},
                   {wxEVT_LEFT_UP, commands::PointerEvent::LeftUp}};
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN) SetFocus();
    for (const auto& e : kEvents) {
        if (e.type != type) continue;
        wxSize size = GetClientSize();
        pointer_.Handle(*engine_, e.event, event.GetX(), event.GetY(), desktop::MouseFlagsOf(event),
                        size.x, size.y);
    }
}

void DuovueView::OnWheel(wxMouseEvent& event) {
    // Only the vertical wheel zooms; a tilt or a horizontal scroll goes on as it came.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL ||
        !commands::PointerInput::Wheel(context_, event.GetWheelRotation(),
                                       desktop::MouseFlagsOf(event)))
        event.Skip();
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
    return desktop::ChooseFileWithDialog(frame_, kind, path);
}

bool DuovueView::ChooseColour(commands::Rgb8& colour) {
    return desktop::ChooseColourWithDialog(frame_, colour);
}

void DuovueView::SettingFileUsed(const std::string& path) {
    doc_->SetModified(false);
    doc_->SetPathName(path, true);
}

void DuovueView::OpenFailed(const commands::OpenFailure& failure) {
    const std::string line = commands::FailureLine(failure.file, failure.name.c_str());
    const std::string reason = commands::ReasonLine(failure.reason.c_str());
    platform::Trace("%s %s", line.c_str(), reason.c_str());
    // Standard error has it either way: whoever started the program from a terminal sees it.
    commands::PrintOpenFailure(stderr, failure, true);
    if (failuresOnConsole_) return;
    // After the open's own event has run to its end: a drop must be answered before a modal
    // box holds the program.
    const wxString text = desktop::FromUtf8(line + "\n" + reason);
    CallAfter([this, text] {
        wxMessageBox(text, desktop::ResourceString(commands::kAppTitle), wxOK | wxICON_ERROR,
                     frame_);
    });
}

bool DuovueView::WheelZooms(bool, bool, bool) const {
    return true;
}
