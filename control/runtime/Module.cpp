#include <atomic>

#include "control/runtime/Object.h"

namespace duvu {

namespace {
std::atomic<long> objects{0};
std::atomic<long> locks{0};
}  // namespace

void ModuleObjectCreated() {
    ++objects;
}
void ModuleObjectDestroyed() {
    --objects;
}
void ModuleLock(bool lock) {
    if (lock) {
        ++locks;
        return;
    }
    // An unbalanced unlock from a faulty host must not leave the count negative and the module
    // unloadable while objects still live.
    long held = locks.load();
    while (held > 0 && !locks.compare_exchange_weak(held, held - 1)) {
    }
}
bool ModuleInUse() {
    return objects.load() > 0 || locks.load() > 0;
}

}  // namespace duvu
