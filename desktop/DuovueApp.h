// The application object: owns the engine and the slide list, starts the program in its fixed
// order, opens documents the framework's way and ends in the reverse order.
#pragma once

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class StereoEngine;
class SlideList;
class DuovueDoc;
class MainFrame;
class RecentFiles;
namespace desktop {
class ShellOpenListener;
}

class DuovueApp : public wxApp {
  public:
    DuovueApp();
    ~DuovueApp() override;

    bool OnInit() override;
    int OnRun() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    StereoEngine* GetEngine() const { return engine_.get(); }
    SlideList* GetSlides() const { return slides_.get(); }
    DuovueDoc* GetDocument() const { return doc_.get(); }
    MainFrame* GetFrame() const { return frame_; }

    // Opens a file as a document: asks to save changes first, then opens it by extension.
    // `declined` tells a question answered Cancel from a file that failed to open.
    bool OpenDocumentFile(const std::string& path, bool* declined = nullptr);
    // The save-changes question; true when the caller may go on.
    bool SaveModified();
    bool RunAppCommand(unsigned id);
    void ShowAbout();
    // A session's end, Ctrl+C or a closed terminal: the program ends as its Exit does, with
    // nobody there to answer a question.
    void EndBySignal();

  private:
    std::unique_ptr<RecentFiles> recent_;
    std::unique_ptr<StereoEngine> engine_;
    std::unique_ptr<SlideList> slides_;
    std::unique_ptr<DuovueDoc> doc_;
    MainFrame* frame_ = nullptr;
    std::string commandLineFile_;
    bool shellOpen_ = false;
    bool handedOver_ = false;
    std::unique_ptr<desktop::ShellOpenListener> listener_;
    std::string programDirectory_;
};

wxDECLARE_APP(DuovueApp);
