#include "desktop/MainFrame.h"

#include <wx/dnd.h>
#include <wx/menu.h>

#include "desktop/Document.h"
#include "desktop/DuovueApp.h"
#include "desktop/DuovueView.h"
#include "desktop/RecentFiles.h"
#include "desktop/WxResources.h"
#include "desktop/commands/CommandIds.h"
#include "desktop/commands/CommandTable.h"
#include "desktop/commands/Resources.h"
#include "engine/StereoEngine.h"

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

    view_ = new DuovueView(this, engine, slides, doc);
    // After the view and before any bar.
    LoadOptions(*engine_, flags_);

    Bind(wxEVT_MENU, &MainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &MainFrame::OnUpdateUI, this);
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    doc_->onTitleChanged = [this] { UpdateTitle(); };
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
}

void MainFrame::ResizeToSource(float factor) {
    if (flags_.fullScreen) return;
    int w = int(float(engine_->GetClientWidth()) * factor);
    int h = int(float(engine_->GetClientHeight()) * factor);
    if (w <= 0 || h <= 0) return;
    SetClientSize(w, h);
}

void MainFrame::SetFullScreen(bool on) {
    flags_.fullScreen = on;
    ShowFullScreen(on, wxFULLSCREEN_ALL);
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
            wxGetApp().OpenDocumentFile(path);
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
