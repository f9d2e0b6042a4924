// The control through its interfaces, as a host drives it: properties and methods by DISPID
// and by name, events through a sink, and its stored properties in both forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "control/DuovueCtrl.h"
#include "control/TypeLibrary.h"
#include "control/runtime/TypeInfo.h"
#include "platform/Trace.h"
#include "tests/control/HostObjects.h"

namespace {

using namespace controltest;

// The fixture gives each test a fresh control, driven through IDispatch, with `sink` already
// advised for its events. Tests put and call through the interface, then check the outcome in
// three places: the value read back, the engine behind `plain()`, and the events counted in
// `sink`. TearDown closes the loop by counting references, so a test must release whatever it
// queried. A test that gives the control away sets `control` to null and disconnects `sink`
// itself.
class Control : public ::testing::Test {
  protected:
    void SetUp() override {
        control = CreateControl();
        ASSERT_NE(control, nullptr);
        cookie = Advise(control, &sink);
        ASSERT_NE(cookie, 0u);
    }
    void TearDown() override {
        if (control) {
            Unadvise(control, cookie);
            // Zero means the host's reference was the last one. An interface pointer a test
            // queried from the control and forgot to release fails here.
            EXPECT_EQ(control->Release(), 0u);
        }
        // The sink is a plain member holding one reference of its own, so a count above 1 means
        // some connection still keeps it. This is checked even when the test has already given up
        // the control.
        EXPECT_EQ(sink.refs(), 1u);
    }
    CDuovueCtrl& plain() { return *ControlOf(control); }
    // IsDirty answers S_OK for changed and S_FALSE for unchanged. Both are success codes, so the
    // result is compared with S_OK and not tested with SUCCEEDED.
    bool Dirty() {
        auto* persist = Query<IPersistStreamInit>(control, IID_IPersistStreamInit);
        HRESULT hr = persist->IsDirty();
        persist->Release();
        return hr == S_OK;
    }

    IDispatch* control = nullptr;
    EventSink sink;
    std::uint32_t cookie = 0;
};

TEST_F(Control, ANewControlHasTheEnginesDefaults) {
    EXPECT_EQ(AsText(GetByName(control, "LeftFile")), "none");
    EXPECT_EQ(AsText(GetByName(control, "RightFile")), "none");
    EXPECT_EQ(AsText(GetByName(control, "Format")), "0");
    EXPECT_EQ(AsText(GetByName(control, "BaseColor")), "0");
    EXPECT_EQ(AsText(GetByName(control, "AnaglyphMethod")), "0");
    EXPECT_EQ(AsText(GetByName(control, "ScreenAligned")), "True");
    EXPECT_EQ(AsText(GetByName(control, "SourceWidth")), "0");
    Var font = GetByName(control, "StatisticsFont");
    ASSERT_EQ(font.vt, VT_DISPATCH);
    EXPECT_EQ(AsText(GetByName(font.u.pdispVal, "Name")), "Courier");
    EXPECT_EQ(AsText(GetByName(font.u.pdispVal, "Size")), "16");
    EXPECT_EQ(AsText(GetByName(font.u.pdispVal, "Weight")), "400");
    HRESULT hr = S_OK;
    // GetPosition is a method and not a property, so it goes through Call; a plain property get on
    // it is refused.
    Var position = Call(control, "GetPosition", nullptr, 0, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(position.vt, VT_R4);
    EXPECT_EQ(position.u.fltVal, 0.0f);
    // Checked after all the reads above, so it also shows that reading properties and advising a
    // sink leave the control unmarked.
    EXPECT_FALSE(Dirty());
    EXPECT_EQ(sink.needsResize, 0);
    // The module's own folder is the engine's base.
    const char* base = plain().Engine().GetBaseDirectory();
    EXPECT_NE(base[0], '\0');
    EXPECT_EQ(base[std::strlen(base) - 1], '/');
}

// One row of the table below. The rows run in order on a single control, and a Text value is an
// allocated string that PutByName takes over.
struct PropertyCase {
    const char* name;  // spelled as a script might
    VARIANT value;
    // Reads may come back in another type than was put, so the comparison is made in text:
    // 0x123456 put as an unsigned number reads as "1193046".
    const char* reads;  // as text
    // How many NeedsResize events this one put fires: one for the format and the right file, none
    // for the other rows.
    int needsResize;
};

TEST_F(Control, EverySettablePropertyReadsBackWhatWasSetAndMarksTheControl) {
    const PropertyCase cases[] = {
        {"format", Int(ToInt(EnumFormat::HorizontallyCombined)), "1", 1},
        {"STEREOTYPE", Int(ToInt(EnumStereoType::HorizontallySplitted)), "3", 0},
        {"LeftColor", UInt(0x123456), "1193046", 0},
        {"RightColor", Int(0x00FF8001), "16744449", 0},
        {"Swap", Bool(true), "True", 0},
        {"Offset", Float(0.25f), "0.25", 0},
        {"PanX", Double(-0.5), "-0.5", 0},
        {"PanY", Text("0.125"), "0.125", 0},
        {"Zoom", Int(3), "3", 0},
        {"Statistics", Int(7), "True", 0},  // any non-zero value is true
        {"PlayControl", Int(ToInt(EnumPlayControl::Show)), "2", 0},
        {"Speed", Float(1.5f), "1.5", 0},
        {"ForceSync", Bool(false), "False", 0},
        {"Loop", Bool(false), "False", 0},
        {"Volume", Int(-2500), "-2500", 0},
        {"PlayOnLoad", Bool(false), "False", 0},
        {"StatisticsColor", UInt(0x00ABCDEF), "11259375", 0},
        {"BaseColor", UInt(0x00102030), "1056816", 0},
        {"RightFile", Text("right.png"), "right.png", 1},
        {"AnaglyphMethod", Int(1), "1", 0},
        {"anaglyphmethod", Text("0"), "0", 0},
        // A method the control does not know is kept, and drawn as the masks.
        {"AnaglyphMethod", Int(12), "12", 0},
        {"AnaglyphMethod", Int(-1), "-1", 0},
        {"ScreenAligned", Bool(false), "False", 0},
        {"SCREENALIGNED", Int(3), "True", 0},
    };
    for (const PropertyCase& c : cases) {
        // The flag and the event count are cleared for every row, so what is checked below comes
        // from this row's put and not from an earlier one.
        plain().SetModifiedFlag(false);
        sink.needsResize = 0;
        ASSERT_EQ(PutByName(control, c.name, c.value), S_OK) << c.name;
        EXPECT_EQ(AsText(GetByName(control, c.name)), c.reads) << c.name;
        EXPECT_EQ(sink.needsResize, c.needsResize) << c.name;
        EXPECT_TRUE(Dirty()) << c.name;
    }
    // The engine holds what the interface was given.
    EXPECT_EQ(plain().Engine().GetStereoType(), ToInt(EnumStereoType::HorizontallySplitted));
    // 1.5 is exact in both float and double, so it survives the widening from the VT_R4 that was
    // put to the double the engine returns.
    EXPECT_DOUBLE_EQ(plain().Engine().GetSpeed(), 1.5);
}

TEST_F(Control, ColoursKeepEveryByteAndTranslateSystemColours) {
    for (std::uint32_t b = 0; b < 256; ++b) {
        // The three low bytes differ from one another and each runs through all 256 values, so a
        // swapped or rounded byte shows up. For b = 1 they are 0x01, 0xFE and 0x5B, which pack to
        // 0x5BFE01.
        const std::uint32_t packed = b | (255 - b) << 8 | (b ^ 0x5A) << 16;
        ASSERT_EQ(Put(control, 5, UInt(packed)), S_OK);
        Var back = Get(control, 5);
        ASSERT_EQ(back.vt, VT_UI4);
        ASSERT_EQ(back.u.ulVal, packed) << b;
    }
    // Only the left eye changed.
    EXPECT_EQ(Get(control, 6).u.ulVal, 0xFF0000u);  // blue, as a new engine has it

    // The engine holds colour parts as fractions. Half of 255 is 127.5, which reads back as 0x7F,
    // so the conversion drops the fraction and does not round up to 0x80.
    plain().Engine().SetEyeColor(1, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(Get(control, 6).u.ulVal, 0x7F7F7Fu);

    // With its high bit set the value does not fit a positive 32-bit integer, so it travels as a
    // negative VT_I4. What reads back is the translated colour, white, and not the number that was
    // put.
    ASSERT_EQ(Put(control, 27, Int(static_cast<std::int32_t>(0x80000005u))), S_OK);
    EXPECT_EQ(Get(control, 27).u.ulVal, 0xFFFFFFu);
    plain().SetModifiedFlag(false);
    // A refused colour must leave both the stored value and the modified flag alone; the two
    // checks that follow hold it to that.
    EXPECT_EQ(Put(control, 27, UInt(0x01000002)), E_INVALIDARG);  // a palette index
    EXPECT_EQ(Get(control, 27).u.ulVal, 0xFFFFFFu);
    EXPECT_FALSE(Dirty());
}

TEST_F(Control, MisusesGetThePlatformsErrors) {
    // Starts at a value no row expects, so the 0 found after the loop proves that Invoke wrote the
    // index of the bad argument.
    unsigned argError = 99;
    Var text(Text("abc"));
    Var result;
    // InvokeRaw only borrows its arguments, so the one `text` serves every row. Read-only
    // properties answer a put with their own error, while a put on a method is treated as a member
    // that does not exist.
    const struct {
        const char* what;
        DISPID id;
        std::uint16_t flags;
        VARIANT* args;
        unsigned count;
        HRESULT hr;
    } cases[] = {
        {"put on SourceWidth", 18, DISPATCH_PROPERTYPUT, &text, 1, CTL_E_SETNOTSUPPORTED},
        {"put on ClientHeight", 22, DISPATCH_PROPERTYPUT, &text, 1, CTL_E_SETNOTSUPPORTED},
        {"put on LastError", 37, DISPATCH_PROPERTYPUT, &text, 1, CTL_E_SETNOTSUPPORTED},
        {"unknown DISPID", 99, DISPATCH_PROPERTYGET, nullptr, 0, DISP_E_MEMBERNOTFOUND},
        {"put on a method", 32, DISPATCH_PROPERTYPUT, &text, 1, DISP_E_MEMBERNOTFOUND},
        {"method without its argument", 28, DISPATCH_METHOD, nullptr, 0, DISP_E_BADPARAMCOUNT},
        {"method with one too many", 32, DISPATCH_METHOD, &text, 1, DISP_E_BADPARAMCOUNT},
        {"get with an argument", 11, DISPATCH_PROPERTYGET, &text, 1, DISP_E_BADPARAMCOUNT},
        {"text that is no number", 11, DISPATCH_PROPERTYPUT, &text, 1, DISP_E_TYPEMISMATCH},
        {"no kind of call", 11, 0, nullptr, 0, DISP_E_MEMBERNOTFOUND},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InvokeRaw(control, c.id, c.flags, c.args, c.count, &result, &argError), c.hr)
            << c.what;
        // The same result variant goes into every call, so it is emptied between rows to free
        // whatever a call may have left in it.
        DuvuVariantClear(&result);
    }
    EXPECT_EQ(argError, 0u);
    // The put of "abc" went to member 11, the zoom, which must still have its starting value.
    EXPECT_FLOAT_EQ(plain().Engine().GetZoom(), 1.0f);
    // Missing DISPPARAMS are refused outright, even for a get that needs no arguments. The next
    // check does the same for a get that has nowhere to put its result.
    EXPECT_EQ(control->Invoke(11, nullptr, 0x409, DISPATCH_PROPERTYGET, nullptr, &result, nullptr,
                              nullptr),
              E_INVALIDARG);
    EXPECT_EQ(InvokeRaw(control, 11, DISPATCH_PROPERTYGET, nullptr, 0, nullptr), E_POINTER);

    const char* names[] = {"NoSuchMember"};
    DISPID id = 0;
    EXPECT_EQ(control->GetIDsOfNames(nullptr, names, 1, 0x409, &id), DISP_E_UNKNOWNNAME);
    // The id began as 0, a value that can name a parameter, so finding DISPID_UNKNOWN shows that a
    // failed lookup overwrites it.
    EXPECT_EQ(id, DISPID_UNKNOWN);
    EXPECT_EQ(control->GetIDsOfNames(nullptr, nullptr, 1, 0x409, &id), E_POINTER);
    // The first name is the member and those after it are its parameters, numbered by position
    // from 0. Neither is matched by case.
    const char* withArgument[] = {"openleftfile", "FILENAME"};
    DISPID ids[2] = {};
    EXPECT_EQ(control->GetIDsOfNames(nullptr, withArgument, 2, 0x409, ids), S_OK);
    EXPECT_EQ(ids[0], 28);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(IdOf(control, "aboutbox"), DISPID_ABOUTBOX);

    // Points at itself merely to be non-null, so the later check shows that a failed
    // QueryInterface clears the pointer.
    void* out = &out;
    const DuvuGuid unknown = {9, 9, 9, {9, 9, 9, 9, 9, 9, 9, 9}};
    EXPECT_EQ(control->QueryInterface(&unknown, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(control->QueryInterface(&IID_IDispatch, nullptr), E_POINTER);

    auto* factory = new duvu::ClassFactory(&CreateDuovueObject);
    // An outer object is refused even when IUnknown is asked for, the one interface with which
    // aggregation would be allowed. Without an outer object, the unknown interface is what fails.
    EXPECT_EQ(factory->CreateInstance(control, &IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, &unknown, &out), E_NOINTERFACE);
    factory->Release();
}

TEST_F(Control, MethodsDoWhatTheirEngineOperationsDo) {
    testsupport::TempDir dir;
    const std::string setting = dir.File("view.duv");
    ASSERT_EQ(Put(control, 11, Float(2.0f)), S_OK);
    EXPECT_EQ(AsText(CallWithText(control, "SaveSetting", setting.c_str())), "True");
    // The zoom is moved to 5 after saving 2, so the 2 found after OpenSetting can only have come
    // from the file.
    ASSERT_EQ(Put(control, 11, Float(5.0f)), S_OK);
    plain().SetModifiedFlag(false);
    sink.needsResize = 0;
    EXPECT_EQ(AsText(CallWithText(control, "OpenSetting", setting.c_str())), "True");
    EXPECT_FLOAT_EQ(plain().Engine().GetZoom(), 2.0f);
    EXPECT_EQ(sink.needsResize, 1);
    EXPECT_FALSE(Dirty());  // reading a setting does not mark the control
    // A file that cannot be opened gives the value False, not a failed call, and fires no event:
    // the count stays at 1.
    EXPECT_EQ(AsText(CallWithText(control, "OpenSetting", dir.File("missing.duv").c_str())),
              "False");
    EXPECT_EQ(sink.needsResize, 1);

    // Starts as S_FALSE so that a call which never set it would not pass for S_OK.
    HRESULT hr = S_FALSE;
    for (const char* method : {"Play", "Pause", "Stop", "AboutBox"}) {
        Call(control, method, nullptr, 0, &hr);
        EXPECT_EQ(hr, S_OK) << method;
    }
    Var seconds(Double(1.5));
    // The argument is a double although the method declares a float, so Invoke converts it. With
    // no file open the call succeeds and the position stays at 0.
    Call(control, "SetPosition", &seconds, 1, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Call(control, "GetPosition").u.fltVal, 0.0f);
    EXPECT_EQ(AsText(GetByName(control, "IsPlaying")), "False");
}

TEST_F(Control, AHostilePutNeverCrashes) {
    std::string huge(1 << 20, 'x');
    // The put itself succeeds, because the argument is valid text. It is the engine that turns the
    // name down and keeps "none".
    EXPECT_EQ(PutByName(control, "LeftFile", Text(huge.c_str())), S_OK);
    EXPECT_STREQ(plain().Engine().GetFileName(0), "none");  // refused past the path limit
    // A VT_BSTR with a null pointer is how Automation may pass an empty string, so it is accepted
    // and not treated as a bad pointer.
    VARIANT nullText{};
    nullText.vt = VT_BSTR;
    EXPECT_EQ(PutByName(control, "RightFile", nullText), S_OK);
    EXPECT_EQ(PutByName(control, "StatisticsFont", Int(3)), DISP_E_TYPEMISMATCH);
    // The right type but no object, which gives a different error from the number above: the type
    // matches and the value is what is wrong.
    VARIANT nullFont{};
    nullFont.vt = VT_DISPATCH;
    EXPECT_EQ(PutByName(control, "StatisticsFont", nullFont), E_INVALIDARG);
    // 1e300 is a valid double but lies far beyond float's range of about 3.4e38, so the conversion
    // overflows before the engine sees it.
    EXPECT_EQ(PutByName(control, "Zoom", Double(1e300)), DISP_E_OVERFLOW);
    EXPECT_EQ(PutByName(control, "AnaglyphMethod", Double(1e300)), DISP_E_OVERFLOW);
    EXPECT_EQ(PutByName(control, "AnaglyphMethod", Text("masks")), DISP_E_TYPEMISMATCH);
    // Still the starting method, so neither the overflowing number nor the text that is no number
    // reached the engine.
    EXPECT_EQ(plain().Engine().GetAnaglyphMethod(), 0);
    // A setting file may give the engine a speed beyond float's range.
    plain().Engine().SetSpeed(1e300);
    // Speed is a double in the engine and a float at the interface. A value out of range is held
    // to the largest float of the same sign and does not become infinity.
    EXPECT_EQ(GetByName(control, "Speed").u.fltVal, std::numeric_limits<float>::max());
    plain().Engine().SetSpeed(-1e300);
    EXPECT_EQ(GetByName(control, "Speed").u.fltVal, -std::numeric_limits<float>::max());
    Var arg(Int(5));
    HRESULT hr = S_OK;
    // The number is turned into the text "5" and used as a file name. Failure to open it is the
    // method's result, False, while the call itself still returns S_OK.
    EXPECT_EQ(AsText(Call(control, "OpenLeftFile", &arg, 1, &hr)), "False");  // "5", not a file
    EXPECT_EQ(hr, S_OK);
}

// LastError keeps the reason of the engine's last error for the host, in words; it is
// empty until there is one. A name past the path limit fails even before the control has
// a window.
TEST_F(Control, LastErrorTellsTheLastFailureInWords) {
    std::vector<std::string> traced;
    const platform::TraceSink previous =
        platform::SetTraceSink([&](const std::string& line) { traced.push_back(line); });
    EXPECT_EQ(AsText(GetByName(control, "LastError")), "");
    EXPECT_EQ(Get(control, 37).vt, VT_BSTR);
    // 4205 characters in all, past Linux's PATH_MAX of 4096.
    const std::string tooLong = "/" + std::string(4200, 'n') + ".png";
    // The put returns S_OK although the file is refused, so LastError is where a host learns of
    // the failure.
    ASSERT_EQ(PutByName(control, "RightFile", Text(tooLong.c_str())), S_OK);
    EXPECT_EQ(AsText(GetByName(control, "LastError")),
              "the name is longer than the system's path limit");
    EXPECT_EQ(AsText(Get(control, 37)), "the name is longer than the system's path limit")
        << "kept once read";
    // A later put that succeeds does not clear the message; only another error would replace it.
    ASSERT_EQ(PutByName(control, "RightFile", Text("none")), S_OK);
    EXPECT_EQ(AsText(GetByName(control, "LastError")),
              "the name is longer than the system's path limit")
        << "until the next error";
    // The earlier sink goes back before `traced` is destroyed, since the lambda holds a reference
    // to that local.
    platform::SetTraceSink(previous);
    // A host that never reads LastError still leaves the failure in the trace.
    bool said = false;
    for (const std::string& line : traced)
        said = said ||
               line.find("the name is longer than the system's path limit") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(Control, TheFontPropertyTakesAHostsFontAndHearsItsChanges) {
    IDispatch* font = nullptr;
    ASSERT_EQ(DuvuCreateFont("DejaVu Sans Mono", 12.0, &font), S_OK);
    // Set before the font is handed over, so that reading it back later shows the style came along
    // with the face and size.
    ASSERT_EQ(Put(font, duvu::kFontItalic, Bool(true)), S_OK);
    VARIANT given{};
    given.vt = VT_DISPATCH;
    given.u.pdispVal = font;  // Put takes this reference
    // Put sends an object with DISPATCH_PROPERTYPUTREF and releases the given reference when it
    // returns. From here on the control must hold one of its own.
    ASSERT_EQ(PutByName(control, "StatisticsFont", given), S_OK);
    EXPECT_STREQ(plain().Engine().GetStatisticsFontName(), "DejaVu Sans Mono");
    EXPECT_EQ(plain().Engine().GetStatisticsFontHeight(), 16);  // 12 points at 96 dpi
    EXPECT_TRUE(Dirty());

    Var held = GetByName(control, "StatisticsFont");
    EXPECT_EQ(AsText(GetByName(held.u.pdispVal, "Italic")), "True");
    // Cleared so that the flag checked below can only come from the font's own change.
    plain().SetModifiedFlag(false);
    // The size is set on the font object and not on the control. The new height, 24 * 96 / 72 = 32
    // pixels, reaches the engine only because the control listens to the font it holds.
    ASSERT_EQ(Put(held.u.pdispVal, duvu::kFontSize, Double(24.0)), S_OK);
    EXPECT_EQ(plain().Engine().GetStatisticsFontHeight(), 32);
    EXPECT_TRUE(Dirty());
}

// The page's text form of a font, "Face,points", as a stored bag's font is taken; text that
// is no font is a mismatched argument and changes nothing.
TEST_F(Control, TheFontPropertyTakesTheTextFormOfAFont) {
    // The order of the rows matters. The three good ones come first, and every bad one expects the
    // Courier at 16 pixels that the third left behind. Heights are points * 96 / 72, so 9 points
    // give 12 pixels. A space after the comma is allowed.
    const struct {
        const char* text;
        HRESULT hr;
        const char* face;
        int height;  // pixels at 96 dpi
    } cases[] = {
        {"Arial,24", S_OK, "Arial", 32},
        {"DejaVu Sans Mono,9", S_OK, "DejaVu Sans Mono", 12},
        {"Courier, 12", S_OK, "Courier", 16},
        {"no size", DISP_E_TYPEMISMATCH, "Courier", 16},
        {"Arial,", DISP_E_TYPEMISMATCH, "Courier", 16},
        {"Arial,large", DISP_E_TYPEMISMATCH, "Courier", 16},
        {"Arial,-3", DISP_E_TYPEMISMATCH, "Courier", 16},
        {"", DISP_E_TYPEMISMATCH, "Courier", 16},
    };
    const DISPID id = IdOf(control, "StatisticsFont");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        plain().SetModifiedFlag(false);
        Var text(Text(c.text));
        unsigned argError = 99;
        EXPECT_EQ(InvokeRaw(control, id, DISPATCH_PROPERTYPUT, &text, 1, nullptr, &argError), c.hr);
        if (FAILED(c.hr)) {
            EXPECT_EQ(argError, 0u);
        }
        // The control is marked exactly when the text was accepted, so a refused font does not ask
        // the host to save.
        EXPECT_EQ(Dirty(), SUCCEEDED(c.hr));
        EXPECT_STREQ(plain().Engine().GetStatisticsFontName(), c.face);
        EXPECT_EQ(plain().Engine().GetStatisticsFontHeight(), c.height);
        // The engine's face and the font object handed to the host are checked apart, since both
        // must follow the text.
        Var held = GetByName(control, "StatisticsFont");
        EXPECT_EQ(AsText(GetByName(held.u.pdispVal, "Name")), c.face);
    }
    // The text is still a put's value: without its named argument it names nothing to set.
    Var text(Text("Arial,30"));
    // One argument and no named ones. InvokeRaw would add DISPID_PROPERTYPUT by itself, so the
    // parameters are built by hand here.
    DISPPARAMS unnamed = {&text, nullptr, 1, 0};
    EXPECT_EQ(control->Invoke(id, nullptr, 0x409, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr,
                              nullptr),
              DISP_E_PARAMNOTOPTIONAL);
    EXPECT_STREQ(plain().Engine().GetStatisticsFontName(), "Courier");
}

TEST_F(Control, SinksHearEventsAndMayLeaveWhileTheyFire) {
    EventSink second, leaving;
    const std::uint32_t secondCookie = Advise(control, &second);
    const std::uint32_t leavingCookie = Advise(control, &leaving);
    ASSERT_NE(secondCookie, 0u);
    ASSERT_NE(leavingCookie, secondCookie);
    // The sink disconnects itself in the middle of its first event. The others must still be told,
    // and the list of connections must stand being changed while the event is sent.
    leaving.onEvent = [&] { EXPECT_EQ(Unadvise(control, leavingCookie), S_OK); };

    ASSERT_EQ(Put(control, 3, Int(ToInt(EnumFormat::VerticallyCombined))), S_OK);
    ASSERT_EQ(Put(control, 3, Int(ToInt(EnumFormat::Separated))), S_OK);
    EXPECT_EQ(sink.needsResize, 2);
    EXPECT_EQ(second.needsResize, 2);
    // It heard the first format change, left during it, and missed the second.
    EXPECT_EQ(leaving.needsResize, 1);
    EXPECT_EQ(Put(control, 4, Int(ToInt(EnumStereoType::Anagryph))),
              S_OK);  // the stereo method fires nothing
    EXPECT_EQ(sink.needsResize, 2);

    EXPECT_EQ(Unadvise(control, secondCookie), S_OK);
    // A cookie is good for one disconnection; using it again is an error and does not touch the
    // other connections.
    EXPECT_EQ(Unadvise(control, secondCookie), CONNECT_E_NOCONNECTION);
    // Back to the sink's own reference, both for the one disconnected from outside and for the one
    // that left during an event.
    EXPECT_EQ(second.refs(), 1u);
    EXPECT_EQ(leaving.refs(), 1u);

    IDispatch* font = nullptr;
    ASSERT_EQ(DuvuCreateFont("Courier", 10, &font), S_OK);
    font->Release();
    auto* container = Query<IConnectionPointContainer>(control, IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    const DuvuGuid other = {1, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1}};
    // The container offers a connection point for the events interface and answers any other
    // identifier with CONNECT_E_NOCONNECTION.
    EXPECT_EQ(container->FindConnectionPoint(&other, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(&kEventsIid, &point), S_OK);
    DuvuGuid iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_TRUE(DuvuGuidEqual(&iid, &kEventsIid));
    std::uint32_t none = 7;
    EXPECT_EQ(point->Advise(nullptr, &none), E_POINTER);
    point->Release();
    container->Release();
}

TEST_F(Control, ASinkMayReleaseTheControlWhileAnEventFires) {
    EventSink releasing;
    Advise(control, &releasing);
    IDispatch* doomed = control;
    // A null `control` makes TearDown skip its own Unadvise and Release, which would otherwise use
    // an object that is gone.
    control = nullptr;  // the sink holds the last reference the host had
    // TearDown will not disconnect the fixture's sink any more, so it is done here; otherwise the
    // final reference check would depend on the control's end.
    Unadvise(doomed, cookie);
    releasing.onEvent = [&] {
        // The null check keeps a second event from releasing the control twice.
        if (doomed) doomed->Release();
        doomed = nullptr;
    };
    // The host's last reference goes away inside this very call. The control has to stay alive
    // until its Invoke has returned, or the S_OK would come from a destroyed object.
    EXPECT_EQ(Put(doomed, 3, Int(ToInt(EnumFormat::HorizontallyCombined))), S_OK);
    EXPECT_EQ(doomed, nullptr);
    EXPECT_EQ(releasing.needsResize, 1);
}

TEST_F(Control, CallsFromAnotherThreadAreRefused) {
    HRESULT put = S_OK, query = S_OK, find = S_OK;
    std::thread other([&] {
        put = Put(control, 11, Float(4.0f));
        void* out = nullptr;
        query = control->QueryInterface(&IID_IPersistStreamInit, &out);
        auto* container = reinterpret_cast<IConnectionPointContainer*>(out);
        find = container ? S_OK : RPC_E_WRONG_THREAD;
    });
    // The results are read only after the join, so the two threads never touch them at the same
    // time.
    other.join();
    EXPECT_EQ(put, RPC_E_WRONG_THREAD);
    EXPECT_EQ(query, RPC_E_WRONG_THREAD);
    EXPECT_EQ(find, RPC_E_WRONG_THREAD);
    // The refused put changed neither the zoom nor the modified flag; the main thread, which
    // created the control, may look.
    EXPECT_FLOAT_EQ(plain().Engine().GetZoom(), 1.0f);
    EXPECT_FALSE(Dirty());
}

TEST_F(Control, TwoControlsAreIndependent) {
    IDispatch* second = CreateControl();
    EventSink secondSink;
    Advise(second, &secondSink);
    // Each control gets a different change, and each is then checked for the change made to the
    // other, in its values as well as in its events.
    ASSERT_EQ(Put(control, 3, Int(ToInt(EnumFormat::VerticallyCombined))), S_OK);
    ASSERT_EQ(Put(second, 11, Float(0.5f)), S_OK);
    EXPECT_EQ(AsText(Get(second, 3)), "0");
    EXPECT_EQ(AsText(Get(control, 11)), "1");
    EXPECT_EQ(sink.needsResize, 1);
    EXPECT_EQ(secondSink.needsResize, 0);
    EXPECT_NE(&ControlOf(second)->Engine(), &plain().Engine());
    // Reaches zero while the sink is still connected: a connection holds a reference to the sink,
    // but none to the control.
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(secondSink.refs(), 1u);  // the connection went with the control
}

TEST_F(Control, TypeInformationDescribesTheInterface) {
    unsigned count = 0;
    EXPECT_EQ(control->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    // There is one description, at index 0, so index 1 is already out of range.
    EXPECT_EQ(control->GetTypeInfo(1, 0x409, &info), DISP_E_BADINDEX);
    ASSERT_EQ(control->GetTypeInfo(0, 0x409, &info), S_OK);
    const DuvuTypeDesc* type = nullptr;
    ASSERT_EQ(info->GetTypeDesc(&type), S_OK);
    EXPECT_STREQ(type->name, "_DDuovue");
    EXPECT_EQ(type->memberCount, 40u);  // 30 properties and 10 methods
    EXPECT_TRUE(type->flags & DUVU_TYPEFLAG_HIDDEN);
    const DuvuMemberDesc* member = nullptr;
    // Appended after every older member, whose numbers stay.
    const struct {
        DISPID id;
        const char* name;
        std::uint16_t vt;
    } appended[] = {{38, "AnaglyphMethod", VT_I4}, {39, "ScreenAligned", VT_BOOL}};
    for (const auto& c : appended) {
        // The numbers are fixed in the test because hosts may call by DISPID alone; renumbering a
        // member would break them without any error at build time.
        ASSERT_EQ(info->GetMemberOfId(c.id, &member), S_OK) << c.name;
        EXPECT_STREQ(member->name, c.name);
        EXPECT_EQ(member->vt, c.vt) << c.name;
    }
    ASSERT_EQ(info->GetMemberOfId(35, &member), S_OK);
    EXPECT_STREQ(member->name, "SetPosition");
    ASSERT_EQ(member->paramCount, 1u);
    EXPECT_STREQ(member->params[0].name, "position");
    // The parameter is declared as a float, which is the type Invoke converts a caller's argument
    // to.
    EXPECT_EQ(member->params[0].vt, VT_R4);
    ASSERT_EQ(info->GetMemberOfId(3, &member), S_OK);
    EXPECT_STREQ(member->typeName, "EnumFormat");

    ITypeLib* lib = nullptr;
    unsigned index = 99;
    ASSERT_EQ(info->GetContainingTypeLib(&lib, &index), S_OK);
    EXPECT_EQ(index, 3u);
    const DuvuLibDesc* desc = nullptr;
    ASSERT_EQ(lib->GetLibDesc(&desc), S_OK);
    EXPECT_STREQ(desc->name, "DUOVUELib");
    EXPECT_EQ(desc->majorVersion, 1);
    EXPECT_EQ(desc->minorVersion, 0);
    EXPECT_EQ(desc->lcid, 0x409u);
    ITypeInfo* stereo = nullptr;
    ASSERT_EQ(lib->GetTypeInfo(1, &stereo), S_OK);
    const char* names[] = {"anagryph"};
    DISPID value = -1;
    // On an enumeration the lookup returns the constant's value and not a member number. It
    // ignores case here too.
    EXPECT_EQ(stereo->GetIDsOfNames(names, 1, &value), S_OK);
    EXPECT_EQ(value, ToInt(EnumStereoType::Anagryph));
    stereo->Release();
    // Starts as a valid pointer, borrowed and not counted, so that the null found afterwards shows
    // the failed call cleared it.
    ITypeInfo* none = info;
    EXPECT_EQ(lib->GetTypeInfo(6, &none), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(none, nullptr);
    ITypeInfo* events = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(&kEventsIid, &events), S_OK);
    const DuvuTypeDesc* eventType = nullptr;
    events->GetTypeDesc(&eventType);
    EXPECT_STREQ(eventType->members[0].name, "NeedsResize");
    // Each ITypeInfo and ITypeLib received above is a counted reference and is released. The
    // descriptions they hand out are plain pointers and are not.
    events->Release();
    lib->Release();
    info->Release();
}

// Automation's rules, as the platform's own dispatch keeps them: a put carries its value as the
// named argument DISPID_PROPERTYPUT, and a method runs only when it is called.
TEST_F(Control, InvokeKeepsAutomationsRulesForPutsAndMethods) {
    Var zoom(Float(2.0f));
    // 0 is the DISPID of a first parameter. It stands here for a named argument that is valid
    // elsewhere but does not mark the value of a put.
    DISPID putId = DISPID_PROPERTYPUT, otherId = 0;
    const DISPID kZoom = IdOf(control, "Zoom"), kPlay = IdOf(control, "Play"),
                 kGetPosition = IdOf(control, "GetPosition");
    // The argument count is judged before the names: a put with no value is a bad count, and only
    // one that has a value can lack its name. Get and call flags together are accepted for members
    // of both kinds, since a script often cannot tell them apart.
    const struct {
        const char* what;
        DISPID id;
        std::uint16_t flags;
        unsigned count;
        DISPID* named;
        unsigned namedCount;
        HRESULT hr;
    } cases[] = {
        {"put without its named argument", kZoom, DISPATCH_PROPERTYPUT, 1, nullptr, 0,
         DISP_E_PARAMNOTOPTIONAL},
        {"put with no value at all", kZoom, DISPATCH_PROPERTYPUT, 0, nullptr, 0,
         DISP_E_BADPARAMCOUNT},
        {"put with another named argument", kZoom, DISPATCH_PROPERTYPUT, 1, &otherId, 1,
         DISP_E_PARAMNOTFOUND},
        {"method read as a property", kPlay, DISPATCH_PROPERTYGET, 0, nullptr, 0,
         DISP_E_MEMBERNOTFOUND},
        {"function read as a property", kGetPosition, DISPATCH_PROPERTYGET, 0, nullptr, 0,
         DISP_E_MEMBERNOTFOUND},
        {"put as it should be", kZoom, DISPATCH_PROPERTYPUT, 1, &putId, 1, S_OK},
        {"method called", kPlay, DISPATCH_METHOD, 0, nullptr, 0, S_OK},
        {"method called as a get too", kGetPosition, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0,
         nullptr, 0, S_OK},
        {"property read as a get or call", kZoom, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0,
         nullptr, 0, S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each row, because the one valid put moves the zoom from 1 to 2 partway
        // through the table.
        const float before = plain().Engine().GetZoom();
        Var result;
        DISPPARAMS params = {c.count ? &zoom : nullptr, c.named, c.count, c.namedCount};
        EXPECT_EQ(
            control->Invoke(c.id, nullptr, 0x409, c.flags, &params, &result, nullptr, nullptr),
            c.hr);
        // A refused put leaves the value as it was.
        if (FAILED(c.hr)) {
            EXPECT_FLOAT_EQ(plain().Engine().GetZoom(), before);
        }
    }
    EXPECT_FLOAT_EQ(plain().Engine().GetZoom(), 2.0f);
}

// The name labels failures, and for the library's own types it is also what the answering type is
// compared with.
struct NamedGuid {
    std::string name;
    DuvuGuid guid;
};

// Every GUID the hosts' header defines, read from the header itself.
std::vector<NamedGuid> HeaderGuids() {
    std::vector<NamedGuid> guids;
    const std::string text = ReadFile(DUVU_HEADER_PATH);
    // Captures the identifier and then exactly eleven numbers, each in hexadecimal or a plain 0,
    // with any spacing, so a definition may run over several lines.
    const std::regex define(
        "DUVU_DEFINE_GUID\\(\\s*(\\w+)\\s*,((?:\\s*0x[0-9A-Fa-f]+\\s*,?|\\s*0\\s*,?){11})\\)");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), define);
         m != std::sregex_iterator(); ++m) {
        std::vector<unsigned long> v;
        std::stringstream fields((*m)[2].str());
        // Base 0 lets stoul read both the 0x form and the plain 0, and it skips the spaces and
        // line breaks left before a number.
        for (std::string field; std::getline(fields, field, ',');)
            v.push_back(std::stoul(field, nullptr, 0));
        // The pattern treats commas as optional, so a match may split into fewer than eleven
        // fields. Such a match is passed over, which keeps the indexing below in range.
        if (v.size() != 11) continue;
        DuvuGuid g{static_cast<std::uint32_t>(v[0]),
                   static_cast<std::uint16_t>(v[1]),
                   static_cast<std::uint16_t>(v[2]),
                   {}};
        // The first three numbers filled the 32-bit and the two 16-bit parts; numbers 3 to 10 are
        // the eight single bytes.
        for (int i = 0; i < 8; ++i) g.data4[i] = static_cast<std::uint8_t>(v[3 + i]);
        guids.push_back({(*m)[1].str(), g});
    }
    return guids;
}

// Hosts store these identifiers; each names exactly one thing, so that asking for one never
// answers with another.
TEST(Identifiers, EveryGuidOfTheTypeLibraryAndTheHeaderIsDistinct) {
    std::vector<NamedGuid> all = HeaderGuids();
    // Guards against passing on an empty list, as would happen if the header could not be read or
    // its macro changed its form.
    ASSERT_GE(all.size(), 14u) << "the header's GUIDs were not found";
    const DuvuLibDesc& lib = DuovueTypeLibrary();
    all.push_back({lib.name, lib.guid});
    for (unsigned i = 0; i < lib.typeCount; ++i)
        all.push_back({lib.types[i].name, lib.types[i].guid});
    // Compares each pair once and no entry with itself. The pair's names go into the message, so a
    // clash tells which two identifiers share a value.
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size(); ++b)
            EXPECT_FALSE(DuvuGuidEqual(&all[a].guid, &all[b].guid))
                << all[a].name << " and " << all[b].name;

    // The library answers a GUID with its own type or not at all.
    ITypeLib* typeLib = nullptr;
    ASSERT_EQ(duvu::CreateTypeLib(&lib, &typeLib), S_OK);
    for (const NamedGuid& g : all) {
        SCOPED_TRACE(g.name);
        ITypeInfo* info = nullptr;
        const HRESULT hr = typeLib->GetTypeInfoOfGuid(&g.guid, &info);
        if (FAILED(hr)) {
            // GUIDs that belong to no type in the library, such as the header's interface
            // identifiers, must end here. No type information came back, so there is nothing to
            // release.
            EXPECT_EQ(hr, TYPE_E_ELEMENTNOTFOUND);
            continue;
        }
        const DuvuTypeDesc* desc = nullptr;
        ASSERT_EQ(info->GetTypeDesc(&desc), S_OK);
        // An answer must carry the name that was stored with the GUID, so a lookup returning some
        // other type fails.
        EXPECT_EQ(g.name, desc->name);
        info->Release();
    }
    typeLib->Release();
}

}  // namespace
