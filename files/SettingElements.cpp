/*
 * Turns one setting into an XML element and back, with the row's type choosing the form: colours
 * and fonts are held in attributes, everything else in the element's text. Appending reads the
 * engine through row.get and reports whether the document took the element. Applying parses what
 * the file holds and passes it on through row.set. Colours and font heights are brought into range
 * here, while other numbers go to the setter as parsed.
 */
#include "files/SettingElements.h"

#include <algorithm>
#include <string>

#include "engine/StereoEngine.h"
#include "files/NumberText.h"
#include "files/XmlFiles.h"

namespace files {
namespace {

constexpr const char* kColourAttributes[] = {"r", "g", "b"};

// What a file may ask of a font: a height the overlay can draw and a face name a person
// would type. A hostile height (a negative one, or billions) would have the overlay build
// glyphs past any memory.
constexpr int kMinFontHeight = 1, kMaxFontHeight = 1000;

// A colour component as the engine draws it, from 0 to 1; what is no number at all is 0.
float ColourComponent(double value) {
    if (!(value >= 0.0)) return 0.0f;  // negative and not a number alike
    // Compared before narrowing, so a huge or infinite double becomes 1 and is never cast to
    // float.
    return value > 1.0 ? 1.0f : static_cast<float>(value);
}

// The text of a value that a text element holds; false leaves the element out.
bool TextOf(const SettingRow& row, const SettingValue& value, std::string& text) {
    switch (row.type) {
        case SettingType::FileName:
            text = SettingAs<const char*>(value);
            return true;
        case SettingType::Enumeration: {
            const char* keyword = row.KeywordOf(SettingAs<std::int32_t>(value));
            // A value without a keyword has no text to write; AppendSettingElement then omits the
            // element and still reports success.
            if (keyword == nullptr) return false;
            text = keyword;
            return true;
        }
        case SettingType::Flag:
            text = FormatNumber(SettingAs<bool>(value) ? 1 : 0);
            return true;
        case SettingType::Float:
        case SettingType::Double:
        case SettingType::Integer:
            // "%g" keeps six significant digits, so a float 0.1, which widens to about
            // 0.1000000015, is still written as 0.1.
            text = FormatNumber(SettingAs<double>(value));
            return true;
        // These two have no text form; AppendSettingElement handles them before it gets here.
        case SettingType::Colour:
        case SettingType::Font:
            break;
    }
    return false;
}

void ApplyText(const SettingRow& row, const std::string& text, StereoEngine& engine) {
    switch (row.type) {
        case SettingType::FileName:
            row.set(engine, text.c_str());
            break;
        case SettingType::Enumeration: {
            std::int32_t value;
            // An unknown keyword leaves the setting as it is, and `value` stays unread because it
            // was never filled in.
            if (row.ValueOf(text, value)) row.set(engine, value);
            break;
        }
        case SettingType::Flag:
        case SettingType::Integer:
            // A flag is handed over as the parsed integer too, not as a bool; text without a
            // leading number gives 0.
            row.set(engine, std::int32_t{ParseInteger(text)});
            break;
        case SettingType::Float:
            row.set(engine, static_cast<float>(ParseNumber(text)));
            break;
        case SettingType::Double:
            row.set(engine, ParseNumber(text));
            break;
        case SettingType::Colour:
        case SettingType::Font:
            break;
    }
}

bool AppendColour(pugi::xml_node parent, const char* name, const Color& c) {
    const float components[3] = {c.r, c.g, c.b};
    // A failed append_child needs no check of its own: pugixml returns a null node, attributes
    // appended to it are null, and set_value on those returns false.
    pugi::xml_node node = parent.append_child(name);
    for (int i = 0; i < 3; ++i)
        if (!node.append_attribute(kColourAttributes[i])
                 .set_value(FormatNumber(components[i]).c_str()))
            return false;
    return true;
}

void ApplyColour(const SettingRow& row, const pugi::xml_node& node, StereoEngine& engine) {
    // An attribute that is absent counts as 0 instead of keeping the current component. With r="2"
    // and g="0.5" alone, the colour set is (1, 0.5, 0).
    float components[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        if (pugi::xml_attribute value = node.attribute(kColourAttributes[i]))
            components[i] = ColourComponent(ParseNumber(value.value()));
    row.set(engine, Color{components[0], components[1], components[2]});
}

bool AppendFont(pugi::xml_node parent, const char* name, const FontSetting& font) {
    pugi::xml_node node = parent.append_child(name);
    return node.append_attribute("name").set_value(font.face) &&
           node.append_attribute("size").set_value(FormatInteger(font.height).c_str());
}

void ApplyFont(const SettingRow& row, const pugi::xml_node& node, StereoEngine& engine) {
    const pugi::xml_attribute name = node.attribute("name"), size = node.attribute("size");
    // Without either attribute the font stays untouched. With just one, the other half is taken
    // from the engine's current font, so a file may change the size and keep the face.
    if (!name && !size) return;
    const FontSetting current = SettingAs<FontSetting>(row.get(engine));
    // Held in a local string so that the pointer given to FontSetting below stays valid throughout
    // the row.set call.
    const std::string face = name ? name.value() : current.face;
    const int height = size ? ParseInteger(size.value()) : current.height;
    // A size of -5 becomes 1 and 5000 becomes 1000; text that is no number reads as 0 and so also
    // becomes 1.
    row.set(engine, FontSetting{face.c_str(), std::clamp(height, kMinFontHeight, kMaxFontHeight)});
}

}  // namespace

// False means the document could not take the element, which makes SaveOptions give up the whole
// save; an element left out on purpose counts as success.
bool AppendSettingElement(pugi::xml_node parent, const char* name, const SettingRow& row,
                          const StereoEngine& engine) {
    const SettingValue value = row.get(engine);
    switch (row.type) {
        case SettingType::Colour:
            return AppendColour(parent, name, SettingAs<Color>(value));
        case SettingType::Font:
            return AppendFont(parent, name, SettingAs<FontSetting>(value));
        default: {
            std::string text;
            return !TextOf(row, value, text) || AppendTextElement(parent, name, text);
        }
    }
}

// Reports nothing back, so a value that cannot be used does not stop the elements after it from
// being applied.
void ApplySettingElement(const pugi::xml_node& element, const SettingRow& row,
                         StereoEngine& engine) {
    switch (row.type) {
        case SettingType::Colour:
            ApplyColour(row, element, engine);
            break;
        case SettingType::Font:
            ApplyFont(row, element, engine);
            break;
        default:
            ApplyText(row, ElementText(element), engine);
            break;
    }
}

}  // namespace files
