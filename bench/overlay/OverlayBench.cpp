// DrawFrame with the statistics panel and the play control on against off, in one run.
//
// Usage: overlay_bench [movie]   (without a movie the play control is not drawn)
//
// Without a movie every DrawFrame waits up to 16 ms for a frame that never comes, so wall time
// says little; the process's CPU time (the GL rasteriser's threads included) is what the
// overlay costs.
#include <GL/gl.h>
#include <time.h>

#include <cstdio>

#include "engine/StereoEngine.h"
#include "testkit/GLTestWindow.h"

namespace {

double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double MonotonicSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

struct Cost {
    double cpu, wall;  // milliseconds per frame
};

Cost Measure(StereoEngine& engine, int frames) {
    engine.DrawFrame();  // warm up
    glFinish();
    double cpu = CpuSeconds(), wall = MonotonicSeconds();
    for (int i = 0; i < frames; ++i) {
        engine.DrawFrame();
        glFinish();
    }
    return {(CpuSeconds() - cpu) * 1000.0 / frames, (MonotonicSeconds() - wall) * 1000.0 / frames};
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::GLTestWindow window(1280, 720);
    if (!window.ok()) {
        std::fprintf(stderr, "overlay_bench: no GL window\n");
        return 1;
    }
    StereoEngine engine;
    engine.SetBaseDirectory(DUOVUE_PROGRAM_DIR);
    engine.InitGL();
    engine.Resize(1280, 720);
    bool movie = argc > 1 && engine.OpenSource(0, argv[1], false);

    const int frames = 60;
    engine.SetStatistics(false);
    engine.SetPlayControl(ToInt(EnumPlayControl::Hide));
    Cost off = Measure(engine, frames);
    engine.SetStatistics(true);
    engine.SetPlayControl(ToInt(EnumPlayControl::Show));
    Cost on = Measure(engine, frames);
    engine.ReleaseGL();

    std::printf("DrawFrame 1280x720, %d frames, play control %s\n", frames,
                movie ? "drawn (movie)" : "not drawn (no movie)");
    std::printf("  overlay off: %.3f ms CPU, %.3f ms wall per frame\n", off.cpu, off.wall);
    std::printf("  overlay on:  %.3f ms CPU, %.3f ms wall per frame\n", on.cpu, on.wall);
    std::printf("  on / off CPU: %.2fx, overlay adds %.3f ms CPU per frame\n", on.cpu / off.cpu,
                on.cpu - off.cpu);
    return 0;
}
