// The factory a module hands out for one class: it makes a new object per request and lets a
// host keep the module loaded with LockServer.
#pragma once

#include <new>

#include "control/runtime/Object.h"

namespace duvu {

// `Create` makes one object with a single reference and returns its IUnknown, or null.
using CreateFunction = IUnknown* (*)();

class ClassFactory final : public RefCounted, public IClassFactory {
  public:
    explicit ClassFactory(CreateFunction create) : create_(create) {}

    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        DUVU_OWNER_THREAD_ONLY();
        return QuerySingle(static_cast<IClassFactory*>(this), iid, out, {&IID_IClassFactory});
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

    HRESULT CreateInstance(IUnknown* outer, const DuvuGuid* iid, void** out) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!iid || !out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IUnknown* made = create_();
        if (!made) return E_OUTOFMEMORY;
        HRESULT hr = made->QueryInterface(iid, out);
        made->Release();
        return hr;
    }
    HRESULT LockServer(int lock) override {
        DUVU_OWNER_THREAD_ONLY();
        ModuleLock(lock != 0);
        return S_OK;
    }

  private:
    CreateFunction create_;
};

}  // namespace duvu
