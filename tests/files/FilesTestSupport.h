// Helpers of the setting, options and slide tests.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

#include "files/FileCalls.h"
#include "testkit/TestSupport.h"

namespace filestest {

inline std::string CurrentDirectory() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

// The bytes of a literal, embedded zeros included.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

// Puts the working directory back after a test that changes it on purpose.
class KeepCurrentDirectory {
  public:
    KeepCurrentDirectory() : saved_(CurrentDirectory()) {}
    ~KeepCurrentDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(saved_, ignored);
    }

  private:
    std::string saved_;
};

// The file systems a save meets: one with unnamed files and /proc to name them by, one
// without unnamed files (the temporary file is named from the start), one without /proc.
enum class FileSystem { Unnamed, NoUnnamedFiles, NoProc };
constexpr FileSystem kFileSystems[] = {FileSystem::Unnamed, FileSystem::NoUnnamedFiles,
                                       FileSystem::NoProc};

class PlannedFailure;
// The plan whose allocations fail: pugixml allocates through plain functions.
inline PlannedFailure* allocationPlan = nullptr;

// Makes one step of a read or a write fail: the system call made through these calls or the
// memory allocation of pugixml numbered `failAt` in the order they happen, counting from 0.
// A negative number never fails. Calls fail with EIO, allocations with no memory.
class PlannedFailure : public files::FileCalls {
  public:
    explicit PlannedFailure(int failAt, FileSystem system = FileSystem::Unnamed)
        : failAt_(failAt),
          system_(system),
          allocate_(pugi::get_memory_allocation_function()),
          deallocate_(pugi::get_memory_deallocation_function()) {
        allocationPlan = this;
        pugi::set_memory_management_functions(Allocate, Deallocate);
    }
    ~PlannedFailure() {
        pugi::set_memory_management_functions(allocate_, deallocate_);
        allocationPlan = nullptr;
    }
    // Whether the planned step was reached.
    bool Reached() const { return steps_ > failAt_ && failAt_ >= 0; }

    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & O_TMPFILE) == O_TMPFILE && system_ == FileSystem::NoUnnamedFiles)
            return Refuse(EOPNOTSUPP);
        return Fails() ? Refuse(EIO) : FileCalls::Open(path, flags, mode);
    }
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        return Fails() ? Refuse(EIO) : FileCalls::Read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* data, std::size_t size) override {
        return Fails() ? Refuse(EIO) : FileCalls::Write(fd, data, size);
    }
    int ChangeMode(int fd, mode_t mode) override {
        return Fails() ? Refuse(EIO) : FileCalls::ChangeMode(fd, mode);
    }
    int Sync(int fd) override { return Fails() ? Refuse(EIO) : FileCalls::Sync(fd); }
    int Link(const char* from, const char* to) override {
        if (system_ == FileSystem::NoProc && std::strncmp(from, "/proc/", 6) == 0)
            return Refuse(ENOENT);
        return Fails() ? Refuse(EIO) : FileCalls::Link(from, to);
    }
    int Rename(const char* from, const char* to) override {
        return Fails() ? Refuse(EIO) : FileCalls::Rename(from, to);
    }
    int Close(int fd) override {
        // The descriptor is closed even when the call reports a failure, as on Linux.
        const int closed = FileCalls::Close(fd);
        return Fails() ? Refuse(EIO) : closed;
    }

  private:
    bool Fails() { return steps_++ == failAt_; }
    static int Refuse(int error) {
        errno = error;
        return -1;
    }
    static void* Allocate(std::size_t size) {
        return allocationPlan != nullptr && allocationPlan->Fails() ? nullptr : std::malloc(size);
    }
    static void Deallocate(void* memory) { std::free(memory); }

    int failAt_;
    FileSystem system_;
    pugi::allocation_function allocate_;
    pugi::deallocation_function deallocate_;
    int steps_ = 0;
};

// Makes each step of an attempt fail in turn (0, 1, 2, ...) and then runs it with no step
// failing, handing `check` the result of each run. The attempt gets a fresh plan each time and
// says whether it succeeded. Only the planned failure may make it fail, and the last run, which
// meets none, must succeed; a run may succeed in spite of its failure where the step's result
// no longer matters (closing a file already read).
inline void FailEachStep(const std::function<bool(PlannedFailure& plan)>& attempt,
                         const std::function<void(bool succeeded)>& check,
                         FileSystem system = FileSystem::Unnamed) {
    int failAt = 0;
    for (bool reached = true; reached && failAt < 500; ++failAt) {
        SCOPED_TRACE(failAt);
        PlannedFailure plan(failAt, system);
        const bool succeeded = attempt(plan);
        reached = plan.Reached();
        if (!reached) {
            EXPECT_TRUE(succeeded) << "failed without a planned failure";
        }
        check(succeeded);
    }
    EXPECT_LT(failAt, 500) << "never got through";
    EXPECT_GT(failAt, 2) << "no step could fail";
}

// The check after each attempt of a save (see FailEachStep): a save that succeeded left the new
// file (its text holds `mark`), one that failed left the old bytes whole, and either way the
// file is alone in its folder, with no temporary file beside it.
inline std::function<void(bool saved)> NewFileOrOldAlone(const std::string& path,
                                                         const std::string& old,
                                                         const std::string& mark) {
    return [path, old, mark](bool saved) {
        const std::string now = testsupport::ReadBytes(path);
        if (saved) {
            EXPECT_NE(now.find(mark), std::string::npos);
        } else {
            EXPECT_EQ(now, old);
        }
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()),
                  1);
    };
}

// Runs an attempt with each step of it failing in turn (see FailEachStep). Each attempt starts
// from fresh state and reports whether it succeeded and which of the file's values (in file
// order) reached that state: always a first few of them, all of them on success. Returns how
// many had been applied at each failure.
inline std::set<int> AppliedAtEachFailure(
    const std::function<std::vector<bool>(files::FileCalls& calls, bool& succeeded)>& attempt) {
    std::set<int> counts;
    FailEachStep(
        [&](PlannedFailure& plan) {
            bool succeeded = false;
            std::vector<bool> applied = attempt(plan, succeeded);
            int count = 0;
            while (count < int(applied.size()) && applied[count]) ++count;
            for (std::size_t i = count; i < applied.size(); ++i) EXPECT_FALSE(applied[i]);
            if (succeeded) {
                EXPECT_EQ(count, int(applied.size()));
            } else {
                counts.insert(count);
            }
            return succeeded;
        },
        [](bool) {});
    return counts;
}

}  // namespace filestest
