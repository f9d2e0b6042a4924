#include "desktop/DuovueApp.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>
#include <wx/cmdline.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/Document.h"
#include "desktop/DuovueView.h"
#include "desktop/EarlyStart.h"
#include "desktop/GLDriverWarmUp.h"
#include "desktop/MainFrame.h"
#include "desktop/RecentFiles.h"
#include "desktop/ShellOpen.h"
#include "desktop/ShellRegistration.h"
#include "engine/PicturePrefetch.h"
#include "engine/StereoEngine.h"
#include "files/OptionsPath.h"
#include "files/SlideList.h"
#include "frontend/CommandIds.h"
#include "frontend/Resources.h"
#include "frontend/Satellite.h"
#include "frontend/wx/WxResources.h"
#include "frontend/wx/WxView.h"
#include "platform/ProgramFolders.h"

wxIMPLEMENT_APP_NO_MAIN(DuovueApp);

namespace {
// The file named on the command line did not open: the program ends as Duolite does then.
bool startFileFailed = false;
// The picture decoding since before the toolkit started (EarlyStart.h), named as
// OnCmdLineParsed names it: absolute.
std::string earlyPicture;

std::string AbsoluteName(const std::string& name) {
    std::error_code error;
    std::filesystem::path named(name);
    std::filesystem::path full = std::filesystem::absolute(named, error);
    return (error ? named : full).string();
}

// GLib catches these and calls back on the main loop, where the frame can close: nothing runs
// in the signal handler itself but GLib's wake-up. One that comes during the start-up is
// answered once the loop runs, when the program is there to answer it.
std::vector<unsigned> endSignalSources;

gboolean OnEndSignal(gpointer) {
    if (wxTheApp != nullptr) static_cast<DuovueApp*>(wxTheApp)->EndBySignal();
    return G_SOURCE_CONTINUE;
}

// Before anything loads ahead: GLib makes a thread for these, and a thread made while the GL
// driver's libraries load waits for the whole load (the loader's lock is held throughout).
void CatchEndSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        endSignalSources.push_back(g_unix_signal_add(signal, OnEndSignal, nullptr));
}
}  // namespace

// Help and version are answered before the toolkit starts, so that they need no display and
// end well; a file literally named so is still reached as ./--help.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(
                "Usage: Duovue [--shell-open] [file]\n"
                "Shows a stereo picture or movie, a setting file (.duv, .xml) or a slide\n"
                "list (.duw, .txt); any other file opens as the left source.\n"
                "  --shell-open  hand the file to a Duovue that is already running\n"
                "  --help        print this text and exit\n"
                "  --version     print the version and exit\n",
                stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Duovue %s\n", DUOVUE_VERSION);
            return 0;
        }
    }
    CatchEndSignals();
    std::string file;
    if (desktop::PlainCommandLine(argc, argv, file) && !file.empty()) {
        earlyPicture = AbsoluteName(file);
        PrefetchPicture(earlyPicture.c_str());
    }
    const int status = wxEntry(argc, argv);
    return startFileFailed ? 1 : status;
}

using namespace commands;

namespace {

// Nothing may wait on a modal box where nobody can answer it: asserts go to standard error.
void LogAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
               const wxString& msg) {
    std::fprintf(stderr, "Duovue: assertion %s failed in %s (%s:%d): %s\n",
                 cond.utf8_string().c_str(), func.utf8_string().c_str(), file.utf8_string().c_str(),
                 line, msg.utf8_string().c_str());
}

}  // namespace

DuovueApp::DuovueApp() {
    wxSetAssertHandler(LogAssert);
}

DuovueApp::~DuovueApp() = default;

void DuovueApp::OnInitCmdLine(wxCmdLineParser& parser) {
    parser.AddParam("file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    // Given by the desktop entry: a file opened from the file manager goes to a running program.
    parser.AddSwitch("", "shell-open", "hand the file to a running Duovue if there is one");
}

bool DuovueApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    shellOpen_ = parser.Found("shell-open");
    // Named relative to where the program was started, not to the engine's base folder.
    if (parser.GetParamCount() > 0) {
        commandLineFile_ = AbsoluteName(parser.GetParam(0).utf8_string());
    }
    return true;
}

bool DuovueApp::OnInit() {
    delete wxLog::SetActiveTarget(new wxLogStderr);
    if (!wxApp::OnInit()) return false;
    SetAppName("Duovue");
    if (shellOpen_ && !commandLineFile_.empty() &&
        desktop::HandToRunningProgram(commandLineFile_)) {
        handedOver_ = true;
        return true;
    }
    // The picture decodes while the frame, the view and its GL come up, where it did not
    // start before the toolkit.
    if (!commandLineFile_.empty() && commandLineFile_ != earlyPicture)
        PrefetchPicture(commandLineFile_.c_str());

    // 1. The per-user profile with its recent files.
    recent_ = std::make_unique<RecentFiles>(RecentFiles::DefaultProfilePath());
    recent_->Load();

    programDirectory_ = files::ExecutableFolder();
    // 3. The setting-file type and the program, made known to the desktop; never fatal.
    desktop::RegisterWithShell(programDirectory_);

    // 5. The engine and the slide list bound to it.
    engine_ = std::make_unique<StereoEngine>();
    // Its fonts are rasterised while the frame and the view's GL come up.
    engine_->PrepareFonts();
    // The GL driver loads meanwhile too, started only now: a thread made while its libraries
    // load (the engine's, the fonts') would wait for the whole load.
    desktop::GLDriverWarmUp driver;
    driver.Start();
    slides_ = std::make_unique<SlideList>();
    slides_->SetEngine(engine_.get());

    // 6. The program's folder is where the engine and its files are resolved.
    engine_->SetBaseDirectory(programDirectory_.substr(0, kMaxPath - 1).c_str());

    // 7. Document, frame and view (which sets up GL), still hidden; then the command line.
    doc_ = std::make_unique<DuovueDoc>(recent_.get());
    doc_->SetUntitledName(BuiltinResources().FindString(kUntitled).value_or(""));
    frame_ = new MainFrame(engine_.get(), slides_.get(), doc_.get(), recent_.get());
    driver.Finish();
    SetTopWindow(frame_);
    if (!frame_->IsCreated()) {
        // A bar that could not be made fails the frame, and with it the start-up.
        frame_->Destroy();
        frame_ = nullptr;
        return false;
    }
    if (!commandLineFile_.empty()) {
        // Nobody sees a window yet: the error and its reason go to standard error.
        frame_->GetView()->TellFailuresOnConsole(true);
        const bool opened = OpenDocumentFile(commandLineFile_);
        frame_->GetView()->TellFailuresOnConsole(false);
        if (!opened) {
            // The frame goes without ever being shown, and a script sees the failure.
            startFileFailed = true;
            frame_->Destroy();
            frame_ = nullptr;
            return false;
        }
    }

    // 8. Sized to the sources, 9. shown (or full screen) and painted at once.
    frame_->ResizeToSourceWithinScreen();
    if (frame_->Flags().fullScreen)
        frame_->SetFullScreen(true);
    else
        frame_->Show();
    frame_->Update();
    frame_->GetView()->SetFocus();

    // 10. From here every resource lookup goes to the satellite, when there is one.
    std::string why;
    if (auto satellite = SatelliteModule::Load(programDirectory_ + "localize.so", &why))
        CurrentResources::Switch(std::move(satellite));
    else if (std::filesystem::exists(programDirectory_ + "localize.so"))
        std::fprintf(stderr, "Duovue: localize.so refused: %s\n", why.c_str());

    // 11. Files dropped on the frame.
    frame_->AcceptDroppedFiles();

    listener_ = std::make_unique<desktop::ShellOpenListener>([this](const std::string& path) {
        if (!frame_) return;
        OpenDocumentFile(path);
        frame_->Raise();
    });
    return true;
}

int DuovueApp::OnRun() {
    // The file went to the program that was already running; this one has nothing to show.
    if (handedOver_) return 0;
    return wxApp::OnRun();
}

int DuovueApp::OnExit() {
    for (unsigned source : endSignalSources) g_source_remove(source);
    endSignalSources.clear();
    listener_.reset();
    if (handedOver_) return wxApp::OnExit();
    CurrentResources::Reset();
    engine_.reset();
    slides_.reset();
    recent_->Save();
    return wxApp::OnExit();
}

void DuovueApp::EndBySignal() {
    // The frame may be on its way out already; the list of top-level windows says whether it
    // is still there without touching it.
    if (!frame_ || !wxTopLevelWindows.Find(frame_) || frame_->IsBeingDeleted()) {
        ExitMainLoop();
        return;
    }
    // A box that waits for an answer is answered Cancel, so that its loop lets go; the toolkit's
    // own message boxes run a GTK dialog loop of their own.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    GList* windows = gtk_window_list_toplevels();
    for (GList* at = windows; at; at = at->next)
        if (GTK_IS_DIALOG(at->data) && gtk_widget_get_visible(GTK_WIDGET(at->data)))
            gtk_dialog_response(GTK_DIALOG(at->data), GTK_RESPONSE_CANCEL);
    g_list_free(windows);
    // Closed as Exit closes it, only without the question about changes: the options and the
    // recent files are saved on the way out as ever.
    CallAfter([this] {
        if (frame_ && wxTopLevelWindows.Find(frame_) && !frame_->IsBeingDeleted())
            frame_->Close(true);
    });
}

bool DuovueApp::OpenDocumentFile(const std::string& path, bool* declined) {
    if (!frame_ || !frame_->GetView()) return false;
    if (!SaveModified()) {
        if (declined) *declined = true;
        return false;
    }
    const bool wasModified = doc_->IsModified();
    doc_->SetModified(false);
    const bool opened = frame_->GetView()->OpenByExtension(path.c_str());
    if (opened) {
        doc_->SetPathName(path, true);
    } else if (!doc_->IsModified()) {
        doc_->SetModified(wasModified);
    }
    frame_->RefreshRecentMenu();
    return opened;
}

bool DuovueApp::SaveModified() {
    if (!frame_ || !frame_->Flags().saveModified || !doc_->IsModified()) return true;
    wxString question = desktop::ResourceString(kSaveChangesQuestion);
    question.Replace("%1", desktop::FromUtf8(doc_->GetTitle()));
    wxMessageDialog box(frame_, question, desktop::ResourceString(kAppTitle),
                        wxYES_NO | wxCANCEL | wxICON_EXCLAMATION);
    switch (box.ShowModal()) {
        case wxID_NO:
            return true;
        case wxID_YES:
            break;
        default:
            return false;
    }
    std::string path = doc_->GetPathName();
    bool fromDialog = false;
    if (path.empty()) {
        // The filter and the extension come from the document string's fourth and fifth fields.
        std::vector<std::string> fields;
        std::string document = BuiltinResources().FindString(kDocumentString).value_or("");
        for (std::size_t at = 0, lf; at <= document.size(); at = lf + 1) {
            lf = document.find('\n', at);
            if (lf == std::string::npos) lf = document.size();
            fields.push_back(document.substr(at, lf - at));
        }
        fields.resize(7);
        const wxString extension = desktop::FromUtf8(fields[4]);
        wxFileDialog dialog(frame_, desktop::ResourceString(kSaveAsTitle), wxEmptyString,
                            desktop::FromUtf8(doc_->GetTitle()) + extension,
                            desktop::FromUtf8(fields[3]) + "|*" + extension + "|" +
                                desktop::ResourceString(kAllFilesFilter) + "|*.*",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK) return false;
        path = dialog.GetPath().utf8_string();
        fromDialog = true;
    }
    // A file the user chose to overwrite is kept when the save fails: only what the failed
    // save itself left under a new name goes. unlink, not remove: never a folder.
    const bool existed = access(path.c_str(), F_OK) == 0;
    if (frame_->GetView()->SaveSettingFile(path.c_str())) return true;
    if (fromDialog && !existed) unlink(path.c_str());
    return false;
}

bool DuovueApp::RunAppCommand(unsigned id) {
    if (id != kAbout) return false;
    ShowAbout();
    return true;
}

void DuovueApp::ShowAbout() {
    desktop::ShowDialogTemplate(
        frame_, CurrentResources::Module().FindDialog(kAboutDialog).value_or(DialogTemplate{}),
        platform::DataFile(programDirectory_, "duovue.png"));
}
