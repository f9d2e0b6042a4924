// How long duvuhost takes to open a page of running text and end, for pages of 64 KB to 1 MB:
// the time grows with the page's length when its layout does.
//
// Usage: bench_host_text (on an X display)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "testkit/TestSupport.h"

int main() {
    testsupport::TempDir dir;
    std::printf("page_kb seconds\n");
    std::fflush(stdout);
    for (std::size_t kb : {64u, 256u, 1024u}) {
        std::string text = "<html><body><p>";
        for (int i = 0; text.size() < kb * 1024; ++i) text += "word" + std::to_string(i % 97) + " ";
        const std::string page = dir.File("page.html");
        testsupport::WriteBytes(page, text + "</p></body></html>");
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl(DUVUHOST_PATH, DUVUHOST_PATH, page.c_str(), "--do", "quit", nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%zu %.2f%s\n", kb, seconds, status == 0 ? "" : " (failed)");
        std::fflush(stdout);
    }
    return 0;
}
