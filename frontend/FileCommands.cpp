#include "frontend/FileCommands.h"

#include <cctype>
#include <cstring>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"
#include "files/SlideList.h"

namespace commands {

namespace {

bool EndsWithNoCase(const char* path, const char* ending) {
    std::size_t n = std::strlen(path), m = std::strlen(ending);
    // A name shorter than the ending is compared whole, so it never matches.
    if (n < m) return false;
    for (std::size_t i = 0; i < m; ++i)
        if (std::tolower((unsigned char)path[n - m + i]) != ending[i]) return false;
    return true;
}

struct ExtensionRule {
    const char* ending;
    FileKind kind;
};

constexpr ExtensionRule kExtensionRules[] = {
    {".duv", FileKind::SettingFile},
    {".xml", FileKind::SettingFile},
    {".duw", FileKind::SlideList},
    {".txt", FileKind::SlideList},
};

void MarkSettingChange(FrontEnd& frontEnd) {
    if (frontEnd.MarksModified(SettingKind::SettingFile)) frontEnd.MarkModified();
}

}  // namespace

FileKind ClassifyByExtension(const char* path) {
    for (const ExtensionRule& rule : kExtensionRules)
        if (EndsWithNoCase(path, rule.ending)) return rule.kind;
    return FileKind::Source;
}

bool IsSettingFileName(const char* path) {
    return path && ClassifyByExtension(path) == FileKind::SettingFile;
}

bool OpenSourceFile(CommandContext& context, unsigned slot, const char* path) {
    std::string chosen;
    if (!path) {
        if (!context.frontEnd.ChooseFile(FileDialog::OpenSource, chosen)) return false;
        path = chosen.c_str();
    }
    StereoEngine& engine = context.engine;
    // The engine empties the slot before it tries the new name. A name that fails brings the
    // one before back, with the layout it had by then: the user loses nothing but a movie's
    // position. Trying before closing would mean two sources in one slot inside the engine.
    const std::string previous = slot < 2 ? engine.GetFileName(slot) : "none";
    const std::int32_t format = engine.GetFormat();
    const bool swap = engine.GetSwap();
    context.frontEnd.BeginGL();
    bool opened = engine.OpenSource(slot, path, true);
    // An engine without GL only takes the name, for later: nothing failed yet.
    const SourceFailure failure = opened ? SourceFailure::None : engine.GetOpenFailure(slot);
    if (failure != SourceFailure::None) {
        if (previous != "none" && !previous.empty()) {
            engine.OpenSource(slot, previous.c_str(), true);
            engine.SetFormat(format);
            engine.SetSwap(swap);
        }
    }
    context.frontEnd.EndGL();
    if (opened) context.frontEnd.RequestResize();
    if (failure != SourceFailure::None)
        context.frontEnd.OpenFailed({SourceOfSlot(slot), path, SourceFailureReason(failure)});
    // A failed open marks too, so that leaving the program may still ask to save.
    MarkSettingChange(context.frontEnd);
    return opened;
}

bool OpenSettingFile(CommandContext& context, const char* path) {
    std::string chosen;
    if (!path) {
        if (!context.frontEnd.ChooseFile(FileDialog::OpenSettings, chosen)) return false;
        path = chosen.c_str();
    }
    context.frontEnd.BeginGL();
    bool read = ReadSettingFile(context.engine, context.engine.GetBaseDirectory(), path) == 1;
    context.frontEnd.EndGL();
    if (!read) {
        // Nothing of it was applied: the document keeps its name and the picture stays.
        context.frontEnd.OpenFailed(
            {FailedFile::SettingFile, path, FileReason(path, kNotASettingFile)});
        return false;
    }
    context.frontEnd.RequestResize();
    context.frontEnd.SettingFileUsed(path);
    return true;
}

bool SaveSettingFile(CommandContext& context, const char* path) {
    std::string chosen;
    if (!path) {
        if (!context.frontEnd.ChooseFile(FileDialog::SaveSettings, chosen)) return false;
        path = chosen.c_str();
    }
    bool written = WriteSettingFile(context.engine, context.engine.GetBaseDirectory(), path) == 1;
    context.frontEnd.SettingFileUsed(path);
    return written;
}

bool OpenByExtension(CommandContext& context, const char* path) {
    if (!path) return false;
    switch (ClassifyByExtension(path)) {
        case FileKind::SettingFile:
            return OpenSettingFile(context, path);
        case FileKind::SlideList: {
            context.frontEnd.BeginGL();
            bool loaded = context.slides.LoadList(path, true);
            context.frontEnd.EndGL();
            if (!loaded)
                context.frontEnd.OpenFailed(
                    {FailedFile::SlideList, path, FileReason(path, kNotASlideList)});
            return loaded;
        }
        case FileKind::Source:
            break;
    }
    return OpenSourceFile(context, 0, path);
}

bool DropFiles(CommandContext& context, const std::vector<std::string>& files, bool ctrlOrShift) {
    if (files.empty()) return false;
    const std::string first = files.front().substr(0, kMaxDroppedName);
    if (ctrlOrShift) return OpenSourceFile(context, 1, first.c_str());
    return OpenByExtension(context, first.c_str());
}

}  // namespace commands
