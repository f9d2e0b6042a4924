// The object runtime through its own interfaces, as a host uses it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

#include "control/runtime/ColorTranslate.h"
#include "control/runtime/Duvu.h"
#include "control/runtime/Font.h"
#include "control/runtime/Registry.h"
#include "testkit/TestSupport.h"
#include "tests/control/ControlTestSupport.h"

// Drives the object runtime through its exported C functions, interface pointers and registry
// classes, and checks the status code and the resulting value of calls. Most tests are tables: a
// row holds an input with its expected outcome, and one loop runs them. Objects come from a create
// function as interface pointers, are used through `Invoke`, `Read` or `Write`, and are given up
// with `Release`, whose returned count is itself checked in places. The registry tests share a
// fixture, since registration, lookup and creation meet only in the one file on disk. The two
// symbols declared here come from C code and let the C view of the status codes be compared with
// the C++ one.
extern "C" const HRESULT kStatusCodesInC[];
extern "C" const unsigned kStatusCodesInCCount;

namespace {

using controltest::Bool;
using controltest::Double;
using controltest::Float;
using controltest::Int;
using controltest::Text;

// Printing gives upper-case digits, while parsing takes either case, so the lower-case text must
// yield the same GUID. The last eight bytes print as two groups: 01 23 becomes `0123` and the rest
// becomes `456789ABCDEF`.
TEST(Guid, PrintsAndParsesTheBracedForm) {
    const DuvuGuid guid = {
        0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    char text[DUVU_GUID_TEXT];
    DuvuGuidToString(&guid, text);
    EXPECT_STREQ(text, "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    DuvuGuid back{};
    ASSERT_TRUE(DuvuGuidFromString("{12345678-9abc-def0-0123-456789abcdef}", &back));
    EXPECT_TRUE(DuvuGuidEqual(&guid, &back));

    // Each entry breaks one rule: empty, no braces, no closing brace, text after the brace, a
    // digit that is not hexadecimal, a wrong separator, a dash one place early, and a null
    // pointer.
    const char* refused[] = {
        "",
        "12345678-9ABC-DEF0-0123-456789ABCDEF",
        "{12345678-9ABC-DEF0-0123-456789ABCDEF",
        "{12345678-9ABC-DEF0-0123-456789ABCDEF}x",
        "{12345678-9ABC-DEF0-0123-456789ABCDEG}",
        "{12345678+9ABC-DEF0-0123-456789ABCDEF}",
        "{1234567-89ABC-DEF0-0123-456789ABCDEF}",
        nullptr,
    };
    for (const char* t : refused) EXPECT_FALSE(DuvuGuidFromString(t, &back)) << (t ? t : "null");
}

// A host in C gets the very values the runtime returns: both expand the one list.
TEST(StatusCodes, AHostInCSeesTheValuesOfTheRuntime) {
    struct Code {
        const char* name;
        HRESULT value;
    };
    // The include expands to one row per status code. `#name` gives the spelling for failure
    // messages, and the bare `name` gives the value C++ code gets when it uses that code; the
    // list's own `value` is not used here.
    const Code inCpp[] = {
#define DUVU_STATUS(name, value) {#name, name},
#include "platform/StatusCodes.h"
#undef DUVU_STATUS
    };
    // This has to be an ASSERT: the loop below indexes both arrays with one counter, so unequal
    // lengths would read past the end of the shorter one.
    ASSERT_EQ(kStatusCodesInCCount, std::size(inCpp));
    for (unsigned i = 0; i < kStatusCodesInCCount; ++i)
        EXPECT_EQ(kStatusCodesInC[i], inCpp[i].value) << inCpp[i].name;
    EXPECT_TRUE(FAILED(E_FAIL));
    // S_FALSE differs from S_OK yet counts as success, so callers that must tell them apart have
    // to compare with S_OK rather than use SUCCEEDED.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

// One conversion and its outcome. A non-null `text` selects the string comparison; otherwise a
// successful row is compared through `number`. Rows that fail use neither.
struct Coercion {
    VARIANT from;
    std::uint16_t to;
    HRESULT hr;
    double number;     // expected numeric value, when hr is S_OK and `to` is numeric
    const char* text;  // expected text, when `to` is VT_BSTR
};

TEST(Variant, CoercesAsAutomationDoes) {
    // The overflow rows lie outside the target's range: 70000 is above the 32767 of VT_I2, -1 is
    // below zero for VT_UI4, and 1e300 is beyond a float. Text may have blanks around the number
    // but must be a number as a whole, with a point for the decimal. True is -1, so any nonzero
    // number or numeric text such as "2" turns into -1 as VT_BOOL. An empty VARIANT converts to 0
    // or to the empty string, whereas empty text is no number and is a type mismatch.
    const Coercion cases[] = {
        {Int(5), VT_R8, S_OK, 5.0, nullptr},
        {Double(2.5), VT_I4, S_OK, 2.0, nullptr},  // halves go to even
        {Double(3.5), VT_I4, S_OK, 4.0, nullptr},
        {Double(-2.5), VT_I4, S_OK, -2.0, nullptr},
        {Double(1e12), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
        {Double(1e300), VT_R4, DISP_E_OVERFLOW, 0, nullptr},
        {Int(-1), VT_UI4, DISP_E_OVERFLOW, 0, nullptr},
        {Int(70000), VT_I2, DISP_E_OVERFLOW, 0, nullptr},
        {Text("1.5"), VT_R4, S_OK, 1.5, nullptr},
        {Text("  42 "), VT_I4, S_OK, 42.0, nullptr},
        {Text("-7"), VT_I4, S_OK, -7.0, nullptr},
        {Text("abc"), VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Text(""), VT_R8, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Text("1,5"), VT_R8, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Text("nan"), VT_R8, DISP_E_TYPEMISMATCH, 0, nullptr},
        {Text("True"), VT_BOOL, S_OK, -1.0, nullptr},
        {Text("false"), VT_BOOL, S_OK, 0.0, nullptr},
        {Text("2"), VT_BOOL, S_OK, -1.0, nullptr},
        {Int(3), VT_BOOL, S_OK, -1.0, nullptr},
        {Int(0), VT_BOOL, S_OK, 0.0, nullptr},
        {Bool(true), VT_I4, S_OK, -1.0, nullptr},
        {VARIANT{}, VT_I4, S_OK, 0.0, nullptr},
        {VARIANT{}, VT_BSTR, S_OK, 0, ""},
        {Int(12), VT_BSTR, S_OK, 0, "12"},
        {Float(0.1f), VT_BSTR, S_OK, 0, "0.1"},
        {Double(0.6), VT_BSTR, S_OK, 0, "0.6"},
        {Bool(false), VT_BSTR, S_OK, 0, "False"},
    };
    for (const Coercion& c : cases) {
        VARIANT out;
        DuvuVariantInit(&out);
        // The rows are const, so a local goes through the conversion and is the one cleared at the
        // end of the pass.
        VARIANT from = c.from;
        HRESULT hr = DuvuVariantChangeType(&out, &from, c.to);
        EXPECT_EQ(hr, c.hr) << "from vt " << c.from.vt << " to " << c.to;
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(out.vt, c.to);
            if (c.text) {
                EXPECT_STREQ(out.u.strVal, c.text);
            } else {
                // Reading the result back as VT_R8 lets one comparison serve all numeric targets,
                // whichever union member holds the value. A VT_BOOL true comes back as -1.0, and
                // 1.5 is exact in a float, so widening it adds no error.
                VARIANT number;
                DuvuVariantInit(&number);
                ASSERT_EQ(DuvuVariantChangeType(&number, &out, VT_R8), S_OK);
                EXPECT_DOUBLE_EQ(number.u.dblVal, c.number) << "from vt " << c.from.vt;
            }
        } else {
            // A failed conversion leaves the target empty, so a caller can clear it on either
            // path.
            EXPECT_EQ(out.vt, VT_EMPTY);
        }
        DuvuVariantClear(&out);
        DuvuVariantClear(&from);
    }
}

// The refusals differ: a type the runtime does not carry gives DISP_E_BADVARTYPE, even though the
// target type is valid, and a null VARIANT pointer gives E_POINTER. A null string inside a VT_BSTR
// is neither, and converts to real empty text that can be read through `strVal`.
TEST(Variant, UnknownTypesAndNullPointersAreRefused) {
    VARIANT odd;
    DuvuVariantInit(&odd);
    odd.vt = 0x4000 | VT_I4;  // by-reference values are not carried
    VARIANT out;
    DuvuVariantInit(&out);
    EXPECT_EQ(DuvuVariantChangeType(&out, &odd, VT_I4), DISP_E_BADVARTYPE);
    EXPECT_EQ(DuvuVariantChangeType(nullptr, &odd, VT_I4), E_POINTER);
    EXPECT_EQ(DuvuVariantClear(nullptr), E_POINTER);
    VARIANT nullText;
    DuvuVariantInit(&nullText);
    nullText.vt = VT_BSTR;  // a null string is the empty string
    ASSERT_EQ(DuvuVariantChangeType(&out, &nullText, VT_BSTR), S_OK);
    EXPECT_STREQ(out.u.strVal, "");
    DuvuVariantClear(&out);
}

TEST(ColorTranslate, ResolvesSystemColoursAndRefusesWhatNamesNone) {
    // The top byte picks the meaning. With 0x00 or 0x02 the low 24 bits are the colour itself,
    // with no bytes swapped. With 0x80 the low part is a system colour index, of which 0x1E is
    // still accepted and 0x1F is refused. The top bytes 0x01 and 0xFF are refused.
    const struct {
        OLE_COLOR given;
        HRESULT hr;
        std::uint32_t rgb;
    } cases[] = {
        {0x00123456, S_OK, 0x123456},  {0x02123456, S_OK, 0x123456},
        {0x80000005, S_OK, 0xFFFFFF},  // window background
        {0x80000008, S_OK, 0x000000},  // window text
        {0x8000001E, S_OK, 0xD8E9EC},  {0x8000001F, E_INVALIDARG, 0},
        {0x01000003, E_INVALIDARG, 0}, {0xFF000000, E_INVALIDARG, 0},
    };
    for (const auto& c : cases) {
        // Starts from a value that no row expects. With zero here, the window text row, which
        // expects 0x000000, would pass even if nothing had been written.
        std::uint32_t rgb = 0xDEADBEEF;
        EXPECT_EQ(duvu::TranslateColor(c.given, rgb), c.hr) << std::hex << c.given;
        if (c.hr == S_OK) {
            EXPECT_EQ(rgb, c.rgb) << std::hex << c.given;
        }
    }
}

TEST(Font, PropertiesByNameAndStandardDispid) {
    IDispatch* font = nullptr;
    ASSERT_EQ(DuvuCreateFont("Courier", 16.0, &font), S_OK);
    // Wrapping the expected name in `std::string` makes this compare characters, not pointers.
    EXPECT_EQ(controltest::GetByName(font, "name").u.strVal, std::string("Courier"));
    EXPECT_DOUBLE_EQ(controltest::Get(font, duvu::kFontSize).u.dblVal, 16.0);
    // Bold and weight are two views of one state: setting bold to true shows up as weight 700.
    EXPECT_EQ(controltest::Put(font, duvu::kFontBold, Bool(true)), S_OK);
    EXPECT_EQ(controltest::Get(font, duvu::kFontWeight).u.iVal, 700);
    // The put coerces its argument, so the text "9.5" is stored as the number 9.5. A size of -1
    // converts but is out of range, hence E_INVALIDARG, while "big" does not convert at all, hence
    // DISP_E_TYPEMISMATCH. The read after them shows that a refused put keeps the old size.
    EXPECT_EQ(controltest::Put(font, duvu::kFontSize, Text("9.5")), S_OK);
    EXPECT_DOUBLE_EQ(controltest::Get(font, duvu::kFontSize).u.dblVal, 9.5);
    EXPECT_EQ(controltest::Put(font, duvu::kFontSize, Double(-1.0)), E_INVALIDARG);
    EXPECT_EQ(controltest::Put(font, duvu::kFontSize, Text("big")), DISP_E_TYPEMISMATCH);
    EXPECT_DOUBLE_EQ(controltest::Get(font, duvu::kFontSize).u.dblVal, 9.5);
    EXPECT_EQ(controltest::Put(font, 99, Int(1)), DISP_E_MEMBERNOTFOUND);

    // Reads the same font as one plain struct, which must agree with the properties set above one
    // by one.
    duvu::FontDescription read;
    ASSERT_EQ(duvu::ReadFontDescription(font, {}, read), S_OK);
    EXPECT_EQ(read.name, "Courier");
    EXPECT_EQ(read.weight, 700);
    EXPECT_DOUBLE_EQ(read.points, 9.5);
    font->Release();
}

TEST(Font, PointsBecomePixelsAt96DotsPerInch) {
    const struct {
        double points;
        int pixels;
    } cases[] = {{12.0, 16}, {16.0, 21}, {7.5, 10}, {0.0, 0}, {-3.0, 0}, {1e9, 13333}};
    for (const auto& c : cases)
        EXPECT_EQ(duvu::PixelHeightFromPoints(c.points), c.pixels) << c.points;
}

TEST(Apartment, CallsFromAnotherThreadAreRefusedAndChangeNothing) {
    IDispatch* font = nullptr;
    ASSERT_EQ(DuvuCreateFont("Courier", 16.0, &font), S_OK);
    // The starting values differ from the expected results, so a pass means the calls on the other
    // thread really returned these codes and this count.
    HRESULT put = S_OK, query = S_OK;
    std::uint32_t refs = 99;
    std::thread other([&] {
        VARIANT size = Double(30.0);
        // A property put passes its new value as a named argument with the id DISPID_PROPERTYPUT,
        // which is why both counts in `params` are 1.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {&size, &named, 1, 1};
        put = font->Invoke(duvu::kFontSize, nullptr, 0x409, DISPATCH_PROPERTYPUT, &params, nullptr,
                           nullptr, nullptr);
        void* unknown = nullptr;
        query = font->QueryInterface(&IID_IUnknown, &unknown);
        refs = font->Release();
    });
    // The join must come before the checks: the thread writes these locals by reference, and only
    // after the join are its writes complete and visible here.
    other.join();
    EXPECT_EQ(put, RPC_E_WRONG_THREAD);
    EXPECT_EQ(query, RPC_E_WRONG_THREAD);
    // A refused `Release` can only return a count, not an error, so 0 here does not mean the font
    // is gone. The calls below still use it.
    EXPECT_EQ(refs, 0u);
    EXPECT_DOUBLE_EQ(controltest::Get(font, duvu::kFontSize).u.dblVal, 16.0);
    EXPECT_EQ(font->Release(), 0u);  // the other thread's release did not count
}

TEST(Storage, PropertyBagCoercesOnReadAndMatchesNamesWithoutCase) {
    IPropertyBag* bag = nullptr;
    ASSERT_EQ(DuvuCreatePropertyBag(&bag), S_OK);
    VARIANT value = Text("2.5");
    ASSERT_EQ(bag->Write("Zoom", &value), S_OK);
    // The source is cleared before anything is read, so the bag has to keep the text itself rather
    // than lean on the caller's VARIANT.
    DuvuVariantClear(&value);
    VARIANT read;
    DuvuVariantInit(&read);
    // `vt` is an input to `Read`: it names the type the caller wants, and the stored text "2.5" is
    // coerced to it. It must be set again before each read that wants another type.
    read.vt = VT_R4;
    ASSERT_EQ(bag->Read("ZOOM", &read, nullptr), S_OK);
    EXPECT_EQ(read.vt, VT_R4);
    EXPECT_FLOAT_EQ(read.u.fltVal, 2.5f);
    read.vt = VT_I4;
    EXPECT_EQ(bag->Read("Zoom", &read, nullptr), S_OK);  // 2.5 rounds to 2
    EXPECT_EQ(read.u.lVal, 2);
    read.vt = VT_EMPTY;
    EXPECT_FAILED(bag->Read("Missing", &read, nullptr));
    EXPECT_EQ(bag->Read(nullptr, &read, nullptr), E_POINTER);
    EXPECT_EQ(bag->Release(), 0u);
}

TEST(Storage, StreamReadsBackWhatWasWrittenAndStopsAtTheEnd) {
    IStream* stream = nullptr;
    ASSERT_EQ(DuvuCreateStream(nullptr, 0, &stream), S_OK);
    ASSERT_EQ(stream->Write("abcdef", 6, nullptr), S_OK);
    char buffer[8] = {};
    std::uint32_t done = 0;
    // No seek is needed between writing and reading: the first read starts at "a" although the
    // write has just ended after "f".
    EXPECT_EQ(stream->Read(buffer, 4, &done), S_OK);
    EXPECT_EQ(done, 4u);
    // Two bytes are left when four are asked for. A short read still delivers them and says so
    // with S_FALSE, so a caller must go by `done`, not by the size it asked for.
    EXPECT_EQ(stream->Read(buffer, 4, &done), S_FALSE);
    EXPECT_EQ(done, 2u);
    // Only the first two bytes belong to this read, so the string is built with an explicit
    // length.
    EXPECT_EQ(std::string(buffer, 2), "ef");
    stream->Release();
}

TEST(Storage, AFileStreamWritesAFileAndReadsItBackAndRefusesWhatIsNoRegularFile) {
    testsupport::TempDir dir;
    const std::string path = dir.File("stream");
    IStream* stream = nullptr;
    // The second argument is 1 to open for writing and 0 to open for reading.
    ASSERT_EQ(DuvuCreateFileStream(path.c_str(), 1, &stream), S_OK);
    std::uint32_t done = 0;
    ASSERT_EQ(stream->Write("abcdef", 6, &done), S_OK);
    EXPECT_EQ(done, 6u);
    // The count of 0 shows this was the last reference, so the writer is finished with the file
    // before it is opened again for reading.
    EXPECT_EQ(stream->Release(), 0u);
    ASSERT_EQ(DuvuCreateFileStream(path.c_str(), 0, &stream), S_OK);
    char buffer[8] = {};
    EXPECT_EQ(stream->Read(buffer, 8, &done), S_FALSE);
    EXPECT_EQ(std::string(buffer, done), "abcdef");
    EXPECT_EQ(stream->Write("x", 1, &done), STG_E_WRITEFAULT);  // opened for reading
    EXPECT_EQ(stream->Release(), 0u);

    // A pipe nobody writes to is refused at once rather than holding the host.
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Names that do not lead to a file give E_FILE_NOT_FOUND; a folder, a device and a pipe exist
    // but are not regular files and give E_INVALIDARG. The last row shows that opening for writing
    // does not create the folders above the file.
    const struct {
        std::string path;
        int forWriting;
        HRESULT hr;
    } refused[] = {
        {dir.File("missing"), 0, E_FILE_NOT_FOUND},
        {dir.path().string(), 0, E_INVALIDARG},
        {"/dev/zero", 0, E_INVALIDARG},
        {fifo, 0, E_INVALIDARG},
        {dir.File("no/such/folder"), 1, E_FILE_NOT_FOUND},
    };
    for (const auto& r : refused) {
        // A non-null pointer that is never followed. It makes the check below prove that a failed
        // create resets the caller's pointer to null.
        stream = reinterpret_cast<IStream*>(&dir);
        EXPECT_EQ(DuvuCreateFileStream(r.path.c_str(), r.forWriting, &stream), r.hr) << r.path;
        EXPECT_EQ(stream, nullptr) << r.path;
    }
    EXPECT_EQ(DuvuCreateFileStream(nullptr, 0, &stream), E_POINTER);
}

TEST(Font, TheTextFormIsFaceCommaPointsWithAPointForTheDecimal) {
    // The last comma separates face from size, so "Face, with comma,8" keeps its first comma in
    // the name, and "Arial,9,5x" fails because "5x" is no number. Blanks around either part are
    // dropped. The size must be above 0 and at most 10000, and an empty face is refused.
    const struct {
        const char* text;
        const char* name;  // null: refused
        double points;
    } cases[] = {
        {"Arial,20", "Arial", 20.0},
        {"DejaVu Sans, 9.5", "DejaVu Sans", 9.5},
        {"  Courier  ,  12  ", "Courier", 12.0},
        {"Face, with comma,8", "Face, with comma", 8.0},
        {"Arial,10000", "Arial", 10000.0},
        {"Arial", nullptr, 0},
        {"Arial,", nullptr, 0},
        {",12", nullptr, 0},
        {"Arial,0", nullptr, 0},
        {"Arial,-4", nullptr, 0},
        {"Arial,10001", nullptr, 0},
        {"Arial,9,5x", nullptr, 0},
        {"Arial,12pt", nullptr, 0},
        {"Arial,nan", nullptr, 0},
    };
    for (const auto& c : cases) {
        IDispatch* font = nullptr;
        const HRESULT hr = DuvuCreateFontFromText(c.text, &font);
        if (!c.name) {
            EXPECT_EQ(hr, DISP_E_TYPEMISMATCH) << c.text;
            EXPECT_EQ(font, nullptr) << c.text;
            continue;
        }
        ASSERT_EQ(hr, S_OK) << c.text;
        duvu::FontDescription read;
        ASSERT_EQ(duvu::ReadFontDescription(font, {}, read), S_OK);
        EXPECT_EQ(read.name, c.name) << c.text;
        EXPECT_DOUBLE_EQ(read.points, c.points) << c.text;
        font->Release();
    }
    IDispatch* font = nullptr;
    EXPECT_EQ(DuvuCreateFontFromText(nullptr, &font), E_POINTER);
}

// The registry file lives in a temporary XDG data folder for each of these tests.
class RegistryFile : public ::testing::Test {
  protected:
    controltest::ScopedDataHome home;
};

TEST_F(RegistryFile, ParsesKeysAndDropsWhatIsNotAnEntry) {
    // Three entries survive: `A\B`, whose carriage return is dropped, `A\C`, which is split at its
    // first equals sign and so keeps "x=y", and `Empty`, which is valid with no value. The
    // comment, the line without an equals sign, the line without a key and the 5000-character key
    // are left out.
    duvu::Registry r =
        duvu::Registry::Parse("# comment\nA\\B=1\r\nno equals sign\n=no key\nA\\C=x=y\n\nEmpty=\n" +
                              std::string(5000, 'k') + "=long\n");
    ASSERT_NE(r.Get("a\\b"), nullptr);
    EXPECT_EQ(*r.Get("A\\B"), "1");
    EXPECT_EQ(*r.Get("A\\C"), "x=y");
    EXPECT_EQ(*r.Get("Empty"), "");
    EXPECT_EQ(r.Size(), 3u);
    // Writing the registry out and parsing it again must give identical text, or repeated load and
    // save would alter the file.
    duvu::Registry again = duvu::Registry::Parse(r.Text());
    EXPECT_EQ(again.Text(), r.Text());
    // Names match without regard to case, so removing "a" takes both `A\B` and `A\C` and leaves
    // `Empty`.
    r.RemoveTree("a");
    EXPECT_EQ(r.Size(), 1u);
    // `Set` refuses what the line format cannot hold: an equals sign would end the key early, and
    // a line break would split the value into a second line.
    EXPECT_FALSE(r.Set("bad=key", "v"));
    EXPECT_FALSE(r.Set("key", "line\nbreak"));
}

TEST_F(RegistryFile, RegisteringIsIdempotentAndUnregisteringRemovesEveryEntry) {
    const DuvuGuid clsid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    duvu::ClassRegistration entry = {
        clsid, "Test.Thing.1", "Test Thing", "/opt/thing.so", "Apartment", 0x20191, "1.0",
        clsid, true,           true};
    ASSERT_EQ(duvu::RegisterClassEntries(entry), S_OK);
    std::string first = controltest::ReadFile(duvu::Registry::FilePath());
    ASSERT_EQ(duvu::RegisterClassEntries(entry), S_OK);
    EXPECT_EQ(controltest::ReadFile(duvu::Registry::FilePath()), first);
    // Numbers are stored in decimal: 0x20191 is 131072 + 401 = 131473.
    EXPECT_NE(first.find("\\MiscStatus=131473"), std::string::npos);

    DuvuGuid found{};
    ASSERT_EQ(DuvuCLSIDFromProgID("test.thing.1", &found), S_OK);
    EXPECT_TRUE(DuvuGuidEqual(&found, &clsid));
    EXPECT_EQ(duvu::ModulePathOfClass(duvu::Registry::Load(), clsid), "/opt/thing.so");

    ASSERT_EQ(duvu::UnregisterClassEntries(clsid, "Test.Thing.1"), S_OK);
    // Unregistering again, with nothing left to remove, still succeeds.
    ASSERT_EQ(duvu::UnregisterClassEntries(clsid, "Test.Thing.1"), S_OK);
    EXPECT_EQ(DuvuCLSIDFromProgID("Test.Thing.1", &found), CO_E_CLASSSTRING);
    EXPECT_EQ(duvu::Registry::Load().Size(), 0u);

    // Only the path changes from the entry that was accepted above, so the refusal is down to the
    // path not being absolute.
    entry.modulePath = "relative/thing.so";
    EXPECT_EQ(duvu::RegisterClassEntries(entry), E_INVALIDARG);
}

TEST_F(RegistryFile, AHostileFileIsNeverTrustedToLoadAModule) {
    // The GUID written in the files below is this one in text form: bytes 4 and 5 make `0405`, the
    // other six `060708090A0B`. Keep them in step; otherwise the class would simply not be found
    // and the path checks would no longer be exercised.
    const DuvuGuid clsid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // In turn: a relative path, an absolute path with no file, a folder, and bytes that form no
    // entry. All four must end as "class not registered".
    const char* files[] = {
        "CLSID\\{00000001-0002-0003-0405-060708090A0B}\\InprocServer32=thing.so\n",
        "CLSID\\{00000001-0002-0003-0405-060708090A0B}\\InprocServer32=/nonexistent/thing.so\n",
        "CLSID\\{00000001-0002-0003-0405-060708090A0B}\\InprocServer32=/tmp\n",
        "\x01\x02\xff garbage",
    };
    for (const char* text : files) {
        controltest::WriteFile(duvu::Registry::FilePath(), text);
        void* object = nullptr;
        EXPECT_EQ(DuvuCreateInstance(&clsid, &IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
        EXPECT_EQ(object, nullptr);
    }
    // A corrupt file is rewritten whole by the next registration.
    duvu::ClassRegistration entry = {clsid,       "Test.Thing.1", "Test Thing", "/opt/thing.so",
                                     "Apartment", 0x20191,        "1.0",        clsid,
                                     false,       false};
    ASSERT_EQ(duvu::RegisterClassEntries(entry), S_OK);
    EXPECT_EQ(controltest::ReadFile(duvu::Registry::FilePath()).find("garbage"), std::string::npos);
}

// Something other than a file at the registry's name (a pipe nobody writes to would hold every
// reader for ever) reads as an empty registry, and a registration puts a file in its place.
TEST_F(RegistryFile, APipeAtTheRegistrysNameReadsAsEmptyAndIsReplaced) {
    const DuvuGuid clsid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    const std::string path = duvu::Registry::FilePath();
    // `mkfifo` does not create folders, so the registry's own folder has to exist first.
    ASSERT_EQ(::mkdir((home.path() + "/duvu").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    DuvuGuid found{};
    EXPECT_EQ(DuvuCLSIDFromProgID("Test.Thing.1", &found), CO_E_CLASSSTRING);
    void* object = nullptr;
    EXPECT_EQ(DuvuCreateInstance(&clsid, &IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(duvu::Registry::Load().Size(), 0u);
    duvu::ClassRegistration entry = {clsid,       "Test.Thing.1", "Test Thing", "/opt/thing.so",
                                     "Apartment", 0x20191,        "1.0",        clsid,
                                     false,       false};
    ASSERT_EQ(duvu::RegisterClassEntries(entry), S_OK);
    // `stat` looks at the name without opening it, so this check cannot block even if the pipe
    // were still there.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(DuvuCLSIDFromProgID("Test.Thing.1", &found), S_OK);
}

TEST_F(RegistryFile, AFolderThatCannotBeWrittenFailsTheRegistration) {
    const DuvuGuid clsid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // The registry's folder is taken by a plain file.
    controltest::WriteFile(home.path() + "/duvu", "not a folder");
    duvu::ClassRegistration entry = {clsid,       "Test.Thing.1", "Test Thing", "/opt/thing.so",
                                     "Apartment", 0x20191,        "1.0",        clsid,
                                     false,       false};
    // With a plain file where the folder should be, no registry file can be created beneath it.
    // Unregistering fails as well, though there is no entry to remove, unlike the repeated
    // unregistering in a writable folder, which succeeds.
    EXPECT_EQ(duvu::RegisterClassEntries(entry), E_FAIL);
    EXPECT_EQ(duvu::UnregisterClassEntries(clsid, "Test.Thing.1"), E_FAIL);
}

}  // namespace
