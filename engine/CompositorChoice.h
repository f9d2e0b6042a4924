// Which compositor draws the eyes: the GL one, or the processor's (CpuCompose.h) where the GL
// is a software rasterizer, whose shaders cost several times what the processor's one pass
// does. The environment variable DUOVUE_COMPOSITOR forces either way: "gl", "cpu" or "auto"
// (the renderer decides; also for anything else, and when unset). Free of GL: the caller
// passes glGetString(GL_RENDERER).
#pragma once

#include <cstdint>

enum class CompositorKind : std::uint8_t { GL, Cpu };
enum class CompositorRequest : std::uint8_t { Auto, GL, Cpu };

// The request a text names; Auto for null and for a text that names none.
CompositorRequest ParseCompositorRequest(const char* text);

// Whether the renderer string names one of Mesa's software rasterizers.
bool IsSoftwareRasterizer(const char* renderer);

// The compositor for a request, renderer and presentation method: quad-buffer stereo needs the
// GL's two back buffers whatever was asked.
CompositorKind ChooseCompositor(CompositorRequest request, const char* renderer,
                                std::int32_t stereoType);

// The request of the process's environment (DUOVUE_COMPOSITOR).
CompositorRequest CompositorRequestFromEnvironment();
