// The control's stored properties, saved and loaded through a property bag and a stream as a
// host's document keeps them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "control/DuovueCtrl.h"
#include "control/StoredStream.h"
#include "tests/control/HostObjects.h"

namespace {

using namespace controltest;

// The keys in their stored order.
const char* const kKeys[] = {"Version",
                             "SlideShowFileName",
                             "LeftFileName",
                             "RightFileName",
                             "Format",
                             "Type",
                             "LeftColor",
                             "RightColor",
                             "Swap",
                             "KeepAspectRatio",
                             "Offset",
                             "PanX",
                             "PanY",
                             "Zoom",
                             "Statistics",
                             "PlayControl",
                             "Speed",
                             "ForceSync",
                             "Loop",
                             "Volume",
                             "PlayOnLoad",
                             "StatisticsFont",
                             "StatisticsColor",
                             "BaseColor",
                             "AnaglyphMethod",
                             "ScreenAligned"};

// Moves the control's stored properties out of one control and into another, or back into the same
// one, through a property bag and through a binary stream, and compares the state before and
// after. The state is taken either as a list of "key=value" texts in the order of kKeys or as the
// raw bytes of a saved stream. Each test starts with a new control connected to an event sink, and
// creates a second one where it needs a target to load into. Tear-down expects releasing a control
// to bring its count to zero, so a test must release the interfaces it asked for.
class Stored : public ::testing::Test {
  protected:
    void SetUp() override {
        control = CreateControl();
        Advise(control, &sink);
    }
    void TearDown() override {
        // The second control is null in tests that did not create one. A count other than zero
        // means that a test or the control itself still holds a reference.
        for (IDispatch* c : {control, other})
            if (c) {
                EXPECT_EQ(c->Release(), 0u);
            }
    }
    // Reaches the object behind the interface, for state the tests set or check on the engine and
    // the slide list directly.
    CDuovueCtrl& plain(IDispatch* c) { return *ControlOf(c); }

    // Every stored value as text, read back from a bag the control saved.
    std::vector<std::string> SavedKeys(IDispatch* c) {
        IPropertyBag* bag = nullptr;
        DuvuCreatePropertyBag(&bag);
        auto* persist = Query<IPersistPropertyBag>(c, IID_IPersistPropertyBag);
        // The 0 asks the control not to clear its modified flag, so taking this snapshot does not
        // change what a test later checks.
        EXPECT_EQ(persist->Save(bag, 0, 1), S_OK);
        persist->Release();
        std::vector<std::string> values;
        // The results keep the order of kKeys, so an index into one list fits the other: 21 is the
        // font in both.
        for (const char* key : kKeys) {
            Var value;
            EXPECT_EQ(bag->Read(key, &value, nullptr), S_OK) << key;
            // A font comes back as an object, which has no text to compare. It is spelled out as
            // its properties in a fixed order with a comma after each, for example "DejaVu Sans
            // Mono,9.75,400,0,False,True,False,".
            if (value.vt == VT_DISPATCH) {
                std::string font;
                for (const char* name :
                     {"Name", "Size", "Weight", "Charset", "Italic", "Underline", "Strikethrough"})
                    font += AsText(GetByName(value.u.pdispVal, name)) + ",";
                values.push_back(std::string(key) + "=" + font);
            } else {
                values.push_back(std::string(key) + "=" + AsText(value));
            }
        }
        bag->Release();
        return values;
    }

    // Sets every stored key away from the engine's defaults, as a host's script might.
    void ChangeEverything(IDispatch* c, const std::string& list) {
        // Only the list's name is stored, so it has to be a real file that a control loading the
        // state later can read again. A fatal failure in this helper ends the helper and not the
        // test that called it.
        ASSERT_TRUE(plain(c).Slides().LoadList(list.c_str(), false));
        const std::pair<const char*, VARIANT> puts[] = {
            {"LeftFile", Text("left.png")},
            {"RightFile", Text("right.jpg")},
            {"Format", Int(ToInt(EnumFormat::VerticallyCombined))},
            {"StereoType", Int(ToInt(EnumStereoType::Sharp3D))},
            {"LeftColor", UInt(0x010203)},
            {"RightColor", UInt(0xFEFDFC)},
            {"Swap", Bool(true)},
            {"Offset", Float(0.125f)},
            {"PanX", Float(-0.25f)},
            {"PanY", Float(0.75f)},
            {"Zoom", Float(2.5f)},
            {"Statistics", Bool(true)},
            {"PlayControl", Int(ToInt(EnumPlayControl::Hide))},
            {"Speed", Float(0.5f)},
            {"ForceSync", Bool(false)},
            {"Loop", Bool(false)},
            {"Volume", Int(-1234)},
            {"PlayOnLoad", Bool(false)},
            {"StatisticsColor", UInt(0x445566)},
            {"BaseColor", UInt(0x778899)},
            {"AnaglyphMethod", Int(1)},
            {"ScreenAligned", Bool(false)},
        };
        for (const auto& [name, value] : puts) ASSERT_EQ(PutByName(c, name, value), S_OK) << name;
        // This key is set on the engine itself, unlike those in the table, which go through the
        // control's properties.
        plain(c).Engine().SetKeepAspectRatio(false);
        // The font is changed in place through the object the property hands out and is not put
        // back, so this also relies on the control noticing changes to its own font.
        Var font = GetByName(c, "StatisticsFont");
        ASSERT_EQ(Put(font.u.pdispVal, duvu::kFontName, Text("DejaVu Sans Mono")), S_OK);
        ASSERT_EQ(Put(font.u.pdispVal, duvu::kFontSize, Double(9.75)), S_OK);
        ASSERT_EQ(Put(font.u.pdispVal, duvu::kFontUnderline, Bool(true)), S_OK);
    }

    // Returns the exact bytes the control writes. There is no seek between saving and reading, so
    // this counts on the stream reading from its start after it was written.
    std::string SavedStream(IDispatch* c) {
        IStream* stream = nullptr;
        DuvuCreateStream(nullptr, 0, &stream);
        auto* persist = Query<IPersistStreamInit>(c, IID_IPersistStreamInit);
        EXPECT_EQ(persist->Save(stream, 1), S_OK);
        persist->Release();
        std::string bytes;
        char buffer[256];
        // Each pass reads first and then tests the byte count, so a short last piece is still
        // appended and the loop ends at the read that yields nothing.
        std::uint32_t done = 0;
        while (stream->Read(buffer, sizeof buffer, &done), done > 0) bytes.append(buffer, done);
        stream->Release();
        return bytes;
    }

    // Hands back the result of the load rather than checking it, because several tests expect a
    // failure. The interface and the stream are released either way.
    HRESULT LoadStream(IDispatch* c, const std::string& bytes) {
        IStream* stream = nullptr;
        DuvuCreateStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &stream);
        auto* persist = Query<IPersistStreamInit>(c, IID_IPersistStreamInit);
        HRESULT hr = persist->Load(stream);
        persist->Release();
        stream->Release();
        return hr;
    }

    // The null is the error log, which the caller may leave out. The bag stays the caller's to
    // release.
    HRESULT LoadBag(IDispatch* c, IPropertyBag* bag) {
        auto* persist = Query<IPersistPropertyBag>(c, IID_IPersistPropertyBag);
        HRESULT hr = persist->Load(bag, nullptr);
        persist->Release();
        return hr;
    }

    IDispatch* control = nullptr;
    // Tear-down releases whatever this points to, so a test that releases it early must set it to
    // null or to a new control.
    IDispatch* other = nullptr;
    // The control holds a reference to this member while it is connected. Tear-down releases the
    // control before the fixture's members are destroyed, so the sink outlives it.
    EventSink sink;
    testsupport::TempDir dir;
};

TEST_F(Stored, ABagWithOnlyTheLeftFileOpensItAndKeepsEverythingElse) {
    // Two values away from their defaults: if the load reset the keys missing from the bag, these
    // would show it.
    ASSERT_EQ(PutByName(control, "Zoom", Float(3.0f)), S_OK);
    ASSERT_EQ(PutByName(control, "StereoType", Int(ToInt(EnumStereoType::Anagryph))), S_OK);
    const std::vector<std::string> before = SavedKeys(control);
    // The puts above may have raised events of their own; counting starts at the load.
    sink.needsResize = 0;

    IPropertyBag* bag = nullptr;
    DuvuCreatePropertyBag(&bag);
    Var name(Text("picture.png"));
    bag->Write("LeftFileName", &name);
    ASSERT_EQ(LoadBag(control, bag), S_OK);
    bag->Release();

    // One load tells the host once, however many keys the bag holds.
    EXPECT_EQ(sink.needsResize, 1);
    EXPECT_EQ(AsText(GetByName(control, "LeftFile")), "picture.png");
    std::vector<std::string> after = SavedKeys(control);
    for (std::size_t i = 0; i < after.size(); ++i)
        if (std::strcmp(kKeys[i], "LeftFileName") != 0) {
            EXPECT_EQ(after[i], before[i]);
        }
    // The puts at the start changed the control, and the snapshots asked for the flag to be left
    // alone, so it is the load that has to leave the control unmodified.
    EXPECT_EQ(plain(control).IsModified(), false);
}

TEST_F(Stored, SavingAndLoadingReproducesEveryKeyInBothForms) {
    const std::string list = dir.File("show.txt");
    testsupport::WriteBytes(list, "one.duv\ntwo.duv\n");
    ChangeEverything(control, list);
    const std::vector<std::string> saved = SavedKeys(control);
    EXPECT_EQ(saved[0], "Version=0.6");
    EXPECT_EQ(saved[1], "SlideShowFileName=" + list);
    // Points, weight and character set follow the name, then italic, underline and strikethrough;
    // 9.75 and True are the values set on the font.
    EXPECT_EQ(saved[21], "StatisticsFont=DejaVu Sans Mono,9.75,400,0,False,True,False,");

    // Through a bag.
    other = CreateControl();
    IPropertyBag* bag = nullptr;
    DuvuCreatePropertyBag(&bag);
    auto* persist = Query<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    ASSERT_EQ(persist->Save(bag, 1, 1), S_OK);
    persist->Release();
    ASSERT_EQ(LoadBag(other, bag), S_OK);
    bag->Release();
    EXPECT_EQ(SavedKeys(other), saved);
    // The list was read but no slide shown: the sources are the stored ones.
    EXPECT_EQ(plain(other).Slides().GetEntries().size(), 2u);
    EXPECT_STREQ(plain(other).Engine().GetFileName(0), "left.png");
    // At 96 pixels to the inch 9.75 points are 9.75 * 96 / 72 = 13 pixels, so the size reached the
    // engine and not just the font object.
    EXPECT_EQ(plain(other).Engine().GetStatisticsFontHeight(), 13);  // 9.75 points
    other->Release();

    // Through a stream, byte for byte.
    other = CreateControl();
    const std::string bytes = SavedStream(control);
    ASSERT_EQ(LoadStream(other, bytes), S_OK);
    EXPECT_EQ(SavedKeys(other), saved);
    // Saving again what was loaded gives the same bytes, which also covers anything in the stream
    // that has no key in the list, such as the extent.
    EXPECT_EQ(SavedStream(other), bytes);
    // The data version, then the extent the runtime keeps, lead the stream.
    std::uint32_t version = 0;
    std::int32_t width = 0;
    // Copied out rather than read through a cast pointer, as a string's bytes are not an integer
    // object. The version takes the first four bytes and the width the next four.
    std::memcpy(&version, bytes.data(), 4);
    std::memcpy(&width, bytes.data() + 4, 4);
    // The major version is in the high 16 bits and the minor in the low ones: 1.0.
    EXPECT_EQ(version, 0x00010000u);
    EXPECT_EQ(width, 640);
}

TEST_F(Stored, TheStoredVersionChangesNothingAndAnotherDataVersionIsRead) {
    const std::vector<std::string> before = SavedKeys(control);
    IPropertyBag* bag = nullptr;
    DuvuCreatePropertyBag(&bag);
    // An old version number in the bag is accepted but not adopted: the next save writes the
    // control's own version again, so the lists compare equal.
    Var version(Float(0.1f));
    bag->Write("Version", &version);
    ASSERT_EQ(LoadBag(control, bag), S_OK);
    bag->Release();
    EXPECT_EQ(SavedKeys(control), before);

    ASSERT_EQ(PutByName(control, "Zoom", Float(4.0f)), S_OK);
    std::string bytes = SavedStream(control);
    // In little-endian order byte 2 is the low byte of the upper half, so 0x00010000 becomes
    // 0x00020000. The rest is unchanged and must still be read.
    bytes[2] = 0x02;  // version 2.0
    other = CreateControl();
    ASSERT_EQ(LoadStream(other, bytes), S_OK);
    EXPECT_EQ(AsText(GetByName(other, "Zoom")), "4");
}

TEST_F(Stored, BagValuesOfTheWrongTypeAreCoercedOrLeaveTheKeyAsItWas) {
    // The two values to be kept differ from the defaults, so keeping them can be told from
    // resetting them.
    ASSERT_EQ(PutByName(control, "PanX", Float(0.5f)), S_OK);
    ASSERT_EQ(PutByName(control, "LeftColor", UInt(0x0A0B0C)), S_OK);
    IPropertyBag* bag = nullptr;
    DuvuCreatePropertyBag(&bag);
    IDispatch* font = nullptr;
    DuvuCreateFont("Courier", 30, &font);
    const std::pair<const char*, VARIANT> values[] = {
        {"Zoom", Text("2.5")},                                 // text that reads as a number
        {"Swap", Int(1)},                                      // a number for a Boolean
        {"Volume", Double(-99.6)},                             // rounded
        {"PanX", Text("not a number")},                        // kept
        {"LeftColor", {VT_DISPATCH, {}, {.pdispVal = font}}},  // kept
        {"StatisticsFont", Int(12)},                           // kept
        {"Format", Text("")},                                  // kept
    };
    for (const auto& [key, value] : values) {
        // The table holds plain VARIANTs that free nothing. Each is put into one Var, which
        // releases its text or font, so an entry must not be wrapped twice.
        Var owned(value);
        bag->Write(key, &owned);
    }
    ASSERT_EQ(LoadBag(control, bag), S_OK);
    bag->Release();
    EXPECT_EQ(AsText(GetByName(control, "Zoom")), "2.5");
    EXPECT_EQ(AsText(GetByName(control, "Swap")), "True");
    // Rounded to the nearest whole number; cutting off the fraction would give -99.
    EXPECT_EQ(AsText(GetByName(control, "Volume")), "-100");
    EXPECT_EQ(AsText(GetByName(control, "PanX")), "0.5");
    EXPECT_EQ(Get(control, 5).u.ulVal, 0x0A0B0Cu);
    // This alone proves little, since empty text read as the number 0 would look the same. The
    // check of LastError below tells the two apart.
    EXPECT_EQ(AsText(GetByName(control, "Format")), "0");
    EXPECT_EQ(plain(control).Engine().GetStatisticsFontHeight(),
              21);  // the default font, 16 points
    // Every value kept is told, and only those.
    const std::string error = AsText(GetByName(control, "LastError"));
    for (const auto& [key, value] : values) {
        // Compared as two booleans, so the test fails both when a kept key goes unmentioned and
        // when a value that was coerced is reported as unused.
        const bool kept = std::string(key) != "Zoom" && std::string(key) != "Swap" &&
                          std::string(key) != "Volume";
        EXPECT_EQ(error.find(std::string("The property bag's ") + key + " is not used") !=
                      std::string::npos,
                  kept)
            << key << ": " << error;
    }
}

TEST_F(Stored, ABagsFontIsAFontObjectOrThePageTextFaceCommaPoints) {
    IDispatch* font = nullptr;
    ASSERT_EQ(DuvuCreateFont("Courier", 30, &font), S_OK);
    // The cases run on the same control, so each load has to replace the font left by the one
    // before. In the last text the spaces around the comma and at the end belong neither to the
    // name nor to the number.
    const struct {
        VARIANT value;
        const char* name;
        double points;
    } cases[] = {
        {{VT_DISPATCH, {}, {.pdispVal = font}}, "Courier", 30.0},
        {Text("DejaVu Sans,9.5"), "DejaVu Sans", 9.5},
        {Text("Liberation Mono , 12 "), "Liberation Mono", 12.0},
    };
    for (const auto& c : cases) {
        IPropertyBag* bag = nullptr;
        DuvuCreatePropertyBag(&bag);
        Var owned(c.value);
        bag->Write("StatisticsFont", &owned);
        ASSERT_EQ(LoadBag(control, bag), S_OK);
        bag->Release();
        const Var read = GetByName(control, "StatisticsFont");
        ASSERT_EQ(read.vt, VT_DISPATCH);
        EXPECT_EQ(AsText(GetByName(read.u.pdispVal, "Name")), c.name);
        EXPECT_DOUBLE_EQ(GetByName(read.u.pdispVal, "Size").u.dblVal, c.points);
    }
    // None of the three forms was turned away; a refused value would have left a message here.
    EXPECT_EQ(AsText(GetByName(control, "LastError")), "");
}

TEST_F(Stored, ATruncatedOrHostileStreamIsRefusedAndTheControlKeepsItsState) {
    const std::string list = dir.File("show.txt");
    testsupport::WriteBytes(list, "one.duv\n");
    ChangeEverything(control, list);
    const std::string bytes = SavedStream(control);
    other = CreateControl();
    // A value of its own for the target, so that a partly applied load, which would bring the
    // source's 2.5, can be noticed.
    ASSERT_EQ(PutByName(other, "Zoom", Float(7.0f)), S_OK);
    const std::string kept = SavedStream(other);
    EventSink otherSink;
    Advise(other, &otherSink);
    // Every length but an older control's whole stream, which ends before the settings added
    // since (a long and a Boolean).
    const std::size_t older = bytes.size() - 6;
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        if (length == older) continue;
        // Fatal, so that the first length that goes wrong is named and the hundreds after it do
        // not bury it.
        ASSERT_EQ(LoadStream(other, bytes.substr(0, length)), STG_E_READFAULT) << length;
    }
    // A text count far beyond what the stream holds: the list name's, after the data version,
    // the extent and the stored version.
    std::string hostile = bytes;
    const std::uint32_t huge = 0x7FFFFFFF;
    // The count starts at byte 16: four bytes of data version, eight of extent and four of stored
    // version. The number is the largest a signed 32-bit integer holds, so it must be checked
    // against the bytes left before anything is allocated or added to it.
    std::memcpy(hostile.data() + 16, &huge, 4);
    EXPECT_EQ(LoadStream(other, hostile), STG_E_READFAULT);
    // After all those failed loads the target still saves the same bytes and has raised no resize
    // event, so values may be applied only once the whole stream has been read.
    EXPECT_EQ(SavedStream(other), kept);
    EXPECT_EQ(otherSink.needsResize, 0);
    auto* persist = Query<IPersistStreamInit>(other, IID_IPersistStreamInit);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
    EXPECT_EQ(persist->Save(nullptr, 0), E_POINTER);
    // Needed before the release below, which expects the control's last reference.
    persist->Release();
    // The control holds the sink until it goes.
    EXPECT_EQ(other->Release(), 0u);
    // Keeps tear-down from releasing the control a second time.
    other = nullptr;
    // Back to the sink's own first reference. The sink is local to this test, so the control has
    // to let go of it before the test returns.
    EXPECT_EQ(otherSink.refs(), 1u);
}

// A document saved by a control from before the anaglyph method and the screen alignment: its
// stream ends after the base colour. Everything it holds is read; the two keep their values.
TEST_F(Stored, AnOlderControlsStreamLoadsAndTheSettingsAddedSinceKeepTheirValues) {
    const std::string list = dir.File("show.txt");
    testsupport::WriteBytes(list, "one.duv\n");
    ChangeEverything(control, list);
    const std::string bytes = SavedStream(control);
    // Cuts off the last two settings whole, the four-byte method and the two-byte alignment flag,
    // which leaves a stream ending on the boundary between two values.
    const std::string older = bytes.substr(0, bytes.size() - 6);
    other = CreateControl();
    // The source has method 1 and no screen alignment, so 7 and True in the target can only be its
    // own values.
    ASSERT_EQ(PutByName(other, "AnaglyphMethod", Int(7)), S_OK);
    ASSERT_EQ(LoadStream(other, older), S_OK);
    std::vector<std::string> expected = SavedKeys(control);
    std::vector<std::string> loaded = SavedKeys(other);
    ASSERT_EQ(loaded.size(), expected.size());
    EXPECT_EQ(loaded.back(), "ScreenAligned=True");
    EXPECT_EQ(loaded[loaded.size() - 2], "AnaglyphMethod=7");
    // The last two keys differ on purpose and are dropped from both lists; the rest must match the
    // source.
    expected.resize(expected.size() - 2);
    loaded.resize(loaded.size() - 2);
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(plain(other).Engine().GetAnaglyphMethod(), 7);
    EXPECT_TRUE(plain(other).Engine().GetScreenAligned());
}

TEST_F(Stored, ValuesBeyondTheStoredTypesRangeAreSavedAtItsEdge) {
    // The engine holds the speed as a double but the stream stores a float, whose largest value is
    // about 3.4e38. Converting 1e300 directly would be undefined, so it is limited first and comes
    // back as that largest float.
    plain(control).Engine().SetSpeed(1e300);
    // Large but still within a float's range, so it must come back exactly and not be limited.
    plain(control).Engine().SetZoom(-3e38f);
    other = CreateControl();
    ASSERT_EQ(LoadStream(other, SavedStream(control)), S_OK);
    EXPECT_EQ(plain(other).Engine().GetSpeed(), std::numeric_limits<float>::max());
    EXPECT_EQ(plain(other).Engine().GetZoom(), -3e38f);
}

TEST_F(Stored, InitNewAppliesTheCurrentStateAndTheDefaultFont) {
    auto* persist = Query<IPersistStreamInit>(control, IID_IPersistStreamInit);
    sink.needsResize = 0;
    ASSERT_EQ(persist->InitNew(), S_OK);
    ASSERT_EQ(persist->InitNew(), S_OK);
    // One event for each of the two calls, even though the second finds the state already applied.
    EXPECT_EQ(sink.needsResize, 2);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    DuvuGuid clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(DuvuGuidEqual(&clsid, &kClassId));
    persist->Release();
    // Resetting twice does not grow the font.
    Var font = GetByName(control, "StatisticsFont");
    // The size is in points and the engine's height in pixels: 16 * 96 / 72 is 21.3, held as 21.
    // If a reset took the 21 for points, the next height would be 28 and grow with each call.
    EXPECT_EQ(AsText(GetByName(font.u.pdispVal, "Size")), "16");
    EXPECT_EQ(plain(control).Engine().GetStatisticsFontHeight(), 21);
    EXPECT_EQ(AsText(GetByName(control, "LeftFile")), "none");
}

// Before the control has a window an empty name is no file as well, whether it comes as a put
// or in a bag: it reads back and is saved as "none".
TEST_F(Stored, AnEmptyFileNameIsNoneBeforeTheWindowExists) {
    const struct {
        const char* how;
        const char* property;
        const char* key;
    } cases[] = {{"put", "LeftFile", "LeftFileName=none"},
                 {"put", "RightFile", "RightFileName=none"},
                 {"bag", "LeftFile", "LeftFileName=none"},
                 {"bag", "RightFile", "RightFileName=none"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.property);
        // A real name goes in first, so that the "none" read later comes from the empty name and
        // not from the control's initial state.
        ASSERT_EQ(PutByName(control, c.property, Text("picture.png")), S_OK);
        if (std::strcmp(c.how, "put") == 0) {
            ASSERT_EQ(PutByName(control, c.property, Text("")), S_OK);
        } else {
            IPropertyBag* bag = nullptr;
            DuvuCreatePropertyBag(&bag);
            Var name(Text(""));
            // The bag's key is the property's name with "Name" added: LeftFile is stored as
            // LeftFileName.
            bag->Write((std::string(c.property) + "Name").c_str(), &name);
            ASSERT_EQ(LoadBag(control, bag), S_OK);
            bag->Release();
        }
        EXPECT_EQ(AsText(GetByName(control, c.property)), "none");
        const std::vector<std::string> saved = SavedKeys(control);
        // Searched in the saved list as well, because the value a property reads back and the
        // value written to a document need not come from the same place.
        EXPECT_NE(std::find(saved.begin(), saved.end(), c.key), saved.end());
    }
}

}  // namespace
