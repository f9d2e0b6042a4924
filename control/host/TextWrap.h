// Running text broken into lines for the host's page, the way a label wraps at a width.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A word's width in pixels, as the label's font draws it.
using MeasureText = std::function<int(std::string_view)>;

// The text's lines: it breaks at a space where the next word would make the line as wide as
// `widthMax` or wider, and a word too wide for any line stands on a line of its own. Each
// word and one space are measured once, so the work grows with the text's length alone,
// however long the text and its lines are.
std::vector<std::string> WrapText(std::string_view text, int widthMax, const MeasureText& measure);

// How many lines one label of the page holds at most: the toolkit lays a label's text out
// in time that grows with the square of its lines, so a long text is shown in several.
inline constexpr std::size_t kLinesPerLabel = 64;

}  // namespace host
