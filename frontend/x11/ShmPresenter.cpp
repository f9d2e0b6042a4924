#include "frontend/x11/ShmPresenter.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "platform/Trace.h"

namespace {

// XShmAttach fails with an X error where the server cannot reach the client's memory (a
// remote display), XGetImage where the window is not all on the screen: such an error is
// noted here rather than ending the program.
bool xFailed = false;
int NoteXError(Display*, XErrorEvent*) {
    xFailed = true;
    return 0;
}

}  // namespace

struct ShmPresenter::X {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    bool shmAvailable = false;
    bool told = false;        // the trace said how frames go out
    bool putPending = false;  // the server may still be reading the shared image
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    std::vector<std::uint32_t> plain;
    unsigned width = 0, height = 0;
};

// Only the console's GLUT window is found through its context: the toolkits' canvases hand
// over the window they have.
ShmPresenter::ShmPresenter() : x_(std::make_unique<X>()), program_("Duolite") {
    Open(glXGetCurrentDisplay(), glXGetCurrentDrawable());
}

ShmPresenter::ShmPresenter(const char* program, Display* display, unsigned long window)
    : x_(std::make_unique<X>()), program_(program) {
    Open(display, window);
}

void ShmPresenter::Open(Display* display, unsigned long window) {
    if (display == nullptr || window == 0) return;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return;
    x_->display = display;
    x_->window = window;
    x_->visual = attributes.visual;
    x_->depth = attributes.depth;
    x_->gc = XCreateGC(x_->display, x_->window, 0, nullptr);
    x_->shmAvailable = XShmQueryExtension(x_->display) != 0;
}

ShmPresenter::~ShmPresenter() {
    if (x_->display == nullptr) return;
    Release();
    XFreeGC(x_->display, x_->gc);
}

void ShmPresenter::Release() {
    if (x_->image == nullptr) return;
    if (shared_) {
        XShmDetach(x_->display, &x_->info);
        XSync(x_->display, False);
        shmdt(x_->info.shmaddr);
    }
    x_->image->data = nullptr;  // the memory is the segment's or plain's
    XDestroyImage(x_->image);
    x_->image = nullptr;
    shared_ = x_->putPending = false;
    x_->width = x_->height = 0;
}

void ShmPresenter::Make(unsigned width, unsigned height) {
    Release();
    if (x_->shmAvailable) {
        x_->image = XShmCreateImage(x_->display, x_->visual, unsigned(x_->depth), ZPixmap, nullptr,
                                    &x_->info, width, height);
        if (x_->image != nullptr && x_->image->bits_per_pixel == 32) {
            x_->info.shmid = shmget(IPC_PRIVATE, std::size_t(x_->image->bytes_per_line) * height,
                                    IPC_CREAT | 0600);
            void* memory = x_->info.shmid < 0 ? reinterpret_cast<void*>(-1)
                                              : shmat(x_->info.shmid, nullptr, 0);
            if (memory != reinterpret_cast<void*>(-1)) {
                x_->info.shmaddr = x_->image->data = static_cast<char*>(memory);
                x_->info.readOnly = False;
                XSync(x_->display, False);
                xFailed = false;
                XErrorHandler before = XSetErrorHandler(NoteXError);
                XShmAttach(x_->display, &x_->info);
                XSync(x_->display, False);
                XSetErrorHandler(before);
                shmctl(x_->info.shmid, IPC_RMID, nullptr);  // gone once both sides detach
                if (!xFailed) {
                    if (!x_->told)
                        platform::Trace("%s: processor frames go out by XShmPutImage",
                                        program_.c_str());
                    x_->told = true;
                    shared_ = true;
                    x_->width = width;
                    x_->height = height;
                    return;
                }
                shmdt(memory);
            } else if (x_->info.shmid >= 0) {
                shmctl(x_->info.shmid, IPC_RMID, nullptr);
            }
        }
        if (x_->image != nullptr) {
            x_->image->data = nullptr;
            XDestroyImage(x_->image);
            x_->image = nullptr;
        }
        x_->shmAvailable = false;  // not for this client: no second try at every size
    }
    x_->plain.assign(std::size_t(width) * height, 0);
    x_->image =
        XCreateImage(x_->display, x_->visual, unsigned(x_->depth), ZPixmap, 0,
                     reinterpret_cast<char*>(x_->plain.data()), width, height, 32, int(width * 4));
    if (x_->image == nullptr || x_->image->bits_per_pixel != 32) {
        if (x_->image != nullptr) {
            x_->image->data = nullptr;
            XDestroyImage(x_->image);
        }
        x_->image = nullptr;
        return;
    }
    if (!x_->told)
        platform::Trace("%s: processor frames go out by XPutImage (no shared memory)",
                        program_.c_str());
    x_->told = true;
    x_->width = width;
    x_->height = height;
}

CpuFrame ShmPresenter::Frame(unsigned width, unsigned height) {
    if (x_->display == nullptr || width == 0 || height == 0) return {};
    if (x_->image == nullptr || width != x_->width || height != x_->height) Make(width, height);
    if (x_->image == nullptr) return {};
    // The server reads the shared image after the put returns: the next frame is written only
    // once it has. By then the server is long done, so the round trip is all this costs.
    if (x_->putPending) {
        XSync(x_->display, False);
        x_->putPending = false;
    }
    return {reinterpret_cast<std::uint32_t*>(x_->image->data),
            std::size_t(x_->image->bytes_per_line) / 4, x_->width, x_->height};
}

void ShmPresenter::Present() {
    if (x_->image == nullptr) return;
    if (shared_) {
        XShmPutImage(x_->display, x_->window, x_->gc, x_->image, 0, 0, 0, 0, x_->width, x_->height,
                     False);
        x_->putPending = true;
    } else {
        XPutImage(x_->display, x_->window, x_->gc, x_->image, 0, 0, 0, 0, x_->width, x_->height);
    }
    XFlush(x_->display);
}

// A window that reaches past the screen's edge (full screen on a smaller root, a window
// manager's placing) cannot be read from the server: the image last put into it stands in.
bool ShmPresenter::ReadWindow(std::string& rgb, unsigned& width, unsigned& height) {
    if (x_->display == nullptr) return false;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x_->display, x_->window, &attributes) == 0) return false;
    XSync(x_->display, False);
    xFailed = false;
    XErrorHandler before = XSetErrorHandler(NoteXError);
    XImage* read = XGetImage(x_->display, x_->window, 0, 0, unsigned(attributes.width),
                             unsigned(attributes.height), AllPlanes, ZPixmap);
    XSync(x_->display, False);
    XSetErrorHandler(before);
    if (xFailed && read != nullptr) {
        XDestroyImage(read);
        read = nullptr;
    }
    XImage* shot = read != nullptr ? read : x_->image;
    if (shot == nullptr) return false;
    const unsigned long masks[3] = {shot->red_mask, shot->green_mask, shot->blue_mask};
    const bool masked = masks[0] != 0 && masks[1] != 0 && masks[2] != 0;
    width = unsigned(shot->width);
    height = unsigned(shot->height);
    rgb.assign(std::size_t(width) * height * 3, '\0');
    for (unsigned y = 0; masked && y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(shot, int(x), int(y));
            char* to = &rgb[(std::size_t(y) * width + x) * 3];
            for (int c = 0; c < 3; ++c)
                to[c] = char((pixel & masks[c]) >> __builtin_ctzl(masks[c]));
        }
    if (read != nullptr) XDestroyImage(read);
    return masked;
}
