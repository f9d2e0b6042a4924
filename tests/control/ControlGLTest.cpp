// The control with a real GL context behind its context seam, as its window will give it one:
// sources really open, so the picture's natural size and failed opens can be seen.
#include <gtest/gtest.h>

#include "control/DuovueCtrl.h"
#include "testkit/GLTestWindow.h"
#include "tests/control/HostObjects.h"

namespace {

using namespace controltest;

// Stands in for the control's window. Release() only lowers the count and leaves the GL context
// current, so `current` is zero exactly when each MakeCurrent() has been paired with a Release().
// The window is held by reference and must outlive this object.
class WindowContext final : public ControlContext {
  public:
    explicit WindowContext(testsupport::GLTestWindow& window) : window_(window) {}
    bool MakeCurrent() override {
        window_.MakeCurrent();
        ++current;
        return true;
    }
    void Release() override { --current; }
    int current = 0;

  private:
    testsupport::GLTestWindow& window_;
};

class ControlWithContext : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<testsupport::GLTestWindow>(64, 64);
        // A skip here leaves `control` null; gtest still calls TearDown(), which tests for that.
        if (!window->ok()) GTEST_SKIP() << "no GL window";
        context = std::make_unique<WindowContext>(*window);
        control = CreateControl();
        Advise(control, &sink);
        // The context goes in before the first ContextScope, because InitGL() needs GL current
        // while it runs.
        plain().SetContext(context.get());
        CDuovueCtrl::ContextScope scope(plain());
        plain().Engine().InitGL();
    }
    void TearDown() override {
        if (!control) return;
        {
            // The inner block ends the scope before the last reference is dropped, so the scope
            // never outlives the control it was made from.
            CDuovueCtrl::ContextScope scope(plain());
            plain().Engine().ReleaseGL();
        }
        // Zero proves the fixture held the last reference; a test that forgets to release an
        // interface it queried fails here.
        EXPECT_EQ(control->Release(), 0u);
        EXPECT_EQ(context->current, 0);
    }
    CDuovueCtrl& plain() { return *ControlOf(control); }

    // Declared before `context`, so it is destroyed after it and the reference inside
    // WindowContext stays valid.
    std::unique_ptr<testsupport::GLTestWindow> window;
    std::unique_ptr<WindowContext> context;
    IDispatch* control = nullptr;
    EventSink sink;
    testsupport::TempDir dir;
};

TEST_F(ControlWithContext, TheNaturalSizeHalvesForTheCombinedFormatsWhateverTheStereoMethod) {
    const std::string wide = dir.File("wide.png");
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Picture(1280, 480, {10, 20, 30}), wide));
    ASSERT_EQ(AsText(CallWithText(control, "OpenLeftFile", wide.c_str())), "True");
    EXPECT_EQ(AsText(GetByName(control, "SourceWidth")), "1280");
    EXPECT_EQ(AsText(GetByName(control, "SourceHeight")), "480");

    // For the 1280x480 picture, side by side gives 1280 / 2 = 640 wide and one above the other
    // gives 480 / 2 = 240 high; the compressed variants keep the full size.
    const struct {
        std::int32_t format;
        const char* width;
        const char* height;
    } formats[] = {
        {ToInt(EnumFormat::Separated), "1280", "480"},
        {ToInt(EnumFormat::HorizontallyCombined), "640", "480"},
        {ToInt(EnumFormat::HorizontallyCombinedAndCompressed), "1280", "480"},
        {ToInt(EnumFormat::VerticallyCombined), "1280", "240"},
        {ToInt(EnumFormat::VerticallyCombinedAndCompressed), "1280", "480"},
    };
    for (const auto& f : formats) {
        ASSERT_EQ(PutByName(control, "Format", Int(f.format)), S_OK);
        // Steps through the methods as integers, so it relies on the values from LeftOnly to
        // QuadBuffer having no gaps.
        for (std::int32_t method = ToInt(EnumStereoType::LeftOnly);
             method <= ToInt(EnumStereoType::QuadBuffer); ++method) {
            ASSERT_EQ(PutByName(control, "StereoType", Int(method)), S_OK);
            EXPECT_EQ(AsText(GetByName(control, "ClientWidth")), f.width)
                << "format " << f.format << " method " << method;
            EXPECT_EQ(AsText(GetByName(control, "ClientHeight")), f.height)
                << "format " << f.format << " method " << method;
        }
    }
}

TEST_F(ControlWithContext, OpeningFiresNeedsResizeOnSuccessAndAPropertySetAlways) {
    const std::string picture = dir.File("eye.png");
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Picture(80, 60, {200, 0, 0}), picture));
    // A property set fires once by itself and once more when the open succeeds, hence 1 and 2; the
    // method fires only on success, hence 0 and 1. The third case runs with the second's picture
    // still open, so reading "none" shows that a failed open drops the earlier source.
    const struct {
        bool property;
        std::string name;
        const char* reads;
        // Null in the property rows, whose branch never reads it.
        const char* result;  // of the method
        int needsResize;
    } cases[] = {
        {true, dir.File("missing.png"), "none", nullptr, 1},
        {true, picture, picture.c_str(), nullptr, 2},
        {false, dir.File("missing.png"), "none", "False", 0},
        {false, picture, picture.c_str(), "True", 1},
    };
    for (const auto& c : cases) {
        // The cases share one control and sink, so flag and count start afresh each time.
        plain().SetModifiedFlag(false);
        sink.needsResize = 0;
        if (c.property) {
            EXPECT_EQ(PutByName(control, "LeftFile", Text(c.name.c_str())), S_OK);
        } else {
            EXPECT_EQ(AsText(CallWithText(control, "OpenLeftFile", c.name.c_str())), c.result);
        }
        EXPECT_EQ(AsText(GetByName(control, "LeftFile")), c.reads) << c.name;
        EXPECT_EQ(sink.needsResize, c.needsResize) << c.name;
        // The control counts as modified even after a failed open.
        EXPECT_TRUE(plain().IsModified()) << c.name;
        EXPECT_EQ(context->current, 0);
    }
    // The last case left the 80x60 picture open.
    EXPECT_EQ(AsText(GetByName(control, "ClientWidth")), "80");
}

TEST_F(ControlWithContext, LoadingStoredPropertiesOpensTheStoredSources) {
    const std::string picture = dir.File("left.png");
    ASSERT_TRUE(testsupport::SavePicture(testsupport::Picture(96, 32, {0, 200, 0}), picture));
    IPropertyBag* bag = nullptr;
    DuvuCreatePropertyBag(&bag);
    Var name(Text(picture.c_str()));
    // The stored name is LeftFileName, while the property is called LeftFile.
    bag->Write("LeftFileName", &name);
    auto* persist = Query<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    ASSERT_EQ(persist->Load(bag, nullptr), S_OK);
    persist->Release();
    bag->Release();
    // Loading fires once in all, unlike setting the property, which fires twice for a file that
    // opens.
    EXPECT_EQ(sink.needsResize, 1);
    EXPECT_EQ(AsText(GetByName(control, "SourceWidth")), "96");
    EXPECT_EQ(context->current, 0);
}

}  // namespace
