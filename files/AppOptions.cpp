#include "files/AppOptions.h"

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "engine/StereoEngine.h"
#include "files/KeywordTable.h"
#include "files/NumberText.h"
#include "files/OptionsPath.h"
#include "files/XmlFiles.h"
#include "platform/Trace.h"

namespace {

using files::Keyword;

constexpr Keyword kPlayControls[] = {
    {"hide", Hide},
    {"auto", Auto},
    {"show", Show},
};
static_assert(std::size(kPlayControls) == kPlayControlCount);

struct Options {
    StereoEngine& engine;
    MainFrameFlags& flags;
};

enum class Shape {
    Flag,      // a main-frame flag, written 0 or 1, set when the number is non-zero
    Switch,    // an engine on/off setting, written 0 or 1, handed the number as it is
    Keyword,   // the play control, one keyword of its table
    EyeColor,  // an eye colour as attributes r, g and b
    Colour,    // another engine colour, likewise
    Font,      // the statistics font as attributes name and size
};

struct OptionElement {
    const char* name;
    Shape shape;
    bool MainFrameFlags::*flag = nullptr;
    bool (StereoEngine::*getSwitch)() const = nullptr;
    void (StereoEngine::*setSwitch)(bool) = nullptr;
    unsigned eye = 0;
    void (StereoEngine::*getColour)(float&, float&, float&) const = nullptr;
    void (StereoEngine::*setColour)(float, float, float) = nullptr;
};

// In the order of the file.
constexpr OptionElement kElements[] = {
    {.name = "fullScreen", .shape = Shape::Flag, .flag = &MainFrameFlags::fullScreen},
    {.name = "toolBar", .shape = Shape::Flag, .flag = &MainFrameFlags::toolBar},
    {.name = "statusBar", .shape = Shape::Flag, .flag = &MainFrameFlags::statusBar},
    {.name = "saveModified", .shape = Shape::Flag, .flag = &MainFrameFlags::saveModified},
    {.name = "leftColor", .shape = Shape::EyeColor, .eye = 0},
    {.name = "rightColor", .shape = Shape::EyeColor, .eye = 1},
    {.name = "statistics",
     .shape = Shape::Switch,
     .getSwitch = &StereoEngine::GetStatistics,
     .setSwitch = &StereoEngine::SetStatistics},
    {.name = "playControl", .shape = Shape::Keyword},
    {.name = "statisticsFont", .shape = Shape::Font},
    {.name = "statisticsColor",
     .shape = Shape::Colour,
     .getColour = &StereoEngine::GetStatisticsColor,
     .setColour = &StereoEngine::SetStatisticsColor},
    {.name = "baseColor",
     .shape = Shape::Colour,
     .getColour = &StereoEngine::GetBaseColor,
     .setColour = &StereoEngine::SetBaseColor},
    {.name = "forceSync",
     .shape = Shape::Switch,
     .getSwitch = &StereoEngine::GetForceSync,
     .setSwitch = &StereoEngine::SetForceSync},
    {.name = "loop",
     .shape = Shape::Switch,
     .getSwitch = &StereoEngine::GetLoop,
     .setSwitch = &StereoEngine::SetLoop},
    {.name = "keepAspectRatio",
     .shape = Shape::Switch,
     .getSwitch = &StereoEngine::GetKeepAspectRatio,
     .setSwitch = &StereoEngine::SetKeepAspectRatio},
    {.name = "transition",
     .shape = Shape::Switch,
     .getSwitch = &StereoEngine::GetTransition,
     .setSwitch = &StereoEngine::SetTransition},
    {.name = "playOnLoad",
     .shape = Shape::Switch,
     .getSwitch = &StereoEngine::GetPlayOnLoad,
     .setSwitch = &StereoEngine::SetPlayOnLoad},
};
static_assert(std::size(kElements) == 16);

constexpr const char* kRootNames[] = {"duvu_opts"};
constexpr const char* kColourAttributes[] = {"r", "g", "b"};

bool LoadColour(const OptionElement& element, Options& options, const xmldom::Node& node) {
    float components[3] = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        std::optional<std::string> value;
        if (!node.GetAttribute(kColourAttributes[i], value)) return false;
        if (value) components[i] = static_cast<float>(files::ParseNumber(*value));
    }
    const auto [r, g, b] = components;
    if (element.shape == Shape::EyeColor)
        options.engine.SetEyeColor(element.eye, r, g, b);
    else
        (options.engine.*element.setColour)(r, g, b);
    return true;
}

// A missing attribute keeps the engine's current value for it.
bool LoadFont(Options& options, const xmldom::Node& node) {
    std::optional<std::string> name, size;
    if (!node.GetAttribute("name", name) || !node.GetAttribute("size", size)) return false;
    if (!name && !size) return true;
    StereoEngine& engine = options.engine;
    std::string face = name ? *name : engine.GetStatisticsFontName();
    engine.SetStatisticsFont(face.c_str(),
                             size ? files::ParseInteger(*size) : engine.GetStatisticsFontHeight());
    return true;
}

bool LoadElement(const OptionElement& element, Options& options, const xmldom::Node& node) {
    std::string text;
    switch (element.shape) {
        case Shape::Flag:
        case Shape::Switch: {
            if (!files::ElementText(node, text)) return false;
            int number = files::ParseInteger(text);
            if (element.shape == Shape::Flag)
                options.flags.*element.flag = number != 0;
            else
                (options.engine.*element.setSwitch)(number);
            return true;
        }
        case Shape::Keyword: {
            if (!files::ElementText(node, text)) return false;
            std::int32_t mode;
            if (files::FindKeywordValue(kPlayControls, text, mode))
                options.engine.SetPlayControl(mode);
            return true;
        }
        case Shape::EyeColor:
        case Shape::Colour:
            return LoadColour(element, options, node);
        case Shape::Font:
            return LoadFont(options, node);
    }
    return true;
}

bool SaveElement(const OptionElement& element, const Options& options, xmldom::Node& root) {
    xmldom::Node node;
    switch (element.shape) {
        case Shape::Flag:
            return files::AppendNumberElement(root, element.name, options.flags.*element.flag);
        case Shape::Switch:
            return files::AppendNumberElement(root, element.name,
                                              (options.engine.*element.getSwitch)() ? 1 : 0);
        case Shape::Keyword: {
            const char* keyword =
                files::FindKeywordText(kPlayControls, options.engine.GetPlayControl());
            return keyword == nullptr || files::AppendTextElement(root, element.name, keyword);
        }
        case Shape::EyeColor:
        case Shape::Colour: {
            Color c{};
            if (element.shape == Shape::EyeColor)
                options.engine.GetEyeColor(element.eye, c.r, c.g, c.b);
            else
                (options.engine.*element.getColour)(c.r, c.g, c.b);
            const float components[3] = {c.r, c.g, c.b};
            if (!files::AppendElement(root, element.name, node)) return false;
            for (int i = 0; i < 3; ++i)
                if (!node.SetAttribute(kColourAttributes[i], files::FormatNumber(components[i])))
                    return false;
            return true;
        }
        case Shape::Font:
            return files::AppendElement(root, element.name, node) &&
                   node.SetAttribute("name", options.engine.GetStatisticsFontName()) &&
                   node.SetAttribute(
                       "size", files::FormatInteger(options.engine.GetStatisticsFontHeight()));
    }
    return true;
}

const OptionElement* FindElement(const std::string& name) {
    for (const OptionElement& element : kElements)
        if (name == element.name) return &element;
    return nullptr;
}

}  // namespace

int LoadOptions(StereoEngine& engine, MainFrameFlags& flags, const char* path) {
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    if (!files::OpenDocument(path, kRootNames, document, root)) {
        platform::Trace("options file \"%s\": not a readable duvu_opts document", path ? path : "");
        return 0;
    }
    Options options{engine, flags};
    bool walked = files::WalkChildren(root, [&](const std::string& name, xmldom::Node& child) {
        const OptionElement* element = FindElement(name);
        return element == nullptr || LoadElement(*element, options, child);
    });
    return walked ? 1 : 0;
}

int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags, const char* path) {
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    if (!files::StartDocument("duvu_opts", document, root)) return 0;
    MainFrameFlags written = flags;
    const Options options{engine, written};
    for (const OptionElement& element : kElements)
        if (!SaveElement(element, options, root)) return 0;
    if (!document->Save(path)) {
        platform::Trace("options file \"%s\": cannot be saved", path ? path : "");
        return 0;
    }
    return 1;
}

int LoadOptions(StereoEngine& engine, MainFrameFlags& flags) {
    return LoadOptions(engine, flags, files::DefaultOptionsLocation().path.c_str());
}

int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags) {
    files::OptionsLocation location = files::DefaultOptionsLocation();
    if (location.inUserFolder) {
        std::error_code ignored;  // a folder that cannot be made fails the save below
        std::filesystem::create_directories(std::filesystem::path(location.path).parent_path(),
                                            ignored);
    }
    return SaveOptions(engine, flags, location.path.c_str());
}
