/*
 * Installs the program for one user by writing a desktop entry, a MIME type description and two
 * copies of the icon under the data folder. RegisterWithShell builds the texts and passes each
 * through WriteIfChanged, whose result decides whether a desktop database tool has to run. A start
 * that finds the same content on disk therefore writes nothing and launches no tool. File errors
 * come back as Write::Failed and end up in the returned bool.
 */
#include "desktop/ShellRegistration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ProgramFolders.h"

// POSIX leaves this declaration to the program; RunTool passes it on so that the tools inherit the
// environment.
extern char** environ;

namespace desktop {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// check for existence first.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes only when the content differs, through a temporary file, so that a second start
// changes nothing and a failed write leaves the old file.
enum class Write { Same, Written, Failed };
Write WriteIfChanged(const fs::path& path, const std::string& content) {
    std::error_code error;
    // Without the existence check a missing file would equal empty content and never be created.
    if (fs::exists(path, error) && ReadAll(path) == content) return Write::Same;
    // An error here is not looked at, because a missing folder makes the stream below fail and
    // that is reported.
    fs::create_directories(path.parent_path(), error);
    // The suffix is appended to the full name, as in duovue.desktop.new, so both names share a
    // folder and the rename replaces the old file in one step.
    fs::path temporary = path;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        // Flushing first brings out errors of buffered data, such as a full disk, before the old
        // file is replaced.
        if (!out.flush()) {
            fs::remove(temporary, error);
            return Write::Failed;
        }
    }
    fs::rename(temporary, path, error);
    // A successful rename clears the error code, so nothing left from the earlier calls can count
    // as a failure.
    return error ? Write::Failed : Write::Written;
}

// Runs a desktop database tool if it is installed; its result does not matter to start-up.
void RunTool(const char* tool, const std::string& folder) {
    std::string path;
    // The search does not stop at the first hit, so the last folder wins: a tool in both /usr/bin
    // and /usr/local/bin runs from /usr/local/bin.
    for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"})
        if (fs::exists(std::string(dir) + tool)) path = std::string(dir) + tool;
    if (path.empty()) return;
    // The array borrows the text of both strings and must end with a null pointer.
    const char* argv[] = {path.c_str(), folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's output and error streams go to /dev/null, which keeps its messages out of the
    // program's terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    // The process id is valid only when the call returns 0. Waiting for the tool leaves no zombie
    // process, but holds up the caller until the tool ends.
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) == 0)
        waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

// A desktop entry's Exec value quotes the path; a few characters need a backslash inside.
std::string QuoteExec(const std::string& path) {
    // The value is unescaped twice by its reader, first as a string and then as a quoted argument,
    // so each backslash meant for the quoting is written double. A folder named a$b becomes a\\$b
    // in the file.
    std::string out = "\"";
    for (char c : path) {
        if (c == '\\') {
            // Four backslashes in the file stand for one in the path.
            out += "\\\\\\\\";
            continue;
        }
        if (c == '"' || c == '`' || c == '$') out += "\\\\";
        // A single percent sign would start a field code such as %f, so 50% is written as 50%%.
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// The directory must end in a slash because the program name is appended directly. The %f is added
// after the quoting and so stays a field code, which the desktop replaces with the file's path.
std::string DesktopEntryText(const std::string& programDirectory) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Duovue\n"
           "Comment=Stereoscopic picture and movie player\n"
           "Exec=" +
           QuoteExec(programDirectory + "Duovue") +
           " --shell-open %f\n"
           "Icon=duovue\n"
           "Terminal=false\n"
           "Categories=AudioVideo;Video;Player;Graphics;\n"
           "MimeType=" +
           std::string(kSettingMimeType) +
           ";\n"
           "X-Duovue-File-Type=Duovue.Document\n";
}

std::string MimeTypeText() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kSettingMimeType) +
           "\">\n"
           "    <comment>Duovue Setting File</comment>\n"
           "    <sub-class-of type=\"application/xml\"/>\n"
           "    <icon name=\"duovue\"/>\n"
           "    <glob pattern=\"*.duv\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string UserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as if it were not set.
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share";
    return "";
}

bool RegisterWithShell(const std::string& programDirectory) {
    const std::string data = UserDataFolder();
    if (data.empty() || programDirectory.empty()) return false;
    const fs::path root(data);
    Write entry = WriteIfChanged(root / "applications" / "duovue.desktop",
                                 DesktopEntryText(programDirectory));
    Write mime = WriteIfChanged(root / "mime" / "packages" / "duovue.xml", MimeTypeText());
    // Starts as Same, so a program without its icon file still counts as registered.
    Write icon = Write::Same;
    // Beside the program in a build tree, in the install's data folder once installed.
    const fs::path ownIcon = platform::DataFile(programDirectory, "duovue.png");
    std::error_code error;
    if (fs::exists(ownIcon, error)) {
        const std::string pixels = ReadAll(ownIcon);
        // The second name is the MIME type with its slash turned into a dash, the form in which
        // icon themes look up file types.
        for (const char* name : {"apps/duovue.png", "mimetypes/application-x-duovue-setting.png"}) {
            Write w = WriteIfChanged(root / "icons" / "hicolor" / "48x48" / name, pixels);
            if (w != Write::Same) icon = w;
        }
    }
    // Each tool runs only after its own source file was newly written, and its outcome does not
    // affect the result.
    if (mime == Write::Written) RunTool("update-mime-database", (root / "mime").string());
    if (entry == Write::Written)
        RunTool("update-desktop-database", (root / "applications").string());
    return entry != Write::Failed && mime != Write::Failed && icon != Write::Failed;
}

}  // namespace desktop
