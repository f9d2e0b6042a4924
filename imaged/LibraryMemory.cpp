#include "imaged/LibraryMemory.h"

#include <IL/il.h>
#include <malloc.h>

#include <cstdlib>
#include <mutex>

namespace {

// Smaller blocks come from the allocator's heap, whose pages stay mapped anyway.
constexpr std::size_t kLargeBlock = std::size_t(8) << 20;

std::mutex keptMutex;
void* kept = nullptr;  // from malloc, so that the size checks can ask the allocator

// Blocks stay malloc's own: the library's buffers are measured with malloc_usable_size,
// and memory it took before these functions were set is freed by them too.
void* ILAPIENTRY Allocate(const ILsizei size) {
    // A request for nothing gets a block, as from malloc: decoders take null for a failure.
    const std::size_t bytes = std::size_t(size);
    if (bytes >= kLargeBlock) {
        std::lock_guard<std::mutex> lock(keptMutex);
        if (kept != nullptr) {
            void* block = kept;
            kept = nullptr;
            const std::size_t usable = malloc_usable_size(block);
            // Not a much larger block than asked for: that would keep it from the system
            // for a small picture's sake.
            if (usable >= bytes && usable / 2 <= bytes) return block;
            // Given back before the new one is taken, so that the two never add up against
            // the address-space limit.
            std::free(block);
        }
    }
    return std::malloc(bytes);
}

void ILAPIENTRY Free(const void* block) {
    void* p = const_cast<void*>(block);
    if (p != nullptr && malloc_usable_size(p) >= kLargeBlock) {
        std::lock_guard<std::mutex> lock(keptMutex);
        std::free(kept);
        kept = p;
        return;
    }
    std::free(p);
}

}  // namespace

void KeepLibraryMemory() {
    ilSetMemory(Allocate, Free);
}

void ReleaseKeptLibraryMemory() {
    void* block;
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        block = kept;
        kept = nullptr;
    }
    std::free(block);
    malloc_trim(0);
}

std::size_t KeptLibraryMemory() {
    std::lock_guard<std::mutex> lock(keptMutex);
    return kept != nullptr ? malloc_usable_size(kept) : 0;
}
