#include "engine/LayoutTags.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/Types.h"

namespace {

enum class Source { Name, Multiview };

struct LayoutTag {
    Source source;
    std::string_view tag;  // lower case
    std::int32_t format;
    bool swap;  // the engine's Swap that shows the file's left eye to the left
};

// Multiview modes are written "half-" + mode when the caps carry the half-aspect flag. Files
// put the left eye first: on the left, or on top. The engine's vertical layouts give the left
// eye the picture's lower half, so a file with the left eye on top is taken with the eyes
// swapped.
constexpr LayoutTag kLayoutTags[] = {
    {Source::Name, "sbs", ToInt(EnumFormat::HorizontallyCombined), false},
    {Source::Name, "lr", ToInt(EnumFormat::HorizontallyCombined), false},
    {Source::Name, "rl", ToInt(EnumFormat::HorizontallyCombined), true},
    {Source::Name, "hsbs", ToInt(EnumFormat::HorizontallyCombinedAndCompressed), false},
    {Source::Name, "half-sbs", ToInt(EnumFormat::HorizontallyCombinedAndCompressed), false},
    {Source::Name, "tab", ToInt(EnumFormat::VerticallyCombined), true},
    {Source::Name, "ou", ToInt(EnumFormat::VerticallyCombined), true},
    {Source::Name, "htab", ToInt(EnumFormat::VerticallyCombinedAndCompressed), true},
    {Source::Name, "half-ou", ToInt(EnumFormat::VerticallyCombinedAndCompressed), true},
    {Source::Multiview, "side-by-side", ToInt(EnumFormat::HorizontallyCombined), false},
    {Source::Multiview, "half-side-by-side", ToInt(EnumFormat::HorizontallyCombinedAndCompressed),
     false},
    {Source::Multiview, "top-bottom", ToInt(EnumFormat::VerticallyCombined), true},
    {Source::Multiview, "half-top-bottom", ToInt(EnumFormat::VerticallyCombinedAndCompressed),
     true},
};

bool IsWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// Whether `tag` stands in `text` as a word of its own.
bool HasWord(std::string_view text, std::string_view tag) {
    for (std::size_t at = text.find(tag); at != std::string_view::npos;
         at = text.find(tag, at + 1)) {
        const std::size_t end = at + tag.size();
        if ((at == 0 || !IsWordCharacter(text[at - 1])) &&
            (end == text.size() || !IsWordCharacter(text[end])))
            return true;
    }
    return false;
}

}  // namespace

bool LayoutFromName(const char* name, LayoutChoice& choice) {
    if (name == nullptr) return false;
    const char* slash = std::strrchr(name, '/');
    std::string lower(slash ? slash + 1 : name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const LayoutTag* best = nullptr;
    for (const LayoutTag& entry : kLayoutTags)
        if (entry.source == Source::Name &&
            (best == nullptr || entry.tag.size() > best->tag.size()) && HasWord(lower, entry.tag))
            best = &entry;
    if (best == nullptr) return false;
    choice = {best->format, best->swap};
    return true;
}

bool LayoutFromMultiview(const char* mode, bool halfAspect, bool rightViewFirst,
                         LayoutChoice& choice) {
    if (mode == nullptr) return false;
    const std::string key = std::string(halfAspect ? "half-" : "") + mode;
    for (const LayoutTag& entry : kLayoutTags)
        if (entry.source == Source::Multiview && entry.tag == key) {
            choice = {entry.format, entry.swap != rightViewFirst};
            return true;
        }
    return false;
}
