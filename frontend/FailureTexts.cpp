/*
 * Turns a failed open into the lines the user reads: what could not be opened, and why.
 * FailureLine and ReasonLine take null as an empty text, and PrintOpenFailure writes both lines to
 * a stream. FileReason works out the reason afterwards by looking at the path again.
 */
#include "frontend/FailureTexts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace commands {

namespace {

struct FailureWords {
    FailedFile file;
    const char* what;
};

constexpr FailureWords kWords[] = {
    {FailedFile::LeftSource, "the left source file"},
    {FailedFile::RightSource, "the right source file"},
    {FailedFile::SettingFile, "the setting file"},
    {FailedFile::SlideList, "the slide list"},
};

}  // namespace

std::string FailureLine(FailedFile file, const char* name) {
    // Stays for a kind without a row in kWords. With a row, SlideList and "a.duw" give "Can't open
    // the slide list a.duw."
    const char* what = "the file";
    for (const FailureWords& words : kWords)
        if (words.file == file) what = words.what;
    return std::string("Can't open ") + what + " " + (name ? name : "") + ".";
}

std::string ReasonLine(const char* reason) {
    return std::string("Reason: ") + (reason ? reason : "") + ".";
}

FailedFile SourceOfSlot(unsigned slot) {
    return slot == 0 ? FailedFile::LeftSource : FailedFile::RightSource;
}

std::string FileReason(const char* path, const char* otherwise) {
    if (!path) return SourceFailureReason(SourceFailure::NotFound);
    struct stat status {};
    // The checks go from the path to the file's access rights, so only a regular, readable file
    // gets the caller's `otherwise`. errno is read before any other call can change it.
    if (stat(path, &status) != 0)
        return SourceFailureReason(errno == ENAMETOOLONG ? SourceFailure::NameTooLong
                                   : errno == EACCES     ? SourceFailure::Unreadable
                                                         : SourceFailure::NotFound);
    if (!S_ISREG(status.st_mode)) return SourceFailureReason(SourceFailure::NotRegularFile);
    if (access(path, R_OK) != 0) return SourceFailureReason(SourceFailure::Unreadable);
    return otherwise;
}

void PrintOpenFailure(std::FILE* out, const OpenFailure& failure, bool sayWhy) {
    std::fprintf(out, "ERROR: %s\n", FailureLine(failure.file, failure.name.c_str()).c_str());
    if (sayWhy) std::fprintf(out, "%s\n", ReasonLine(failure.reason.c_str()).c_str());
}

}  // namespace commands
