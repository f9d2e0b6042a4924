#include "control/host/Flow.h"

#include <algorithm>

namespace host {

namespace {

// The line being filled: what stands on it, placed once its height is known.
class LineBuilder {
  public:
    LineBuilder(const FlowMetrics& metrics, Flow& flow)
        : metrics_(metrics), flow_(flow), x_(metrics.margin) {}

    // Whether `extent` more, the margin after it included, fits after what the line holds:
    // a page laid out at its own width lays out the same again.
    bool Fits(int extent) const {
        return empty_ || static_cast<long long>(x_) + extent <= metrics_.widthMax;
    }
    bool Empty() const { return empty_; }
    int X() const { return x_; }

    void AddWord(std::size_t item, std::string_view word, int x, int width) {
        if (!runs_.empty() && runs_.back().item == item && runs_.back().open) {
            runs_.back().text += ' ';
            runs_.back().text += word;
        } else {
            runs_.push_back({item, std::string(word), x, true});
        }
        // Text keeps the margin above it that a box has around it.
        Advance(x + width, x + width, metrics_.lineHeight + metrics_.margin);
    }
    void AddBox(std::size_t item, int x, int width, int height) {
        for (Run& r : runs_) r.open = false;
        boxes_.push_back({item, x, height});
        Advance(x + width, x + width + metrics_.margin, height + 2 * metrics_.margin);
    }

    void Finish() {
        if (empty_) return;
        const int bottom = top_ + height_;
        for (Run& r : runs_)
            flow_.runs.push_back({r.item, std::move(r.text), r.x, bottom - metrics_.lineHeight});
        for (const Box& b : boxes_)
            flow_.boxes.push_back({b.item, b.x, bottom - metrics_.margin - b.height});
        flow_.width = std::max(flow_.width, right_ + metrics_.margin);
        top_ = bottom;
        runs_.clear();
        boxes_.clear();
        x_ = metrics_.margin;
        height_ = 0;
        empty_ = true;
    }

    int Top() const { return top_; }

  private:
    struct Run {
        std::size_t item;
        std::string text;
        int x;
        bool open;  // the next word of its item joins it
    };
    struct Box {
        std::size_t item;
        int x, height;
    };

    // `right` is where the content ends, `next` where the next may begin.
    void Advance(int right, int next, int height) {
        right_ = right;
        x_ = next;
        height_ = std::max(height_, height);
        empty_ = false;
    }

    const FlowMetrics& metrics_;
    Flow& flow_;
    std::vector<Run> runs_;
    std::vector<Box> boxes_;
    int top_ = 0;
    int x_;
    int right_ = 0;
    int height_ = 0;
    bool empty_ = true;
};

}  // namespace

Flow LayOutFlow(std::span<const FlowItem> items, const FlowMetrics& metrics,
                const MeasureText& measure) {
    Flow flow;
    LineBuilder line(metrics, flow);
    const int space = measure(" ");
    bool afterWord = false;  // a space goes between two words, not beside a box
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FlowItem& item = items[i];
        if (item.isObject) {
            const int outer = item.width + 2 * metrics.margin;
            if (!line.Fits(outer)) line.Finish();
            // A box on a line after text has its margin from the text; the first one on a line
            // has the page's margin only.
            const int x = line.Empty() ? metrics.margin : line.X() + metrics.margin;
            line.AddBox(i, x, item.width, item.height);
            afterWord = false;
            continue;
        }
        const std::string_view text = item.text;
        for (std::size_t at = 0; at <= text.size();) {
            std::size_t end = text.find(' ', at);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view word = text.substr(at, end - at);
            at = end + 1;
            if (word.empty()) continue;
            const int width = measure(word);
            const int gap = afterWord && !line.Empty() ? space : 0;
            if (!line.Fits(gap + width + metrics.margin)) line.Finish();
            const int x = line.Empty() ? metrics.margin : line.X() + (afterWord ? space : 0);
            line.AddWord(i, word, x, width);
            afterWord = true;
        }
    }
    line.Finish();
    flow.width = std::max(flow.width, 2 * metrics.margin);
    flow.height = line.Top() + metrics.margin;
    return flow;
}

}  // namespace host
