// A page laid out as a browser lays out inline content: words and object boxes go on lines
// left to right, a line breaks where the next word or box would not fit, a line is as tall
// as its tallest box, and everything on it stands on its bottom. The page is as large as
// what it holds; the window shows a part of it and scrolls.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "control/host/TextWrap.h"

namespace host {

// One item of the page, in order: running text, or an object's box of the given size.
struct FlowItem {
    bool isObject = false;
    std::string_view text;
    int width = 0, height = 0;
};

struct FlowMetrics {
    int widthMax = 800;  // of the page; a box wider than that stands on a line of its own
    int lineHeight = 16;
    int margin = 4;  // around the page and around each box
};

// The words of one text item that share a line, from the top left of the text.
struct FlowRun {
    std::size_t item;
    std::string text;
    int x, y;
};

// An object's box, from its top left.
struct FlowBox {
    std::size_t item;
    int x, y;
};

struct Flow {
    std::vector<FlowRun> runs;
    std::vector<FlowBox> boxes;  // one for each object item, in order
    int width = 0, height = 0;   // of the whole page, margins included
};

// Each word and one space are measured once, as for WrapText, so the work grows with the
// text alone.
Flow LayOutFlow(std::span<const FlowItem> items, const FlowMetrics& metrics,
                const MeasureText& measure);

}  // namespace host
