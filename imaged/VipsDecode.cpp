#include "imaged/VipsDecode.h"

#include <IL/il.h>
#include <vips/vips.h>
// After vips.h, which it needs.
#include <gmodule.h>
#include <vips/vector.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/ImageCheck.h"

namespace {

// The loaders let near a file, each for the types it is chosen for. libvips picks its loader
// from the bytes; any other it might pick (SVG, PDF, its own format, matrices, ImageMagick) is
// refused, so that no picture reaches code that reads other files or runs other programs.
struct Loader {
    unsigned ilType;
    std::string_view name;  // the class vips_foreign_find_load_source names
};

constexpr Loader kLoaders[] = {
    {IL_JPG, "VipsForeignLoadJpegSource"},         {IL_PNG, "VipsForeignLoadPngSource"},
    {IL_GIF, "VipsForeignLoadNsgifSource"},        {IL_TIF, "VipsForeignLoadTiffSource"},
    {IL_PNM, "VipsForeignLoadPpmSource"},          {kWebpImageType, "VipsForeignLoadWebpSource"},
    {kHeifImageType, "VipsForeignLoadHeifSource"}, {kJxlImageType, "VipsForeignLoadJxlSource"},
};

bool LoaderAllowed(unsigned ilType, const char* name) {
    if (name == nullptr) return false;
    for (const Loader& loader : kLoaders)
        if (loader.ilType == ilType && loader.name == name) return true;
    return false;
}

// The images of one decode's pipeline, each given up at the end.
class Pipeline {
  public:
    explicit Pipeline(VipsImage* first) { held_.push_back(first); }
    ~Pipeline() {
        for (VipsImage* image : held_) g_object_unref(image);
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;
    VipsImage* last() const { return held_.back(); }
    // Takes the result of one operation on last(); false when it failed. The result is read
    // through the reference once the operation has run, whatever order the arguments take.
    bool Add(int status, VipsImage*& result) {
        if (status != 0 || result == nullptr) return false;
        held_.push_back(result);
        return true;
    }

  private:
    std::vector<VipsImage*> held_;
};

class Source {
  public:
    Source(const unsigned char* data, std::size_t size)
        : source_(vips_source_new_from_memory(data, size)) {}
    ~Source() {
        if (source_ != nullptr) g_object_unref(source_);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    VipsSource* get() const { return source_; }

  private:
    VipsSource* source_;
};

// PNM samples run from 0 to the largest value the header names; the library leaves them so.
bool ScalePnmSamples(Pipeline& pipe) {
    int largest = 0;
    if (vips_image_get_typeof(pipe.last(), "ppm-max-value") == 0 ||
        vips_image_get_int(pipe.last(), "ppm-max-value", &largest) != 0 || largest <= 0)
        return true;
    const VipsBandFormat format = vips_image_get_format(pipe.last());
    const double full = format == VIPS_FORMAT_UCHAR ? 255.0 : 65535.0;
    if ((format != VIPS_FORMAT_UCHAR && format != VIPS_FORMAT_USHORT) || largest == int(full))
        return true;
    VipsImage* scaled = nullptr;
    VipsImage* cast = nullptr;
    return pipe.Add(vips_linear1(pipe.last(), &scaled, full / largest, 0.5, nullptr), scaled) &&
           pipe.Add(vips_cast(pipe.last(), &cast, format, nullptr), cast);
}

// CMYK without a profile of its own: the plain inverse of ink coverage, as other viewers and
// the tools that write such files take it, rather than a press profile's idea of the inks.
bool PlainCmykToRgb(Pipeline& pipe) {
    const double full = vips_image_get_format(pipe.last()) == VIPS_FORMAT_USHORT ? 65535.0 : 255.0;
    VipsImage* source = pipe.last();
    VipsImage *inks = nullptr, *black = nullptr, *paper = nullptr, *light = nullptr,
              *product = nullptr, *rgb = nullptr, *cast = nullptr;
    if (!pipe.Add(vips_extract_band(source, &inks, 0, "n", 3, nullptr), inks) ||
        !pipe.Add(vips_linear1(inks, &paper, -1.0, full, nullptr), paper) ||
        !pipe.Add(vips_extract_band(source, &black, 3, nullptr), black) ||
        !pipe.Add(vips_linear1(black, &light, -1.0, full, nullptr), light) ||
        !pipe.Add(vips_multiply(paper, light, &product, nullptr), product) ||
        !pipe.Add(vips_linear1(product, &rgb, 255.0 / (full * full), 0.5, nullptr), rgb) ||
        !pipe.Add(vips_cast(rgb, &cast, VIPS_FORMAT_UCHAR, nullptr), cast))
        return false;
    if (vips_image_get_bands(source) < 5) return true;
    VipsImage *alpha = nullptr, *alpha8 = nullptr, *joined = nullptr;
    return pipe.Add(vips_extract_band(source, &alpha, 4, nullptr), alpha) &&
           pipe.Add(vips_cast(alpha, &alpha8, VIPS_FORMAT_UCHAR, "shift", full > 255.0, nullptr),
                    alpha8) &&
           pipe.Add(vips_bandjoin2(cast, alpha8, &joined, nullptr), joined);
}

// The embedded profile says what the numbers mean; a profile that lcms cannot use leaves
// the conversion by the picture's declared colour space.
bool ToSrgb(Pipeline& pipe) {
    VipsImage* out = nullptr;
    const VipsInterpretation kind = vips_image_guess_interpretation(pipe.last());
    const bool lab = kind == VIPS_INTERPRETATION_LAB || kind == VIPS_INTERPRETATION_LABQ ||
                     kind == VIPS_INTERPRETATION_LABS;
    if (!lab && vips_image_get_typeof(pipe.last(), VIPS_META_ICC_NAME) != 0) {
        if (pipe.Add(vips_icc_transform(pipe.last(), &out, "srgb", "embedded", TRUE, "intent",
                                        VIPS_INTENT_RELATIVE, "depth", 8, nullptr),
                     out))
            return true;
        vips_error_clear();
        out = nullptr;
    }
    if (kind == VIPS_INTERPRETATION_CMYK && vips_image_get_bands(pipe.last()) >= 4)
        return PlainCmykToRgb(pipe);
    if (kind != VIPS_INTERPRETATION_sRGB || vips_image_get_bands(pipe.last()) < 3) {
        if (!pipe.Add(vips_colourspace(pipe.last(), &out, VIPS_INTERPRETATION_sRGB, nullptr), out))
            return false;
        out = nullptr;
    }
    // Samples deeper than 8 bits that no conversion above reduced: their high byte.
    if (vips_image_get_format(pipe.last()) != VIPS_FORMAT_UCHAR)
        return pipe.Add(
            vips_cast(pipe.last(), &out, VIPS_FORMAT_UCHAR, "shift",
                      vips_image_get_format(pipe.last()) == VIPS_FORMAT_USHORT, nullptr),
            out);
    return true;
}

// RGBA with the picture's alpha, or its colours alone (what lies under transparent parts
// shows, as every opaque picture of the player always has).
bool ToBands(Pipeline& pipe, bool keepAlpha) {
    VipsImage* out = nullptr;
    const int bands = vips_image_get_bands(pipe.last());
    if (keepAlpha && bands == 3)
        return pipe.Add(vips_bandjoin_const1(pipe.last(), &out, 255.0, nullptr), out);
    const int wanted = keepAlpha ? 4 : 3;
    if (bands > wanted)
        return pipe.Add(vips_extract_band(pipe.last(), &out, 0, "n", wanted, nullptr), out);
    return bands == wanted;
}

}  // namespace

// The library's loadable modules that read formats the helper takes. Left to itself, the
// library loads every module it finds, ImageMagick's, PDF's and slide scanners' among them,
// which the helper never lets run: they only cost start-up time and lie in its memory.
constexpr const char* kWantedModules[] = {"vips-heif.so", "vips-jxl.so"};

void InitialiseVips() {
    // The library looks for its modules below this folder; one that cannot exist leaves it
    // none, and the wanted ones are loaded by name from where the library keeps them.
    setenv("VIPSHOME", "/nonexistent/duovue-imaged", 1);
    vips_init("duovue-imaged");
    for (const char* module : kWantedModules) {
        const std::string path = std::string(DUOVUE_VIPS_MODULE_DIR "/") + module;
        if (g_module_open(path.c_str(), G_MODULE_BIND_LAZY) == nullptr)
            std::fprintf(stderr, "duovue-imaged: %s\n", g_module_error());
    }
    // A damaged file is a failed decode with its reason in the answer; the library's warnings
    // about it would only fill the player's terminal (and their time stamps would have the
    // sandboxed helper look for the local time zone's file).
    g_log_set_handler(
        "VIPS", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
        [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    // Nothing is kept between pictures but the rows of the last, and every pixel is worked on
    // in the caller's thread and one of the library's: the decode fits in the helper's limits.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
    vips_concurrency_set(1);
    // The library's run-time code generation needs memory that is both written and run, which
    // the sandbox refuses: the plain loops it falls back to cost a resize a little, nothing else.
    vips_vector_set_enabled(FALSE);
    // Beside the allow list of loaders above: every loader the library does not trust stays
    // out, but for PNM, whose few bytes of header are checked before it runs, and JPEG XL,
    // whose reference decoder is kept up as the others' are.
    vips_block_untrusted_set(TRUE);
    vips_operation_block_set("VipsForeignLoadPpmSource", FALSE);
    vips_operation_block_set("VipsForeignLoadJxlSource", FALSE);
    // Colour profiles made for a conversion carry a date: the local time zone is read now,
    // while the helper may still open files.
    tzset();
}

bool VipsReads(unsigned ilType) {
    for (const Loader& loader : kLoaders)
        if (loader.ilType == ilType) return true;
    return false;
}

DecodeFailure DecodeWithVips(const unsigned char* data, std::size_t size, bool keepAlpha,
                             bool upright, unsigned long long mostPixels, KeptRows& out) {
    out.Release();
    vips_error_clear();
    const unsigned ilType = ContentImageType(0, data, size);
    Source source(data, size);
    if (source.get() == nullptr) return DecodeFailure::TooLarge;
    if (!LoaderAllowed(ilType, vips_foreign_find_load_source(source.get()))) {
        vips_error_clear();
        return VipsReads(ilType) ? DecodeFailure::Damaged : DecodeFailure::Unsupported;
    }
    // Only the header is read here: the size is checked before any pixel is decoded.
    VipsImage* loaded =
        vips_image_new_from_source(source.get(), "", "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                   VIPS_FAIL_ON_TRUNCATED, nullptr);
    if (loaded == nullptr) {
        vips_error_clear();
        return DecodeFailure::Damaged;
    }
    Pipeline pipe(loaded);
    const unsigned long long declaredWidth = unsigned(vips_image_get_width(loaded)),
                             declaredHeight = unsigned(vips_image_get_height(loaded));
    if (declaredWidth == 0 || declaredHeight == 0) return DecodeFailure::Damaged;
    if (declaredWidth * declaredHeight > mostPixels) return DecodeFailure::TooLarge;
    VipsImage* turned = nullptr;
    if ((upright && !pipe.Add(vips_autorot(pipe.last(), &turned, nullptr), turned)) ||
        !ScalePnmSamples(pipe) || !ToSrgb(pipe) || !ToBands(pipe, keepAlpha)) {
        vips_error_clear();
        return DecodeFailure::Damaged;
    }
    VipsImage* last = pipe.last();
    const unsigned width = unsigned(vips_image_get_width(last)),
                   height = unsigned(vips_image_get_height(last)),
                   bands = unsigned(vips_image_get_bands(last));
    const std::size_t bytes = std::size_t(width) * height * bands;
    unsigned char* rows = out.Reserve(bytes);
    if (rows == nullptr) return DecodeFailure::TooLarge;
    // Written straight into the kept memory; the pixels are decoded only now.
    VipsImage* target = vips_image_new_from_memory(rows, bytes, int(width), int(height), int(bands),
                                                   VIPS_FORMAT_UCHAR);
    if (target == nullptr || !pipe.Add(vips_image_write(last, target), target)) {
        if (target != nullptr) g_object_unref(target);
        vips_error_clear();
        return DecodeFailure::Damaged;
    }
    out.width = width;
    out.height = height;
    out.bands = bands;
    return DecodeFailure::None;
}
