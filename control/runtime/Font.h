// A font object as automation hosts pass fonts: a dispatch interface with the standard font
// properties. A control keeps one and hears of every change a host makes through it.
#pragma once

#include <functional>
#include <string>

#include "control/runtime/Object.h"

namespace duvu {

// The largest size taken: far beyond any screen font, small enough for every conversion.
constexpr double kMaxPoints = 10000.0;

struct FontDescription {
    std::string name;
    double points = 0.0;
    int weight = 400;
    int charset = 0;
    bool italic = false, underline = false, strikethrough = false;
    bool operator==(const FontDescription&) const = default;
};

// The standard font DISPIDs, which hosts use without looking names up.
enum FontDispid : DISPID {
    kFontName = 0,
    kFontSize = 2,
    kFontBold = 3,
    kFontItalic = 4,
    kFontUnderline = 5,
    kFontStrikethrough = 6,
    kFontWeight = 7,
    kFontCharset = 8,
};

class FontObject final : public RefCounted, public IDispatch {
  public:
    explicit FontObject(FontDescription description) : font_(std::move(description)) {}

    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override;
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }
    HRESULT GetTypeInfoCount(unsigned* count) override;
    HRESULT GetTypeInfo(unsigned index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(const DuvuGuid* reserved, const char* const* names, unsigned count,
                          LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, const DuvuGuid* reserved, LCID lcid, std::uint16_t flags,
                   DISPPARAMS* params, VARIANT* result, void* exception,
                   unsigned* argError) override;

    const FontDescription& Description() const { return font_; }
    // Replaces the description without telling the listener (the owner makes the change).
    void SetDescription(FontDescription description) { font_ = std::move(description); }
    void SetChangeListener(std::function<void()> listener) { changed_ = std::move(listener); }

    static const DuvuTypeDesc& Type();

  private:
    FontDescription font_;
    std::function<void()> changed_;
};

// Reads a font's description from any dispatch object that answers the standard font names,
// so that a host may hand over a font of its own making. Missing properties keep `base`.
HRESULT ReadFontDescription(IDispatch* font, const FontDescription& base, FontDescription& out);

// A font as a page writes it, "Face,points" ("Arial,20", "DejaVu Sans,9.5"): the face up to
// the last comma, the size in points after it, a point for the decimal in every locale. False
// for text that is not that or a size out of range; `out` keeps the rest of `base`.
bool ParseFontText(const std::string& text, const FontDescription& base, FontDescription& out);

// A font's character height in pixels at 96 dots per inch, as a platform font of that size in
// points has it (0 for no size).
int PixelHeightFromPoints(double points);

}  // namespace duvu
