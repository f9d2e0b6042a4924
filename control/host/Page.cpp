/*
 * Turns a page's markup into a flat list of text and object items, and writes such a list back as
 * markup. ParsePage walks the text from one '<' to the next: what lies between goes to AddText or
 * into the title, and ReadTag moves the position past the tag it reads. A few flags carry the
 * state from tag to tag: whether an object is open and kept, whether a title is open, and whether
 * the next text starts a new item. An object or param that cannot be used adds a line to the
 * caller's complaints and parsing goes on. WritePage does the reverse, escaping characters that
 * Decode restores.
 */
#include "control/host/Page.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "files/FileIo.h"

namespace host {

namespace {

// Attributes keep the page's order and their repeats. ReadTag stores keys in lower case and values
// with their character references decoded; an attribute without a value holds an empty one.
struct Tag {
    std::string name;  // lower case, with a leading '/' for an end tag
    std::vector<std::pair<std::string, std::string>> attributes;
    // The first of repeated attributes wins. Keys are compared exactly, so ask in lower case; the
    // pointer lasts no longer than the tag. Null means absent, which callers tell apart from
    // empty.
    const std::string* Find(std::string_view key) const {
        for (const auto& a : attributes)
            if (a.first == key) return &a.second;
        return nullptr;
    }
};

std::string Lower(std::string_view text) {
    std::string out(text);
    // A byte of UTF-8 may be negative as a plain char, and tolower is undefined for negative
    // values other than EOF.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Zero, surrogates and codes past Unicode's end become '?', so what is appended is well-formed
// UTF-8. The lead byte takes the top bits and each later byte six more: 0xE9 gives 0xC3 (0xE9 >> 6
// is 3) and 0xA9 (its low six bits are 0x29).
void AppendUtf8(std::string& out, unsigned long code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = '?';
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | code >> 18);
        out += char(0x80 | (code >> 12 & 0x3F));
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The character references a page's text and attributes use; anything else stays as written.
std::string Decode(std::string_view text) {
    static const struct {
        const char* name;
        char value;
    } kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                  {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t semi;
        // At most nine characters may stand between '&' and ';', so a bare '&' does not pair with
        // a distant semicolon.
        if (text[i] != '&' || (semi = text.find(';', i)) == std::string_view::npos ||
            semi - i > 10) {
            out += text[i];
            continue;
        }
        std::string_view ref = text.substr(i + 1, semi - i - 1);
        bool done = false;
        if (ref.size() > 1 && ref[0] == '#') {
            unsigned long code = 0;
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            std::string_view digits = ref.substr(hex ? 2 : 1);
            auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // The number must fill the whole reference: in "&#12a;" the parse stops at the 'a',
            // and the text stays as written.
            if (ec == std::errc() && end == digits.data() + digits.size() && !digits.empty()) {
                AppendUtf8(out, code);
                done = true;
            }
        } else {
            for (const auto& n : kNamed)
                if (ref == n.name) {
                    out += n.value;
                    done = true;
                }
        }
        // A decoded reference is jumped over and its result is not read again, so "&amp;lt;" gives
        // "&lt;". For an unknown one the '&' is copied and the loop goes on right after it.
        if (done)
            i = semi;
        else
            out += '&';
    }
    return out;
}

// Enough for text and for attribute values in double quotes, which is how WritePage writes them; a
// single quote needs no escape there.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reads the tag that starts at `at` (just after '<'); `at` ends after its '>'.
Tag ReadTag(std::string_view html, std::size_t& at) {
    Tag tag;
    std::size_t i = at;
    // The '/' ends a name too, so "<br/>" reads as "br"; the loop below then skips the slash.
    auto nameChar = [&](char c) { return !IsSpace(c) && c != '>' && c != '/' && c != '='; };
    if (i < html.size() && html[i] == '/') {
        tag.name = "/";
        ++i;
    }
    std::size_t start = i;
    while (i < html.size() && nameChar(html[i])) ++i;
    tag.name += Lower(html.substr(start, i - start));
    while (i < html.size() && html[i] != '>') {
        if (IsSpace(html[i]) || html[i] == '/') {
            ++i;
            continue;
        }
        start = i;
        while (i < html.size() && nameChar(html[i])) ++i;
        if (i == start) {  // a stray '=' or the like
            // Without this step the outer loop would stay on the same character for good.
            ++i;
            continue;
        }
        std::string key = Lower(html.substr(start, i - start)), value;
        while (i < html.size() && IsSpace(html[i])) ++i;
        if (i < html.size() && html[i] == '=') {
            ++i;
            while (i < html.size() && IsSpace(html[i])) ++i;
            // Inside quotes a '>' or a space belongs to the value. When the closing quote is
            // missing, the value runs to the end of the page.
            if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i++];
                start = i;
                while (i < html.size() && html[i] != quote) ++i;
                value = Decode(html.substr(start, i - start));
                if (i < html.size()) ++i;
            } else {
                // Unquoted, a value ends at white space or '>', so the slash of "a/b" stays in it.
                start = i;
                while (i < html.size() && !IsSpace(html[i]) && html[i] != '>') ++i;
                value = Decode(html.substr(start, i - start));
            }
        }
        tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    // A tag cut off by the page's end leaves `at` at the end, which stops ParsePage's loop.
    at = i < html.size() ? i + 1 : i;
    return tag;
}

// A side of an object: a whole number of pixels from 1 to the limit, else the default.
int ReadSide(const Tag& tag, const char* key, int fallback, const std::string& id,
             std::vector<std::string>& complaints) {
    const std::string* text = tag.Find(key);
    if (!text) {
        complaints.push_back("duvuhost: object \"" + id + "\" has no " + key + "; using " +
                             std::to_string(fallback));
        return fallback;
    }
    std::string_view digits = *text;
    if (digits.size() > 2 && digits.substr(digits.size() - 2) == "px") digits.remove_suffix(2);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The parse stops at the first character that is no digit, so "50%" yields 50 but ends early
    // and is refused. A number too large for an int comes back as an error, and a lone "px" has no
    // digits at all.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 1 ||
        value > kMaxObjectSide) {
        complaints.push_back("duvuhost: object \"" + id + "\" has an unusable " + key + " \"" +
                             *text + "\"; using " + std::to_string(fallback));
        return fallback;
    }
    return value;
}

// Where the end tag of a raw-text element begins, without regard to case; the page's end
// when it is missing.
std::size_t FindEndTag(std::string_view html, std::size_t from, const std::string& name) {
    // The result is the '<' of the end tag itself, so ParsePage reads that tag next. `name` must
    // be in lower case, since only the page's side is lowered.
    for (std::size_t at = html.find("</", from); at != std::string_view::npos;
         at = html.find("</", at + 2))
        if (Lower(html.substr(at + 2, name.size())) == name) return at;
    return html.size();
}

// Checks the prefix alone, in any case. The host's Create relies on it: whatever does not start
// with "clsid:" it takes for "progid:" and skips seven characters, so a new form admitted here
// needs a branch there.
bool KnownClassForm(const std::string& classId) {
    const std::string lower = Lower(classId);
    return lower.rfind("clsid:", 0) == 0 || lower.rfind("progid:", 0) == 0;
}

// Adds one stretch of text between tags, either to the last text item or as a new one.
// `pendingBreak` is cleared only when a new item is made, so blank text between two tags does not
// use up the break.
void AddText(Page& page, std::string_view raw, bool& pendingBreak) {
    std::string text;
    bool space = false;
    // Decoding comes before collapsing, so the space from "&nbsp;" is collapsed like any other.
    for (char c : Decode(raw)) {
        if (IsSpace(c)) {
            space = true;
            continue;
        }
        // A space is written only once another character follows it, so the text neither starts
        // nor ends with one.
        if (space && !text.empty()) text += ' ';
        space = false;
        text += c;
    }
    if (text.empty()) return;
    if (!pendingBreak && !page.items.empty() && !page.items.back().isObject) {
        page.items.back().text += ' ' + text;
        return;
    }
    PageItem item;
    item.text = std::move(text);
    page.items.push_back(std::move(item));
    pendingBreak = false;
}

}  // namespace

Page ParsePage(std::string_view html, std::vector<std::string>& complaints) {
    Page page;
    if (html.size() > kMaxPageBytes) {
        complaints.push_back("duvuhost: the page is larger than " + std::to_string(kMaxPageBytes) +
                             " bytes; only its start is read");
        html = html.substr(0, kMaxPageBytes);
    }
    // Tags after which text starts a new item. One not listed, such as "b" or "td", lets the text
    // on both sides of it join with a single space.
    static const std::set<std::string> kBreaks = {"p",  "/p",  "br", "div", "/div", "h1", "/h1",
                                                  "h2", "/h2", "h3", "/h3", "li",   "tr", "hr"};
    // Ids seen so far. An id is taken even when its object is then left out for its classid, so a
    // later object with the same id is refused as well.
    std::set<std::string> ids;
    std::size_t objects = 0, skipped = 0;
    // `inObject` lasts from an object's start tag to its end tag, even for an object that is left
    // out; `keepObject` says whether it will become an item.
    bool inObject = false, keepObject = false, inTitle = false, pendingBreak = true;
    PageObject current;
    std::size_t i = 0;
    while (i < html.size()) {
        const std::size_t lt = html.find('<', i);
        const std::size_t textEnd = lt == std::string_view::npos ? html.size() : lt;
        if (textEnd > i) {
            // A title may come in several pieces, each appended with its white space as it stands.
            if (inTitle)
                page.title += Decode(html.substr(i, textEnd - i));
            else if (!inObject)  // an object's fallback content is for hosts without controls
                AddText(page, html.substr(i, textEnd - i), pendingBreak);
        }
        if (lt == std::string_view::npos) break;
        i = lt + 1;
        // A comment ends at "-->" and not at the first '>', so it is told apart before other "<!"
        // markup. One that is not closed takes the rest of the page.
        if (html.substr(i, 3) == "!--") {
            const std::size_t end = html.find("-->", i + 3);
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        if (i < html.size() && (html[i] == '!' || html[i] == '?')) {
            const std::size_t end = html.find('>', i);
            i = end == std::string_view::npos ? html.size() : end + 1;
            continue;
        }
        Tag tag = ReadTag(html, i);
        // Script and style content may hold '<' that starts no tag, so it is skipped whole instead
        // of being read.
        if (tag.name == "script" || tag.name == "style") {
            i = FindEndTag(html, i, tag.name);
            continue;
        }
        if (tag.name == "title") inTitle = true;
        if (tag.name == "/title") inTitle = false;
        if (kBreaks.count(tag.name)) pendingBreak = true;
        if (tag.name == "object") {
            if (inObject) {
                complaints.push_back("duvuhost: an object inside object \"" + current.id +
                                     "\" is left out");
                continue;
            }
            // Set before the checks below, so that a refused object still hides its params and its
            // fallback content up to its end tag.
            inObject = true;
            keepObject = false;
            current = PageObject{};
            ++objects;
            const std::string* id = tag.Find("id");
            const std::string* classId = tag.Find("classid");
            current.id = id ? *id : "";
            if (current.id.empty()) {
                complaints.push_back("duvuhost: object " + std::to_string(objects) +
                                     " has no id; it is left out");
                continue;
            }
            // The host finds a control by its id and takes the first match, so a second object
            // with that id could not be reached by any step.
            if (!ids.insert(current.id).second) {
                complaints.push_back("duvuhost: a second object \"" + current.id +
                                     "\" is left out");
                continue;
            }
            if (!classId || !KnownClassForm(*classId)) {
                complaints.push_back("duvuhost: object \"" + current.id +
                                     "\" has no classid of the form clsid:{GUID} or progid:NAME; "
                                     "it is left out");
                continue;
            }
            current.classId = *classId;
            current.width = ReadSide(tag, "width", kDefaultWidth, current.id, complaints);
            current.height = ReadSide(tag, "height", kDefaultHeight, current.id, complaints);
            // Counts the objects already kept, not those met, so refused ones do not use up the
            // limit. The surplus is reported in one line at the end.
            std::size_t kept = 0;
            for (const PageItem& item : page.items) kept += item.isObject;
            if (kept >= kMaxObjects) {
                ++skipped;
                continue;
            }
            keepObject = true;
            continue;
        }
        if (tag.name == "param" && inObject && keepObject) {
            const std::string* name = tag.Find("name");
            const std::string* value = tag.Find("value");
            if (!name || name->empty()) {
                complaints.push_back("duvuhost: a param of object \"" + current.id +
                                     "\" has no name; it is left out");
            } else if (current.params.size() >= kMaxParams) {
                complaints.push_back("duvuhost: object \"" + current.id + "\" has more than " +
                                     std::to_string(kMaxParams) + " params; \"" + *name +
                                     "\" is left out");
            } else {
                // A repeated name is kept as well, in page order; the host's bag answers a read
                // with the first match.
                current.params.push_back({*name, value ? *value : ""});
            }
            continue;
        }
        if (tag.name == "/object" && inObject) {
            inObject = false;
            // An object becomes an item only here, once its params are gathered, and the text
            // after it starts an item of its own.
            if (keepObject) {
                PageItem item;
                item.isObject = true;
                item.object = std::move(current);
                page.items.push_back(std::move(item));
                pendingBreak = true;
            }
        }
    }
    // The page ended inside a kept object: it is still shown, with the params read so far.
    if (inObject && keepObject) {
        complaints.push_back("duvuhost: object \"" + current.id + "\" is not closed");
        PageItem item;
        item.isObject = true;
        item.object = std::move(current);
        page.items.push_back(std::move(item));
    }
    if (skipped)
        complaints.push_back("duvuhost: the page has " + std::to_string(objects) +
                             " objects; only the first " + std::to_string(kMaxObjects) +
                             " are shown");
    return page;
}

// Writes the items and nothing else: scripts, headings and fallback content of the page that was
// read are gone. Each text item gets a "p" of its own, which ParsePage takes as a break, so
// neighbouring items stay apart when read again.
std::string WritePage(const Page& page) {
    std::string out = "<html>\n<head><title>" + Escape(page.title) + "</title></head>\n<body>\n";
    for (const PageItem& item : page.items) {
        if (!item.isObject) {
            out += "<p>" + Escape(item.text) + "</p>\n";
            continue;
        }
        const PageObject& o = item.object;
        out += "<object id=\"" + Escape(o.id) + "\" classid=\"" + Escape(o.classId) +
               "\" width=\"" + std::to_string(o.width) + "\" height=\"" + std::to_string(o.height) +
               "\">\n";
        for (const PageParam& p : o.params)
            out += "  <param name=\"" + Escape(p.name) + "\" value=\"" + Escape(p.value) + "\">\n";
        out += "</object>\n";
    }
    return out + "</body>\n</html>\n";
}

// The page is built in memory before the file is touched; the result is the one ReplaceFile gives.
bool SavePage(const std::string& path, const Page& page) {
    return files::ReplaceFile(path.c_str(), WritePage(page));
}

}  // namespace host
