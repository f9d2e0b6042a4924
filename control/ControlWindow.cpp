// The control's window inside a host's X11 window: a GL canvas in a container made from the
// host's window id, drawing on a 10 ms timer while its picture moves (and resting while it
// cannot change), with its context current only around each piece of GL work, and the
// control's side of the shared command set.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/glcanvas.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/nativewin.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "control/DuovueCtrl.h"
#include "control/InPlaceWindow.h"
#include "control/X11Support.h"
#include "engine/PresentationMethods.h"
#include "engine/StereoEngine.h"
#include "frontend/FileCommands.h"
#include "frontend/PointerInput.h"
#include "frontend/Resources.h"
#include "frontend/Satellite.h"
#include "frontend/wx/CanvasPresenter.h"
#include "frontend/wx/ExposeWatch.h"
#include "frontend/wx/TickTimer.h"
#include "frontend/wx/WxResources.h"
#include "frontend/wx/WxView.h"
#include "platform/FrameLog.h"
#include "platform/ProgramFolders.h"

namespace {

constexpr int kDrawTimerId = 1;

// A host that is not a wx program gets wx started here, without a main loop of its own: the
// host's GTK loop delivers wx's events. A wx host's application is shared.
// wx keeps GTK from setting the locale, as it must before GTK starts; in a host where GTK runs
// already that comes too late, is harmless (the host chose its locale) and only warns. GTK's
// warnings go through GLib's structured log, whose writer belongs to the host, so the one line
// is taken out of what the start writes to standard error and the rest passes on.
class LateLocaleWarningFilter {
  public:
    LateLocaleWarningFilter() {
        std::fflush(stderr);
        held_ = std::tmpfile();
        saved_ = held_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) dup2(fileno(held_), STDERR_FILENO);
    }
    ~LateLocaleWarningFilter() {
        if (saved_ < 0) {
            if (held_) std::fclose(held_);
            return;
        }
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        std::rewind(held_);
        std::string text;
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, held_)) > 0;)
            text.append(buffer, n);
        std::fclose(held_);
        const std::size_t warning = text.find("gtk_disable_setlocale() must be called");
        if (warning != std::string::npos) {
            std::size_t begin = text.rfind('\n', warning);
            begin = begin == std::string::npos ? 0 : begin + 1;
            // GLib puts an empty line before each message.
            if (begin > 0 && (begin == 1 || text[begin - 2] == '\n') && text[begin - 1] == '\n')
                --begin;
            const std::size_t end = text.find('\n', warning);
            text.erase(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
        }
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
    }

  private:
    std::FILE* held_ = nullptr;
    int saved_ = -1;
};

bool EnsureToolkit() {
    if (wxTheApp) return true;
    static bool tried = false, started = false;
    if (tried) return started;
    tried = true;
    wxApp::SetInstance(new wxApp());
    int argc = 0;
    char* argv[] = {nullptr};
    {
        LateLocaleWarningFilter filter;
        started = wxEntryStart(argc, argv) && wxTheApp && wxTheApp->CallOnInit();
    }
    if (started) {
        // A guest in another program's process never stops it on a box of the toolkit's own:
        // its log messages and failed checks go to standard error as lines.
        delete wxLog::SetActiveTarget(new wxLogStderr());
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                              const wxString& cond, const wxString& msg) {
            std::fprintf(stderr, "DuvuCtrl: %s:%d: %s: %s %s\n", file.utf8_str().data(), line,
                         func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
        });
    }
    return started;
}

// X keysyms as the keys of the shared accelerator tables.
struct KeyName {
    unsigned keysym;
    unsigned key;
};
constexpr KeyName kKeys[] = {
    {GDK_KEY_KP_Add, commands::kKeyNumpadAdd},
    {GDK_KEY_KP_Subtract, commands::kKeyNumpadSubtract},
    {GDK_KEY_KP_Multiply, commands::kKeyNumpadMultiply},
    {GDK_KEY_Left, commands::kKeyLeft},
    {GDK_KEY_Right, commands::kKeyRight},
    {GDK_KEY_Up, commands::kKeyUp},
    {GDK_KEY_Down, commands::kKeyDown},
    {GDK_KEY_Home, commands::kKeyHome},
    {GDK_KEY_End, commands::kKeyEnd},
    {GDK_KEY_Prior, commands::kKeyPageUp},
    {GDK_KEY_Next, commands::kKeyPageDown},
    {GDK_KEY_space, commands::kKeySpace},
    {GDK_KEY_Return, commands::kKeyReturn},
    {GDK_KEY_Escape, commands::kKeyEscape},
    {GDK_KEY_period, '.'},
    {GDK_KEY_KP_Decimal, '.'},
};

unsigned KeyOf(unsigned keysym) {
    if (keysym >= GDK_KEY_a && keysym <= GDK_KEY_z) return keysym - GDK_KEY_a + 'A';
    if (keysym >= GDK_KEY_A && keysym <= GDK_KEY_Z) return keysym;
    for (const KeyName& k : kKeys)
        if (k.keysym == keysym) return k.key;
    return 0;
}

unsigned ModifiersOf(std::uint32_t duvu) {
    unsigned modifiers = commands::kNoModifier;
    if (duvu & DUVU_KEY_CTRL) modifiers |= commands::kCtrl;
    if (duvu & DUVU_KEY_SHIFT) modifiers |= commands::kShift;
    if (duvu & DUVU_KEY_ALT) modifiers |= commands::kAlt;
    return modifiers;
}

class ControlCanvas;

// A movie frame's arrival, told from the streaming thread to the host's loop. The main loop's
// source holds a reference of its own, so a canvas that goes while one is pending leaves it
// nothing to call.
struct FrameArrival {
    ControlCanvas* canvas = nullptr;  // GUI thread only; null once the canvas is gone
    std::atomic<bool> pending{false};

    // Streaming thread.
    static void Notice(void* context) {
        auto* self = static_cast<std::shared_ptr<FrameArrival>*>(context);
        if ((*self)->pending.exchange(true)) return;  // one tick takes all that came
        g_idle_add_full(
            G_PRIORITY_DEFAULT, &FrameArrival::Run, new std::shared_ptr<FrameArrival>(*self),
            [](void* held) { delete static_cast<std::shared_ptr<FrameArrival>*>(held); });
    }
    // GUI thread.
    static int Run(void* context);
};

class ControlCanvas final : public wxGLCanvas, public ControlContext, public commands::FrontEnd {
  public:
    ControlCanvas(wxWindow* container, CDuovueCtrl& control, IDuvuInPlaceSite* site, bool stereo)
        : wxGLCanvas(container, desktop::ViewGLAttributes(&stereo), wxID_ANY, wxDefaultPosition,
                     container->GetClientSize(), wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
          control_(control),
          engine_(control.Engine()),
          site_(site),
          context_{control.Engine(), control.Slides(), *this},
          timer_(this, kDrawTimerId, "DuvuCtrl", [this] { return engine_.NextTickIn(); }) {
        if (site_) site_->AddRef();
        // The context menu may come from the current module; the keys are always our own.
        contextMenu_.reset(desktop::BuildPopup(commands::CurrentResources::Module()
                                                   .FindMenu(commands::kContextMenu)
                                                   .value_or(commands::Menu{})));
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        stereo_ = stereo;
        // Frame timings for the benchmarks: one file per control, numbered as they come.
        if (const char* base = std::getenv("DUVUCTRL_FRAME_LOG")) {
            static int controls = 0;
            frameLog_ = std::make_unique<platform::FrameLog>(std::string(base) + "." +
                                                             std::to_string(++controls));
        }
        SetDropTarget(new desktop::CommandDropTarget(&context_));

        Bind(wxEVT_PAINT, &ControlCanvas::OnPaint, this);
        Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
        Bind(wxEVT_SIZE, &ControlCanvas::OnSize, this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            if (!timer_.Due()) return;
            tickPending_ = true;
            Refresh(false);
        });
        // Whatever the toolkit delivered to the control (a drop, a menu command, a dialog's
        // answer) may have changed the picture.
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            event.Skip();
            Wake();
        });
        for (auto type :
             {wxEVT_MOTION, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
            Bind(type, &ControlCanvas::OnMouse, this);
        Bind(wxEVT_MOUSEWHEEL, &ControlCanvas::OnWheel, this);
        Bind(wxEVT_CONTEXT_MENU, &ControlCanvas::OnContextMenu, this);
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
            RunCommand(commands::CommandFromToolkitId(e.GetId()));
            Wake();
        });
        Bind(wxEVT_UPDATE_UI, &ControlCanvas::OnUpdateUI, this);
    }

    // Once the canvas sits where it is shown: its GL context, the engine's GL objects (which
    // open the recorded sources) and the timer.
    void Start() {
        glContext_ = desktop::CreateViewContext(*this, m_wxwindow, stereo_, engine_);
        if (glContext_) exposes_ = std::make_unique<desktop::ExposeWatch>(GTKGetDrawingWindow());
        control_.SetContext(this);
        {
            CDuovueCtrl::ContextScope scope(control_);
            engine_.InitGL();
            // Where InitGL chose the processor compositor, its frames go to the canvas's own
            // window through the X server, past the GL.
            if (glContext_) presenter_.Follow(GTKGetDrawingWindow());
            // A page may hold many controls showing still pictures: an unchanged one must
            // cost nothing once shown, so only ticks with news are composed and swapped.
            engine_.SetComposeOnlyChanges(true);
            // The host's thread is not ours to hold: a tick takes the frame that is there and
            // never waits for a streaming thread.
            engine_.SetFrameWait(0);
            // Instead a frame's arrival runs a tick at once, which lets the streaming thread go
            // on well before its own wait ends and keeps it from falling behind its clock.
            arrival_->canvas = this;
            engine_.SetFrameArrival(&FrameArrival::Notice, &arrival_);
            wxSize size = GetClientSize();
            if (size.x > 0 && size.y > 0) engine_.Resize(size.x, size.y);
        }
        timer_.Start();
        configures_ = controlx11::WatchConfigures(
            [](void* self) { static_cast<ControlCanvas*>(self)->Configured(); }, this);
    }

    ~ControlCanvas() override {
        // The engine outlives the canvas: no notice may come for it from now on.
        engine_.SetFrameArrival(nullptr, nullptr);
        controlx11::EndWatchingConfigures(configures_);
        arrival_->canvas = nullptr;
        timer_.Stop();
        {
            CDuovueCtrl::ContextScope scope(control_);
            presenter_.Release();
            engine_.ReleaseGL();
        }
        control_.SetContext(nullptr);
        glContext_.reset();
        if (site_) site_->Release();
    }

    bool RunCommand(unsigned id) { return commands::RunCommand(id, context_); }

    // The next draw composes the picture even if nothing in it changed.
    void Invalidate() { engine_.Invalidate(); }

    // Something may have changed the picture: a resting timer ticks again if the engine says
    // the picture can change.
    void Wake() {
        if (timer_.Resting()) timer_.Wake(engine_.NextTickIn());
    }

    // Keys come through the host's pre-translation only: the canvas never takes the focus
    // from the host's window.
    bool AcceptsFocus() const override { return false; }

    bool TranslateKey(const DuvuKey& key) {
        const unsigned k = KeyOf(key.keysym), modifiers = ModifiersOf(key.modifiers);
        if (k == 0) return false;
        for (const commands::Accelerator& a :
             commands::BuiltinAccelerators(commands::kViewAccelerators)) {
            if (a.key != k || a.modifiers != modifiers) continue;
            RunCommand(a.command);
            Wake();
            return true;
        }
        return false;
    }

    // A movie frame waits: it is taken now rather than at the next tick.
    void FrameArrived() {
        arrival_->pending = false;
        if (timer_.Resting()) timer_.Wake(engine_.NextTickIn());
        tickPending_ = true;
        DrawNow();
    }

    void DrawNow() {
        if (!MakeCurrent()) return;
        if (frameLog_) frameLog_->FrameBegins();
        FollowScreenOrigin();
        presenter_.Follow(GTKGetDrawingWindow());
        const bool composed = engine_.DrawFrame();
        control_.TakeEngineEvents();
        timer_.AfterTick(engine_.NextTickIn());
        if (!composed) {
            Release();
            return;
        }
        // A frame the processor composed is in the window already: no back buffer to swap.
        if (!presenter_.Presented() && !SwapBuffers() && !swapFailureShown_) {
            swapFailureShown_ = true;
            Release();
            desktop::ShowResourceError(commands::kMsgSwapBuffers);
            return;
        }
        if (frameLog_) frameLog_->FrameEnds();
        Release();
    }

    // ControlContext: counted, so that a command that brackets its own work inside a property
    // call keeps the context until the outer bracket ends.
    bool MakeCurrent() override {
        if (!glContext_) return false;
        if (depth_ == 0 && (WindowGone() || !glContext_->SetCurrent(*this))) return false;
        ++depth_;
        return true;
    }
    void Release() override {
        if (depth_ == 0 || --depth_ > 0) return;
        if (!controlx11::ReleaseCurrentGL()) desktop::ShowResourceError(commands::kMsgMakeCurrent);
    }

    // commands::FrontEnd
    bool MarksModified(commands::SettingKind kind) const override {
        // The host stores every setting with the control; playback and slides change none.
        return kind != commands::SettingKind::None;
    }
    void MarkModified() override { control_.SetModifiedFlag(); }
    void RequestResize() override { control_.FireNeedsResize(); }
    bool ChooseFile(commands::FileDialog kind, std::string& path) override {
        return desktop::ChooseFileWithDialog(this, kind, path);
    }
    bool ChooseColour(commands::Rgb8& colour) override {
        return desktop::ChooseColourWithDialog(this, colour);
    }
    void BeginGL() override { MakeCurrent(); }
    void EndGL() override { Release(); }
    void SettingFileUsed(const std::string&) override {}
    bool WheelZooms(bool ctrl, bool shift, bool anyButton) const override {
        return ctrl && !shift && !anyButton;
    }

  private:
    // A container that destroys its own window before it lets its children go (a layout)
    // takes the canvas's window along: GL on it then ends the host with the display's error.
    bool WindowGone() {
        GdkWindow* window = GTKGetDrawingWindow();
        return window && gdk_window_is_destroyed(window);
    }

    // The interleaves keep to the screen's rows, so the engine follows where the canvas's own
    // window is on the screen. A host moves its own windows, the control's ancestors, without
    // telling the control, so the place is asked again before each draw that depends on it:
    // GDK translates the window's origin to the root window's through the X server
    // (XTranslateCoordinates), whatever frames and containers lie between.
    void FollowScreenOrigin() {
        if (!FollowsScreen()) return;
        // Its moves are heard from now on, even while nothing else would make us draw.
        if (!topLevelHeard_) topLevelHeard_ = controlx11::HearTopLevelMoves(GTKGetDrawingWindow());
        drawnAt_ = ClientToScreen(wxPoint(0, 0));
        engine_.SetScreenOrigin(drawnAt_.x, drawnAt_.y);
    }

    bool FollowsScreen() const {
        return engine_.GetScreenAligned() && MethodIsStencilled(engine_.GetStereoType());
    }

    // A window moved (ours, an ancestor, the host's top-level or its frame): a resting canvas
    // whose pattern now falls on the other rows or columns of the screen draws it again.
    void Configured() {
        if (!FollowsScreen() || !glContext_ || WindowGone()) return;
        const wxPoint at = ClientToScreen(wxPoint(0, 0));
        if (((at.x ^ drawnAt_.x) & 1) == 0 && ((at.y ^ drawnAt_.y) & 1) == 0) return;
        Invalidate();
        Refresh(false);
    }

    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        // A paint the timer did not ask for is an expose, and so is one that came with an
        // expose from the X server: either needs the picture whether or not it changed.
        const bool exposed = exposes_ && exposes_->Take();
        if (!tickPending_ || exposed) Invalidate();
        tickPending_ = false;
        DrawNow();
    }

    void OnSize(wxSizeEvent& event) {
        event.Skip();
        wxSize size = GetClientSize();
        if (size.x <= 0 || size.y <= 0) return;
        CDuovueCtrl::ContextScope scope(control_);
        engine_.Resize(size.x, size.y);
    }

    void OnMouse(wxMouseEvent& event) {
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
        // A click makes the control the host's active one.
        if (type == wxEVT_LEFT_DOWN && site_) site_->OnRequestUIActivate();
        for (const auto& e : kEvents) {
            if (e.type != type) continue;
            wxSize size = GetClientSize();
            pointer_.Handle(engine_, e.event, event.GetX(), event.GetY(),
                            desktop::MouseFlagsOf(event), size.x, size.y);
        }
        Wake();
    }

    void OnWheel(wxMouseEvent& event) {
        // Only the vertical wheel zooms.
        if (event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL)
            commands::PointerInput::Wheel(context_, event.GetWheelRotation(),
                                          desktop::MouseFlagsOf(event));
        Wake();
        // Zooming or not, the host sees every wheel message.
        event.Skip();
    }

    void OnContextMenu(wxContextMenuEvent& event) {
        if (!contextMenu_) return;
        wxPoint at = event.GetPosition();
        PopupMenu(contextMenu_.get(), at == wxDefaultPosition ? at : ScreenToClient(at));
    }

    void OnUpdateUI(wxUpdateUIEvent& event) {
        const commands::Command* command =
            commands::FindCommand(commands::CommandFromToolkitId(event.GetId()));
        if (!command) {  // a popup of the menu, not a command
            event.Skip();
            return;
        }
        // What the frame or the application handles (saving changes at exit) has no handler
        // in the control.
        if (command->action == commands::Action::Elsewhere) {
            event.Enable(false);
            return;
        }
        if (auto checked = commands::CommandChecked(command->id, engine_)) event.Check(*checked);
    }

    CDuovueCtrl& control_;
    StereoEngine& engine_;
    IDuvuInPlaceSite* site_;
    commands::CommandContext context_;
    std::unique_ptr<wxGLContext> glContext_;
    int depth_ = 0;
    bool stereo_ = false;
    bool swapFailureShown_ = false;
    std::unique_ptr<desktop::ExposeWatch> exposes_;
    bool tickPending_ = false;  // the next paint is the timer's
    desktop::TickTimer timer_;
    std::unique_ptr<wxMenu> contextMenu_;
    commands::PointerInput pointer_;
    std::unique_ptr<platform::FrameLog> frameLog_;
    std::shared_ptr<FrameArrival> arrival_ = std::make_shared<FrameArrival>();
    void* configures_ = nullptr;
    bool topLevelHeard_ = false;
    wxPoint drawnAt_;  // the screen place of the last pattern drawn
    // Where the engine's processor frames go, when it composes on the processor.
    desktop::CanvasPresenter presenter_{engine_, "DuvuCtrl"};
};

int FrameArrival::Run(void* context) {
    FrameArrival& self = **static_cast<std::shared_ptr<FrameArrival>*>(context);
    if (self.canvas) self.canvas->FrameArrived();
    return G_SOURCE_REMOVE;
}

class ControlWindow final : public InPlaceWindow {
  public:
    ControlWindow(CDuovueCtrl& control, std::uint64_t parent, const DuvuRect& rect,
                  IDuvuInPlaceSite* site)
        : control_(control) {
        // In the host's own process the canvas joins the host's widget tree; a window of
        // another process gets a container of ours reparented into it.
        holder_ = new wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition,
                              wxSize(rect.width, rect.height), wxFRAME_NO_TASKBAR | wxBORDER_NONE);
        canvas_ = new ControlCanvas(holder_, control, site, false);
        canvas_->SetSize(0, 0, rect.width, rect.height);
        placed_ = controlx11::PutInLocalContainer(parent, canvas_->GetHandle(), rect.x, rect.y,
                                                  rect.width, rect.height);
        if (!placed_) {
            delete canvas_;
            place_ = controlx11::MakePlace(parent, rect.x, rect.y, rect.width, rect.height);
            container_ = new wxNativeContainerWindow(
                static_cast<wxNativeContainerWindowId>(place_ ? place_ : parent));
            container_->SetSize(0, 0, rect.width, rect.height);
            container_->Show();
            canvas_ = new ControlCanvas(container_, control, site, false);
            canvas_->SetSize(0, 0, rect.width, rect.height);
            // The X server gives keys to the window under the pointer, which is ours and not
            // in the host's widget tree: the host must still see them to pre-translate them.
            controlx11::ForwardKeys(container_->GetHandle(), parent);
        }
        canvas_->Start();
    }
    ~ControlWindow() override {
        // The canvas releases the engine's GL objects while its context still exists.
        GtkWidget* const canvasWidget = canvas_->GetHandle();
        delete canvas_;
        if (placed_ && placed_ != canvasWidget) gtk_widget_destroy(placed_);
        if (container_) {
            DestroyPlaceAfter(container_, place_);
            container_->Destroy();
        } else {
            controlx11::DestroyPlace(place_);
        }
        holder_->Destroy();
    }

    void SetRect(const DuvuRect& rect) override {
        if (container_) {
            controlx11::MovePlace(place_, rect.x, rect.y, rect.width, rect.height);
            container_->SetSize(0, 0, rect.width, rect.height);
        }
        canvas_->SetSize(0, 0, rect.width, rect.height);
        if (placed_)
            controlx11::MoveInLocalContainer(placed_, rect.x, rect.y, rect.width, rect.height);
    }
    void UIActivate() override { active_ = true; }
    void UIDeactivate() override {
        active_ = false;
        control_.Engine().Stop();
        canvas_->Wake();  // the stopped movie's first frame is still to be shown
    }
    bool TranslateKey(const DuvuKey& key) override { return active_ && canvas_->TranslateKey(key); }
    std::uint64_t Window() const override {
        return controlx11::XidOf(canvas_->GTKGetDrawingWindow());
    }
    void Redraw() override {
        canvas_->Invalidate();
        canvas_->DrawNow();
    }
    void Wake() override { canvas_->Wake(); }
    void ShowAboutBox() override {
        // Without a window manager nobody gives the box the focus, and a modal loop would
        // wait for an OK that cannot come: the box is then shown and the call returns.
        desktop::ShowDialogTemplate(
            canvas_,
            commands::CurrentResources::Module()
                .FindDialog(commands::kControlAboutDialog)
                .value_or(commands::DialogTemplate{}),
            platform::DataFile(control_.Engine().GetBaseDirectory(), "duovue.png"),
            controlx11::WindowManagerRuns());
    }

  private:
    // The toolkit deletes the container of the place at its next idle time, and its GDK
    // window must still name a window until then: a place destroyed first made GDK warn and
    // the input extension fail on the window that was gone.
    static void DestroyPlaceAfter(wxWindow* container, std::uint64_t place) {
        if (place == 0) return;
        struct Watch {
            wxWeakRef<wxWindow> container;
            std::uint64_t place;
        };
        g_timeout_add(
            10,
            [](gpointer data) -> gboolean {
                auto* watch = static_cast<Watch*>(data);
                if (watch->container) return G_SOURCE_CONTINUE;
                controlx11::DestroyPlace(watch->place);
                delete watch;
                return G_SOURCE_REMOVE;
            },
            new Watch{container, place});
    }

    CDuovueCtrl& control_;
    wxFrame* holder_ = nullptr;
    wxNativeContainerWindow* container_ = nullptr;
    std::uint64_t place_ = 0;  // our own window inside the host's, for the container
    ControlCanvas* canvas_ = nullptr;
    // What sits in the host's container: the canvas, or a box of ours that holds it.
    GtkWidget* placed_ = nullptr;
    bool active_ = false;
};

std::unique_ptr<InPlaceWindow> MakeWindow(CDuovueCtrl& control, std::uint64_t parent,
                                          const DuvuRect& rect, IDuvuInPlaceSite* site,
                                          HRESULT& why) {
    why = E_FAIL;
    if (!EnsureToolkit()) return nullptr;
    // A window id that names nothing would end the host with the display's error.
    if (!controlx11::WindowExists(parent)) {
        std::fprintf(stderr, "DuvuCtrl: window 0x%llx does not exist\n",
                     static_cast<unsigned long long>(parent));
        return nullptr;
    }
    // A socket's window holds only the plugs it embeds: a child put there would never be
    // realised and the control could not draw.
    if (controlx11::IsEmbedSocket(parent)) {
        std::fprintf(stderr,
                     "DuvuCtrl: window 0x%llx is an XEmbed socket's: give the control the window "
                     "of a widget that draws, or of a plug in the socket\n",
                     static_cast<unsigned long long>(parent));
        why = E_INVALIDARG;
        return nullptr;
    }
    return std::make_unique<ControlWindow>(control, parent, rect, site);
}

}  // namespace

void InstallControlWindow() {
    SetInPlaceWindowFactory(&MakeWindow);
}
