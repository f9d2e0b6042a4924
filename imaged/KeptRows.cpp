/*
 * One malloc block serves picture after picture: Reserve returns it while it is large enough,
 * otherwise frees it first, losing rows and dimensions.
 */
#include "imaged/KeptRows.h"

#include <cstdlib>

void KeptRows::Release() {
    width = height = bands = 0;
}

void KeptRows::ReleaseKept() {
    Release();
    std::free(memory_);
    memory_ = nullptr;
    capacity_ = 0;
}

unsigned char* KeptRows::Reserve(std::size_t bytes) {
    if (bytes <= capacity_) return memory_;
    ReleaseKept();
    memory_ = static_cast<unsigned char*>(std::malloc(bytes));
    capacity_ = memory_ != nullptr ? bytes : 0;
    return memory_;
}
