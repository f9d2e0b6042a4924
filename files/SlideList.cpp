#include "files/SlideList.h"

#include "files/FileIo.h"
#include "files/SettingFile.h"

namespace {

// The folder part of a path with its trailing separator; empty without one.
std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::vector<std::string> SlideList::SplitEntries(const std::string& content) {
    std::vector<std::string> entries;
    std::string::size_type start = 0;
    while (start < content.size()) {
        std::string::size_type end = content.find('\n', start);
        bool lastLine = end == std::string::npos;
        std::string line = content.substr(start, lastLine ? std::string::npos : end - start);
        if (!lastLine && !line.empty() && line.back() == '\r') line.pop_back();
        std::size_t piece = 0;
        do {
            entries.push_back(line.substr(piece, kMaxEntryLength));
            piece += kMaxEntryLength;
        } while (piece < line.size());
        if (lastLine) break;
        start = end + 1;
    }
    return entries;
}

bool SlideList::LoadList(const char* path, bool showFirst) {
    if (path == nullptr) return false;
    entries_.clear();
    listPath_ = path;
    listDirectory_ = FolderOf(listPath_);
    std::string content;
    if (!files::ReadRegularFile(path, content)) return false;
    entries_ = SplitEntries(content);
    if (showFirst) FirstSlide();
    return true;
}

void SlideList::ShowCurrent() {
    // The result does not matter here: a slide that cannot be read leaves the picture as the
    // read left it, and the show goes on from this index.
    if (engine_ != nullptr && current_ >= 0 && current_ < static_cast<int>(entries_.size()))
        ReadSettingFile(*engine_, listDirectory_.c_str(), entries_[current_].c_str());
}

void SlideList::FirstSlide() {
    current_ = 0;
    ShowCurrent();
}

void SlideList::LastSlide() {
    if (entries_.empty()) return;
    current_ = static_cast<int>(entries_.size()) - 1;
    ShowCurrent();
}

void SlideList::PreviousSlide() {
    if (entries_.empty()) return;
    const int last = static_cast<int>(entries_.size()) - 1;
    // An index kept from a longer list comes back to the last entry.
    if (current_ > last)
        current_ = last;
    else if (current_ > 0)
        --current_;
    ShowCurrent();
}

void SlideList::NextSlide() {
    if (entries_.empty()) return;
    const int last = static_cast<int>(entries_.size()) - 1;
    current_ = current_ < last ? current_ + 1 : last;
    ShowCurrent();
}
