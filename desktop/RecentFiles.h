// The recent-file list of the per-user profile: at most four paths, newest first, kept in the
// user's configuration folder between runs.
#pragma once

#include <string>
#include <vector>

class RecentFiles {
  public:
    static constexpr std::size_t kMaxEntries = 4;

    explicit RecentFiles(std::string profilePath) : profilePath_(std::move(profilePath)) {}

    void Load();
    // False when the profile could not be written; the list in memory stays as it is.
    bool Save() const;

    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Entries() const { return entries_; }

    // $XDG_CONFIG_HOME/duovue/recent-files, or under $HOME/.config when XDG_CONFIG_HOME is
    // not set; empty when neither is.
    static std::string DefaultProfilePath();

  private:
    std::string profilePath_;
    std::vector<std::string> entries_;
};
