// DrawFrame runs many times a second and must not allocate. This binary replaces the global
// operator new so that every C++ allocation made while frames are drawn is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "testkit/EngineInspection.h"
#include "tests/compositor/CompositorFixtures.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* Allocate(std::size_t size, std::size_t alignment = 0) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    if (size == 0) size = 1;
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&p, alignment, size) != 0) p = nullptr;
    } else {
        p = std::malloc(size);
    }
    return p;
}

// Every operator new here allocates with malloc, so free is the matching release; the
// compiler cannot see that through the replaced operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void Release(void* p) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    if (void* p = Allocate(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    if (void* p = Allocate(size, static_cast<std::size_t>(alignment))) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}

namespace compositortest {
namespace {

TEST(CompositorAllocation, DrawFrameAllocatesNothingInAnyMethodWithOrWithoutStatistics) {
    auto* window = WindowOfSize(640, 480);
    if (window == nullptr) GTEST_SKIP() << "no GL window";
    testsupport::TempDir dir;
    Picture side(128, 48, {200, 60, 60});
    side.Fill(64, 0, 64, 48, {60, 60, 200});
    const std::string file = Save(dir, "side.png", side);
    auto engine = MakeEngine(*window);
    ASSERT_TRUE(engine->OpenSource(0, file.c_str(), false));
    engine->SetFormat(ToInt(EnumFormat::HorizontallyCombined));
    engine->SetTransition(true);

    // Counting starts only after every method has drawn, fading and not, once: the GL driver
    // compiles its shader variants on first use and may allocate then.
    // With the statistics panel too: its text is drawn every frame.
    auto drawEveryMethod = [&] {
        for (bool statistics : {false, true}) {
            engine->SetStatistics(statistics);
            for (std::int32_t type = ToInt(EnumStereoType::LeftOnly);
                 type <= ToInt(EnumStereoType::QuadBuffer); ++type) {
                engine->SetStereoType(type);  // the stencil types rebuild their pattern too
                for (float level : {0.5f, 0.0f}) {
                    Inspect(*engine).SetTransitionLevel(level);
                    engine->DrawFrame();
                    engine->DrawFrame();
                }
            }
        }
    };
    drawEveryMethod();
    glFinish();

    allocations = 0;
    counting = true;
    drawEveryMethod();
    counting = false;
    glFinish();
    EXPECT_EQ(allocations.load(), 0);
    engine->ReleaseGL();
}

}  // namespace
}  // namespace compositortest
