// A slide show: a plain text file that names one setting file per line. Showing a slide reads
// its setting file into the engine, with the list's folder as the base directory, so that
// entries relative to the list are found wherever the program was started.
#pragma once

#include <string>
#include <vector>

class StereoEngine;

class SlideList {
  public:
    // Lines are read in pieces of at most this many characters; a longer line gives several
    // entries.
    static constexpr std::size_t kMaxEntryLength = 1023;

    void SetEngine(StereoEngine* engine) { engine_ = engine; }

    // Stores the path and its folder, then reads the entries. False for a null path (nothing
    // changes) or a file that cannot be read (the list stays empty). Shows the first slide
    // when asked; otherwise the current index is kept.
    bool LoadList(const char* path, bool showFirst);
    const char* GetListPath() const { return listPath_.c_str(); }

    void FirstSlide();
    void LastSlide();
    void PreviousSlide();
    void NextSlide();

    const std::string& GetListDirectory() const { return listDirectory_; }
    const std::vector<std::string>& GetEntries() const { return entries_; }
    int GetCurrent() const { return current_; }

    // The entries of a list file's content: one per line, a trailing CR LF or LF removed.
    static std::vector<std::string> SplitEntries(const std::string& content);

  private:
    void ShowCurrent();

    std::string listPath_;
    std::string listDirectory_;
    std::vector<std::string> entries_;
    int current_ = 0;
    StereoEngine* engine_ = nullptr;
};
