// Small movies made by ffmpeg at test time, once per test binary. Every frame shows its own
// number in binary in the top band, a blue middle and a red bottom band, so tests read which
// frame arrived, and that rows arrive bottom first, from the pixels alone.
#pragma once

#include <string>
#include <vector>

#include "testkit/TestSupport.h"

class StereoEngine;

namespace moviefixtures {

constexpr int kWidth = 166;  // 166 * 3 bytes is not a multiple of 4, as a packed-row check
constexpr int kHeight = 120;
constexpr int kFramesPerSecond = 25;
constexpr int kFrameCount = 100;  // four seconds
constexpr int kBits = 8;
constexpr int kBlock = 20;           // width of one bit block, and of the top and bottom bands
constexpr int kStride = kWidth * 4;  // the frames' RGBA rows
// How long a test waits for what comes within a second when all is well: only a failing test
// waits it out, and a loaded machine may take many times longer than an idle one.
constexpr int kPatienceMs = 20000;

struct Movie {
    const char* name;  // file name inside the fixture folder
    const char* kind;  // what it stands for, for test names
    bool hasVideo;
    bool hasAudio;
};

// The movies every test binary can ask for.
extern const Movie kAvi, kMp4, kWebm, kMpg, kSilentMp4, kAudioOnly, kTextAvi, kMissing;
// Video only, MPEG-2 in an MPEG transport stream: frames 0-49 at the fixture size, 50-99 at
// about half of it, as two recordings joined byte-wise.
extern const Movie kSizeChange;
// Video only, in an MPEG transport stream: frames 0-49 MPEG-2, 50-99 H.264 in a program of
// their own, as two recordings joined byte-wise. Only the first video stream is shown, so the
// pipeline fails where the second begins: a movie that opens and plays, then fails.
extern const Movie kCodecChange;
extern const Movie* const kVideoMovies[4];

// Full path of the movie, generating the fixture folder on first use. Empty when ffmpeg
// failed (the caller should fail the test with that).
std::string Path(const Movie& movie);

// Frame number shown by a bottom-row-first RGBA picture with the given row stride, or -1.
int FrameNumber(const unsigned char* rgba, int width, int height, int stride);
// The bottom row of the picture is the red band.
bool BottomRowIsRed(const unsigned char* rgba, int stride);
// The frame number a slot's texture shows, read back through GL; -1 when none.
int TextureFrame(StereoEngine& engine, unsigned slot = 0);

}  // namespace moviefixtures
