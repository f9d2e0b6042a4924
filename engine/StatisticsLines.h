// The statistics panel's sixteen lines as a table of formats and value getters, walked over a
// snapshot of what the panel describes; plain text formatting without GL.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/Types.h"

namespace overlay {

// What one eye's panel describes, taken once per frame.
struct StatisticsSnapshot {
    const char* fileName = "none";
    float framesPerSecond = 0.0f;
    unsigned width = 0, height = 0;
    float zoom = 1.0f, panX = 0.0f, panY = 0.0f;
    double position = 0.0, duration = 0.0;
    double speed = 1.0;
    bool playing = false, loop = true, forceSync = true, loadAudio = true;
    int volume = 0;
    std::int32_t format = ToInt(EnumFormat::Separated),
                 stereoType = ToInt(EnumStereoType::LeftOnly);
    bool swap = false;
    float offset = 0.0f;
};

constexpr int kStatisticsLineCount = 16;

// Formats line index (0-15) of the panel. Returns false for a line that is left out: the
// format and stereo lines when their value is outside its enumeration.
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
