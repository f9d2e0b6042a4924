// The cost of getting pictures and movie frames into textures, printed as tables and ratios:
//   storage: opening a picture into a power-of-two texture and into one of its own size (time
//     and texture bytes per eye);
//   upload: the GUI thread's time per frame for the ways a GL offers to overlap the upload of
//     a frame with the drawing of the one before (one texture, two textures used in turn, a
//     pixel-buffer object filled on the GUI thread or on another thread), drawn into a
//     1920 x 1080 window and swapped;
//   engine: the GUI thread's time per movie frame through the engine (hand-over, upload,
//     composing, swap), with a stand-in streaming thread that always has the next frame ready;
//   minified: the same for a movie drawn at half its size, its frames read linearly and read
//     from the smaller levels made for each frame.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/StereoEngine.h"
#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"
#include "testkit/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

struct Size {
    int width, height;
};
constexpr Size kFrames[] = {{3840, 2160}, {1920, 1080}};

// For each size and storage, five rounds each make one untimed open, which sets up what slot 0
// holds, and one timed open of the picture itself. One engine serves all rows, so what a row finds
// in the slot depends on that untimed open.
void Storage(testsupport::GLTestWindow& window) {
    std::printf("\nPicture into its texture (OpenSource, decoding included, median of 5)\n");
    std::printf("  %-11s %-26s %10s %10s %12s\n", "picture", "storage", "texture", "open ms",
                "MB per eye");
    testsupport::TempDir dir;
    const std::string tiny = dir.File("tiny.png");
    testsupport::SavePicture(testsupport::Picture(8, 8, {0, 0, 0}), tiny);
    StereoEngine engine;
    engine.InitGL();
    engine.Resize(window.width(), window.height());
    // Read before the loop starts changing the same setting. Where it is false, the two own-size
    // rows are skipped and their entries in opened stay 0.
    const bool anySizeHere = Inspect(engine).GetAnySizeTextures();
    for (const Size& size : kFrames) {
        const std::string file = dir.File("picture.png");
        testsupport::Picture picture(size.width, size.height, {90, 140, 200});
        picture.Fill(0, 0, size.width / 2, size.height / 2, {200, 40, 40});
        testsupport::SavePicture(picture, file);
        struct Row {
            const char* name;
            bool anySize, fresh;
        };
        // The ratios below index these rows by position: row 0 is what the other two are divided
        // by. A fresh row opens the tiny picture before the timed open; the last row opens the
        // same file twice, so that its timed open meets a texture of the right size.
        const Row rows[] = {{"power of two, new", false, true},
                            {"own size, new", true, true},
                            {"own size, same size again", true, false}};
        double opened[3] = {0, 0, 0};
        for (int r = 0; r < 3; ++r) {
            if (rows[r].anySize && !anySizeHere) continue;
            // Set before the untimed open too, so that in the last row the texture to be reused
            // was already made under this setting.
            Inspect(engine).SetAnySizeTextures(rows[r].anySize);
            std::vector<double> times;
            for (int i = 0; i < 5; ++i) {
                // A picture of another size in between leaves no texture of this size to reuse.
                engine.OpenSource(0, rows[r].fresh ? tiny.c_str() : file.c_str(), false);
                const auto start = Clock::now();
                engine.OpenSource(0, file.c_str(), false);
                // GL calls may return before their work is done; finishing here keeps the upload
                // inside the time of the open that caused it.
                glFinish();
                times.push_back(Ms(Clock::now() - start));
            }
            opened[r] = Median(times);
            const unsigned w = Inspect(engine).GetTextureWidth(0);
            const unsigned h = Inspect(engine).GetTextureHeight(0);
            // The last column counts four bytes a texel of the whole texture, not of the picture:
            // 4096 x 4096 gives 64 MB and 2048 x 2048 gives 16. The conversion to double keeps the
            // fraction for the odd sizes.
            std::printf("  %5dx%-5d %-26s %4ux%-5u %10.1f %12.1f\n", size.width, size.height,
                        rows[r].name, w, h, opened[r], w * double(h) * 4 / (1 << 20));
        }
        if (opened[1] > 0)
            std::printf("  ratios to a new power of two: own size %.2f, same size again %.2f\n",
                        opened[1] / opened[0], opened[2] / opened[0]);
    }
    engine.ReleaseGL();
}

// Covers -1 to 1 in both directions with the part of the bound texture from 0 to s and t, so that
// texels beyond the picture are left out. It sets neither matrices nor texture state; those are
// the caller's.
void Quad(float s, float t) {
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(s, 0);
    glVertex2f(1, -1);
    glTexCoord2f(s, t);
    glVertex2f(1, 1);
    glTexCoord2f(0, t);
    glVertex2f(-1, 1);
    glEnd();
}

// Median ms of the GUI thread per frame: the upload alone, and upload + draw + swap.
struct FrameMs {
    double upload, frame;
};

// Calls upload with the frame number and draws the texture it returns, so a way of uploading can
// choose its target anew each time. There is no glFinish: the figures are what the GUI thread
// spends, and GL work put off by the driver counts only where a later call has to wait for it. The
// frame time includes the upload time.
template <typename Upload>
FrameMs Frames(testsupport::GLTestWindow& window, Upload&& upload, float s, float t) {
    std::vector<double> uploads, frames;
    for (int i = 0; i < 40; ++i) {
        const auto start = Clock::now();
        const unsigned texture = upload(i);
        const auto uploaded = Clock::now();
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_TEXTURE_2D);
        Quad(s, t);
        window.SwapBuffers();
        uploads.push_back(Ms(uploaded - start));
        frames.push_back(Ms(Clock::now() - start));
    }
    return {Median(uploads), Median(frames)};
}

// The five ways share one source frame, two textures and, for the last two, two pixel buffers, all
// made anew for each size. They run one after the other, and the first of them is what the ratios
// are taken against.
void UploadWays(testsupport::GLTestWindow& window) {
    std::printf(
        "\nOne frame into an RGBA8 texture while the one before draws, %dx%d window, "
        "median ms (upload / whole frame)\n",
        window.width(), window.height());
    std::printf("  %-11s %-16s %-16s %-16s %-16s %-16s\n", "frame", "one texture", "two in turn",
                "two, after flush", "PBO, GUI fills", "PBO, other fills");
    for (const Size& size : kFrames) {
        const int w = size.width, h = size.height;
        const std::size_t bytes = std::size_t(w) * h * 4;
        std::vector<unsigned char> frame(bytes);
        // The cast keeps the low eight bits, so the bytes run 0, 7, 14 and so on and wrap: i = 37
        // gives 259, stored as 3.
        for (std::size_t i = 0; i < bytes; ++i) frame[i] = static_cast<unsigned char>(i * 7);
        unsigned textures[2];
        glGenTextures(2, textures);
        for (unsigned texture : textures) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // One texel more each way than the frame, so neither size here is a power of two. The
            // null pointer only reserves storage; the extra column and row are never written.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w + 1, h + 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        }
        // Ends the quad at the frame's edge, short of the unwritten column and row: 1920 / 1921 is
        // about 0.9995 and 1080 / 1081 about 0.9991.
        const float s = float(w) / (w + 1), t = float(h) / (h + 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // What pixels means depends on the binding: with a pixel unpack buffer bound it is an
        // offset into that buffer, so nullptr stands for its start; with none bound it is an
        // address in memory. The texture is returned so that the callbacks can pass it straight on
        // to Frames.
        auto into = [&](unsigned texture, const void* pixels) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
            return texture;
        };
        // Each upload overwrites the texture the previous quad was drawn from, so the driver must
        // wait for that drawing or keep a copy aside for it.
        const FrameMs one = Frames(
            window, [&](int) { return into(textures[0], frame.data()); }, s, t);
        // Even frames use texture 0 and odd ones texture 1, so an upload never touches the texture
        // drawn just before it.
        const FrameMs two = Frames(
            window, [&](int i) { return into(textures[i & 1], frame.data()); }, s, t);
        // The frame drawn is handed to the rasterizer's threads first (glFlush), and the next
        // one goes into the other texture while they draw it.
        FrameMs behind{};
        {
            // Frames cannot time this way, since it draws first and uploads afterwards. Round i
            // draws what round i - 1 uploaded; round 0 draws the pixels the ways above left in
            // texture 0. The upload is timed from after the flush, while the whole frame also
            // holds the quad and the flush.
            std::vector<double> uploads, frames;
            for (int i = 0; i < 40; ++i) {
                const auto start = Clock::now();
                glBindTexture(GL_TEXTURE_2D, textures[i & 1]);
                glEnable(GL_TEXTURE_2D);
                Quad(s, t);
                glFlush();
                const auto drawn = Clock::now();
                into(textures[(i + 1) & 1], frame.data());
                uploads.push_back(Ms(Clock::now() - drawn));
                window.SwapBuffers();
                frames.push_back(Ms(Clock::now() - start));
            }
            behind = {Median(uploads), Median(frames)};
        }

        unsigned buffers[2];
        glGenBuffers(2, buffers);
        for (unsigned buffer : buffers) {
            glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
            glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
        }
        const FrameMs guiFills = Frames(
            window,
            [&](int i) {
                glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[i & 1]);
                // Asking for the storage again with no data lets the driver hand out a fresh block
                // instead of waiting until the last transfer out of this buffer is over.
                glBufferData(GL_PIXEL_UNPACK_BUFFER, GLsizeiptr(bytes), nullptr, GL_STREAM_DRAW);
                std::memcpy(glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY), frame.data(),
                            bytes);
                // GL refuses to read from a buffer that is still mapped, so the unmapping has to
                // come before the upload.
                glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
                into(textures[0], nullptr);
                // Left bound, the buffer would make the next upload from memory take its pointer
                // for an offset.
                glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
                return textures[0];
            },
            s, t);
        // The buffer for the next frame is mapped and filled by another thread while this one
        // draws, as a streaming thread would; the GUI thread only unmaps and uploads.
        void* mapped = nullptr;
        std::thread filler;
        const FrameMs otherFills = Frames(
            window,
            [&](int i) {
                // The thread started in the last round writes into the buffer this round uploads,
                // so it must be done before the unmapping. Any wait for it counts as upload time.
                if (filler.joinable()) filler.join();
                const unsigned current = buffers[i & 1], next = buffers[(i + 1) & 1];
                glBindBuffer(GL_PIXEL_UNPACK_BUFFER, current);
                // True in the first round, when no thread has filled a buffer yet: the GUI thread
                // then maps and fills this one itself.
                if (mapped == nullptr)
                    std::memcpy(glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY), frame.data(),
                                bytes);
                glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
                into(textures[0], nullptr);
                glBindBuffer(GL_PIXEL_UNPACK_BUFFER, next);
                mapped = glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_WRITE_ONLY);
                glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
                // The thread only copies memory and makes no GL calls, so it needs no context. It
                // takes its own copy of the mapped address, but refers to frame and bytes, which
                // must therefore outlive it.
                filler =
                    std::thread([&, target = mapped] { std::memcpy(target, frame.data(), bytes); });
                return textures[0];
            },
            s, t);
        // Round 39 leaves a thread filling buffer 0, as (39 + 1) & 1 is 0. It must end before that
        // buffer is unmapped and deleted, and destroying a thread that was not joined would end
        // the program.
        if (filler.joinable()) filler.join();
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[0]);
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[1]);
        glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glDeleteBuffers(2, buffers);
        glDeleteTextures(2, textures);
        // One printf below takes five cells at once, so each call writes into the next of five
        // static texts; a sixth call reuses the first. An upload of 3.2 ms in a frame of 12.5 ms
        // is printed as 3.2 / 12.5.
        auto cell = [](const FrameMs& m) {
            static char text[5][32];
            static int next = 0;
            char* out = text[next++ % 5];
            std::snprintf(out, 32, "%5.1f / %5.1f", m.upload, m.frame);
            return out;
        };
        std::printf("  %5dx%-5d %-16s %-16s %-16s %-16s %-16s\n", w, h, cell(one), cell(two),
                    cell(behind), cell(guiFills), cell(otherFills));
        std::printf(
            "  whole frame against one texture: two %.2f, two after flush %.2f, "
            "PBO GUI %.2f, PBO other %.2f\n",
            two.frame / one.frame, behind.frame / one.frame, guiFills.frame / one.frame,
            otherFills.frame / one.frame);
    }
}

// Drawing alone, finished: whether the renderer samples a texture of any size more slowly
// than a power of two (repeating one needs a division where a power of two needs a mask).
void Sampling(testsupport::GLTestWindow& window) {
    std::printf(
        "\nOne textured quad over the %dx%d window, finished; median ms of 7 rounds of "
        "20, the storages in turn\n",
        window.width(), window.height());
    std::printf("  %-11s %14s %14s %8s\n", "picture", "power of two", "own size", "ratio");
    for (const Size& size : kFrames) {
        unsigned textures[2] = {0, 0};
        float s[2], t[2];
        glGenTextures(2, textures);
        for (int anySize = 0; anySize < 2; ++anySize) {
            // The width 4096 serves both sizes, while the height follows the picture. 3840 x 2160
            // goes into 4096 x 4096, with s = 0.9375 and t about 0.527; 1920 x 1080 goes into 4096
            // x 2048, with s = 0.46875 and the same t. The quad fills the same area with either
            // storage, so only the sampling differs.
            const int tw = anySize ? size.width + 1 : 4096;
            const int th = anySize ? size.height + 1 : (size.height > 2048 ? 4096 : 2048);
            s[anySize] = float(size.width) / tw;
            t[anySize] = float(size.height) / th;
            glBindTexture(GL_TEXTURE_2D, textures[anySize]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            std::vector<unsigned char> texels(std::size_t(tw) * th * 4, 100);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         texels.data());
        }
        glEnable(GL_TEXTURE_2D);
        std::vector<double> rounds[2];
        // The storages alternate within each round, so that a change in the machine's load falls
        // on both and not on one side of the ratio.
        for (int round = 0; round < 7; ++round)
            for (int anySize = 0; anySize < 2; ++anySize) {
                glBindTexture(GL_TEXTURE_2D, textures[anySize]);
                std::vector<double> times;
                for (int i = 0; i < 22; ++i) {
                    const auto start = Clock::now();
                    Quad(s[anySize], t[anySize]);
                    glFinish();
                    // The first two of the 22 quads follow a change of texture and are not
                    // counted, which leaves 20.
                    if (i >= 2) times.push_back(Ms(Clock::now() - start));
                }
                rounds[anySize].push_back(Median(times));
            }
        glDeleteTextures(2, textures);
        const double pot = Median(rounds[0]), own = Median(rounds[1]);
        std::printf("  %5dx%-5d %14.2f %14.2f %8.2f\n", size.width, size.height, pot, own,
                    own / pot);
    }
}

// Makes one second of film, 30 frames at 30 a second. Its callers open it without playing it: the
// pixels they time come from Feeder. The tool's output is discarded, so a failure shows only as
// false, and the caller then skips that size.
bool MakeMovie(const std::string& path, const Size& size) {
    char command[1024];
    std::snprintf(command, sizeof command,
                  "gst-launch-1.0 -q videotestsrc num-buffers=30 pattern=ball ! "
                  "video/x-raw,width=%d,height=%d,framerate=30/1 ! videoconvert ! "
                  "x264enc speed-preset=ultrafast ! mp4mux ! filesink location='%s' "
                  ">/dev/null 2>&1",
                  size.width, size.height, path.c_str());
    return std::system(command) == 0;
}

// Hands the engine one frame after another for slot 0 as fast as it takes them.
class Feeder {
  public:
    // Refers to the engine and the pixels without copying them, so both must outlive this object.
    // The thread starts in the constructor and offers the same pixels over and over.
    Feeder(StereoEngine& engine, const unsigned char* pixels)
        : thread_([this, &engine, pixels] {
              MovieFrame frame;
              frame.planes[0] = pixels;
              while (!stop_) StereoEngine::FrameCallback(&engine, frame, 0);
          }) {}
    // The flag is looked at only between two hand-overs, so the join lasts until the current one
    // returns. The GUI thread is in here and not drawing meanwhile, so that hand-over may end
    // without its frame having been drawn.
    ~Feeder() {
        stop_ = true;
        thread_.join();
    }

  private:
    // Must stay declared before thread_: members are initialised in this order, and the thread
    // reads the flag as soon as it starts.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void EngineFrames(testsupport::GLTestWindow& window) {
    std::printf(
        "\nEngine, GUI thread per movie frame (hand-over, upload, composing, swap), "
        "%dx%d window, half side by side;\nmedian ms of 5 rounds of 30 frames, the "
        "storages in turn\n",
        window.width(), window.height());
    std::printf("  %-11s %-13s %9s %9s %9s\n", "frame", "storage", "left", "anaglyph", "rows");
    // In the order of the three column headings above; the index into this array is also the one
    // into rounds.
    const std::int32_t methods[3] = {ToInt(EnumStereoType::LeftOnly),
                                     ToInt(EnumStereoType::Anagryph),
                                     ToInt(EnumStereoType::HorizontallyInterLeaved)};
    testsupport::TempDir dir;
    for (const Size& size : kFrames) {
        const std::string movie = dir.File("movie.mp4");
        if (!MakeMovie(movie, size)) {
            std::printf("  cannot make a %dx%d movie\n", size.width, size.height);
            continue;
        }
        std::vector<unsigned char> pixels(std::size_t(size.width) * size.height * 4, 128);
        // One engine a storage, both in this context; the font lists they share are the same.
        StereoEngine engines[2];
        // Stays false for a storage this context lacks and for a movie that did not open; the
        // timing and the printing both pass over such an engine.
        bool opened[2] = {false, false};
        for (int anySize = 0; anySize < 2; ++anySize) {
            StereoEngine& engine = engines[anySize];
            engine.SetPlayOnLoad(false);
            engine.InitGL();
            engine.Resize(window.width(), window.height());
            if (anySize && !Inspect(engine).GetAnySizeTextures()) continue;
            // The storage is chosen before the movie is opened, as the texture is to be made under
            // it.
            Inspect(engine).SetAnySizeTextures(anySize != 0);
            opened[anySize] = engine.OpenSource(0, movie.c_str(), false);
            engine.SetFormat(ToInt(EnumFormat::HorizontallyCombinedAndCompressed));
        }
        std::vector<double> rounds[2][3];
        for (int round = 0; round < 5; ++round)
            for (int anySize = 0; anySize < 2; ++anySize) {
                if (!opened[anySize]) continue;
                StereoEngine& engine = engines[anySize];
                // Fed only while drawn: a waiting feeder would withdraw and copy frames.
                Feeder feeder(engine, pixels.data());
                for (int m = 0; m < 3; ++m) {
                    engine.SetStereoType(methods[m]);
                    std::vector<double> frames;
                    // The first 4 of 34 frames, which take in the change of stereo type and the
                    // start of the feeder, are not counted; 30 remain. The table then shows the
                    // median of the five rounds' medians.
                    for (int i = 0; i < 34; ++i) {
                        const auto start = Clock::now();
                        engine.DrawFrame();
                        window.SwapBuffers();
                        if (i >= 4) frames.push_back(Ms(Clock::now() - start));
                    }
                    rounds[anySize][m].push_back(Median(frames));
                }
            }
        for (int anySize = 0; anySize < 2; ++anySize) {
            if (!opened[anySize]) continue;
            std::printf("  %5dx%-5d %-13s %9.1f %9.1f %9.1f\n", size.width, size.height,
                        anySize ? "own size" : "power of two", Median(rounds[anySize][0]),
                        Median(rounds[anySize][1]), Median(rounds[anySize][2]));
        }
        // Both engines had InitGL called, even one whose storage was skipped, so both are
        // released, while the window's context still exists. The feeders are gone by now, each
        // having ended with its pass.
        for (StereoEngine& engine : engines) {
            engine.Stop();
            engine.ReleaseGL();
        }
    }
}

void MinifiedFrames(testsupport::GLTestWindow& window) {
    const int width = window.width() / 2, height = window.height() / 2;
    std::printf(
        "\nEngine, GUI thread per movie frame drawn at half its size into %dx%d, left eye;\n"
        "median ms of 5 rounds of 30 frames, without and with the smaller levels in turn\n",
        width, height);
    std::printf("  %-11s %10s %10s %10s\n", "frame", "linear", "levels", "difference");
    testsupport::TempDir dir;
    for (const Size& size : kFrames) {
        const std::string movie = dir.File("movie.mp4");
        if (!MakeMovie(movie, size)) {
            std::printf("  cannot make a %dx%d movie\n", size.width, size.height);
            continue;
        }
        std::vector<unsigned char> pixels(std::size_t(size.width) * size.height * 4, 128);
        StereoEngine engine;
        engine.SetPlayOnLoad(false);
        engine.InitGL();
        engine.Resize(width, height);
        // Read before the rounds switch the setting. Without the levels the movie is not even
        // opened, and the engine still has to give back what InitGL made.
        const bool levelsHere = Inspect(engine).GetTextureLevels();
        if (!levelsHere || !engine.OpenSource(0, movie.c_str(), false)) {
            std::printf("  %5dx%-5d no smaller levels in this context, or no movie\n", size.width,
                        size.height);
            engine.ReleaseGL();
            continue;
        }
        engine.SetStereoType(ToInt(EnumStereoType::LeftOnly));
        std::vector<double> rounds[2];
        for (int round = 0; round < 5; ++round)
            for (int levels = 0; levels < 2; ++levels) {
                // One engine serves both columns here, switched between passes. The switch comes
                // before the feeder starts, so no other thread is handing over frames while the
                // setting changes.
                Inspect(engine).SetTextureLevels(levels != 0);
                Feeder feeder(engine, pixels.data());
                std::vector<double> frames;
                for (int i = 0; i < 34; ++i) {
                    const auto start = Clock::now();
                    engine.DrawFrame();
                    window.SwapBuffers();
                    if (i >= 4) frames.push_back(Ms(Clock::now() - start));
                }
                rounds[levels].push_back(Median(frames));
            }
        const double linear = Median(rounds[0]), levels = Median(rounds[1]);
        // The last column is a difference in milliseconds and not a ratio: 6.0 linear and 7.5 with
        // levels print 1.5, and a negative value means the levels saved time.
        std::printf("  %5dx%-5d %10.1f %10.1f %10.1f\n", size.width, size.height, linear, levels,
                    levels - linear);
        engine.Stop();
        engine.ReleaseGL();
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Declared first and kept to the end of main, because the tables below draw in its context and
    // take their sizes from it.
    testsupport::GLTestWindow window(1920, 1080);
    if (!window.ok()) {
        std::printf("no GL window\n");
        return 1;
    }
    std::printf("%s, GL %s, %u cores\n", glGetString(GL_RENDERER), glGetString(GL_VERSION),
                std::thread::hardware_concurrency());
    // Without an argument all five tables are run in the order below. An argument must match one
    // name exactly; any other word runs none of them and still returns 0.
    const std::string only = argc > 1 ? argv[1] : "";
    if (only.empty() || only == "storage") Storage(window);
    if (only.empty() || only == "sampling") Sampling(window);
    if (only.empty() || only == "upload") UploadWays(window);
    if (only.empty() || only == "engine") EngineFrames(window);
    if (only.empty() || only == "minified") MinifiedFrames(window);
    return 0;
}
