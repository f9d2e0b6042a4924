/*
 * Wraps a constant library description in reference-counted objects that hosts can query. The
 * library object makes a new type information object on each request, and lookup by GUID ends in
 * lookup by index. Each type information object holds a reference to its library object, so the
 * two can be released in either order. The descriptions are handed out as pointers into the
 * caller's data, never copied.
 */
#include "control/runtime/TypeInfo.h"

#include <new>

#include "control/runtime/Dispatch.h"
#include "control/runtime/Object.h"

namespace duvu {

namespace {

class TypeLibObject final : public RefCounted, public ITypeLib {
  public:
    explicit TypeLibObject(const DuvuLibDesc* lib) : lib_(lib) {}

    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        DUVU_OWNER_THREAD_ONLY();
        return QuerySingle(static_cast<ITypeLib*>(this), iid, out, {&IID_ITypeLib});
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

    HRESULT GetLibDesc(const DuvuLibDesc** desc) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!desc) return E_POINTER;
        *desc = lib_;
        return S_OK;
    }
    // Defined below TypeInfoObject, because making one needs its complete type.
    HRESULT GetTypeInfo(unsigned index, ITypeInfo** info) override;
    HRESULT GetTypeInfoOfGuid(const DuvuGuid* guid, ITypeInfo** info) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!guid || !info) return E_POINTER;
        *info = nullptr;
        // The first type with this GUID wins, and its index is passed on so that objects are made
        // in one place.
        for (unsigned i = 0; i < lib_->typeCount; ++i)
            if (DuvuGuidEqual(&lib_->types[i].guid, guid)) return GetTypeInfo(i, info);
        return TYPE_E_ELEMENTNOTFOUND;
    }

  private:
    const DuvuLibDesc* lib_;
};

class TypeInfoObject final : public RefCounted, public ITypeInfo {
  public:
    TypeInfoObject(TypeLibObject* lib, const DuvuTypeDesc* type, unsigned index)
        : lib_(lib), type_(type), index_(index) {
        // Keeps the library object alive for GetContainingTypeLib, even after the host has
        // released its own reference; the destructor gives it back.
        lib_->AddRef();
    }
    ~TypeInfoObject() override { lib_->Release(); }

    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        DUVU_OWNER_THREAD_ONLY();
        return QuerySingle(static_cast<ITypeInfo*>(this), iid, out, {&IID_ITypeInfo});
    }
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

    HRESULT GetTypeDesc(const DuvuTypeDesc** desc) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!desc) return E_POINTER;
        *desc = type_;
        return S_OK;
    }
    HRESULT GetIDsOfNames(const char* const* names, unsigned count, DISPID* ids) override {
        DUVU_OWNER_THREAD_ONLY();
        return IdsOfNames(*type_, names, count, ids);
    }
    HRESULT GetMemberOfId(DISPID id, const DuvuMemberDesc** desc) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!desc) return E_POINTER;
        *desc = FindMember(*type_, id);
        // An unknown id leaves the caller with a null description as well as the error.
        return *desc ? S_OK : TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT GetContainingTypeLib(ITypeLib** lib, unsigned* index) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!lib) return E_POINTER;
        // The index is optional, unlike the library pointer.
        if (index) *index = index_;
        // This reference belongs to the caller, who must release it.
        lib_->AddRef();
        *lib = lib_;
        return S_OK;
    }

  private:
    TypeLibObject* lib_;
    const DuvuTypeDesc* type_;
    unsigned index_;
};

HRESULT TypeLibObject::GetTypeInfo(unsigned index, ITypeInfo** info) {
    DUVU_OWNER_THREAD_ONLY();
    if (!info) return E_POINTER;
    *info = nullptr;
    // Valid indexes run from 0 to typeCount - 1, so with 3 types index 3 is refused, and info is
    // already null by then.
    if (index >= lib_->typeCount) return TYPE_E_ELEMENTNOTFOUND;
    auto* made = new (std::nothrow) TypeInfoObject(this, &lib_->types[index], index);
    if (!made) return E_OUTOFMEMORY;
    *info = made;
    return S_OK;
}

}  // namespace

HRESULT CreateTypeLib(const DuvuLibDesc* lib, ITypeLib** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Refused here because the methods use lib_ without checking it.
    if (!lib) return E_INVALIDARG;
    auto* made = new (std::nothrow) TypeLibObject(lib);
    if (!made) return E_OUTOFMEMORY;
    *out = made;
    return S_OK;
}

HRESULT CreateTypeInfoOfGuid(const DuvuLibDesc* lib, const DuvuGuid& guid, ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ITypeLib* typeLib = nullptr;
    HRESULT hr = CreateTypeLib(lib, &typeLib);
    if (FAILED(hr)) return hr;
    hr = typeLib->GetTypeInfoOfGuid(&guid, out);
    // Drops the reference from creation. On success the type information object holds its own, so
    // the library object lives on; on failure this was the last one and the library object goes.
    typeLib->Release();
    return hr;
}

}  // namespace duvu
