// Which compositor a request, a renderer and a method come to.
#include <gtest/gtest.h>

#include "engine/CompositorChoice.h"
#include "engine/Types.h"

namespace {

// Runs each row's request, renderer and method through the parser and the chooser together and
// compares the compositor that comes out. The rows fix a precedence: the method can force the GL
// against a cpu request, a gl or cpu request overrides the renderer, and otherwise the renderer's
// name decides.
TEST(CompositorChoice, RequestRendererAndMethodDecide) {
    constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    // This name holds LLVM too, so matching that word alone would send the unset request on
    // hardware to Cpu and fail its row.
    constexpr const char* kHardware = "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)";
    struct Case {
        const char* request;  // as DUOVUE_COMPOSITOR holds it, null for unset
        const char* renderer;
        std::int32_t method;
        CompositorKind expected;
    };
    const std::int32_t rows = ToInt(EnumStereoType::HorizontallyInterLeaved),
                       quad = ToInt(EnumStereoType::QuadBuffer);
    // An unrecognised word falls back to the renderer: fast on llvmpipe gives Cpu, CPU on hardware
    // gives GL.
    const Case cases[] = {
        {nullptr, kLlvmpipe, rows, CompositorKind::Cpu},
        {"auto", "softpipe", rows, CompositorKind::Cpu},
        {"auto", "Software Rasterizer", rows, CompositorKind::Cpu},
        {"auto", "Mesa swrast", rows, CompositorKind::Cpu},
        {nullptr, kHardware, rows, CompositorKind::GL},
        {nullptr, nullptr, rows, CompositorKind::GL},
        {"gl", kLlvmpipe, rows, CompositorKind::GL},
        {"cpu", kHardware, rows, CompositorKind::Cpu},
        {"CPU", kHardware, rows, CompositorKind::GL},  // the words are lower case
        {"fast", kLlvmpipe, rows, CompositorKind::Cpu},
        {"cpu", kLlvmpipe, quad, CompositorKind::GL},  // two back buffers only the GL has
        {"cpu", kLlvmpipe, 99, CompositorKind::GL},
    };
    for (const Case& c : cases) {
        // Request and renderer can each be null here, and a std::string must not be built from
        // null.
        SCOPED_TRACE(std::string(c.request ? c.request : "(unset)") + " / " +
                     (c.renderer ? c.renderer : "(none)") + " / " + std::to_string(c.method));
        EXPECT_EQ(ChooseCompositor(ParseCompositorRequest(c.request), c.renderer, c.method),
                  c.expected);
    }
}

}  // namespace
