#include "files/SettingFile.h"

#include <iterator>
#include <string>

#include "engine/StereoEngine.h"
#include "files/KeywordTable.h"
#include "files/NumberText.h"
#include "files/XmlFiles.h"
#include "platform/Trace.h"
#include "platform/WorkingDirectory.h"

namespace {

using files::Keyword;

constexpr Keyword kFormats[] = {
    {"separated", Separated},
    {"horizontal", HorizontallyCombined},
    {"horizontalComp", HorizontallyCombinedAndCompressed},
    {"vertical", VerticallyCombined},
    {"verticalComp", VerticallyCombinedAndCompressed},
};
static_assert(std::size(kFormats) == kFormatCount);

constexpr Keyword kStereoTypes[] = {
    {"left", LeftOnly},
    {"right", RightOnly},
    {"anagryph", Anagryph},
    {"horizontal", HorizontallySplitted},
    {"vertical", VerticallySplitted},
    {"horizontalInterleaved", HorizontallyInterLeaved},
    {"verticalInterleaved", VerticallyInterLeaved},
    {"sharp3D", Sharp3D},
    {"quadBuffer", QuadBuffer},
};
static_assert(std::size(kStereoTypes) == kStereoTypeCount);

float ParseFloat(const std::string& text) {
    return static_cast<float>(files::ParseNumber(text));
}

bool KeywordOf(std::span<const Keyword> table, std::int32_t value, std::string& text) {
    const char* keyword = files::FindKeywordText(table, value);
    if (keyword == nullptr) return false;
    text = keyword;
    return true;
}

void ApplyKeyword(std::span<const Keyword> table, const std::string& text, StereoEngine& engine,
                  void (StereoEngine::*set)(std::int32_t)) {
    std::int32_t value;
    if (files::FindKeywordValue(table, text, value)) (engine.*set)(value);
}

bool Number(double value, std::string& text) {
    text = files::FormatNumber(value);
    return true;
}

struct SettingElement {
    const char* name;
    void (*apply)(StereoEngine& engine, const std::string& text);
    // False leaves the element out of the file.
    bool (*text)(const StereoEngine& engine, std::string& text);
};

// In the order of the file: the sources first, so that the settings after them apply to the
// newly opened pictures.
constexpr SettingElement kElements[] = {
    {"left", [](StereoEngine& e, const std::string& t) { e.OpenSource(0, t.c_str(), true); },
     [](const StereoEngine& e, std::string& t) {
         t = e.GetFileName(0);
         return true;
     }},
    {"right", [](StereoEngine& e, const std::string& t) { e.OpenSource(1, t.c_str(), true); },
     [](const StereoEngine& e, std::string& t) {
         t = e.GetFileName(1);
         return true;
     }},
    {"format",
     [](StereoEngine& e, const std::string& t) {
         ApplyKeyword(kFormats, t, e, &StereoEngine::SetFormat);
     },
     [](const StereoEngine& e, std::string& t) { return KeywordOf(kFormats, e.GetFormat(), t); }},
    {"stereoType",
     [](StereoEngine& e, const std::string& t) {
         ApplyKeyword(kStereoTypes, t, e, &StereoEngine::SetStereoType);
     },
     [](const StereoEngine& e, std::string& t) {
         return KeywordOf(kStereoTypes, e.GetStereoType(), t);
     }},
    {"swap", [](StereoEngine& e, const std::string& t) { e.SetSwap(files::ParseInteger(t)); },
     [](const StereoEngine& e, std::string& t) { return Number(e.GetSwap() ? 1 : 0, t); }},
    {"offset", [](StereoEngine& e, const std::string& t) { e.SetOffset(ParseFloat(t)); },
     [](const StereoEngine& e, std::string& t) { return Number(e.GetOffset(), t); }},
    {"panX", [](StereoEngine& e, const std::string& t) { e.SetPanX(ParseFloat(t)); },
     [](const StereoEngine& e, std::string& t) { return Number(e.GetPanX(), t); }},
    {"panY", [](StereoEngine& e, const std::string& t) { e.SetPanY(ParseFloat(t)); },
     [](const StereoEngine& e, std::string& t) { return Number(e.GetPanY(), t); }},
    {"zoom", [](StereoEngine& e, const std::string& t) { e.SetZoom(ParseFloat(t)); },
     [](const StereoEngine& e, std::string& t) { return Number(e.GetZoom(), t); }},
    {"speed", [](StereoEngine& e, const std::string& t) { e.SetSpeed(files::ParseNumber(t)); },
     [](const StereoEngine& e, std::string& t) { return Number(e.GetSpeed(), t); }},
    {"volume", [](StereoEngine& e, const std::string& t) { e.SetVolume(files::ParseInteger(t)); },
     [](const StereoEngine& e, std::string& t) { return Number(e.GetVolume(), t); }},
};

constexpr const char* kRootNames[] = {"duvu", "duv"};

const SettingElement* FindElement(const std::string& name) {
    for (const SettingElement& element : kElements)
        if (name == element.name) return &element;
    return nullptr;
}

}  // namespace

int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path) {
    platform::ScopedWorkingDirectory directory(baseDirectory);
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    if (!files::OpenDocument(path, kRootNames, document, root)) {
        platform::Trace("setting file \"%s\": not a readable duvu document", path ? path : "");
        return 0;
    }
    std::string text;
    bool walked = files::WalkChildren(root, [&](const std::string& name, xmldom::Node& child) {
        const SettingElement* element = FindElement(name);
        if (element == nullptr) return true;
        if (!files::ElementText(child, text)) return false;
        element->apply(engine, text);
        return true;
    });
    if (!walked) platform::Trace("setting file \"%s\": reading stopped", path ? path : "");
    return walked ? 1 : 0;
}

int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path) {
    platform::ScopedWorkingDirectory directory(baseDirectory);
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    if (!files::StartDocument("duvu", document, root)) return 0;
    std::string text;
    for (const SettingElement& element : kElements) {
        if (element.text(engine, text) && !files::AppendTextElement(root, element.name, text))
            return 0;
    }
    if (!document->Save(path)) {
        platform::Trace("setting file \"%s\": cannot be saved", path ? path : "");
        return 0;
    }
    return 1;
}
