/*
 * Opens GL windows on an X server and reads pixels and textures back from them. EnsureDisplay runs
 * first, from each window's constructor: it tries the server named by DISPLAY, then starts a
 * private Xvfb, and remembers the outcome for the whole process. All windows share that one
 * connection, while each has its own X window and GLX context. A constructor that fails part way
 * leaves ok() false, and the destructor releases just what was made. Drawing and reading back act
 * on the context current on the calling thread.
 */
#include "testkit/GLTestWindow.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif

namespace testsupport {
namespace {

// Process id of the Xvfb started here, or 0 when there is none to stop.
pid_t xvfbPid = 0;

// Runs at process exit. Waiting after the signal reaps the child, and zeroing the id makes a
// second call do nothing.
void StopXvfb() {
    if (xvfbPid > 0) {
        kill(xvfbPid, SIGTERM);
        waitpid(xvfbPid, nullptr, 0);
        xvfbPid = 0;
    }
}

// One connection for the whole process, opened once and never closed: closing it would make
// Mesa tear its driver down and set it up again for every window, and an X server that was
// started without -noreset resets when its last client leaves, refusing whoever connects
// during the reset.
Display* sharedDisplay = nullptr;

// An unset or empty DISPLAY fails at once, which sends EnsureDisplay on to StartXvfb.
bool OpenSharedDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return false;
    sharedDisplay = XOpenDisplay(nullptr);
    return sharedDisplay != nullptr;
}

// Forks an Xvfb that picks a free display number itself and writes it to a pipe when it is ready.
// Reading that number therefore also waits for the server to start, with no polling or fixed
// delay.
bool StartXvfb() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        // The write end is left open across exec, since Xvfb is given its number as the place to
        // report to.
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24",
               "-nolisten", "tcp", "-noreset", "+extension", "GLX", static_cast<char*>(nullptr));
        // Reached only when exec fails. Unlike exit, _exit skips the atexit handlers and stdio
        // buffers copied from the parent.
        _exit(127);
    }
    // The parent must drop its own write end: otherwise, if Xvfb died without writing, the read
    // below would never see end of file and would block forever.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // No digits means the server gave up before it was ready, so its process is reaped and the id
    // is not kept.
    if (number.empty()) {
        waitpid(pid, nullptr, 0);
        return false;
    }
    xvfbPid = pid;
    std::atexit(StopXvfb);
    // A reported 99 becomes ":99", replacing any DISPLAY that did not work, so the open below and
    // later child processes find this server.
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return OpenSharedDisplay();
}

// Mesa unloads its driver when the last display closes; leak reports from it then name an
// "unknown module" that no suppression can match. Keeping it loaded keeps the reports readable.
void PinGLDriver() {
    glob_t found{};
    if (glob("/usr/lib/*/dri/swrast_dri.so", 0, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i)
            dlopen(found.gl_pathv[i], RTLD_LAZY | RTLD_NODELETE);
    }
    globfree(&found);
}

}  // namespace

bool EnsureDisplay() {
    // -1 is not tried yet, 0 failed, 1 ready. A failure is remembered too, so later windows fail
    // quickly instead of starting Xvfb again.
    static int state = -1;
    if (state < 0) {
        PinGLDriver();
        // The last argument 0 keeps a value already set in the environment. It is set before the
        // display opens so that the driver sees it.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        state = (OpenSharedDisplay() || StartXvfb()) ? 1 : 0;
    }
    return state == 1;
}

struct GLTestWindow::Impl {
    Display* display = nullptr;
    ::Window window = 0;
    GLXContext context = nullptr;
};

GLTestWindow::GLTestWindow(int width, int height, bool stereo)
    : impl_(std::make_unique<Impl>()), width_(width), height_(height) {
    // Leaves impl_->display null, which is how the destructor knows there is nothing to release.
    if (!EnsureDisplay()) return;
    impl_->display = sharedDisplay;
    std::vector<int> attributes = {GLX_RGBA,         GLX_DOUBLEBUFFER,
                                   GLX_RED_SIZE,     8,
                                   GLX_GREEN_SIZE,   8,
                                   GLX_BLUE_SIZE,    8,
                                   GLX_STENCIL_SIZE, 8};
    if (stereo) attributes.push_back(GLX_STEREO);
    attributes.push_back(None);
    XVisualInfo* visual =
        glXChooseVisual(impl_->display, DefaultScreen(impl_->display), attributes.data());
    if (!visual) return;
    ::Window root = RootWindow(impl_->display, visual->screen);
    XSetWindowAttributes swa{};
    // The chosen visual may differ from the root window's, and X then rejects a window that
    // inherits its colormap and border; both are given explicitly.
    swa.colormap = XCreateColormap(impl_->display, root, visual->visual, AllocNone);
    swa.border_pixel = 0;
    impl_->window = XCreateWindow(impl_->display, root, 0, 0, width, height, 0, visual->depth,
                                  InputOutput, visual->visual, CWColormap | CWBorderPixel, &swa);
    impl_->context = glXCreateContext(impl_->display, visual, nullptr, True);
    XFree(visual);
    if (!impl_->context) return;
    XMapWindow(impl_->display, impl_->window);
    XSync(impl_->display, False);
    ok_ = glXMakeCurrent(impl_->display, impl_->window, impl_->context);
}

GLTestWindow::~GLTestWindow() {
    if (!impl_->display) return;
    // Lets go of the thread's current context, even if it belongs to another window; that window
    // needs MakeCurrent before more drawing.
    glXMakeCurrent(impl_->display, None, nullptr);
    if (impl_->context) glXDestroyContext(impl_->display, impl_->context);
    if (impl_->window) XDestroyWindow(impl_->display, impl_->window);
    XSync(impl_->display, False);
}

// Waits until the server has handled the resize, then orders later GL rendering after it. The GL
// viewport is left as it was.
void GLTestWindow::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    XResizeWindow(impl_->display, impl_->window, width, height);
    XSync(impl_->display, False);
    glXWaitX();
}

void GLTestWindow::MakeCurrent() {
    glXMakeCurrent(impl_->display, impl_->window, impl_->context);
}

void GLTestWindow::SwapBuffers() {
    glXSwapBuffers(impl_->display, impl_->window);
}

// Puts the read buffer and pack alignment back afterwards, so a check between draws doesn't
// disturb the state of the code under test.
Rgb GLTestWindow::BufferPixel(unsigned buffer, int x, int y) const {
    glFinish();
    GLint previous = 0;
    glGetIntegerv(GL_READ_BUFFER, &previous);
    glReadBuffer(buffer);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    unsigned char rgb[3] = {0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glReadBuffer(previous);
    return {rgb[0], rgb[1], rgb[2]};
}

Rgb GLTestWindow::BackPixel(int x, int y) const {
    return BufferPixel(GL_BACK, x, y);
}

// Needs a current context, and leaves the texture bound and the pack alignment at 1.
Picture ReadTexture(unsigned texture, int* width, int* height) {
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    if (width) *width = w;
    if (height) *height = h;
    std::vector<unsigned char> bgr(std::size_t(w) * h * 3);
    // Rows must be packed tightly to fit the buffer: at width 3 a row is 9 bytes, but GL's default
    // alignment of 4 would pad it to 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR, GL_UNSIGNED_BYTE, bgr.data());
    Picture picture(w, h, {0, 0, 0});
    // Picture rows here are texture rows: row 0 of the result is texture row 0.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // With w = 4, texel (1, 2) starts at (2 * 4 + 1) * 3 = 27: blue at 27, green at 28,
            // red at 29.
            std::size_t i = (std::size_t(y) * w + x) * 3;
            picture.at(x, y) = {bgr[i + 2], bgr[i + 1], bgr[i]};
        }
    return picture;
}

}  // namespace testsupport
