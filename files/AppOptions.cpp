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

enum class Shape { Number, Keyword, Colour, Font };

struct OptionElement {
    const char* name;
    Shape shape;
    int (*getNumber)(const Options&) = nullptr;
    void (*setNumber)(Options&, int) = nullptr;
    Color (*getColour)(const Options&) = nullptr;
    void (*setColour)(Options&, const Color&) = nullptr;
};

Color EyeColor(const StereoEngine& engine, unsigned eye) {
    Color c{};
    engine.GetEyeColor(eye, c.r, c.g, c.b);
    return c;
}

// In the order of the file.
constexpr OptionElement kElements[] = {
    {.name = "fullScreen",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.flags.fullScreen ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.flags.fullScreen = v != 0; }},
    {.name = "toolBar",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.flags.toolBar ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.flags.toolBar = v != 0; }},
    {.name = "statusBar",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.flags.statusBar ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.flags.statusBar = v != 0; }},
    {.name = "saveModified",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.flags.saveModified ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.flags.saveModified = v != 0; }},
    {.name = "leftColor",
     .shape = Shape::Colour,
     .getColour = [](const Options& o) { return EyeColor(o.engine, 0); },
     .setColour = [](Options& o, const Color& c) { o.engine.SetEyeColor(0, c.r, c.g, c.b); }},
    {.name = "rightColor",
     .shape = Shape::Colour,
     .getColour = [](const Options& o) { return EyeColor(o.engine, 1); },
     .setColour = [](Options& o, const Color& c) { o.engine.SetEyeColor(1, c.r, c.g, c.b); }},
    {.name = "statistics",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.engine.GetStatistics() ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.engine.SetStatistics(v); }},
    {.name = "playControl", .shape = Shape::Keyword},
    {.name = "statisticsFont", .shape = Shape::Font},
    {.name = "statisticsColor",
     .shape = Shape::Colour,
     .getColour =
         [](const Options& o) {
             Color c{};
             o.engine.GetStatisticsColor(c.r, c.g, c.b);
             return c;
         },
     .setColour = [](Options& o, const Color& c) { o.engine.SetStatisticsColor(c.r, c.g, c.b); }},
    {.name = "baseColor",
     .shape = Shape::Colour,
     .getColour =
         [](const Options& o) {
             Color c{};
             o.engine.GetBaseColor(c.r, c.g, c.b);
             return c;
         },
     .setColour = [](Options& o, const Color& c) { o.engine.SetBaseColor(c.r, c.g, c.b); }},
    {.name = "forceSync",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.engine.GetForceSync() ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.engine.SetForceSync(v); }},
    {.name = "loop",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.engine.GetLoop() ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.engine.SetLoop(v); }},
    {.name = "keepAspectRatio",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.engine.GetKeepAspectRatio() ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.engine.SetKeepAspectRatio(v); }},
    {.name = "transition",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.engine.GetTransition() ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.engine.SetTransition(v); }},
    {.name = "playOnLoad",
     .shape = Shape::Number,
     .getNumber = [](const Options& o) { return o.engine.GetPlayOnLoad() ? 1 : 0; },
     .setNumber = [](Options& o, int v) { o.engine.SetPlayOnLoad(v); }},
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
    element.setColour(options, Color{components[0], components[1], components[2]});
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
        case Shape::Number:
            if (!files::ElementText(node, text)) return false;
            element.setNumber(options, files::ParseInteger(text));
            return true;
        case Shape::Keyword: {
            if (!files::ElementText(node, text)) return false;
            std::int32_t mode;
            if (files::FindKeywordValue(kPlayControls, text, mode))
                options.engine.SetPlayControl(mode);
            return true;
        }
        case Shape::Colour: return LoadColour(element, options, node);
        case Shape::Font: return LoadFont(options, node);
    }
    return true;
}

bool SaveElement(const OptionElement& element, const Options& options, xmldom::Node& root) {
    xmldom::Node node;
    switch (element.shape) {
        case Shape::Number:
            return files::AppendNumberElement(root, element.name, element.getNumber(options));
        case Shape::Keyword: {
            const char* keyword =
                files::FindKeywordText(kPlayControls, options.engine.GetPlayControl());
            return keyword == nullptr || files::AppendTextElement(root, element.name, keyword);
        }
        case Shape::Colour: {
            Color c = element.getColour(options);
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
                   node.SetAttribute("size",
                                     files::FormatInteger(options.engine.GetStatisticsFontHeight()));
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
        platform::Trace("options file \"%s\": not a readable duvu_opts document",
                        path ? path : "");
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
