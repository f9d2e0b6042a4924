/*
 * Settles the compositor by string matching: one table turns the environment's text into a
 * request, which is then weighed against the stereo type and the renderer string.
 */
#include "engine/CompositorChoice.h"

#include <cstdlib>
#include <cstring>

#include "engine/CpuCompose.h"

namespace {

struct RequestWord {
    const char* word;
    CompositorRequest request;
};
constexpr RequestWord kRequestWords[] = {
    {"auto", CompositorRequest::Auto},
    {"gl", CompositorRequest::GL},
    {"cpu", CompositorRequest::Cpu},
};

// What Mesa's software drivers call themselves in GL_RENDERER ("llvmpipe (LLVM 15.0.6, 256
// bits)", "softpipe", "Software Rasterizer" for the classic swrast).
constexpr const char* kSoftwareRenderers[] = {"llvmpipe", "softpipe", "swrast",
                                              "Software Rasterizer"};

}  // namespace

CompositorRequest ParseCompositorRequest(const char* text) {
    if (text == nullptr) return CompositorRequest::Auto;
    // The match is exact and case-sensitive, so "GL" or "cpu " falls through to Auto.
    for (const RequestWord& word : kRequestWords)
        if (std::strcmp(text, word.word) == 0) return word.request;
    return CompositorRequest::Auto;
}

bool IsSoftwareRasterizer(const char* renderer) {
    if (renderer == nullptr) return false;
    // A substring is enough, as the driver may append details: "llvmpipe (LLVM 15.0.6, 256 bits)"
    // matches "llvmpipe".
    for (const char* name : kSoftwareRenderers)
        if (std::strstr(renderer, name) != nullptr) return true;
    return false;
}

CompositorKind ChooseCompositor(CompositorRequest request, const char* renderer,
                                std::int32_t stereoType) {
    // Must stay ahead of the Cpu test, which would otherwise win for a stereo type CpuComposes
    // rejects.
    if (!CpuComposes(stereoType) || request == CompositorRequest::GL) return CompositorKind::GL;
    // Only Auto depends on the renderer here; a null one counts as hardware and gets GL.
    if (request == CompositorRequest::Cpu || IsSoftwareRasterizer(renderer))
        return CompositorKind::Cpu;
    return CompositorKind::GL;
}

CompositorRequest CompositorRequestFromEnvironment() {
    // getenv gives null when the variable is unset, which the parser accepts.
    return ParseCompositorRequest(std::getenv("DUOVUE_COMPOSITOR"));
}
