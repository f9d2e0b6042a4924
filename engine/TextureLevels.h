// How a source texture is read for one draw, and the smaller levels it is read from when it is
// drawn smaller than its texels: a picture fitted to a screen would otherwise skip texels and
// alias (a fine pattern breaks up into moire, text into specks).
#pragma once

#include <cstdint>

enum class Sampling {
    TexelForTexel,  // each pixel's centre on a texel's centre: nearest gives linear's pixels
    Linear,         // at its own size by a fraction, or magnified
    Minified,       // more texels than pixels along either side
};

// The texels per pixel along a side: `pixels` drawn from `texels`. Below or at one is not
// minified; a slack keeps the rounding of a picture fitted to its own size from counting.
bool MinifiedAlong(float pixels, float texels);

// Which texels the smaller levels of one texture were made from.
struct TextureLevels {
    bool made = false;
    std::uint32_t generation = 0;
};

// Still pictures put off making their levels: on a software renderer a large photo's take
// longer than its decode, so a picture still taking its size or place on the screen is drawn
// from its texels alone, and the levels are made on the first frame that changes nothing else.
struct LevelsDue {
    bool owed = false;     // a still was drawn without the levels it is to be read from
    bool makeNow = false;  // this frame makes them
};

// Sets the filters of the bound texture for `sampling`. Minified, where the context makes
// levels, they are made from the texels of `generation` unless they already are, and read
// trilinearly; a still picture makes them once, a movie once for each frame drawn minified,
// and nothing drawn at its own size or larger pays for them.
// A still picture passes `stillDue`: minified without levels, and `makeNow` not set, it is
// read linear and owes them.
void ChooseSampling(Sampling sampling, bool levelsSupported, TextureLevels& levels,
                    std::uint32_t generation, LevelsDue* stillDue = nullptr);
