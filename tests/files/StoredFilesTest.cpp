// The setting and options files of a few engines, byte for byte as they were first written.
#include <gtest/gtest.h>

#include <string>

#include "files/AppOptions.h"
#include "files/SettingFile.h"
#include "testkit/TestSupport.h"
#include "tests/files/FilesTestSupport.h"
#include "tests/files/StoredEngines.h"

namespace {

using testsupport::ReadBytes;

// The name and extension are joined as they are, so the extension has to bring its own dot.
std::string Stored(const char* name, const char* extension) {
    return ReadBytes(std::string(DUOVUE_STORED_FILES) + "/" + name + extension);
}

struct Written {
    std::string setting, options;
};

// The file names are fixed because the test reads the same two files back from `dir` later. The
// checks are EXPECT, since a function that returns a value cannot use ASSERT.
Written WriteBoth(StereoEngine& engine, const MainFrameFlags& flags,
                  const testsupport::TempDir& dir) {
    const std::string setting = dir.File("setting.duv"), options = dir.File("options.xml");
    EXPECT_EQ(WriteSettingFile(engine, "", setting.c_str()), 1);
    EXPECT_EQ(SaveOptions(engine, flags, options.c_str()), 1);
    return {ReadBytes(setting), ReadBytes(options)};
}

TEST(StoredFilesTest, EnginesWriteTheFilesTheyAlwaysWrote) {
    for (const filestest::StoredEngine& stored : filestest::kStoredEngines) {
        SCOPED_TRACE(stored.name);
        testsupport::TempDir dir;
        StereoEngine engine;
        MainFrameFlags flags;
        stored.setUp(engine, flags);
        const Written written = WriteBoth(engine, flags, dir);
        const std::string setting = Stored(stored.name, ".duv");
        const std::string options = Stored(stored.name, ".xml");
        // Without these two checks, an empty stored file would match an engine that wrote nothing.
        ASSERT_FALSE(setting.empty());
        ASSERT_FALSE(options.empty());
        EXPECT_EQ(written.setting, setting);
        EXPECT_EQ(written.options, options);

        // For engines not marked as reading back, only the written bytes are compared.
        if (!stored.readsBack) continue;
        StereoEngine back;
        MainFrameFlags backFlags;
        ASSERT_EQ(ReadSettingFile(back, "", dir.File("setting.duv").c_str()), 1);
        ASSERT_EQ(LoadOptions(back, backFlags, dir.File("options.xml").c_str()), 1);
        // A second folder keeps the first pair of files out of the way, so the bytes compared
        // below can only come from the engine that was read back.
        testsupport::TempDir again;
        const Written rewritten = WriteBoth(back, backFlags, again);
        EXPECT_EQ(rewritten.setting, setting);
        EXPECT_EQ(rewritten.options, options);
    }
}

}  // namespace
