#include "files/SettingFile.h"

#include <string>

#include "engine/SettingsTable.h"
#include "files/SettingElements.h"
#include "files/XmlFiles.h"
#include "platform/NameFolder.h"
#include "platform/Trace.h"

namespace {

constexpr const char* kRootNames[] = {"duvu", "duv"};

}  // namespace

int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path) {
    // Relative source names in the file are found in the base directory as well, wherever
    // the engine's own base directory leaves them relative.
    platform::ScopedNameFolder names(baseDirectory);
    const std::string file = platform::ResolveName(nullptr, path);
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    if (!files::OpenDocument(path ? file.c_str() : nullptr, kRootNames, document, root)) {
        platform::Trace("setting file \"%s\": not a readable duvu document", path ? path : "");
        return 0;
    }
    // Each element is applied as it is met, so the sources that come first are open before
    // the settings after them apply.
    bool walked = files::WalkChildren(root, [&](const std::string& name, xmldom::Node& child) {
        const SettingRow* row = FindSettingByKey(SettingStore::SettingFile, name);
        return row == nullptr || files::ApplySettingElement(child, *row, engine);
    });
    if (!walked) platform::Trace("setting file \"%s\": reading stopped", path ? path : "");
    return walked ? 1 : 0;
}

int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path) {
    const std::string file = platform::ResolveName(baseDirectory, path);
    std::unique_ptr<xmldom::Document> document;
    xmldom::Node root;
    if (!files::StartDocument("duvu", document, root)) return 0;
    for (const SettingRow* row : SettingsIn(SettingStore::SettingFile))
        if (!files::AppendSettingElement(root, row->Key(SettingStore::SettingFile), *row, engine))
            return 0;
    if (!document->Save(path ? file.c_str() : nullptr)) {
        platform::Trace("setting file \"%s\": cannot be saved", path ? path : "");
        return 0;
    }
    return 1;
}
