/*
 * Computes the title from the stored path at each call, so a path change needs no title update.
 */
#include "desktop/Document.h"

#include "desktop/RecentFiles.h"
#include "frontend/FileCommands.h"

std::string DuovueDoc::GetTitle() const {
    if (path_.empty()) return untitled_;
    std::size_t slash = path_.find_last_of('/');
    // "/a/b.duv" gives "b.duv".
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void DuovueDoc::SetPathName(const std::string& path, bool addToRecent) {
    if (!commands::IsSettingFileName(path.c_str())) return;
    path_ = path;
    if (addToRecent && recent_) recent_->Add(path);
    // Comes after path_ is set, so a listener calling GetTitle gets the new name.
    if (onTitleChanged) onTitleChanged();
}
