// The statistics panel's lines as a table of formats and value getters, walked over a
// snapshot of what the panel describes; plain text formatting without GL.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/Types.h"

namespace overlay {

// What one eye's panel describes, taken once per frame. The settings it shows start at their
// defaults, which the settings table's rows hold (SettingRows.h); the rest are the panel's own.
struct StatisticsSnapshot {
    StatisticsSnapshot();

    const char* fileName = "none";
    float framesPerSecond = 0.0f;
    unsigned width = 0, height = 0;
    float zoom{}, panX{}, panY{};
    double position = 0.0, duration = 0.0;
    double speed{};
    bool playing = false, loop{}, forceSync{}, loadAudio = true;
    int volume{};
    std::int32_t format{}, stereoType{};
    bool swap{};
    float offset{};
    // Why the slot's movie stopped while it played; null while it has not failed.
    const char* failure = nullptr;
};

constexpr int kStatisticsLineCount = 17;

// Formats line index (0-16) of the panel. Returns false for a line that is left out: the
// format and stereo lines when their value is outside its enumeration, the failure line while
// there is none.
bool FormatStatisticsLine(int index, const StatisticsSnapshot& snapshot,
                          char (&text)[kMaxTextLine]);

// The whole line of a format or stereo keyword; nullptr outside the enumeration.
const char* FormatKeywordLine(std::int32_t format);
const char* StereoKeywordLine(std::int32_t stereoType);

// printf into a text line: at most kMaxTextLine - 1 characters, always terminated; longer
// output is cut.
void FormatTextLineV(char (&text)[kMaxTextLine], const char* format, va_list args);
void FormatTextLine(char (&text)[kMaxTextLine], const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace overlay
