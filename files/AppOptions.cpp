/*
 * Loads and saves the options document, whose elements hold the main frame's flags and the
 * engine's settings. Loading looks up each child by name and applies it at once to the caller's
 * flags or engine. Saving walks the same flag table, then the Options settings, and calls Save
 * only when the document is complete. The overloads without a path supply the default location.
 */
#include "files/AppOptions.h"

#include <filesystem>
#include <string>

#include "engine/SettingsTable.h"
#include "files/NumberText.h"
#include "files/OptionsPath.h"
#include "files/SettingElements.h"
#include "files/XmlFiles.h"
#include "platform/Trace.h"

namespace {

// The main frame's flags come first in the file, the engine's settings after them.
struct FrameFlag {
    const char* name;
    // A pointer to member, so that one table serves both loading into and saving from the caller's
    // flags.
    bool MainFrameFlags::*flag;
};

constexpr FrameFlag kFrameFlags[] = {
    {"fullScreen", &MainFrameFlags::fullScreen},
    {"toolBar", &MainFrameFlags::toolBar},
    {"statusBar", &MainFrameFlags::statusBar},
    {"saveModified", &MainFrameFlags::saveModified},
};

constexpr const char* kRootNames[] = {"duvu_opts"};

const FrameFlag* FindFrameFlag(const std::string& name) {
    for (const FrameFlag& flag : kFrameFlags)
        if (name == flag.name) return &flag;
    return nullptr;
}

// A flag is set when its number is non-zero.
bool LoadFrameFlag(const FrameFlag& flag, MainFrameFlags& flags, const xmldom::Node& node) {
    std::string text;
    // Without text the flag keeps its value; with it, 0 clears the flag and 2 sets it just as 1
    // does.
    if (!files::ElementText(node, text)) return false;
    flags.*flag.flag = files::ParseInteger(text) != 0;
    return true;
}

}  // namespace

int LoadOptions(StereoEngine& engine, MainFrameFlags& flags, const char* path) {
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    if (!files::OpenDocument(path, kRootNames, document, root)) {
        platform::Trace("options file \"%s\": not a readable duvu_opts document", path ? path : "");
        return 0;
    }
    bool walked = files::WalkChildren(root, [&](const std::string& name, xmldom::Node& child) {
        if (const FrameFlag* flag = FindFrameFlag(name)) return LoadFrameFlag(*flag, flags, child);
        // A name that is neither flag nor setting returns true, so an unknown element does not
        // count as a failure.
        const SettingRow* row = FindSettingByKey(SettingStore::Options, name);
        return row == nullptr || files::ApplySettingElement(child, *row, engine);
    });
    return walked ? 1 : 0;
}

int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags, const char* path) {
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    if (!files::StartDocument("duvu_opts", document, root)) return 0;
    // A failed append returns before Save is reached, so nothing is written to the path.
    for (const FrameFlag& flag : kFrameFlags)
        if (!files::AppendNumberElement(root, flag.name, flags.*flag.flag)) return 0;
    for (const SettingRow* row : SettingsIn(SettingStore::Options))
        if (!files::AppendSettingElement(root, row->Key(SettingStore::Options), *row, engine))
            return 0;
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
        // parent_path drops the file name, so only folders are made; one that already exists is
        // not an error.
        std::filesystem::create_directories(std::filesystem::path(location.path).parent_path(),
                                            ignored);
    }
    return SaveOptions(engine, flags, location.path.c_str());
}
