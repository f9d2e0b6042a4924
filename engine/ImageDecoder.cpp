#include "engine/ImageDecoder.h"

#include <IL/il.h>
#include <IL/ilu.h>
#include <IL/ilut.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/ImageCheck.h"

void InitialiseImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        ilInit();
        iluInit();
        ilutInit();
        ilutRenderer(ILUT_OPENGL);
    });
}

DecodedImage::~DecodedImage() = default;

const unsigned char* DecodedImage::Pixels() const {
    return pixels_.data();
}

void DecodedImage::Assign(unsigned width_, unsigned height_, unsigned usedWidth_,
                          unsigned usedHeight_, std::vector<unsigned char>&& pixels) {
    width = width_;
    height = height_;
    usedWidth = usedWidth_;
    usedHeight = usedHeight_;
    pixels_ = std::move(pixels);
}

namespace {

// Byte offsets of red, green and blue in one source pixel, and its size.
struct Layout {
    int r, g, b, bytes;
};

static_assert(std::endian::native == std::endian::little, "texels are composed as words");

// One row into opaque RGBA words. The layout is fixed at compile time so that each pixel is
// one word load, a few shifts and one store; the last pixel is read byte by byte so that a
// three-byte source is never read past its end.
template <int R, int G, int B, int Bytes>
void PackRow(const unsigned char* in, unsigned width, unsigned char* out) {
    auto compose = [](std::uint32_t v) {
        return ((v >> (8 * R)) & 0xFFu) | ((v >> (8 * G)) & 0xFFu) << 8 |
               ((v >> (8 * B)) & 0xFFu) << 16 | 0xFF000000u;
    };
    unsigned x = 0;
    for (; x + 1 < width; ++x, in += Bytes, out += 4) {
        std::uint32_t v;
        std::memcpy(&v, in, 4);
        v = compose(v);
        std::memcpy(out, &v, 4);
    }
    if (x < width) {
        const unsigned char last[4] = {in[R], in[G], in[B], 255};
        std::memcpy(out, last, 4);
    }
}

using PackRowFunction = void (*)(const unsigned char*, unsigned, unsigned char*);

PackRowFunction RowPacker(Layout layout) {
    if (layout.bytes == 4) return layout.r == 0 ? PackRow<0, 1, 2, 4> : PackRow<2, 1, 0, 4>;
    return layout.r == 0 ? PackRow<0, 1, 2, 3> : PackRow<2, 1, 0, 3>;
}

// Repacks rows into opaque RGBA, bottom row first. A large picture is cut into bands that a
// few threads pack while the calling thread hands each finished band, in order, to the
// observer: on a big photo packing and uploading are the largest costs after the decoder, and
// this way they overlap.
void PackRows(const unsigned char* source, Layout layout, const DecodedImage& image, bool flip,
              unsigned char* target, PackedRowsObserver* observer) {
    const unsigned width = image.usedWidth, height = image.usedHeight;
    const PackRowFunction packRow = RowPacker(layout);
    const std::size_t pixels = std::size_t(width) * height;
    const unsigned threads =
        pixels < (1u << 20) ? 1 : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    const unsigned bandRows = threads == 1 ? height : std::max(1u, height / (4 * threads));
    const unsigned bands = (height + bandRows - 1) / bandRows;

    std::atomic<unsigned> nextBand{0};
    std::unique_ptr<std::atomic<bool>[]> packed(new std::atomic<bool>[bands]);
    for (unsigned b = 0; b < bands; ++b) packed[b].store(false, std::memory_order_relaxed);
    // Claims the next band nobody packs yet; false when none is left.
    auto packOne = [&]() {
        const unsigned band = nextBand.fetch_add(1);
        if (band >= bands) return false;
        const unsigned last = std::min(height, (band + 1) * bandRows);
        for (unsigned y = band * bandRows; y < last; ++y)
            packRow(source + std::size_t(flip ? height - 1 - y : y) * width * layout.bytes, width,
                    target + std::size_t(y) * width * 4);
        packed[band].store(true, std::memory_order_release);
        packed[band].notify_all();
        return true;
    };

    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back([&] {
            while (packOne()) {
            }
        });
    for (unsigned band = 0; band < bands; ++band) {
        // Rather than wait for a worker, pack a band of our own.
        while (!packed[band].load(std::memory_order_acquire))
            if (!packOne()) packed[band].wait(false, std::memory_order_acquire);
        if (observer != nullptr)
            observer->Rows(image, band * bandRows,
                           std::min(height, (band + 1) * bandRows) - band * bandRows);
    }
    for (std::thread& worker : workers) worker.join();
}

}  // namespace

bool DecodeImage(unsigned ilType, bool flipHint, const unsigned char* data, std::size_t size,
                 unsigned largest, DecodedImage& out, PackedRowsObserver* observer) {
    if (size >= 0x7FFFFFFFu || !ImageBytesLookComplete(ilType, data, size)) return false;
    ILuint image = ilGenImage();
    ilBindImage(image);
    struct Release {
        ILuint image;
        ~Release() { ilDeleteImages(1, &image); }
    } release{image};

    if (ilLoadL(ilType, data, static_cast<ILuint>(size)) != IL_TRUE) return false;
    ILint width = ilGetInteger(IL_IMAGE_WIDTH), height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (width <= 0 || height <= 0) return false;
    out.width = out.usedWidth = static_cast<unsigned>(width);
    out.height = out.usedHeight = static_cast<unsigned>(height);

    // Row 0 must be the picture's bottom row: flip what the file stores top row first.
    ILint origin = ilGetInteger(IL_IMAGE_ORIGIN);
    bool flip = origin == IL_ORIGIN_UPPER_LEFT || (origin != IL_ORIGIN_LOWER_LEFT && flipHint);

    // Only 8-bit RGB-like data is repacked directly; palettes, grey levels and deeper samples
    // go through the library's own conversion first.
    ILint format = ilGetInteger(IL_IMAGE_FORMAT), type = ilGetInteger(IL_IMAGE_TYPE);
    Layout layout;
    if (type == IL_UNSIGNED_BYTE && format == IL_RGB)
        layout = {0, 1, 2, 3};
    else if (type == IL_UNSIGNED_BYTE && format == IL_BGR)
        layout = {2, 1, 0, 3};
    else if (type == IL_UNSIGNED_BYTE && format == IL_RGBA)
        layout = {0, 1, 2, 4};
    else if (type == IL_UNSIGNED_BYTE && format == IL_BGRA)
        layout = {2, 1, 0, 4};
    else if (ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE) == IL_TRUE)
        layout = {0, 1, 2, 3};
    else
        return false;

    if (out.width > largest || out.height > largest) {
        double scale = std::min(double(largest) / out.width, double(largest) / out.height);
        out.usedWidth = std::clamp(unsigned(out.width * scale), 1u, largest);
        out.usedHeight = std::clamp(unsigned(out.height * scale), 1u, largest);
        iluImageParameter(ILU_FILTER, ILU_BILINEAR);
        if (iluScale(out.usedWidth, out.usedHeight, 1) != IL_TRUE) return false;
        if (ilGetInteger(IL_IMAGE_WIDTH) != ILint(out.usedWidth) ||
            ilGetInteger(IL_IMAGE_HEIGHT) != ILint(out.usedHeight))
            return false;
    }
    const unsigned char* pixels = ilGetData();
    if (pixels == nullptr) return false;
    // Some decoders report a shape their data does not have: read only what is there.
    const std::size_t needed = std::size_t(out.usedWidth) * out.usedHeight * layout.bytes;
    if (ilGetInteger(IL_IMAGE_BPP) != layout.bytes || ilGetInteger(IL_IMAGE_DEPTH) > 1 ||
        std::size_t(ilGetInteger(IL_IMAGE_SIZE_OF_DATA)) < needed)
        return false;
    out.pixels_.resize(std::size_t(out.usedWidth) * out.usedHeight * 4);
    if (observer != nullptr) observer->Begin(out);
    PackRows(pixels, layout, out, flip, out.pixels_.data(), observer);
    return true;
}
