// The desktop program's top-level window: the main menu, the frame's accelerator table, the
// view, the options file and the commands the frame itself handles.
#pragma once

#include <wx/frame.h>

#include "files/AppOptions.h"

class StereoEngine;
class SlideList;
class DuovueDoc;
class DuovueView;
class RecentFiles;

class MainFrame : public wxFrame {
  public:
    MainFrame(StereoEngine* engine, SlideList* slides, DuovueDoc* doc, RecentFiles* recent);
    ~MainFrame() override;

    DuovueView* GetView() const { return view_; }
    const MainFrameFlags& Flags() const { return flags_; }

    // Makes the view show the sources at `factor` times their size; nothing in full screen
    // or while no source gives a size.
    void ResizeToSource(float factor);
    void SetFullScreen(bool on);
    void AcceptDroppedFiles();

    // The commands the frame handles; false for any other.
    bool RunFrameCommand(unsigned id);
    // Routes a command the way the menus and keys do: view, frame, application.
    void DispatchCommand(unsigned id);

    void UpdateTitle();
    void RefreshRecentMenu();

  private:
    void OnMenu(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);

    StereoEngine* engine_;
    DuovueDoc* doc_;
    RecentFiles* recent_;
    DuovueView* view_ = nullptr;
    MainFrameFlags flags_;
};
