/*
 * Turns numbers into text and back under a private "C" locale, so neither direction depends on the
 * locale the program has set. Formatting a double switches the calling thread for one snprintf
 * call, while parsing hands the locale to the _l functions and switches nothing. If that locale
 * cannot be made, both fall back to the current one.
 */
#include "files/NumberText.h"

#include <locale.h>
#include <stdlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace files {
namespace {

locale_t CLocale() {
    static locale_t c = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// Switches the calling thread to the C locale for one formatting call.
class ScopedCLocale {
  public:
    // Null in previous_ means nothing was switched, so the destructor puts nothing back.
    ScopedCLocale() : previous_(CLocale() ? ::uselocale(CLocale()) : static_cast<locale_t>(0)) {}
    ~ScopedCLocale() {
        if (previous_) ::uselocale(previous_);
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

  private:
    locale_t previous_;
};

}  // namespace

std::string FormatNumber(double value) {
    char text[64];
    ScopedCLocale c;
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string FormatInteger(int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

int ParseInteger(const std::string& text) {
    locale_t c = CLocale();
    long long value =
        c ? ::strtoll_l(text.c_str(), nullptr, 10, c) : std::strtoll(text.c_str(), nullptr, 10);
    // strtoll stops at the ends of long long, so overlong digits reach this clamp too:
    // "3000000000" gives 2147483647 instead of wrapping to a negative number.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double ParseNumber(const std::string& text) {
    locale_t c = CLocale();
    return c ? ::strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
}

}  // namespace files
