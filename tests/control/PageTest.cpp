// duvuhost's page reader and step reader, as plain functions.
#include <gtest/gtest.h>

#include <tuple>

#include "control/host/Flow.h"
#include "control/host/Page.h"
#include "control/host/Steps.h"
#include "control/host/TextWrap.h"

namespace {

using namespace host;

// Feeds text to the host's readers and layout functions and compares what comes back, with no
// window or control involved. A page's markup becomes a list of text and object items, a step's
// line becomes a step with its kind and parts, and a VARIANT becomes the text the host prints.
// Trouble comes back beside the result: a list of complaints for a page, a reason for a step. The
// wrapping and flow tests pass in a measuring function with a fixed width per byte, so the
// expected positions can be worked out by hand.
TEST(HostPage, ObjectsWithTheirParamsAndTheTextAroundThem) {
    std::vector<std::string> complaints;
    const Page page = ParsePage(
        "<html><head><title>A &amp; B</title><script>x='<object id=s>'</script></head><body>\n"
        "<p>First   line\n of text</p><!-- <object id=c> -->"
        "<OBJECT ID=one CLASSID='progid:DUOVUE.DuovueCtrl.1' WIDTH=\"320px\" height=200>"
        "<param name=LeftFileName value=\"a b.png\"><PARAM NAME='Zoom' VALUE='&#x31;.5'/>"
        "fallback text</object>"
        "<p>After &lt;it&gt;</p>",
        complaints);
    // The script and the comment in the markup both hold an object tag without a class; had either
    // been read as a tag, a complaint or an extra item would show it.
    EXPECT_TRUE(complaints.empty());
    EXPECT_EQ(page.title, "A & B");
    // Text, object, text: the fallback text between the object's tags is not an item of its own.
    ASSERT_EQ(page.items.size(), 3u);
    // Runs of spaces and line breaks collapse to one space, as in HTML.
    EXPECT_EQ(page.items[0].text, "First line of text");
    ASSERT_TRUE(page.items[1].isObject);
    const PageObject& o = page.items[1].object;
    EXPECT_EQ(o.id, "one");
    EXPECT_EQ(o.classId, "progid:DUOVUE.DuovueCtrl.1");
    // The unit is dropped from "320px", and the unquoted 200 reads just as well as the quoted
    // width.
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 200);
    ASSERT_EQ(o.params.size(), 2u);
    EXPECT_EQ(o.params[0].name, "LeftFileName");
    EXPECT_EQ(o.params[0].value, "a b.png");
    // The reference &#x31; is the character with hexadecimal code 31, the digit 1, so the value
    // reads as 1.5.
    EXPECT_EQ(o.params[1].value, "1.5");
    EXPECT_EQ(page.items[2].text, "After <it>");

    std::vector<std::string> again;
    const std::string written = WritePage(page);
    // What was written is read and written again. Comparing the two texts covers the whole page
    // without comparing its items one by one, and fails if escaping is lost or doubled on the way.
    EXPECT_EQ(WritePage(ParsePage(written, again)), written);
    EXPECT_TRUE(again.empty());
}

TEST(HostPage, EachBadObjectIsReportedAndTheOthersKept) {
    // Without an id or a usable classid the object is dropped. A missing or unusable size, a
    // nameless param or a missing end tag is reported but leaves the object on the page, and of
    // two objects with the same id one stays.
    const struct {
        const char* html;
        const char* complaint;  // part of the one complaint
        std::size_t objects;    // kept
    } cases[] = {
        {"<object classid='progid:X'></object>", "object 1 has no id", 0},
        {"<object id=a classid='java:x'></object>", "has no classid of the form", 0},
        {"<object id=a classid='progid:X'></object>", "has no width", 1},
        {"<object id=a classid='progid:X' width=0 height=10></object>", "unusable width \"0\"", 1},
        {"<object id=a classid='progid:X' width=10 height=1e9></object>", "unusable height", 1},
        {"<object id=a classid='progid:X' width=10 height=10></object>"
         "<object id=a classid='progid:X' width=10 height=10></object>",
         "a second object \"a\"", 1},
        {"<object id=a classid='progid:X' width=10 height=10><param value=1></object>",
         "has no name", 1},
        {"<object id=a classid='progid:X' width=10 height=10>", "is not closed", 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> complaints;
        const Page page = ParsePage(c.html, complaints);
        std::size_t objects = 0;
        // isObject is a bool and adds 0 or 1, which leaves text items out of the count.
        for (const PageItem& item : page.items) objects += item.isObject;
        EXPECT_EQ(objects, c.objects) << c.html;
        // Fatal because front() on an empty list is undefined. The object without any size lacks a
        // height as well as a width, so the first complaint is the one compared.
        ASSERT_FALSE(complaints.empty()) << c.html;
        EXPECT_NE(complaints.front().find(c.complaint), std::string::npos)
            << c.html << ": " << complaints.front();
    }
}

TEST(HostPage, ThousandsOfObjectsKeepTheFirstOnesWithOneLine) {
    std::string html;
    // The objects are well formed and their ids differ, so the limit is the one reason to drop any
    // of them.
    for (int i = 0; i < 3000; ++i)
        html +=
            "<object id=o" + std::to_string(i) + " classid='progid:X' width=10 height=10></object>";
    std::vector<std::string> complaints;
    const Page page = ParsePage(html, complaints);
    EXPECT_EQ(page.items.size(), kMaxObjects);
    // One line stands for the whole excess and names the full 3000, so the reader has to go on
    // counting after it stops keeping objects.
    ASSERT_EQ(complaints.size(), 1u);
    EXPECT_NE(complaints[0].find("3000 objects"), std::string::npos);
}

TEST(HostSteps, EveryFormReadsAsItsStep) {
    // The rows pin down where a line is split. Spaces around "=" and a value's outer quotes go,
    // inner spaces stay. A comma inside quotes does not part arguments, so "a, b.duv" and 3 are
    // two and not three. In b.Set(x=1) the "=" lies inside the parentheses, so the step is a call
    // with the argument x=1 and not a put.
    const struct {
        const char* text;
        StepKind kind;
        const char* id;
        const char* name;
        const char* value;
        std::vector<std::string> args;
    } cases[] = {
        {"a.ClientWidth", StepKind::Get, "a", "ClientWidth", "", {}},
        {"a.LeftFile=/x/y z.png", StepKind::Set, "a", "LeftFile", "/x/y z.png", {}},
        {"a.Zoom = \"2\"", StepKind::Set, "a", "Zoom", "2", {}},
        {"a.AboutBox()", StepKind::Call, "a", "AboutBox", "", {}},
        {"b.OpenSetting(\"a, b.duv\", 3)",
         StepKind::Call,
         "b",
         "OpenSetting",
         "",
         {"a, b.duv", "3"}},
        {"b.Set(x=1)", StepKind::Call, "b", "Set", "", {"x=1"}},
        {"deactivate a", StepKind::Deactivate, "a", "", "", {}},
        {"modified b", StepKind::Modified, "b", "", "", {}},
        {"quit", StepKind::Quit, "", "", "", {}},
    };
    for (const auto& c : cases) {
        std::string why;
        auto step = ParseStep(c.text, why);
        // Fatal, since the lines below read through the result; the reason is printed to show why
        // the step was refused.
        ASSERT_TRUE(step) << c.text << ": " << why;
        EXPECT_EQ(step->kind, c.kind) << c.text;
        EXPECT_EQ(step->id, c.id) << c.text;
        EXPECT_EQ(step->name, c.name) << c.text;
        EXPECT_EQ(step->value, c.value) << c.text;
        EXPECT_EQ(step->args, c.args) << c.text;
    }
    std::string why;
    EXPECT_EQ(ParseStep("wait 250", why)->milliseconds, 250);
    // A file name takes the rest of the line, spaces included, and needs no quotes.
    EXPECT_EQ(ParseStep("save /tmp/a b.html", why)->file, "/tmp/a b.html");
    // This form shares its first word with the timed wait, so "for" must be recognised before the
    // rest is read as a number.
    EXPECT_EQ(ParseStep("wait for /tmp/go", why)->kind, StepKind::WaitFor);
    EXPECT_EQ(ParseStep("wait for /tmp/go", why)->file, "/tmp/go");
    const auto place = ParseStep("place a 0 5 120 90", why);
    ASSERT_TRUE(place) << why;
    EXPECT_EQ(place->kind, StepKind::Place);
    EXPECT_EQ(place->id, "a");
    EXPECT_EQ(place->rect.x, 0);
    EXPECT_EQ(place->rect.y, 5);
    EXPECT_EQ(place->rect.width, 120);
    EXPECT_EQ(place->rect.height, 90);
    // Many of these lie one step beyond a form that is accepted: one number too few or too many, a
    // negative origin where 0 is allowed, a width of 0, a height far too large, a digit followed
    // by a letter, or a dot in the id.
    for (const char* bad :
         {"", "nothing", ".Zoom", "a.", "a.Open(x", "wait -1", "wait soon", "deactivate",
          "a b.Zoom", "wait for ", "place a 1 2 3", "place a 1 2 3 4 5", "place a -1 0 10 10",
          "place a 0 0 0 10", "place a 0 0 10 99999", "place a.b 0 0 10 10", "place a 0 0 1x 10"})
        EXPECT_FALSE(ParseStep(bad, why)) << bad;
}

TEST(HostSteps, ValuesPrintAsTheHostShowsThem) {
    // Builds a VARIANT of the given type and prints it. The setter has to fill the union member
    // that belongs to vt, because vt alone tells FormatValue which one to read.
    auto v = [](std::uint16_t vt, auto set) {
        VARIANT value;
        DuvuVariantInit(&value);
        value.vt = vt;
        set(value);
        return FormatValue(value);
    };
    // COM's true is -1, all bits set, not 1.
    EXPECT_EQ(v(VT_BOOL, [](VARIANT& x) { x.u.boolVal = -1; }), "true");
    EXPECT_EQ(v(VT_BOOL, [](VARIANT& x) { x.u.boolVal = 0; }), "false");
    EXPECT_EQ(v(VT_I4, [](VARIANT& x) { x.u.lVal = -640; }), "-640");
    // Widened to a double, 0.1f is 0.10000000149011612. A float must print with a float's
    // precision for the user to see the 0.1 that was set.
    EXPECT_EQ(v(VT_R4, [](VARIANT& x) { x.u.fltVal = 0.1f; }), "0.1");
    EXPECT_EQ(v(VT_R4, [](VARIANT& x) { x.u.fltVal = 1.1f * 1.1f; }), "1.21");
    // A double keeps its sixteen digits here, so the shorter form used for a float must not be
    // applied to it.
    EXPECT_EQ(v(VT_R8, [](VARIANT& x) { x.u.dblVal = 1.0 / 3.0; }), "0.3333333333333333");
    EXPECT_EQ(v(VT_UI4, [](VARIANT& x) { x.u.ulVal = 16711680; }), "16711680");
    // An HRESULT is signed and this one is negative; it has to print as its eight hexadecimal
    // digits, not as a negative number.
    EXPECT_EQ(FormatError(static_cast<HRESULT>(0x800A017Fu)), "0x800A017F");
}

// Ten pixels a byte, a space as wide as a letter: a line of the page stays narrower than its
// width, breaking at the last space that keeps it so, as the toolkit's own wrapping does.
TEST(HostTextWrap, BreaksAtTheLastSpaceThatKeepsTheLineNarrowerThanTheWidth) {
    const auto measure = [](std::string_view word) { return int(word.size()) * 10; };
    // Empty text gives no lines rather than one empty line. In the row of single letters "a b c d
    // e" takes 90 pixels and " f" would make it 110, so the break falls there. A word of 20
    // letters takes 200 pixels, is not cut, and gets a line of its own without an empty line
    // before it.
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"aaaa bbbb", {"aaaa bbbb"}},       // 90 pixels
        {"aaaa bbbbb", {"aaaa", "bbbbb"}},  // 100: as wide as the width is too wide
        {"a b c d e f g h i j", {"a b c d e", "f g h i j"}},
        {"x waytoolongforanyline y", {"x", "waytoolongforanyline", "y"}},
        {"waytoolongforanyline", {"waytoolongforanyline"}},
    };
    for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, 100, measure), c.lines) << c.text;
}

// A megabyte of text is measured a word at a time, each once: the work grows with the text,
// not with the square of its lines, and every line still fits or holds one word.
TEST(HostTextWrap, AMegabyteOfTextIsMeasuredOnceAWord) {
    std::string text;
    std::size_t words = 0;
    // Words of 1 to 9 letters parted by single spaces. The counter goes up after the body, so it
    // is 0 for the first word, which gets no space before it, and ends as the number of words.
    for (; text.size() < (1u << 20); ++words)
        text += (words ? " " : "") + std::string(1 + words % 9, char('a' + words % 26));
    std::size_t calls = 0, bytes = 0;
    const auto lines = WrapText(text, 800, [&](std::string_view word) {
        ++calls;
        bytes += word.size();
        return int(word.size()) * 7;
    });
    EXPECT_EQ(calls, words + 1);  // and one space
    // The text without its words - 1 spaces, plus the one space that is measured. For "a bb" that
    // is 4 - 1 + 1 = 4: one byte, two bytes and the space.
    EXPECT_EQ(bytes, text.size() - (words - 1) + 1);
    std::string joined;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.size() * 7 < 800 || line.find(' ') == std::string::npos) << line;
        joined += (joined.empty() ? "" : " ") + line;
    }
    // Joining the lines with single spaces gives the text back, so no word was lost, repeated or
    // moved.
    EXPECT_EQ(joined, text);
    // A line narrower than 800 holds at most 114 bytes, or 115 with the space after it, and
    // 1048576 / 115 is a little over 9118 lines.
    EXPECT_GT(lines.size(), 9000u);
}

}  // namespace

// The page as a browser lays inline content out, ten pixels a letter and a space, lines of 16
// pixels and margins of 4: boxes and words share lines, stand on the line's bottom and go to
// the next line when they do not fit.
TEST(HostFlow, BoxesAndWordsShareLinesAndWrapWhenTheyDoNotFit) {
    const auto measure = [](std::string_view word) { return int(word.size()) * 10; };
    using Items = std::vector<FlowItem>;
    using Runs = std::vector<std::tuple<std::string, int, int>>;
    using Boxes = std::vector<std::pair<int, int>>;
    // A box carries its size and no text; a text item carries no size, since its width comes from
    // the measuring function and its height from the line.
    const auto box = [](int w, int h) { return FlowItem{true, {}, w, h}; };
    const auto text = [](std::string_view t) { return FlowItem{false, t, 0, 0}; };
    // How the numbers come about: a line starts at 4, and the next one 4 below its end. A box
    // keeps 4 free beneath it, so a box 30 high makes a line of 34, from 4 to 38; text 16 high on
    // its bottom starts at 22, and the page ends at 42. Sideways a box keeps 4 on both sides:
    // boxes 200 wide start at 4, 212 and 420, and the page is 420 + 200 + 4 = 624 wide. Beside "ab
    // cd" in a page of 100 a box of 50 would need 112, so it goes below.
    const struct {
        const char* what;
        int widthMax;
        Items items;
        Runs runs;
        Boxes boxes;
        int width, height;
    } cases[] = {
        {"one box", 800, {box(160, 120)}, {}, {{4, 4}}, 168, 132},
        {"text then a box on its line",
         200,
         {text("ab cd"), box(50, 30)},
         {{"ab cd", 4, 22}},
         {{58, 4}},
         112,
         42},
        {"a box that does not fit goes below",
         100,
         {text("ab cd"), box(50, 30)},
         {{"ab cd", 4, 4}},
         {{4, 24}},
         58,
         62},
        {"words wrap",
         100,
         {text("aaaa bbbb cccc")},
         {{"aaaa bbbb", 4, 4}, {"cccc", 4, 24}},
         {},
         98,
         44},
        {"text after a box goes on beside it",
         800,
         {box(20, 10), text("ab")},
         {{"ab", 28, 4}},
         {{4, 6}},
         52,
         24},
        {"a box wider than the page has a line of its own",
         100,
         {text("a"), box(300, 20), text("b")},
         {{"a", 4, 4}, {"b", 4, 52}},
         {{4, 24}},
         308,
         72},
        {"three boxes to a line",
         700,
         {box(200, 100), box(200, 100), box(200, 100), box(200, 50)},
         {},
         {{4, 4}, {212, 4}, {420, 4}, {4, 112}},
         624,
         170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Flow flow = LayOutFlow(c.items, {c.widthMax, 16, 4}, measure);
        Runs runs;
        for (const FlowRun& r : flow.runs) runs.emplace_back(r.text, r.x, r.y);
        Boxes boxes;
        for (const FlowBox& b : flow.boxes) boxes.emplace_back(b.x, b.y);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(flow.width, c.width);
        EXPECT_EQ(flow.height, c.height);
    }
}

// However many objects a page holds and whatever text lies between them, each has a place of
// its own inside the page, none over another or over the text.
TEST(HostFlow, EveryObjectHasItsOwnPlaceInsideThePage) {
    const auto measure = [](std::string_view word) { return int(word.size()) * 7; };
    std::vector<FlowItem> items;
    const std::string words = "some words between the objects of the page";
    for (int i = 0; i < 40; ++i) {
        items.push_back({false, words, 0, 0});
        // Seven widths from 100 to 322 and five heights from 60 to 272. As 7 and 5 share no
        // factor, the 40 boxes run through all 35 pairs before one repeats.
        items.push_back({true, {}, 100 + 37 * (i % 7), 60 + 53 * (i % 5)});
    }
    // At 300 the widest boxes do not fit at all; the other two widths have room for them.
    for (int widthMax : {300, 800, 1500}) {
        SCOPED_TRACE(widthMax);
        const Flow flow = LayOutFlow(items, {widthMax, 14, 4}, measure);
        ASSERT_EQ(flow.boxes.size(), 40u);
        struct Rect {
            int x, y, w, h;
        };
        std::vector<Rect> rects;
        // A placed box knows its position and the index of its item; its size has to be looked up
        // there.
        for (const FlowBox& b : flow.boxes)
            rects.push_back({b.x, b.y, items[b.item].width, items[b.item].height});
        for (const FlowRun& r : flow.runs) rects.push_back({r.x, r.y, measure(r.text), 14});
        for (std::size_t a = 0; a < rects.size(); ++a) {
            const Rect& p = rects[a];
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x + p.w <= flow.width && p.y + p.h <= flow.height)
                << a;
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                const Rect& q = rects[b];
                // Two rectangles are apart when one ends at or before the start of the other in
                // either direction, so touching edges are allowed.
                const bool apart =
                    p.x + p.w <= q.x || q.x + q.w <= p.x || p.y + p.h <= q.y || q.y + q.h <= p.y;
                EXPECT_TRUE(apart) << a << " and " << b;
            }
        }
        // The widest box takes 100 + 37 * 6 = 322 and a margin of 4 on each side, 330 in total,
        // which is the bound when the page is 300 wide.
        EXPECT_LE(flow.width, std::max(widthMax, 100 + 37 * 6 + 8));
        // Laid out again at its own width, the page stays as it is (unless a box wider than
        // the width made it wider).
        if (flow.width > widthMax) continue;
        // The flow's own width can be less than the width offered, and then its widest line has
        // nothing to spare: a fit test off by one pixel would wrap it and move what follows.
        const Flow again = LayOutFlow(items, {flow.width, 14, 4}, measure);
        ASSERT_EQ(again.boxes.size(), flow.boxes.size());
        for (std::size_t b = 0; b < flow.boxes.size(); ++b) {
            EXPECT_EQ(again.boxes[b].x, flow.boxes[b].x) << b;
            EXPECT_EQ(again.boxes[b].y, flow.boxes[b].y) << b;
        }
        EXPECT_EQ(again.height, flow.height);
    }
}
