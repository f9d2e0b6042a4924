/*
 * Builds the statistics panel's text one line at a time from a snapshot. A constant table pairs a
 * printf format with a getter for each line, and the getter's result carries a tag that tells
 * FormatStatisticsLine which arguments to pass. The format and stereo getters fetch whole lines
 * from the rows of other tables, and a null text leaves its line out. The printf helpers at the
 * end of the chain write into a caller's fixed buffer and cut what does not fit.
 */
#include "engine/StatisticsLines.h"

#include <cstdarg>
#include <cstdio>

#include "engine/MethodTable.h"
#include "engine/SettingRows.h"

namespace overlay {
namespace {

const char* YesNo(bool on) {
    return on ? "Yes" : "No";
}

// A line's value in the shape its format takes; text nullptr leaves a text line out.
struct Value {
    // The kind must agree with the conversions in the line's format: a Reals value under %i would
    // be undefined behaviour, and the format warning is switched off where the two meet.
    enum Kind { Text, Integers, Reals } kind;
    const char* text = nullptr;
    int i[2] = {0, 0};
    double d[3] = {0.0, 0.0, 0.0};
};

Value TextValue(const char* text) {
    return {Value::Text, text};
}
Value IntegerValue(int a, int b = 0) {
    return {Value::Integers, nullptr, {a, b}};
}
Value RealValue(double a, double b = 0.0, double c = 0.0) {
    return {Value::Reals, nullptr, {0, 0}, {a, b, c}};
}

struct Line {
    const char* format;
    // A plain function pointer, so the getters must be lambdas without captures; that also lets
    // the table be constexpr.
    Value (*value)(const StatisticsSnapshot&);
};

using S = const StatisticsSnapshot&;
// The extra arguments of the two- and three-value shapes are ignored by the one-value formats.
constexpr Line kLines[kStatisticsLineCount] = {
    {"Filename: %s", [](S s) { return TextValue(s.fileName); }},
    {"FPS:      %.2f", [](S s) { return RealValue(s.framesPerSecond); }},
    {"Size:     %i x %i", [](S s) { return IntegerValue(int(s.width), int(s.height)); }},
    {"Viewing:  x %.2f @ (%.2f, %.2f)", [](S s) { return RealValue(s.zoom, s.panX, s.panY); }},
    {"Position: %f", [](S s) { return RealValue(s.position); }},
    {"Duration: %f", [](S s) { return RealValue(s.duration); }},
    {"Speed:    x %.2f", [](S s) { return RealValue(s.speed); }},
    {"State:    %s", [](S s) { return TextValue(s.playing ? "Playing" : "Stop"); }},
    {"Loop:     %s", [](S s) { return TextValue(YesNo(s.loop)); }},
    {"Sync:     %s", [](S s) { return TextValue(s.forceSync ? "Force" : "Don't care"); }},
    {"Audio:    %s", [](S s) { return TextValue(s.loadAudio ? "Load" : "Ignore"); }},
    {"Volume:   %i", [](S s) { return IntegerValue(s.volume); }},
    {"%s", [](S s) { return TextValue(FormatKeywordLine(s.format)); }},
    {"%s", [](S s) { return TextValue(StereoKeywordLine(s.stereoType)); }},
    {"Swapped:  %s", [](S s) { return TextValue(YesNo(s.swap)); }},
    {"Offset:   %.2f", [](S s) { return RealValue(s.offset); }},
    {"Failure:  %s", [](S s) { return TextValue(s.failure); }},
};

}  // namespace

// Runs after the member initialisers, so a row's initial value replaces what they set. Rows with a
// null showInPanel are passed over.
StatisticsSnapshot::StatisticsSnapshot() {
    for (const SettingRow& row : kSettingRows)
        if (row.showInPanel != nullptr) row.showInPanel(*this, row.initial);
}

const char* FormatKeywordLine(std::int32_t format) {
    const FormatRow* row = FindFormatRow(format);
    return row != nullptr ? row->panelLine : nullptr;
}

const char* StereoKeywordLine(std::int32_t stereoType) {
    const StereoMethodRow* row = FindMethodRow(stereoType);
    return row != nullptr ? row->panelLine : nullptr;
}

void FormatTextLineV(char (&text)[kMaxTextLine], const char* format, va_list args) {
    // The parameter is a reference to an array, so sizeof gives the whole buffer and not the size
    // of a pointer.
    std::vsnprintf(text, sizeof text, format, args);
}

void FormatTextLine(char (&text)[kMaxTextLine], const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatTextLineV(text, format, args);
    va_end(args);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
bool FormatStatisticsLine(int index, const StatisticsSnapshot& snapshot,
                          char (&text)[kMaxTextLine]) {
    // On false the buffer is left untouched, so the caller must not draw its old content.
    if (index < 0 || index >= kStatisticsLineCount) return false;
    const Line& line = kLines[index];
    Value value = line.value(snapshot);
    switch (value.kind) {
        case Value::Text:
            // Tested before formatting, because a null argument for %s is undefined.
            if (value.text == nullptr) return false;
            std::snprintf(text, sizeof text, line.format, value.text);
            break;
        case Value::Integers:
            std::snprintf(text, sizeof text, line.format, value.i[0], value.i[1]);
            break;
        case Value::Reals:
            // A zoom of 1.5 with pans 0 and 0.25 ends the viewing line in "x 1.50 @ (0.00, 0.25)";
            // the speed line reads only the first value.
            std::snprintf(text, sizeof text, line.format, value.d[0], value.d[1], value.d[2]);
            break;
    }
    return true;
}
#pragma GCC diagnostic pop

}  // namespace overlay
