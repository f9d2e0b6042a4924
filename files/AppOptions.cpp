/*
 * Moves the main frame's flags and the engine's settings between memory and one XML document.
 * Loading parses the document first, then walks the root's children and matches each name against
 * the flag table, then the settings table. Saving goes through the same two tables to build the
 * whole document in memory, and writes it only if every element was built. The shorter overloads
 * supply the usual path or the system's file calls and end in the two functions that take a
 * FileCalls.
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
    // A pointer to member, so that loading and saving share one table and a flag added there is
    // handled by both.
    bool MainFrameFlags::*flag;
};

constexpr FrameFlag kFrameFlags[] = {
    {"fullScreen", &MainFrameFlags::fullScreen},
    {"toolBar", &MainFrameFlags::toolBar},
    {"statusBar", &MainFrameFlags::statusBar},
    {"saveModified", &MainFrameFlags::saveModified},
};

constexpr const char* kRootNames[] = {"duvu_opts"};

// The match is exact and case-sensitive; null sends the caller on to the settings table.
const FrameFlag* FindFrameFlag(const std::string& name) {
    for (const FrameFlag& flag : kFrameFlags)
        if (name == flag.name) return &flag;
    return nullptr;
}

}  // namespace

int LoadOptions(StereoEngine& engine, MainFrameFlags& flags, const char* path) {
    files::SystemFileCalls calls;
    return LoadOptions(engine, flags, path, calls);
}

int LoadOptions(StereoEngine& engine, MainFrameFlags& flags, const char* path,
                files::FileCalls& calls) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = files::LoadDocument(document, path, calls);
    const pugi::xml_node root = files::RootNamed(document, kRootNames);
    // Neither the flags nor the engine has been touched yet, so returning here leaves both as they
    // were.
    if (!root) {
        platform::Trace("options file \"%s\": not a readable duvu_opts document (%s)",
                        path ? path : "", parsed ? "another root" : parsed.description());
        return 0;
    }
    // Elements are applied in document order, so a flag given twice ends with its last value. A
    // name in neither table is skipped, and whatever the file does not mention keeps its present
    // value.
    for (const pugi::xml_node& child : root.children()) {
        // A flag is set when its number is non-zero.
        if (const FrameFlag* flag = FindFrameFlag(child.name()))
            flags.*flag->flag = files::ParseInteger(files::ElementText(child)) != 0;
        else if (const SettingRow* row = FindSettingByKey(SettingStore::Options, child.name()))
            files::ApplySettingElement(child, *row, engine);
    }
    return 1;
}

int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags, const char* path) {
    files::SystemFileCalls calls;
    return SaveOptions(engine, flags, path, calls);
}

int SaveOptions(StereoEngine& engine, const MainFrameFlags& flags, const char* path,
                files::FileCalls& calls) {
    pugi::xml_document document;
    const pugi::xml_node root = files::StartDocument(document, "duvu_opts");
    // Once false this stays false: the && chains stop further appending, and the save below is not
    // reached.
    bool built = !root.empty();
    for (const FrameFlag& flag : kFrameFlags)
        built = built && files::AppendNumberElement(root, flag.name, flags.*flag.flag);
    for (const SettingRow* row : SettingsIn(SettingStore::Options)) {
        // A row marked addedLater is written only when it differs from its initial value, so files
        // that do not use it look as they did without it. Other rows are written even at their
        // initial value.
        if (row->addedLater && row->get(engine) == row->initial) continue;
        built = built &&
                files::AppendSettingElement(root, row->Key(SettingStore::Options), *row, engine);
    }
    if (!built || !files::SaveDocument(document, path, calls)) {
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
    // Only the user's folder may be missing; the other place is the executable's own folder, which
    // exists.
    if (location.inUserFolder) {
        std::error_code ignored;  // a folder that cannot be made fails the save below
        std::filesystem::create_directories(std::filesystem::path(location.path).parent_path(),
                                            ignored);
    }
    return SaveOptions(engine, flags, location.path.c_str());
}
