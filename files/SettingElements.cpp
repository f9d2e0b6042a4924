/*
 * Translates between a setting row's value and its XML element, with the row's type choosing the
 * shape. On writing, the value is fetched from the engine once and becomes either attributes or,
 * through TextOf, the text of one element. On reading, the element is taken apart and the result
 * goes to the engine through the row's set, with an argument type that follows the row's type. The
 * bool results of the Append and Apply functions report DOM failures only: a value that is left
 * out or ignored still counts as success, so one unknown keyword does not end a whole read or
 * write.
 */
#include "files/SettingElements.h"

#include <optional>
#include <string>

#include "engine/StereoEngine.h"
#include "files/NumberText.h"
#include "files/XmlFiles.h"

namespace files {
namespace {

constexpr const char* kColourAttributes[] = {"r", "g", "b"};

// The text of a value that a text element holds; false leaves the element out.
bool TextOf(const SettingRow& row, const SettingValue& value, std::string& text) {
    switch (row.type) {
        case SettingType::FileName:
            text = SettingAs<const char*>(value);
            return true;
        case SettingType::Enumeration: {
            const char* keyword = row.KeywordOf(SettingAs<std::int32_t>(value));
            if (keyword == nullptr) return false;
            text = keyword;
            return true;
        }
        case SettingType::Flag:
            // Written as "1" or "0", which ParseInteger reads back.
            text = FormatNumber(SettingAs<bool>(value) ? 1 : 0);
            return true;
        case SettingType::Float:
        case SettingType::Double:
        case SettingType::Integer:
            text = FormatNumber(SettingAs<double>(value));
            return true;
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
            // `value` has no initial value, so it may be used only after ValueOf has found the
            // keyword.
            if (row.ValueOf(text, value)) row.set(engine, value);
            break;
        }
        case SettingType::Flag:
        case SettingType::Integer:
            // A flag is handed over as the number read; it is not reduced to 0 or 1 here.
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

bool AppendColour(xmldom::Node& parent, const char* name, const Color& c) {
    const float components[3] = {c.r, c.g, c.b};
    xmldom::Node node;
    // The element joins the tree before its attributes are set, so a failure below leaves it there
    // incomplete and the caller has to give up the document.
    if (!AppendElement(parent, name, node)) return false;
    for (int i = 0; i < 3; ++i)
        if (!node.SetAttribute(kColourAttributes[i], FormatNumber(components[i]))) return false;
    return true;
}

bool ApplyColour(const SettingRow& row, const xmldom::Node& node, StereoEngine& engine) {
    float components[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        std::optional<std::string> value;
        if (!node.GetAttribute(kColourAttributes[i], value)) return false;
        if (value) components[i] = static_cast<float>(ParseNumber(*value));
    }
    // Set once, after all three reads: a DOM failure half-way leaves the engine's colour as it
    // was.
    row.set(engine, Color{components[0], components[1], components[2]});
    return true;
}

bool AppendFont(xmldom::Node& parent, const char* name, const FontSetting& font) {
    xmldom::Node node;
    return AppendElement(parent, name, node) && node.SetAttribute("name", font.face) &&
           node.SetAttribute("size", FormatInteger(font.height));
}

bool ApplyFont(const SettingRow& row, const xmldom::Node& node, StereoEngine& engine) {
    std::optional<std::string> name, size;
    if (!node.GetAttribute("name", name) || !node.GetAttribute("size", size)) return false;
    // With neither attribute there is nothing to change, and the engine is not called at all.
    if (!name && !size) return true;
    const FontSetting current = SettingAs<FontSetting>(row.get(engine));
    // Held in a string of its own so that the pointer passed below stays valid during the call.
    // With only size="20" the present face is kept and the height becomes 20.
    const std::string face = name ? *name : current.face;
    row.set(engine, FontSetting{face.c_str(), size ? ParseInteger(*size) : current.height});
    return true;
}

}  // namespace

bool AppendSettingElement(xmldom::Node& parent, const char* name, const SettingRow& row,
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

bool ApplySettingElement(const xmldom::Node& element, const SettingRow& row, StereoEngine& engine) {
    switch (row.type) {
        case SettingType::Colour:
            return ApplyColour(row, element, engine);
        case SettingType::Font:
            return ApplyFont(row, element, engine);
        default: {
            std::string text;
            if (!ElementText(element, text)) return false;
            ApplyText(row, text, engine);
            return true;
        }
    }
}

}  // namespace files
