#include "protocol/PamHeader.h"

#include <cstring>
#include <string_view>

namespace {

// The standard tuple types and the depth each has; other types are read by their depth.
struct TupleType {
    std::string_view name;
    std::uint64_t depth;
};

constexpr TupleType kTupleTypes[] = {
    {"BLACKANDWHITE", 1},       {"GRAYSCALE", 1},       {"RGB", 3},
    {"BLACKANDWHITE_ALPHA", 2}, {"GRAYSCALE_ALPHA", 2}, {"RGB_ALPHA", 4},
};

// The numbers a header holds: each once, within its bound.
struct NumberField {
    std::string_view keyword;
    std::uint64_t PamHeader::*field;
    std::uint64_t most;
};

constexpr NumberField kNumberFields[] = {
    {"WIDTH", &PamHeader::width, 0xFFFFFFFFu},
    {"HEIGHT", &PamHeader::height, 0xFFFFFFFFu},
    {"DEPTH", &PamHeader::depth, 0xFFFFu},
    {"MAXVAL", &PamHeader::largest, 0xFFFFu},
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A decimal number of at least one digit and nothing else, no larger than `most`.
bool ReadNumber(std::string_view text, std::uint64_t most, std::uint64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + std::uint64_t(c - '0');
        if (value > most) return false;
    }
    return true;
}

}  // namespace

bool ReadPamHeader(const unsigned char* data, std::size_t size, PamHeader& header) {
    header = PamHeader{};
    if (data == nullptr || size < 3 || std::memcmp(data, "P7\n", 3) != 0) return false;
    const std::string_view text(reinterpret_cast<const char*>(data),
                                size < kLongestPamHeader ? size : kLongestPamHeader);
    bool seen[std::size(kNumberFields)] = {};
    std::uint64_t typedDepth = 0;  // the standard tuple type's, 0 for none or another
    bool typed = false;
    for (std::size_t at = 3;;) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) return false;  // the header must end in these bytes
        const std::string_view line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.front() == '#') continue;
        std::size_t split = 0;
        while (split < line.size() && !IsSpace(line[split])) ++split;
        const std::string_view keyword = line.substr(0, split), value = Trimmed(line.substr(split));
        if (keyword == "ENDHDR") {
            if (!value.empty()) return false;
            header.samples = at;
            break;
        }
        if (keyword == "TUPLTYPE") {
            // A type split over several lines is one type: no standard one.
            typedDepth = 0;
            if (!typed)
                for (const TupleType& type : kTupleTypes)
                    if (type.name == value) typedDepth = type.depth;
            typed = true;
            continue;
        }
        bool known = false;
        for (std::size_t i = 0; i < std::size(kNumberFields); ++i) {
            const NumberField& field = kNumberFields[i];
            if (keyword != field.keyword) continue;
            if (seen[i] || !ReadNumber(value, field.most, header.*field.field)) return false;
            seen[i] = known = true;
        }
        if (!known) return false;
    }
    for (bool found : seen)
        if (!found) return false;
    if (header.width == 0 || header.height == 0 || header.depth == 0 || header.largest == 0)
        return false;
    return typedDepth == 0 || typedDepth == header.depth;
}
