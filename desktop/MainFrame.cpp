#include "desktop/MainFrame.h"

#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/menu.h>

#include <memory>
#include <optional>

#include "desktop/Document.h"
#include "desktop/DuovueApp.h"
#include "desktop/DuovueView.h"
#include "desktop/FrameBars.h"
#include "desktop/FrameLayout.h"
#include "desktop/RecentFiles.h"
#include "engine/EngineEvent.h"
#include "engine/StereoEngine.h"
#include "frontend/CommandIds.h"
#include "frontend/CommandTable.h"
#include "frontend/Resources.h"
#include "frontend/Satellite.h"
#include "frontend/wx/WxResources.h"
#include "platform/Trace.h"

using namespace commands;

namespace {

// Files dropped on the frame outside the view open one after the other as documents, as the
// recent-file list opens them.
class FrameDropTarget : public wxFileDropTarget {
  public:
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        for (const wxString& name : names) wxGetApp().OpenDocumentFile(name.utf8_string());
        return true;
    }
};

}  // namespace

MainFrame::MainFrame(StereoEngine* engine, SlideList* slides, DuovueDoc* doc, RecentFiles* recent)
    : wxFrame(nullptr, wxID_ANY, "Duovue", wxPoint(100, 100), wxSize(640, 480)),
      engine_(engine),
      doc_(doc),
      recent_(recent) {
    // The main menu and the frame's keys are the program's own, whatever satellite comes later.
    SetMenuBar(desktop::BuildMenuBar(BuiltinResources().FindMenu(kMainMenu).value_or(Menu{})));
    SetAcceleratorTable(desktop::BuildAccelerators(kFrameAccelerators));
    RefreshRecentMenu();
    desktop::LetMenuBarShrink(*this);

    view_ = new DuovueView(this, engine, slides, doc);
    // After the view and before any bar, so that the bars come up as the options say.
    LoadOptions(*engine_, flags_);
    created_ = CreateBars();

    Bind(wxEVT_MENU, &MainFrame::OnMenu, this);
    Bind(wxEVT_MENU_HIGHLIGHT, &MainFrame::OnMenuHighlight, this);
    Bind(wxEVT_TOOL_ENTER, &MainFrame::OnToolEnter, this);
    Bind(wxEVT_TOOL_DROPDOWN, &MainFrame::OnToolDropDown, this);
    Bind(wxEVT_IDLE, &MainFrame::OnIdle, this);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateUI, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    doc_->onTitleChanged = [this] {
        UpdateTitle();
        RefreshRecentMenu();
    };
    UpdateTitle();
}

MainFrame::~MainFrame() {
    // Saved with the state as it is at the end, whatever that is.
    SaveOptions(*engine_, flags_);
    doc_->onTitleChanged = nullptr;
}

void MainFrame::UpdateTitle() {
    SetTitle(desktop::FromUtf8(doc_->GetTitle()) + " - " +
             desktop::FromUtf8(BuiltinResources().FindString(kAppTitle).value_or("")));
}

void MainFrame::RefreshRecentMenu() {
    wxMenuBar* bar = GetMenuBar();
    if (!bar) return;
    wxMenu* file = nullptr;
    wxMenuItem* first = bar->FindItem(ToolkitId(kRecentFile1), &file);
    if (!first || !file) return;
    int position = 0;
    for (wxMenuItem* item : file->GetMenuItems()) {
        if (item == first) break;
        ++position;
    }
    for (unsigned id = kRecentFile1; id <= kRecentFileLast; ++id)
        if (file->FindChildItem(ToolkitId(id))) file->Destroy(ToolkitId(id));
    const auto& entries = recent_->Entries();
    if (entries.empty()) {
        // Shown disabled until there is a recent file.
        file->Insert(position, ToolkitId(kRecentFile1), "Recent File");
        file->Enable(ToolkitId(kRecentFile1), false);
        return;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        wxString path = desktop::FromUtf8(entries[i]);
        path.Replace("&", "&&");
        wxString label = wxString::Format("&%zu ", i + 1) + path;
        file->Insert(position + i, ToolkitId(kRecentFile1 + unsigned(i)), label);
    }
}

void MainFrame::AcceptDroppedFiles() {
    SetDropTarget(new FrameDropTarget);
    // GTK gives the bars drops of their own: the frame's target does not reach them.
    if (toolBar_) toolBar_->SetDropTarget(new FrameDropTarget);
    if (statusBar_) statusBar_->SetDropTarget(new FrameDropTarget);
}

bool MainFrame::CreateBars() {
    toolBar_ = desktop::CreateFrameToolBar(*this);
    if (!toolBar_) return false;
    statusBar_ = desktop::CreateFrameStatusBar(*this, flags_.statusBar);
    if (!statusBar_) return false;
    ShowBars(flags_.toolBar, flags_.statusBar);
    return true;
}

void MainFrame::ShowBars(bool toolBar, bool statusBar) {
    if (toolBar_) toolBar_->Show(toolBar);
    if (statusBar_) statusBar_->Show(statusBar);
    // The view takes over or gives up the room at once.
    SendSizeEvent();
}

void MainFrame::ResizeToSource(float factor) {
    if (flags_.fullScreen) return;
    // What the frame adds around the view: the window manager's frame, the menu bar and the
    // bars shown. The view fills the rest, so it comes out exactly the size asked for.
    const wxSize chrome = GetSize() - GetClientSize();
    const wxPoint at = GetPosition();
    // The screen the frame is on, less the panels the window manager keeps clear.
    const int shown = wxDisplay::GetFromWindow(this);
    const wxRect area = wxDisplay(shown == wxNOT_FOUND ? 0u : unsigned(shown)).GetClientArea();
    const auto fit = frame::FitFrameToSource(
        int(engine_->GetClientWidth()), int(engine_->GetClientHeight()), factor,
        {chrome.x, chrome.y}, at.x, at.y, {area.x, area.y, area.width, area.height});
    if (!fit) return;
    SetClientSize(fit->inside.width, fit->inside.height);
    if (fit->x != at.x || fit->y != at.y) Move(fit->x, fit->y);
}

void MainFrame::ResizeToSourceWithinScreen() {
    ResizeToSource(1.0f);
}

void MainFrame::SetFullScreen(bool on) {
    flags_.fullScreen = on;
    if (on) {
        // The bars' flags stay as they are: they say what comes back afterwards.
        ShowBars(false, false);
        ShowFullScreen(true,
                       wxFULLSCREEN_NOMENUBAR | wxFULLSCREEN_NOBORDER | wxFULLSCREEN_NOCAPTION);
    } else {
        ShowFullScreen(false);
        ShowBars(flags_.toolBar, flags_.statusBar);
    }
    // A frame still hidden at start-up comes up in full screen without ever being windowed.
    Show();
}

void MainFrame::ShowPrompt(unsigned command) {
    if (!statusBar_) return;
    SetStatusText(desktop::FromUtf8(PromptOf(CurrentResources::String(command))), 0);
}

void MainFrame::ShowEngineEvent(const EngineEvent& event) {
    platform::Trace("%s", DescribeEngineEvent(event).c_str());
    if (!statusBar_ || !IsEngineError(event)) return;
    SetStatusText(desktop::FromUtf8(SourceFailureReason(event.failure)), 0);
}

void MainFrame::ShowIdleMessage() {
    if (statusBar_) SetStatusText(desktop::ResourceString(kIdleMessage), 0);
}

void MainFrame::DoGiveHelp(const wxString&, bool show) {
    if (!show) ShowIdleMessage();
}

void MainFrame::OnMenuHighlight(wxMenuEvent& event) {
    const int id = event.GetMenuId();
    // Separators and submenus have no prompt: the pane is empty while they are highlighted.
    if (id == wxID_NONE || id == wxID_SEPARATOR || id < 0) {
        if (statusBar_) SetStatusText(wxEmptyString, 0);
        return;
    }
    ShowPrompt(CommandFromToolkitId(id));
}

void MainFrame::OnToolEnter(wxCommandEvent& event) {
    const int id = event.GetSelection();
    if (id == wxID_ANY || !toolBar_) {
        ShowIdleMessage();
        return;
    }
    const unsigned command = CommandFromToolkitId(id);
    ShowPrompt(command);
    // The tooltip comes from the current resources too, which a satellite may have replaced
    // since the toolbar was made; it shows a moment after the pointer came.
    const wxString tooltip = desktop::FromUtf8(TooltipOf(CurrentResources::String(command)));
    if (toolBar_->GetToolShortHelp(id) != tooltip) toolBar_->SetToolShortHelp(id, tooltip);
}

void MainFrame::OnToolDropDown(wxCommandEvent& event) {
    // Loaded anew each time from the current resources: a satellite's menu once there is one.
    std::optional<Menu> mainMenu = CurrentResources::Module().FindMenu(kMainMenu);
    std::optional<Menu> choices =
        mainMenu ? frame::DropDownPopup(*mainMenu, CommandFromToolkitId(event.GetId()))
                 : std::nullopt;
    if (!choices || !toolBar_) {
        event.Skip();
        return;
    }
    std::unique_ptr<wxMenu> popup(desktop::BuildPopup(*choices));
    const wxPoint at = ScreenToClient(desktop::ToolBottomLeft(*toolBar_, event.GetId()));
    // The chosen command comes back to this frame, which routes it to the view first.
    PopupMenu(popup.get(), at.x, at.y + 1);
}

void MainFrame::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (statusBar_) desktop::UpdateIndicators(*statusBar_);
}

bool MainFrame::RunFrameCommand(unsigned id) {
    switch (id) {
        case kHalfSize:
            ResizeToSource(0.5f);
            return true;
        case kOriginalSize:
            ResizeToSource(1.0f);
            return true;
        case kDoubleSize:
            ResizeToSource(2.0f);
            return true;
        case kFullScreen:
            SetFullScreen(!flags_.fullScreen);
            return true;
        case kSaveChanges:
            flags_.saveModified = !flags_.saveModified;
            return true;
        case kToggleToolBar:
            flags_.toolBar = !(toolBar_ && toolBar_->IsShown());
            ShowBars(flags_.toolBar, statusBar_ && statusBar_->IsShown());
            return true;
        case kToggleStatusBar:
            flags_.statusBar = !(statusBar_ && statusBar_->IsShown());
            ShowBars(toolBar_ && toolBar_->IsShown(), flags_.statusBar);
            return true;
        case kExit:
            Close();
            return true;
        default:
            break;
    }
    if (id >= kRecentFile1 && id <= kRecentFileLast) {
        std::size_t index = id - kRecentFile1;
        if (index < recent_->Entries().size()) {
            std::string path = recent_->Entries()[index];
            bool declined = false;
            // A recent file that no longer opens is not offered again.
            if (!wxGetApp().OpenDocumentFile(path, &declined) && !declined) {
                recent_->Remove(path);
                RefreshRecentMenu();
            }
        }
        return true;
    }
    return false;
}

void MainFrame::DispatchCommand(unsigned id) {
    if (view_ && view_->RunCommand(id)) return;
    if (RunFrameCommand(id)) return;
    wxGetApp().RunAppCommand(id);
}

void MainFrame::OnMenu(wxCommandEvent& event) {
    DispatchCommand(CommandFromToolkitId(event.GetId()));
}

void MainFrame::OnUpdateUI(wxUpdateUIEvent& event) {
    const unsigned id = CommandFromToolkitId(event.GetId());
    if (auto checked = CommandChecked(id, *engine_)) {
        event.Check(*checked);
        return;
    }
    switch (id) {
        case kFullScreen:
            event.Check(flags_.fullScreen);
            break;
        case kSaveChanges:
            event.Check(flags_.saveModified);
            break;
        case kToggleToolBar:
            event.Check(toolBar_ && toolBar_->IsShown());
            break;
        case kToggleStatusBar:
            event.Check(statusBar_ && statusBar_->IsShown());
            break;
        default:
            event.Skip();
            break;
    }
}

void MainFrame::OnClose(wxCloseEvent& event) {
    if (event.CanVeto() && !wxGetApp().SaveModified()) {
        event.Veto();
        return;
    }
    Destroy();
}
