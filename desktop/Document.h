// The desktop program's one document: a path, a title and a modified flag. The viewing setup
// it stands for lives in the engine; loading and saving go through the view's file operations.
#pragma once

#include <functional>
#include <string>

class RecentFiles;

class DuovueDoc {
  public:
    explicit DuovueDoc(RecentFiles* recent) : recent_(recent) {}

    const std::string& GetPathName() const { return path_; }
    // The file title when there is a path, else the framework's "Untitled".
    std::string GetTitle() const;
    void SetUntitledName(const std::string& name) { untitled_ = name; }

    bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Only setting-file names are taken as the document's path; any other leaves path, title
    // and recent files as they were.
    void SetPathName(const std::string& path, bool addToRecent);

    // Called whenever the title may have changed.
    std::function<void()> onTitleChanged;

  private:
    std::string path_;
    std::string untitled_ = "Untitled";
    bool modified_ = false;
    RecentFiles* recent_;
};
