// What every object of the runtime shares: a reference count, the thread that created it
// (objects are used on that thread only, as the engine and its GL context are), and the
// module-wide count of living objects and locks that decides whether the module may unload.
#pragma once

#include <atomic>
#include <initializer_list>
#include <thread>

#include "control/runtime/Duvu.h"

namespace duvu {

void ModuleObjectCreated();
void ModuleObjectDestroyed();
void ModuleLock(bool lock);
// True while any object lives or any lock is held.
bool ModuleInUse();

class RefCounted {
  public:
    RefCounted() { ModuleObjectCreated(); }
    virtual ~RefCounted() { ModuleObjectDestroyed(); }
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

  protected:
    // A reference taken or dropped on another thread would let that thread destroy the
    // object under its owner, so it is ignored there.
    std::uint32_t AddRefImpl() {
        if (!OnOwnerThread()) return 0;
        return ++refs_;
    }
    std::uint32_t ReleaseImpl() {
        if (!OnOwnerThread() || refs_ == 0) return 0;
        std::uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

  private:
    std::uint32_t refs_ = 1;
    const std::thread::id owner_ = std::this_thread::get_id();
};

// Hands out `object` through *out with one reference more; the usual tail of QueryInterface.
template <class Interface>
HRESULT Hand(Interface* object, void** out) {
    object->AddRef();
    *out = object;
    return S_OK;
}

// QueryInterface of an object with one interface: `self` answers IUnknown and each of `iids`.
template <class Interface>
HRESULT QuerySingle(Interface* self, const DuvuGuid* iid, void** out,
                    std::initializer_list<const DuvuGuid*> iids) {
    if (!iid || !out) return E_POINTER;
    *out = nullptr;
    if (DuvuGuidEqual(iid, &IID_IUnknown)) return Hand(self, out);
    for (const DuvuGuid* answered : iids)
        if (DuvuGuidEqual(iid, answered)) return Hand(self, out);
    return E_NOINTERFACE;
}

// Guards the entry of every interface method.
#define DUVU_OWNER_THREAD_ONLY()                         \
    do {                                                 \
        if (!OnOwnerThread()) return RPC_E_WRONG_THREAD; \
    } while (0)

}  // namespace duvu
