// What a host brings to a control: an event sink, and the control made through its factory.
#pragma once

#include <functional>
#include <thread>

#include "control/ControlObject.h"
#include "control/TypeLibrary.h"
#include "control/runtime/ClassFactory.h"
#include "tests/control/ControlTestSupport.h"

namespace controltest {

// Counts the events it receives; `onEvent` runs inside each.
class EventSink final : public IDispatch {
  public:
    int needsResize = 0;
    int other = 0;
    std::function<void()> onEvent;

    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (DuvuGuidEqual(iid, &IID_IUnknown) || DuvuGuidEqual(iid, &IID_IDispatch) ||
            DuvuGuidEqual(iid, &kEventsIid)) {
            ++refs_;
            *out = static_cast<IDispatch*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++refs_; }
    // Lives on the test's stack: the count only shows that the control balances its references.
    std::uint32_t Release() override { return --refs_; }
    HRESULT GetTypeInfoCount(unsigned* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const DuvuGuid*, const char* const*, unsigned, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT Invoke(DISPID id, const DuvuGuid*, LCID, std::uint16_t, DISPPARAMS*, VARIANT*, void*,
                   unsigned*) override {
        (id == kNeedsResizeId ? needsResize : other)++;
        if (onEvent) onEvent();
        return S_OK;
    }
    std::uint32_t refs() const { return refs_; }

  private:
    std::uint32_t refs_ = 1;
};

// A control made as a host makes one: a factory asked for its dispatch interface.
inline IDispatch* CreateControl() {
    auto* factory = new duvu::ClassFactory(&CreateDuovueObject);
    IDispatch* control = nullptr;
    factory->CreateInstance(nullptr, &IID_IDispatch, reinterpret_cast<void**>(&control));
    factory->Release();
    return control;
}

template <class Interface>
Interface* Query(IUnknown* object, const DuvuGuid& iid) {
    void* out = nullptr;
    object->QueryInterface(&iid, &out);
    return static_cast<Interface*>(out);
}

// Advises the sink on the control's event connection point; returns the cookie (0 on failure).
inline std::uint32_t Advise(IDispatch* control, IUnknown* sink) {
    auto* container = Query<IConnectionPointContainer>(control, IID_IConnectionPointContainer);
    if (!container) return 0;
    IConnectionPoint* point = nullptr;
    container->FindConnectionPoint(&kEventsIid, &point);
    container->Release();
    if (!point) return 0;
    std::uint32_t cookie = 0;
    point->Advise(sink, &cookie);
    point->Release();
    return cookie;
}

inline HRESULT Unadvise(IDispatch* control, std::uint32_t cookie) {
    auto* container = Query<IConnectionPointContainer>(control, IID_IConnectionPointContainer);
    IConnectionPoint* point = nullptr;
    container->FindConnectionPoint(&kEventsIid, &point);
    container->Release();
    HRESULT hr = point->Unadvise(cookie);
    point->Release();
    return hr;
}

// A value as text, whatever its type, for comparing what hosts read.
inline std::string AsText(const VARIANT& v) {
    if (v.vt == VT_DISPATCH) return "<dispatch>";
    Var text;
    if (FAILED(DuvuVariantChangeType(&text, &v, VT_BSTR))) return "<?>";
    return text.u.strVal;
}

inline Var Call(IDispatch* object, const char* name, VARIANT* args = nullptr, unsigned count = 0,
                HRESULT* hr = nullptr) {
    Var result;
    HRESULT got = InvokeRaw(object, IdOf(object, name), DISPATCH_METHOD, args, count, &result);
    if (hr) *hr = got;
    return result;
}

inline Var CallWithText(IDispatch* object, const char* name, const char* text) {
    Var arg(Text(text));
    return Call(object, name, &arg, 1);
}

inline HRESULT PutByName(IDispatch* object, const char* name, VARIANT value) {
    return Put(object, IdOf(object, name), value);
}

}  // namespace controltest
