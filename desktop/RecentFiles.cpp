/*
 * Keeps an ordered list of paths in memory and mirrors it to a text file with one path per line.
 * Load and Save are the only steps that touch the disk, so a change made by Add or Remove outlives
 * the program only once Save has run.
 */
#include "desktop/RecentFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

void RecentFiles::Load() {
    entries_.clear();
    std::ifstream in(profilePath_);
    std::string line;
    while (entries_.size() < kMaxEntries && std::getline(in, line))
        if (!line.empty()) entries_.push_back(line);
}

bool RecentFiles::Save() const {
    if (profilePath_.empty()) return false;
    std::error_code error;
    // The folder may not exist yet on a first run.
    std::filesystem::create_directories(std::filesystem::path(profilePath_).parent_path(), error);
    const std::string temporary = profilePath_ + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& entry : entries_) out << entry << '\n';
        if (!out.flush()) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // The rename swaps in a complete file, so a write that failed above leaves the old list
    // readable.
    std::filesystem::rename(temporary, profilePath_, error);
    return !error;
}

void RecentFiles::Add(const std::string& path) {
    // A path with a line break cannot be kept one per line; it is not offered again.
    if (path.empty() || path.find('\n') != std::string::npos) return;
    // Dropping an older copy first keeps entries unique: with A, B, C, D, adding C gives C, A, B,
    // D, and adding E gives E, A, B, C.
    Remove(path);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > kMaxEntries) entries_.resize(kMaxEntries);
}

void RecentFiles::Remove(const std::string& path) {
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
}

std::string RecentFiles::DefaultProfilePath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/duovue/recent-files";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/duovue/recent-files";
    return "";
}
