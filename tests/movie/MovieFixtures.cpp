#include "tests/movie/MovieFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "testkit/EngineInspection.h"
#include "testkit/GLTestWindow.h"

namespace moviefixtures {

const Movie kAvi{"mjpeg.avi", "MjpegAvi", true, true};
const Movie kMp4{"h264.mp4", "H264Mp4", true, true};
const Movie kWebm{"vp8.webm", "Vp8Webm", true, true};
const Movie kMpg{"mpeg1.mpg", "Mpeg1Ps", true, true};
const Movie kSilentMp4{"silent.mp4", "SilentMp4", true, false};
const Movie kAudioOnly{"sound.ogg", "AudioOnly", false, true};
const Movie kSizeChange{"sizechange.ts", "SizeChangeTs", true, false};
const Movie kCodecChange{"codecchange.ts", "CodecChangeTs", true, false};
const Movie kTextAvi{"notes.avi", "TextAvi", false, false};
const Movie kMissing{"missing.avi", "Missing", false, false};
const Movie* const kVideoMovies[4] = {&kAvi, &kMp4, &kWebm, &kMpg};

namespace {

struct Encoding {
    const Movie* movie;
    const char* arguments;  // after the inputs
    // Encodings of one movie that name a part are made apart and then joined byte-wise in
    // order, as `cat` joins recordings.
    const char* part = nullptr;
};

const char* const kSound = "-f lavfi -i sine=frequency=440:duration=4:sample_rate=44100";

const Encoding kEncodings[] = {
    {&kAvi, "-map 0:v -map 1:a -c:v mjpeg -q:v 2 -c:a pcm_s16le"},
    {&kMp4, "-map 0:v -map 1:a -c:v libx264 -pix_fmt yuv420p -g 12 -crf 12 -c:a aac"},
    {&kWebm, "-map 0:v -map 1:a -c:v libvpx -b:v 2M -g 12 -c:a libvorbis"},
    {&kMpg, "-map 0:v -map 1:a -c:v mpeg1video -q:v 2 -g 12 -c:a mp2 -f mpeg"},
    {&kSilentMp4, "-map 0:v -c:v libx264 -pix_fmt yuv420p -g 12 -crf 12"},
    {&kAudioOnly, "-map 1:a -c:a libvorbis"},
    // The first half at the fixture size, the second at about half of it; the offset lets
    // time run on across the join.
    {&kSizeChange, "-map 0:v -frames:v 50 -c:v mpeg2video -q:v 2 -g 12 -f mpegts", "1"},
    {&kSizeChange,
     "-map 0:v -vf trim=start_frame=50,setpts=PTS-STARTPTS,scale=84:60 -c:v mpeg2video -q:v 2 "
     "-g 12 -output_ts_offset 2 -f mpegts",
     "2"},
    {&kCodecChange, "-map 0:v -frames:v 50 -c:v mpeg2video -q:v 2 -g 12 -f mpegts", "1"},
    {&kCodecChange,
     "-map 0:v -vf trim=start_frame=50,setpts=PTS-STARTPTS -c:v libx264 -pix_fmt yuv420p -g 12 "
     "-output_ts_offset 2 -f mpegts",
     "2"},
};

// Appends `part` to `whole` and removes it; false when it cannot be read or written.
bool JoinPart(const std::string& whole, const std::string& part, bool first) {
    bool ok;
    {
        std::ifstream in(part, std::ios::binary);
        std::ofstream out(whole, std::ios::binary | (first ? std::ios::trunc : std::ios::app));
        ok = in && out && (out << in.rdbuf());
    }
    std::filesystem::remove(part);
    return ok;
}

void PaintFrame(std::vector<unsigned char>& rgb, int number) {
    auto put = [&](int x, int yFromTop, unsigned char r, unsigned char g, unsigned char b) {
        unsigned char* p = &rgb[(std::size_t(yFromTop) * kWidth + x) * 3];
        p[0] = r, p[1] = g, p[2] = b;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (y < 2 * kBlock) {
                int bit = x / kBlock;
                bool on = bit < kBits && (number >> (kBits - 1 - bit)) & 1;
                unsigned char v = on ? 255 : 0;
                put(x, y, v, v, v);
            } else if (y >= kHeight - kBlock) {
                put(x, y, 255, 0, 0);
            } else {
                put(x, y, 0, 0, 255);
            }
        }
}

// Writes every fixture into `dir`; false when ffmpeg failed on one of them.
bool Generate(const std::filesystem::path& dir) {
    auto file = [&](const char* name) { return (dir / name).string(); };
    std::string raw = file("frames.rgb");
    {
        std::ofstream out(raw, std::ios::binary);
        std::vector<unsigned char> rgb(std::size_t(kWidth) * kHeight * 3);
        for (int n = 0; n < kFrameCount; ++n) {
            PaintFrame(rgb, n);
            out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        }
    }
    bool ok = true;
    const Movie* joining = nullptr;  // the movie whose parts are being joined
    for (const Encoding& e : kEncodings) {
        std::string output = file(e.movie->name);
        if (e.part != nullptr) output += std::string(".part") + e.part;
        char command[2048];
        std::snprintf(command, sizeof command,
                      "ffmpeg -nostdin -loglevel error -y -f rawvideo -pix_fmt rgb24 -s %dx%d "
                      "-r %d -i '%s' %s %s '%s'",
                      kWidth, kHeight, kFramesPerSecond, raw.c_str(), kSound, e.arguments,
                      output.c_str());
        if (std::system(command) != 0) ok = false;
        if (e.part == nullptr) continue;
        if (!JoinPart(file(e.movie->name), output, joining != e.movie)) ok = false;
        joining = e.movie;
    }
    std::filesystem::remove(raw);
    testsupport::WriteBytes(file(kTextAvi.name),
                            "These are notes about a movie, not a movie.\n"
                            "A second line of plain text follows the first one.\n");
    return ok;
}

// CTest runs every test in its own process; DUOVUE_MOVIE_FIXTURES names a folder that the
// first of them fills and the others reuse. Without it each binary makes its own.
class Fixtures {
  public:
    Fixtures() {
        const char* shared = std::getenv("DUOVUE_MOVIE_FIXTURES");
        if (shared == nullptr || shared[0] == '\0') {
            own_ = std::make_unique<testsupport::TempDir>();
            dir_ = own_->path();
            ok_ = Generate(dir_);
            return;
        }
        dir_ = shared;
        if (std::filesystem::exists(dir_ / "complete")) {
            ok_ = true;
            return;
        }
        // Made aside and renamed into place, so a reader never sees half a folder.
        testsupport::TempDir scratch;
        std::filesystem::path fresh = scratch.path() / "fixtures";
        std::filesystem::create_directories(fresh);
        ok_ = Generate(fresh);
        if (!ok_) return;
        testsupport::WriteBytes((fresh / "complete").string(), "");
        std::error_code error;
        std::filesystem::create_directories(dir_.parent_path(), error);
        std::filesystem::rename(fresh, dir_, error);
        if (error) {
            // Someone else got there first, or the folder cannot be had: use our own copy.
            if (!std::filesystem::exists(dir_ / "complete")) {
                own_ = std::make_unique<testsupport::TempDir>();
                dir_ = own_->path();
                ok_ = Generate(dir_);
            }
        }
    }
    std::string Path(const Movie& movie) const { return ok_ ? (dir_ / movie.name).string() : ""; }

  private:
    std::unique_ptr<testsupport::TempDir> own_;
    std::filesystem::path dir_;
    bool ok_ = false;
};

}  // namespace

std::string Path(const Movie& movie) {
    static std::once_flag once;
    static std::unique_ptr<Fixtures> fixtures;
    std::call_once(once, [] { fixtures = std::make_unique<Fixtures>(); });
    return fixtures->Path(movie);
}

namespace {
int Brightness(const unsigned char* rgba) {
    return (rgba[0] + rgba[1] + rgba[2]) / 3;
}
}  // namespace

int FrameNumber(const unsigned char* rgba, int width, int height, int stride) {
    if (width < kBits * kBlock || height < 2 * kBlock) return -1;
    int row = height - kBlock;  // middle of the top band, counted from the bottom
    int number = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const unsigned char* p = rgba + std::size_t(row) * stride + (bit * kBlock + kBlock / 2) * 4;
        int v = Brightness(p);
        if (v > 90 && v < 165) return -1;  // neither black nor white: not one of our frames
        number = number * 2 + (v >= 165 ? 1 : 0);
    }
    return number;
}

bool BottomRowIsRed(const unsigned char* rgba, int stride) {
    (void)stride;
    const unsigned char* p = rgba + (kWidth / 2) * 4;
    return p[0] > 180 && p[1] < 80 && p[2] < 80;
}

int TextureFrame(StereoEngine& engine, unsigned slot) {
    int w = 0, h = 0;
    const testsupport::Picture texture =
        testsupport::ReadTexture(Inspect(engine).GetTexture(slot), &w, &h);
    if (w < kWidth || h < kHeight) return -1;
    // Back to the frames' RGBA bytes with the texture's rows, bottom first.
    std::vector<unsigned char> rgba(std::size_t(kStride) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const testsupport::Rgb& c = texture.at(x, y);
            unsigned char* p = &rgba[std::size_t(y) * kStride + x * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    if (!BottomRowIsRed(rgba.data(), kStride)) return -1;
    return FrameNumber(rgba.data(), kWidth, kHeight, kStride);
}

}  // namespace moviefixtures
