#include "files/SettingFile.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/SettingsTable.h"
#include "files/SettingElements.h"
#include "files/XmlFiles.h"
#include "platform/NameFolder.h"
#include "platform/Trace.h"

namespace {

// Either root is accepted on reading; writing uses only "duvu".
constexpr const char* kRootNames[] = {"duvu", "duv"};

}  // namespace

int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path) {
    files::SystemFileCalls calls;
    return ReadSettingFile(engine, baseDirectory, path, calls);
}

int ReadSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path,
                    files::FileCalls& calls) {
    // Relative source names in the file are found in the base directory as well, wherever
    // the engine's own base directory leaves them relative.
    platform::ScopedNameFolder names(baseDirectory);
    const std::string file = platform::ResolveName(nullptr, path);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        files::LoadDocument(document, path ? file.c_str() : nullptr, calls);
    const pugi::xml_node root = files::RootNamed(document, kRootNames);
    if (!root) {
        platform::Trace("setting file \"%s\": not a readable duvu document (%s)", path ? path : "",
                        parsed ? "another root" : parsed.description());
        return 0;
    }
    // Of an element that is repeated only the last counts: it is what a reader that applied
    // each in turn would end with, without opening a source again for every repeat. The last
    // ones apply in the file's order, so the sources that come first are open before the
    // settings after them apply.
    std::vector<std::pair<pugi::xml_node, const SettingRow*>> elements;
    std::unordered_map<const SettingRow*, std::size_t> last;
    for (const pugi::xml_node& child : root.children())
        if (const SettingRow* row = FindSettingByKey(SettingStore::SettingFile, child.name())) {
            last[row] = elements.size();
            elements.emplace_back(child, row);
        }
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (last[elements[i].second] == i)
            files::ApplySettingElement(elements[i].first, *elements[i].second, engine);
    return 1;
}

int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path) {
    files::SystemFileCalls calls;
    return WriteSettingFile(engine, baseDirectory, path, calls);
}

int WriteSettingFile(StereoEngine& engine, const char* baseDirectory, const char* path,
                     files::FileCalls& calls) {
    const std::string file = platform::ResolveName(baseDirectory, path);
    pugi::xml_document document;
    const pugi::xml_node root = files::StartDocument(document, "duvu");
    bool built = !root.empty();
    for (const SettingRow* row : SettingsIn(SettingStore::SettingFile))
        built = built && files::AppendSettingElement(root, row->Key(SettingStore::SettingFile),
                                                     *row, engine);
    if (!built || !files::SaveDocument(document, path ? file.c_str() : nullptr, calls)) {
        platform::Trace("setting file \"%s\": cannot be saved", path ? path : "");
        return 0;
    }
    return 1;
}
