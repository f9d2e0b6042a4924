/*
 * Fills lines greedily: a word joins the last line while the total stays below the limit, else it
 * starts a new one.
 */
#include "control/host/TextWrap.h"

namespace host {

std::vector<std::string> WrapText(std::string_view text, int widthMax, const MeasureText& measure) {
    std::vector<std::string> lines;
    const long long space = measure(" ");
    long long width = 0;  // of the last line
    // After the last word `at` is one past the size, which ends the loop.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(at, end - at);
        at = end + 1;
        // Runs of spaces collapse; blank text gives no lines.
        if (word.empty()) continue;
        const long long wordWidth = measure(word);
        if (!lines.empty() && width + space + wordWidth < widthMax) {
            lines.back() += ' ';
            lines.back() += word;
            width += space + wordWidth;
        } else {
            lines.emplace_back(word);
            width = wordWidth;
        }
    }
    return lines;
}

}  // namespace host
