// The view: the GL window that the engine draws into on a 10 ms timer, the mouse, wheel,
// keys, context menu and dropped files of the picture, and the desktop's side of the shared
// command set.
#pragma once

#include <wx/glcanvas.h>
#include <wx/timer.h>

#include <memory>
#include <string>

#include "frontend/CommandTable.h"
#include "frontend/PointerInput.h"
#include "frontend/wx/CanvasPresenter.h"
#include "frontend/wx/ExposeWatch.h"
#include "frontend/wx/TickTimer.h"

namespace platform {
class FrameLog;
}
class StereoEngine;
class SlideList;
class DuovueDoc;
class MainFrame;

class DuovueView : public wxGLCanvas, public commands::FrontEnd {
  public:
    DuovueView(MainFrame* frame, StereoEngine* engine, SlideList* slides, DuovueDoc* doc);
    ~DuovueView() override;

    // Runs a command of the shared table; false when the table leaves it to others.
    bool RunCommand(unsigned id);

    // The view's file operations, with a path or (null) asking with a dialog.
    bool OpenByExtension(const char* path);
    bool SaveSettingFile(const char* path);
    // While on, a file that fails to open is told on standard error alone, as a program that
    // cannot start with its file tells it; otherwise in a message box as well.
    void TellFailuresOnConsole(bool on) { failuresOnConsole_ = on; }

    // commands::FrontEnd
    bool MarksModified(commands::SettingKind kind) const override;
    void MarkModified() override;
    void RequestResize() override;
    bool ChooseFile(commands::FileDialog kind, std::string& path) override;
    bool ChooseColour(commands::Rgb8& colour) override;
    void SettingFileUsed(const std::string& path) override;
    void OpenFailed(const commands::OpenFailure& failure) override;
    bool WheelZooms(bool ctrl, bool shift, bool anyButton) const override;

  private:
    void SetUpContext(bool stereo);
    void ReleaseContext();

    void OnPaint(wxPaintEvent&);
    void OnSize(wxSizeEvent&);
    void OnTimer(wxTimerEvent&);
    void OnMouse(wxMouseEvent&);
    void OnWheel(wxMouseEvent&);
    void OnContextMenu(wxContextMenuEvent&);
    void OnFocus(wxFocusEvent&);
    // The frame moved: the canvas's pixels are elsewhere on the screen.
    void OnFrameMove(wxMoveEvent&);
    void TellScreenOrigin();
    void OnIdle(wxIdleEvent&);

    MainFrame* frame_;
    wxWindow* topLevel_ = nullptr;  // whose moves the view follows
    StereoEngine* engine_;
    SlideList* slides_;
    DuovueDoc* doc_;
    commands::CommandContext context_;
    std::unique_ptr<wxGLContext> glContext_;
    std::unique_ptr<desktop::ExposeWatch> exposes_;
    bool current_ = false;
    bool tickPending_ = false;  // the next paint is the timer's
    bool swapFailureShown_ = false;
    bool failuresOnConsole_ = false;
    // Mesa's software renderer takes the window's new size only at a swap, so a first frame
    // composed after the frame took the picture's size would be drawn at the size the view
    // was made with and never seen. Before the first frame an empty one is swapped instead,
    // which costs next to nothing at that old size.
    bool sizeChanged_ = false;
    bool swappedOnce_ = false;
    desktop::TickTimer timer_;
    std::unique_ptr<wxMenu> contextMenu_;
    commands::PointerInput pointer_;
    // The input method in use when the view took the focus (empty: GTK's automatic choice).
    std::string savedInputMethod_;
    bool inputMethodSaved_ = false;
    // Frame timings for the benchmarks, when DUOVUE_FRAME_LOG names a file.
    std::unique_ptr<platform::FrameLog> frameLog_;
    // Where the engine's processor frames go, when it composes on the processor.
    desktop::CanvasPresenter presenter_;
};
