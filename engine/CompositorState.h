// The compositor's state between frames: the clock of the previous frame, the fade to a newly
// opened source, whether the stencil pattern must be rebuilt, and what the context offers for
// composing both eyes in one pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/DuboisProgramGL.h"
#include "engine/EyeProgramGL.h"
#include "engine/MixedEyes.h"
#include "engine/OnePassSupport.h"
#include "engine/TextureId.h"
#include "engine/TextureLevels.h"

struct CompositorState {
    std::uint32_t LastFrameTime = 0;  // 0 before the first frame
    float FrameElapsed = 0.0f;        // seconds since the previous frame (0 on the first)
    float TransitionLevel = 0.0f;
    bool PatternDirty = false;
    LevelsDue StillLevels;
    OnePassSupport OnePass;        // asked of the context at InitGL
    bool OnePassAllowed = true;    // off, every method draws its eyes pass by pass
    TextureId Pattern;             // the stencil pattern as the one pass reads it
    unsigned EyeQuads = 0;         // quads the last frame drew for the eyes
    EyeProgram Interleaver;        // the interleaving fragment shader, if made
    bool EyeProgramAsked = false;  // EyeProgramOf has tried to make it in this context
    bool ProgramAllowed = true;    // off, the one pass keeps to the combiners
    bool EyesByProgram = false;    // the last frame drew its eyes through the program
    bool EyesInOnePass = false;    // the last frame drew what both eyes cover in one pass
    DuboisProgram Matrices;        // the least-squares anaglyph's shader, if made
    bool DuboisProgramAsked = false;
    bool EyesByMatrices = false;  // the last frame's anaglyph went through the matrices
    bool ToldNoMatrices = false;  // the trace has said that the colours have no matrices

    // An anaglyph mixed at the texels (MixedEyes.h) where the renderer is the processor's own:
    // the two halves of one picture, or two still pictures of one size.
    bool MixAllowed = false;  // set at InitGL from the renderer; tests may turn it off
    // Larger textures keep to reading both eyes: mixing would hold two more copies of a
    // picture that is already most of the memory in use (a 48-megapixel picture is 192 MB).
    std::size_t MixedTexelLimit = std::size_t(4096) * 4096;
    TextureId Mixed;              // of the size of the slot's texture; once made, it holds
                                  // what the fields below say
    MixedEyesLayout MixedLayout;  // what it was mixed from
    Color MixedTints[2] = {};
    const DuboisPair* MixedPair = nullptr;  // the matrices it was mixed through, if any
    // The slots of the eye drawn and of the other, and the generations of their texels.
    unsigned MixedSlots[2] = {};
    std::uint32_t MixedGenerations[2] = {};
    std::uint32_t MixedChanges = 0;  // counts every mixing into it, for its smaller levels
    TextureLevels MixedLevels;
    bool EyesMixed = false;       // the last frame drew the mixed eyes
    unsigned MixedReadBacks = 0;  // times the texels were read back from the texture
    std::vector<std::uint32_t> MixedTexels, ReadTexels[2];
};

// The interleaving program, made at its first use: compiling it costs llvmpipe several
// milliseconds, which a start in any method but the interleaves need not wait for. Its program
// is 0 where the context offers none. GUI thread, with the engine's context current.
const EyeProgram& EyeProgramOf(CompositorState& state);

// The least-squares anaglyph's program, made at its first use like the interleaving one.
const DuboisProgram& DuboisProgramOf(CompositorState& state);

struct ViewSettings;
// Whether the settings ask for the mixed anaglyph of a movie's frame as it arrives; the
// compositor mixes again whatever this did not.
bool MixedEyesWanted(const CompositorState& state, const ViewSettings& view);
void ReleaseMixedEyes(CompositorState& state);
