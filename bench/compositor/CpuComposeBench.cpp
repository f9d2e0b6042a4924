// The processor compositor against the GL path, in a 1920 x 1080 window, for the pictures a
// movie player meets: 1080p half side by side, 3840 x 1080 full side by side, 2160p half side
// by side; left only, anaglyph and rows. Per cell: the GL path's DrawFrame (finished), the
// processor's composition from the RGBA texels and from I420 planes, each with what the
// program does before it for a movie frame (the planes converted whole to RGBA texels, or only
// copied from the decoder's buffer and converted where the taps read), and what presenting the
// processor's frame costs: one window-sized texture upload and quad through GL, or an
// XShmPutImage of a shared-memory image into the same window (XPutImage where the server has
// no shared memory). Medians over alternating rounds; wall and the whole process's CPU time.
#include <GL/gl.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/CpuCompose.h"
#include "engine/PlanesToRgba.h"
#include "engine/StereoEngine.h"
#include "protocol/PictureThreads.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/MethodNames.h"
#include "testkit/TestSupport.h"

// Xlib's macros (None, Bool) clash with the engine's names: its headers come last.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

using Clock = std::chrono::steady_clock;
// The window, the upload texture, the X image and the composed frame all take this one size, so a
// frame passes to each presenter without scaling.
constexpr int kWidth = 1920, kHeight = 1080;
// Each round gives one sample, the mean of five frames. Seven rounds are an odd count, so the
// median is a real sample with three on either side.
constexpr int kRounds = 7, kFrames = 5;

// This clock adds up the time of every thread in the process, so work spread over several threads
// can exceed the wall time. 1 s and 500000000 ns give 1000 + 500 = 1500 ms.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The samples of one table column for one picture and method: each Run adds one entry to both
// vectors, and the medians are taken once the rounds are over.
struct Timing {
    std::vector<double> wall, cpu;
    // Calls the frame six times and times the last five. The callable must finish its own work,
    // with glFinish or XSync where needed, or its cost would fall into whatever is timed next.
    void Run(const std::function<void()>& frame) {
        frame();  // warm: patterns, shader variants, first-touch of buffers
        const double cpuStart = ProcessCpuMs();
        const auto start = Clock::now();
        for (int i = 0; i < kFrames; ++i) frame();
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                       kFrames);
        cpu.push_back((ProcessCpuMs() - cpuStart) / kFrames);
    }
    // Takes a copy because nth_element reorders its input. With seven samples it picks index 3; an
    // even count would give the upper of the two middle values. The empty case returns early
    // because there is no element to index.
    static double Median(std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
};

// The processor's frame shown through GL: one upload, one quad, as a front end would.
class GLPresenter {
  public:
    // Needs a current GL context, as do Present and the destructor.
    GLPresenter() {
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // The default minifying filter expects mipmaps, and only level 0 exists here, so without
        // this line the texture would be incomplete and not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Only reserves storage. Present then replaces the contents in place, so allocation stays
        // out of the measured time.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
    }
    ~GLPresenter() { glDeleteTextures(1, &texture_); }
    // Expects kWidth x kHeight pixels without row padding. The context is shared with the engine's
    // DrawFrame, so the state this drawing depends on is set here on each call.
    void Present(const std::uint32_t* pixels) {
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        // The texel replaces the current colour, so a colour left by earlier drawing cannot tint
        // the frame.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // With both matrices at identity, vertex coordinates from -1 to 1 span the whole viewport,
        // giving one texel per pixel.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBegin(GL_QUADS);  // the frame's top row first: t = 0 at the top
        glTexCoord2f(0, 1);
        glVertex2f(-1, -1);
        glTexCoord2f(1, 1);
        glVertex2f(1, -1);
        glTexCoord2f(1, 0);
        glVertex2f(1, 1);
        glTexCoord2f(0, 0);
        glVertex2f(-1, 1);
        glEnd();
        // Waits until the upload and the quad are done; otherwise only the queueing of the
        // commands would be timed.
        glFinish();
    }

    // The other GL way: the pixels straight into the back buffer, no texture.
    static void Draw(const std::uint32_t* pixels) {
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        // Pixel rectangles are textured like other fragments, so a texture left enabled would
        // alter the colours.
        glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // The raster position goes through the matrices, hence the identities above. It starts at
        // the top left corner, and the negative zoom then lays the rows downwards.
        glRasterPos2f(-1.0f, 1.0f);
        glPixelZoom(1.0f, -1.0f);  // the frame's top row first
        glDrawPixels(kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        // Pixel zoom is context state and would otherwise carry over into later pixel drawing.
        glPixelZoom(1.0f, 1.0f);
        glFinish();
    }

  private:
    GLuint texture_ = 0;
};

// The processor's frame put into the window by the X server from shared memory.
class ShmPresenter {
  public:
    // Takes the display and window from the current GLX context, so a context must be current on
    // the window before construction.
    ShmPresenter() : display_(glXGetCurrentDisplay()), window_(glXGetCurrentDrawable()) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window_, &attributes);
        gc_ = XCreateGC(display_, window_, 0, nullptr);
        shared_ = XShmQueryExtension(display_) != 0;
        if (shared_) {
            // Makes only the image header, with no pixels yet: the segment's size depends on the
            // bytes per line that Xlib works out here.
            image_ = XShmCreateImage(display_, attributes.visual, unsigned(attributes.depth),
                                     ZPixmap, nullptr, &info_, kWidth, kHeight);
            info_.shmid = shmget(IPC_PRIVATE, std::size_t(image_->bytes_per_line) * kHeight,
                                 IPC_CREAT | 0600);
            // Both fields must hold the same address, because XShmPutImage finds the pixels by the
            // distance of data from shmaddr.
            info_.shmaddr = image_->data = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
            info_.readOnly = False;
            XShmAttach(display_, &info_);
            // Makes the server handle the attach request before the segment is marked for removal;
            // otherwise it might find the segment already gone.
            XSync(display_, False);
            shmctl(info_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        } else {
            // Without shared memory the vector owns the pixels and the image only points at them,
            // with 1920 * 4 = 7680 bytes per row.
            pixels_.resize(std::size_t(kWidth) * kHeight);
            image_ = XCreateImage(display_, attributes.visual, unsigned(attributes.depth), ZPixmap,
                                  0, reinterpret_cast<char*>(pixels_.data()), kWidth, kHeight, 32,
                                  kWidth * 4);
        }
    }
    ~ShmPresenter() {
        if (shared_) {
            // The server lets go first, and the sync confirms it, before this process unmaps its
            // side. The segment, already marked for removal, then disappears.
            XShmDetach(display_, &info_);
            XSync(display_, False);
            shmdt(info_.shmaddr);
        }
        // XDestroyImage frees the data of an ordinary image, but in the fallback those pixels
        // belong to the vector, so the pointer is cleared first.
        image_->data = nullptr;
        XDestroyImage(image_);
        XFreeGC(display_, gc_);
    }
    bool Shared() const { return shared_; }
    // Where the compositor writes: the image's own pixels.
    CpuFrame Frame() const {
        // The frame's stride counts pixels, not bytes: 7680 bytes per line give 1920. The pointer
        // is borrowed and lasts only as long as this presenter.
        return {reinterpret_cast<std::uint32_t*>(image_->data),
                std::size_t(image_->bytes_per_line) / 4, kWidth, kHeight};
    }
    void Present() {
        if (shared_) {
            // The final False asks for no completion event; the XSync below does the waiting.
            XShmPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, kWidth, kHeight, False);
        } else {
            XPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, kWidth, kHeight);
        }
        // The round trip returns once the server has processed the request, so its work falls
        // within the wall time and the pixels may be overwritten afterwards.
        XSync(display_, False);
    }

  private:
    Display* display_;
    GLXDrawable window_;
    GC gc_{};
    bool shared_ = false;
    // The image keeps a pointer to this structure, so it has to live as long as the image.
    XShmSegmentInfo info_{};
    XImage* image_ = nullptr;
    std::vector<std::uint32_t> pixels_;
};

// Width and height are those of the whole stored picture, both eyes together. The name also serves
// as the file name of the saved PNG.
struct Cell {
    const char* name;
    int width, height;
    std::int32_t format;
};

constexpr Cell kCells[] = {
    {"1080p half side by side", 1920, 1080, ToInt(EnumFormat::HorizontallyCombinedAndCompressed)},
    {"3840x1080 full side by side", 3840, 1080, ToInt(EnumFormat::HorizontallyCombined)},
    {"2160p half side by side", 3840, 2160, ToInt(EnumFormat::HorizontallyCombinedAndCompressed)},
};

// The anaglyph twice: through the colour masks and through the least-squares matrices.
struct MethodRow {
    // Both numbers go to the engine and to every processor input, so all columns of a row draw the
    // same method.
    std::int32_t method;
    std::int32_t anaglyphMethod;
    const char* label;
};
constexpr MethodRow kMethods[] = {
    {ToInt(EnumStereoType::LeftOnly), 0, "LeftOnly"},
    {ToInt(EnumStereoType::Anagryph), 0, "Anagryph"},
    {ToInt(EnumStereoType::Anagryph), 1, "Dubois"},
    {ToInt(EnumStereoType::HorizontallyInterLeaved), 0, "Rows"},
    {ToInt(EnumStereoType::Checkerboard), 0, "Checker"},
};

// Integer division keeps red and green below 255: at width 1920, x = 960 gives 127 and x = 1919
// gives 254. Blue changes with each step and wraps every 256, so neighbouring texels differ.
testsupport::Picture Gradient(int width, int height) {
    testsupport::Picture p(width, height, {});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at(x, y) = {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                          std::uint8_t((x + y) & 255)};
    return p;
}

}  // namespace

// A missing GL window ends the run with status 0, so it does not count as a failure. The context
// is made current before the engine and the presenters, which all create GL or X objects from it.
int main() {
    testsupport::GLTestWindow window(kWidth, kHeight);
    if (!window.ok()) {
        std::printf("no GL window\n");
        return 0;
    }
    window.MakeCurrent();
    testsupport::TempDir dir;
    StereoEngine engine;
    engine.SetPlayControl(ToInt(EnumPlayControl::Hide));
    engine.InitGL();
    engine.Resize(kWidth, kHeight);
    GLPresenter glPresenter;
    ShmPresenter shmPresenter;
    std::vector<std::uint32_t> frame(std::size_t(kWidth) * kHeight);

    std::printf(
        "1920 x 1080 window, %s; %d rounds of %d frames; ms per frame, wall / CPU of the "
        "whole process; ratios to the GL path's CPU\n",
        reinterpret_cast<const char*>(glGetString(GL_RENDERER)), kRounds, kFrames);
    std::printf(
        "| %-28s | %-9s | %13s | %13s | %13s | %13s | %13s | %13s | %13s | %13s | %9s | "
        "%9s |\n",
        "picture", "method", "GL DrawFrame", "CPU from RGBA", "CPU from I420", "convert+RGBA",
        "copy+I420", "upload+quad", "glDrawPixels",
        shmPresenter.Shared() ? "XShmPutImage" : "XPutImage", "CPU+quad", "CPU+XShm");
    // Each run of dashes is its column's width plus the two spaces around it: 28 + 2 = 30, 9 + 2 =
    // 11, 13 + 2 = 15.
    std::printf(
        "|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(30, '-').c_str(),
        std::string(11, '-').c_str(), std::string(15, '-').c_str(), std::string(15, '-').c_str(),
        std::string(15, '-').c_str(), std::string(15, '-').c_str(), std::string(15, '-').c_str(),
        std::string(15, '-').c_str(), std::string(15, '-').c_str(), std::string(15, '-').c_str(),
        std::string(11, '-').c_str(), std::string(11, '-').c_str());
    for (const Cell& cell : kCells) {
        const std::string path = dir.File(std::string(cell.name) + ".png");
        testsupport::SavePicture(Gradient(cell.width, cell.height), path);
        engine.OpenSource(0, path.c_str(), false);
        engine.SetFormat(cell.format);
        engine.DrawFrame();
        // The texels as the engine holds them, and I420 planes of the same size.
        const unsigned tw = Inspect(engine).GetTextureWidth(0),
                       th = Inspect(engine).GetTextureHeight(0);
        // Sized by the texture rather than the picture, because glGetTexImage writes the whole
        // level.
        std::vector<std::uint32_t> texels(std::size_t(tw) * th);
        glBindTexture(GL_TEXTURE_2D, Inspect(engine).GetTexture(0));
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        const unsigned w = unsigned(cell.width), h = unsigned(cell.height);
        // Chroma holds both quarter-size planes in one buffer. For 1920 x 1080 that is 2073600
        // luma bytes and 1036800 chroma bytes, 518400 for each plane of 960 x 540.
        std::vector<std::uint8_t> luma(std::size_t(w) * h, 120), chroma(std::size_t(w) * h / 2);
        // Luma runs from 16 to 234 and chroma from 64 to 191. The planes are a synthetic pattern,
        // not a conversion of the gradient.
        for (std::size_t i = 0; i < luma.size(); ++i) luma[i] = std::uint8_t(16 + i % 219);
        for (std::size_t i = 0; i < chroma.size(); ++i) chroma[i] = std::uint8_t(64 + i % 128);

        CpuComposeInput rgba;
        rgba.view.ViewportWidth = kWidth;
        rgba.view.ViewportHeight = kHeight;
        rgba.view.Format = cell.format;
        rgba.extents[0] = {w, h, w, h, tw, th};
        // The inputs hold bare pointers, so the texel and plane buffers must stay alive and
        // unresized until this picture's rounds are over.
        rgba.pictures[0].planes[0] = reinterpret_cast<const std::uint8_t*>(texels.data());
        rgba.pictures[0].strides[0] = std::size_t(tw) * 4;
        rgba.pictures[0].width = tw;
        rgba.pictures[0].height = th;
        CpuComposeInput yuv = rgba;
        // The planes are exactly the picture's size, whereas the texels above are described with
        // the texture's own size.
        yuv.extents[0] = {w, h, w, h, w, h};
        CpuPicture& planes = yuv.pictures[0];
        planes.pixels = CpuPixels::I420;
        planes.width = w;
        planes.height = h;
        planes.topRowFirst = true;
        planes.planes[0] = luma.data();
        planes.planes[1] = chroma.data();
        // The second chroma plane starts halfway through the shared buffer, at byte 518400 for
        // 1920 x 1080.
        planes.planes[2] = chroma.data() + chroma.size() / 2;
        planes.strides[0] = w;
        planes.strides[1] = planes.strides[2] = w / 2;
        // The movie frame as the hand-over gives it, the whole conversion's texels, and the
        // copy of the planes kept for sampling.
        MovieFrame movieFrame;
        movieFrame.pixels = FramePixels::I420;
        for (unsigned p = 0; p < 3; ++p) {
            movieFrame.planes[p] = planes.planes[p];
            movieFrame.strides[p] = planes.strides[p];
        }
        movieFrame.width = w;
        movieFrame.height = h;
        std::vector<std::uint32_t> converted(std::size_t(w) * h);
        CpuComposeInput convertedInput = yuv;
        // Clears the I420 format, plane pointers and row order inherited from the copy, so the
        // picture is described by defaults, as the texels in rgba are.
        convertedInput.pictures[0] = {};
        convertedInput.pictures[0].planes[0] =
            reinterpret_cast<const std::uint8_t*>(converted.data());
        convertedInput.pictures[0].strides[0] = std::size_t(w) * 4;
        convertedInput.pictures[0].width = w;
        convertedInput.pictures[0].height = h;
        std::vector<std::uint8_t> copied(luma.size() + chroma.size());
        // Only the pointers change: the copy keeps the same strides, with luma first and the two
        // chroma halves straight after it.
        CpuComposeInput copiedInput = yuv;
        copiedInput.pictures[0].planes[0] = copied.data();
        copiedInput.pictures[0].planes[1] = copied.data() + luma.size();
        copiedInput.pictures[0].planes[2] = copied.data() + luma.size() + chroma.size() / 2;

        for (const MethodRow& row : kMethods) {
            engine.SetStereoType(row.method);
            engine.SetAnaglyphMethod(row.anaglyphMethod);
            rgba.view.StereoType = yuv.view.StereoType = row.method;
            rgba.view.AnaglyphMethod = yuv.view.AnaglyphMethod = row.anaglyphMethod;
            // Loops over pointers so that the inputs themselves are changed, not copies of them.
            for (CpuComposeInput* input : {&convertedInput, &copiedInput}) {
                input->view.StereoType = row.method;
                input->view.AnaglyphMethod = row.anaglyphMethod;
            }
            Timing gl, fromRgba, fromYuv, convertThenRgba, copyThenYuv, upload, drawPixels, shm;
            const CpuFrame target = {frame.data(), kWidth, kWidth, kHeight};
            // Every column is measured once per round, so a change in the machine's load touches
            // all of them rather than just one.
            for (int round = 0; round < kRounds; ++round) {
                gl.Run([&] {
                    engine.Invalidate();
                    engine.DrawFrame();
                    glFinish();
                });
                fromRgba.Run([&] { ComposeOnCpu(rgba, target, &PictureThreads::Shared()); });
                fromYuv.Run([&] { ComposeOnCpu(yuv, target, &PictureThreads::Shared()); });
                // The conversion runs inside the timed call and fills the buffer that
                // convertedInput points to, so it must come before the composition.
                convertThenRgba.Run([&] {
                    PlanesToRgba(movieFrame, converted.data(), w, &PictureThreads::Shared());
                    ComposeOnCpu(convertedInput, target, &PictureThreads::Shared());
                });
                copyThenYuv.Run([&] {
                    std::copy(luma.begin(), luma.end(), copied.begin());
                    std::copy(chroma.begin(), chroma.end(), copied.begin() + long(luma.size()));
                    ComposeOnCpu(copiedInput, target, &PictureThreads::Shared());
                });
                // Shows whatever was composed last, here the result from the copied planes; no
                // composition is timed in these columns.
                upload.Run([&] { glPresenter.Present(frame.data()); });
                drawPixels.Run([&] { GLPresenter::Draw(frame.data()); });
                const CpuFrame image = shmPresenter.Frame();
                // This copy into the X image stays outside the timed call, so the column holds the
                // cost of presenting alone.
                std::copy(frame.begin(), frame.end(), image.pixels);
                shm.Run([&] { shmPresenter.Present(); });
            }
            const double glCpu = Timing::Median(gl.cpu);
            // Two numbers of five characters and the separator make 13, the width of the column. A
            // std::string is returned because the buffer ends with the call.
            auto cellText = [](const Timing& t) {
                char text[32];
                std::snprintf(text, sizeof text, "%5.1f / %5.1f", Timing::Median(t.wall),
                              Timing::Median(t.cpu));
                return std::string(text);
            };
            // Adds the composition from I420, without conversion or copy, to one way of
            // presenting. If these were 6 and 3 ms against 12 ms for GL, the ratio would be 0.75;
            // below 1 the processor path uses less CPU time.
            const double cpuQuad = Timing::Median(fromYuv.cpu) + Timing::Median(upload.cpu);
            const double cpuShm = Timing::Median(fromYuv.cpu) + Timing::Median(shm.cpu);
            std::printf(
                "| %-28s | %-9s | %13s | %13s | %13s | %13s | %13s | %13s | %13s | %13s | %9.2f | "
                "%9.2f |\n",
                cell.name, row.label, cellText(gl).c_str(), cellText(fromRgba).c_str(),
                cellText(fromYuv).c_str(), cellText(convertThenRgba).c_str(),
                cellText(copyThenYuv).c_str(), cellText(upload).c_str(),
                cellText(drawPixels).c_str(), cellText(shm).c_str(), cpuQuad / glCpu,
                cpuShm / glCpu);
            // Shows each row as soon as it is measured, even when the output goes to a pipe or a
            // file.
            std::fflush(stdout);
        }
    }
    std::printf(
        "XShmPutImage's own cost is the X server's, another process: its CPU column "
        "counts only this process's side.\n");
    // Runs while the window still exists; the presenters and the engine, declared after it, are
    // also destroyed before it.
    engine.ReleaseGL();
    return 0;
}
