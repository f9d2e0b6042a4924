// The desktop program's top-level window: the main menu, the frame's accelerator table, the
// view, the toolbar and the status bar, window sizes tied to the source, full screen, the
// options file and the commands the frame itself handles.
#pragma once

#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "files/AppOptions.h"

class StereoEngine;
struct EngineEvent;
class SlideList;
class DuovueDoc;
class DuovueView;
class RecentFiles;

class MainFrame : public wxFrame {
  public:
    MainFrame(StereoEngine* engine, SlideList* slides, DuovueDoc* doc, RecentFiles* recent);
    ~MainFrame() override;

    // False when the view or a bar could not be made: start-up must not go on.
    bool IsCreated() const { return created_; }
    DuovueView* GetView() const { return view_; }
    const MainFrameFlags& Flags() const { return flags_; }

    // Makes the view show the sources at `factor` times their size, scaled down with its
    // proportions kept where the frame would not fit the screen's work area, and moves the
    // frame into the work area where it would hang over; nothing in full screen or while no
    // source gives a size. Every resize to the source, the first one too, comes through here.
    void ResizeToSource(float factor);
    // The first window: ResizeToSource(1).
    void ResizeToSourceWithinScreen();
    void SetFullScreen(bool on);
    void AcceptDroppedFiles();

    // The commands the frame handles; false for any other.
    bool RunFrameCommand(unsigned id);
    // Routes a command the way the menus and keys do: view, frame, application.
    void DispatchCommand(unsigned id);

    void UpdateTitle();
    void RefreshRecentMenu();
    // An error of the engine (a movie that failed, an open that failed) shows its reason in
    // the status bar's message pane until a prompt replaces it; other events show nothing.
    void ShowEngineEvent(const EngineEvent& event);

  protected:
    // The message pane follows the commands under the pointer itself (see OnMenuHighlight).
    void DoGiveHelp(const wxString& text, bool show) override;

  private:
    bool CreateBars();
    void ShowBars(bool toolBar, bool statusBar);
    void ShowPrompt(unsigned command);
    void ShowIdleMessage();

    void OnMenuHighlight(wxMenuEvent& event);
    void OnToolEnter(wxCommandEvent& event);
    void OnToolDropDown(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);

    StereoEngine* engine_;
    DuovueDoc* doc_;
    RecentFiles* recent_;
    DuovueView* view_ = nullptr;
    MainFrameFlags flags_;
    wxToolBar* toolBar_ = nullptr;
    wxStatusBar* statusBar_ = nullptr;
    bool created_ = false;
};
