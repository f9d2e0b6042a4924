/*
 * Turns one line of script text into a Step, and values and error codes into the text the host
 * prints. ParseStep tries the keyword steps first and takes what remains as ID.member, where the
 * punctuation after the dot tells reading, setting and calling apart. Nothing is remembered
 * between calls; a refused text gives no Step and puts the reason in why. FormatValue goes by the
 * variant's type tag and leaves the variant as it was.
 */
#include "control/host/Steps.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>

#include "control/host/Page.h"

namespace host {

namespace {

// As large as the page's own objects may be.
constexpr int kMaxPlace = kMaxObjectSide;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Removes one pair of matching quotes and keeps the blanks inside them. A lone or unmatched quote
// stays as text, and there are no escapes.
std::string Unquote(std::string_view s) {
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
    return std::string(s);
}

// An id or member name can hold no dot, blank or bracket, which the step grammar needs for itself.
// The cast is there because isalnum must not be given a negative char.
bool IsName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

// Splits the arguments at commas outside quotes.
std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    if (Trim(text).empty()) return args;
    std::size_t start = 0;
    char quote = 0;
    // Runs one past the end so that the last argument is pushed like the others, even when its
    // quote was not closed. For 1, "a,b" the comma inside the quotes is skipped and the result is
    // 1 and a,b.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && quote) {
            if (text[i] == quote) quote = 0;
            continue;
        }
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            quote = text[i];
            continue;
        }
        if (i == text.size() || text[i] == ',') {
            args.push_back(Unquote(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return args;
}

template <class T>
std::string Shortest(T value) {
    // to_chars picks the shortest digits for T itself: a float 0.1 prints 0.1, where the same
    // value widened to double would print 0.10000000149011612.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

std::optional<Step> ParseStep(std::string_view text, std::string& why) {
    text = Trim(text);
    Step step{};
    // Needs a blank after the keyword. As text is already trimmed, a match also means that
    // something follows, so a bare "save" ends as "not a step".
    auto word = [&](std::string_view keyword) {
        return text.size() > keyword.size() && text.substr(0, keyword.size()) == keyword &&
               text[keyword.size()] == ' ';
    };
    auto rest = [&](std::string_view keyword) {
        return std::string(Trim(text.substr(keyword.size())));
    };
    if (text == "quit") return Step{StepKind::Quit, {}, {}, {}, {}, {}, 0};
    if (word("save") || word("shot")) {
        step.kind = word("save") ? StepKind::Save : StepKind::Shot;
        // "save" and "shot" have the same length, so one cut serves both. Quotes around the file
        // name are not removed.
        step.file = rest("save");
        return step;
    }
    for (const auto& [keyword, kind] : {std::pair{"deactivate", StepKind::Deactivate},
                                        std::pair{"modified", StepKind::Modified}}) {
        if (!word(keyword)) continue;
        step.kind = kind;
        step.id = rest(keyword);
        if (IsName(step.id)) return step;
        why = std::string("no object id after ") + keyword;
        return std::nullopt;
    }
    if (word("place")) {
        // place ID X Y WIDTH HEIGHT
        std::istringstream in(rest("place"));
        std::string id, extra;
        DuvuRect& r = step.rect;
        // The read of extra must fail, so "place a 10 20 300 200 5" is refused.
        if (in >> id >> r.x >> r.y >> r.width >> r.height && !(in >> extra) && IsName(id) &&
            r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && r.x <= kMaxPlace &&
            r.y <= kMaxPlace && r.width <= kMaxPlace && r.height <= kMaxPlace) {
            step.kind = StepKind::Place;
            step.id = id;
            return step;
        }
        why =
            "place takes an object id, X and Y from 0 and a width and height from 1, each up to " +
            std::to_string(kMaxPlace);
        return std::nullopt;
    }
    // For scripts that act on the page from outside: the steps go on once the file exists.
    if (text.substr(0, 9) == "wait for ") {
        step.kind = StepKind::WaitFor;
        step.file = std::string(Trim(text.substr(9)));
        if (!step.file.empty()) return step;
        why = "no file after wait for";
        return std::nullopt;
    }
    if (word("wait")) {
        const std::string ms = rest("wait");
        // The number must use up all of the text: "250" passes, while "250ms" stops at the m and
        // is refused.
        auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), step.milliseconds);
        if (ec == std::errc() && end == ms.data() + ms.size() && step.milliseconds >= 0 &&
            step.milliseconds <= 600000) {
            step.kind = StepKind::Wait;
            return step;
        }
        why = "wait takes milliseconds from 0 to 600000";
        return std::nullopt;
    }
    // The first dot ends the id, so later ones belong to the value: a.Size=1.5 has the id a and
    // the member part Size=1.5.
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || !IsName(text.substr(0, dot))) {
        why =
            "not a step: expected ID.Name, ID.Name=VALUE, ID.Method(...), save, deactivate, "
            "place, wait, shot or quit";
        return std::nullopt;
    }
    step.id = std::string(text.substr(0, dot));
    std::string_view member = text.substr(dot + 1);
    const std::size_t eq = member.find('='), paren = member.find('(');
    // Whichever of '(' and '=' comes first decides: a.Find(x=1) is a call, a.Text=f(x) sets Text
    // to f(x).
    if (paren != std::string_view::npos && (eq == std::string_view::npos || paren < eq)) {
        if (member.back() != ')') {
            why = "a method call ends with ')'";
            return std::nullopt;
        }
        step.kind = StepKind::Call;
        step.name = std::string(Trim(member.substr(0, paren)));
        // The 2 stands for both brackets: Go(7) has size 5 and its bracket at 2, which leaves one
        // character, the 7.
        step.args = SplitArguments(member.substr(paren + 1, member.size() - paren - 2));
    } else if (eq != std::string_view::npos) {
        step.kind = StepKind::Set;
        step.name = std::string(Trim(member.substr(0, eq)));
        step.value = Unquote(member.substr(eq + 1));
    } else {
        step.kind = StepKind::Get;
        step.name = std::string(Trim(member));
    }
    if (!IsName(step.name)) {
        why = "no member name after \"" + step.id + ".\"";
        return std::nullopt;
    }
    return step;
}

std::string FormatValue(const VARIANT& v) {
    switch (v.vt) {
        case VT_EMPTY:
            return "";
        case VT_BOOL:
            return v.u.boolVal ? "true" : "false";
        case VT_I2:
            return std::to_string(v.u.iVal);
        case VT_I4:
        case VT_INT:
            return std::to_string(v.u.lVal);
        case VT_UI1:
            return std::to_string(v.u.bVal);
        case VT_UI4:
            return std::to_string(v.u.ulVal);
        case VT_R4:
            return Shortest(v.u.fltVal);
        case VT_R8:
            return Shortest(v.u.dblVal);
        case VT_BSTR:
            return v.u.strVal ? v.u.strVal : "";
        case VT_ERROR:
            return FormatError(v.u.scode);
        case VT_DISPATCH:
        case VT_UNKNOWN:
            return "[object]";
        default:
            return "[type " + std::to_string(v.vt) + "]";
    }
}

std::string FormatError(HRESULT hr) {
    char buffer[16];
    // The cast shows a negative code by its bits, so -1 gives 0xFFFFFFFF.
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

}  // namespace host
