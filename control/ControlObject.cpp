/*
 * Puts one CDuovueCtrl behind a set of COM-style interfaces, so that a host can script it, store
 * it, listen to its events and give it a window. Host calls pass through the object into the
 * control, and those that may change the picture then wake the window if there is one. Calls back
 * from the control arrive through ControlEvents and go out to the connection point or to the
 * window. The window comes from a factory set at run time, which keeps GL and toolkit code out of
 * here; that factory must be installed before a host activates an object in place.
 */
#include "control/ControlObject.h"

#include <new>

#include "control/DuovueCtrl.h"
#include "control/InPlaceWindow.h"
#include "control/TypeLibrary.h"
#include "control/runtime/ConnectionPoint.h"
#include "control/runtime/Dispatch.h"
#include "control/runtime/Object.h"
#include "control/runtime/TypeInfo.h"

namespace {

// Shared by every object in the process. While it is null an object can still be scripted and
// stored, but InPlaceActivate refuses with E_INVALIDARG.
InPlaceWindowFactory gWindowFactory = nullptr;

class DuovueObject final : public duvu::RefCounted,
                           public IDispatch,
                           public IConnectionPointContainer,
                           public IPersistPropertyBag,
                           public IPersistStreamInit,
                           public IDuvuInPlaceObject,
                           private ControlEvents {
  public:
    // Members are built in declaration order, so events_ is ready when control_ receives this
    // object, but window_ is not: the control's constructor must not ask for the about box.
    DuovueObject() : events_(*static_cast<IDispatch*>(this), kEventsIid), control_(this) {}

    CDuovueCtrl& Control() { return control_; }

    // IUnknown
    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!iid || !out) return E_POINTER;
        *out = nullptr;
        // IUnknown is always answered through the IDispatch base, because COM compares IUnknown
        // pointers to tell whether two interfaces belong to one object. ControlOf relies on
        // kDispatchIid giving that same base.
        if (DuvuGuidEqual(iid, &IID_IUnknown) || DuvuGuidEqual(iid, &IID_IDispatch) ||
            DuvuGuidEqual(iid, &kDispatchIid))
            return duvu::Hand(static_cast<IDispatch*>(this), out);
        if (DuvuGuidEqual(iid, &IID_IConnectionPointContainer))
            return duvu::Hand(static_cast<IConnectionPointContainer*>(this), out);
        if (DuvuGuidEqual(iid, &IID_IPersistPropertyBag))
            return duvu::Hand(static_cast<IPersistPropertyBag*>(this), out);
        if (DuvuGuidEqual(iid, &IID_IPersistStreamInit))
            return duvu::Hand(static_cast<IPersistStreamInit*>(this), out);
        if (DuvuGuidEqual(iid, &IID_IDuvuInPlaceObject))
            return duvu::Hand(static_cast<IDuvuInPlaceObject*>(this), out);
        return E_NOINTERFACE;
    }
    // AddRef and Release carry no owner-thread check, unlike the other interface methods.
    std::uint32_t AddRef() override { return AddRefImpl(); }
    std::uint32_t Release() override { return ReleaseImpl(); }

    // IDispatch
    HRESULT GetTypeInfoCount(unsigned* count) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned index, LCID, ITypeInfo** info) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return duvu::CreateTypeInfoOfGuid(&DuovueTypeLibrary(), kDispatchIid, info);
    }
    HRESULT GetIDsOfNames(const DuvuGuid*, const char* const* names, unsigned count, LCID,
                          DISPID* ids) override {
        DUVU_OWNER_THREAD_ONLY();
        return duvu::IdsOfNames(CDuovueCtrl::DispatchType(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, const DuvuGuid*, LCID, std::uint16_t flags, DISPPARAMS* params,
                   VARIANT* result, void*, unsigned* argError) override {
        DUVU_OWNER_THREAD_ONLY();
        // A sink may drop the host's last reference while an event of this call runs.
        AddRef();
        HRESULT hr = control_.Invoke(id, flags, params, result, argError);
        // The call may have set a property that changes the picture, and a resting draw timer
        // would not notice by itself.
        if (window_) window_->Wake();
        // This may delete the object, so the result waits in a local and no member is touched
        // afterwards.
        Release();
        return hr;
    }

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(const DuvuGuid* iid, IConnectionPoint** point) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!iid || !point) return E_POINTER;
        *point = nullptr;
        if (!DuvuGuidEqual(iid, &kEventsIid)) return CONNECT_E_NOCONNECTION;
        // The caller receives a reference of its own and must release it.
        events_.AddRef();
        *point = &events_;
        return S_OK;
    }

    // IPersistPropertyBag and IPersistStreamInit share GetClassID and InitNew.
    HRESULT GetClassID(DuvuGuid* clsid) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!clsid) return E_POINTER;
        *clsid = kClassId;
        return S_OK;
    }
    HRESULT InitNew() override {
        DUVU_OWNER_THREAD_ONLY();
        return Guarded([&] { return control_.ResetState(); });
    }
    HRESULT Load(IPropertyBag* bag, void*) override {
        DUVU_OWNER_THREAD_ONLY();
        return Guarded([&] { return control_.LoadFromBag(bag); });
    }
    HRESULT Save(IPropertyBag* bag, int clearDirty, int) override {
        DUVU_OWNER_THREAD_ONLY();
        return control_.SaveToBag(bag, clearDirty != 0);
    }
    HRESULT IsDirty() override {
        DUVU_OWNER_THREAD_ONLY();
        // S_FALSE is a success code too, so a caller has to compare with S_OK; FAILED() cannot
        // tell the two answers apart.
        return control_.IsModified() ? S_OK : S_FALSE;
    }
    HRESULT Load(IStream* stream) override {
        DUVU_OWNER_THREAD_ONLY();
        return Guarded([&] { return control_.LoadFromStream(stream); });
    }
    HRESULT Save(IStream* stream, int clearDirty) override {
        DUVU_OWNER_THREAD_ONLY();
        return control_.SaveToStream(stream, clearDirty != 0);
    }

    // IDuvuInPlaceObject
    HRESULT InPlaceActivate(std::uint64_t parent, const DuvuRect* rect,
                            IDuvuInPlaceSite* site) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!rect) return E_POINTER;
        // An active object keeps its window and ignores the new parent, rectangle and site. Moving
        // it takes SetObjectRect, and another parent takes InPlaceDeactivate first.
        if (window_) return S_OK;
        if (!gWindowFactory || parent == 0 || rect->width <= 0 || rect->height <= 0)
            return E_INVALIDARG;
        // Preset so that a factory returning null without giving a reason still reports a failure.
        HRESULT why = E_FAIL;
        window_ = gWindowFactory(control_, parent, *rect, site, why);
        // In place means a window the host can ask for: success without one would leave the
        // host holding nothing.
        if (window_ && window_->Window() == 0) {
            window_.reset();
            why = E_FAIL;
        }
        return window_ ? S_OK : why;
    }
    HRESULT SetObjectRect(const DuvuRect* rect) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!rect) return E_POINTER;
        if (!window_) return E_UNEXPECTED;
        if (rect->width <= 0 || rect->height <= 0) return E_INVALIDARG;
        window_->SetRect(*rect);
        return S_OK;
    }
    HRESULT UIActivate() override {
        DUVU_OWNER_THREAD_ONLY();
        if (!window_) return E_UNEXPECTED;
        window_->UIActivate();
        return S_OK;
    }
    HRESULT UIDeactivate() override {
        DUVU_OWNER_THREAD_ONLY();
        // Unlike UIActivate, this succeeds without a window, so a host may repeat it during
        // teardown.
        if (window_) window_->UIDeactivate();
        return S_OK;
    }
    HRESULT InPlaceDeactivate() override {
        DUVU_OWNER_THREAD_ONLY();
        // Destroying the window also releases the engine's GL objects. The control and its
        // settings stay, so the object can be activated again.
        window_.reset();
        return S_OK;
    }
    HRESULT TranslateAccelerator(const DuvuKey* key) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!key) return E_POINTER;
        // S_FALSE leaves the key to the host. That is the answer without a window, before
        // UIActivate, and for keys without a command.
        return window_ && window_->TranslateKey(*key) ? S_OK : S_FALSE;
    }
    HRESULT DrawPicture(std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                        std::int32_t stride) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!pixels) return E_POINTER;
        // The stride counts pixels, not bytes: with width 100 and stride 128, row 2 starts at
        // pixel 256, and the 28 pixels after each row's picture are left alone.
        if (width <= 0 || height <= 0 || stride < width) return E_INVALIDARG;
        // The picture holds the base colour; the frame itself goes to the window, as a paint.
        Color base{};
        control_.Engine().GetBaseColor(base.r, base.g, base.b);
        const std::uint32_t packed = CDuovueCtrl::PackColor(base);
        // Swaps the lowest and third bytes, keeps the middle one and clears the top: 0x00332211
        // becomes 0x00112233.
        const std::uint32_t rgb = (packed & 0xFF) << 16 | (packed & 0xFF00) | (packed >> 16 & 0xFF);
        // The row number is widened before the multiplication, so that a large picture's offset
        // does not overflow 32 bits.
        for (std::int32_t y = 0; y < height; ++y)
            for (std::int32_t x = 0; x < width; ++x) pixels[std::size_t(y) * stride + x] = rgb;
        if (window_) window_->Redraw();
        return S_OK;
    }
    // An inactive object answers S_OK with window 0, so the caller must look at the value as well
    // as the result.
    HRESULT GetWindow(std::uint64_t* window) override {
        DUVU_OWNER_THREAD_ONLY();
        if (!window) return E_POINTER;
        *window = window_ ? window_->Window() : 0;
        return S_OK;
    }

  private:
    // Does for loading and resetting what Invoke does by hand: holds a reference while the control
    // works, then wakes the window. Saving goes without it.
    template <class F>
    HRESULT Guarded(F f) {
        AddRef();
        HRESULT hr = f();
        if (window_) window_->Wake();
        Release();
        return hr;
    }

    // ControlEvents
    void NeedsResize() override { events_.Fire(kNeedsResizeId); }
    void ShowAboutBox() override {
        // The box belongs to the control's window; without one there is nothing to show it on.
        if (window_) window_->ShowAboutBox();
    }

    // Declared before the control: the control's destruction may still fire nothing, but the
    // connection point must outlive every call the control makes into it.
    duvu::ConnectionPoint events_;
    CDuovueCtrl control_;
    // Goes before the control it draws.
    std::unique_ptr<InPlaceWindow> window_;
};

}  // namespace

void SetInPlaceWindowFactory(InPlaceWindowFactory factory) {
    gWindowFactory = factory;
}

InPlaceWindowFactory GetInPlaceWindowFactory() {
    return gWindowFactory;
}

IUnknown* CreateDuovueObject() {
    // A failed allocation stays null through the cast.
    return static_cast<IDispatch*>(new (std::nothrow) DuovueObject());
}

CDuovueCtrl* ControlOf(IUnknown* object) {
    if (!object) return nullptr;
    IDispatch* dispatch = nullptr;
    // The downcast below is valid only for a DuovueObject, so the query uses the control's own
    // dispatch id rather than the general IID_IDispatch, which other objects answer too.
    if (FAILED(object->QueryInterface(&kDispatchIid, reinterpret_cast<void**>(&dispatch))))
        return nullptr;
    CDuovueCtrl* control = &static_cast<DuovueObject*>(dispatch)->Control();
    // The query's reference is given back here, so the returned control is borrowed and lives only
    // as long as the caller's own reference to the object.
    dispatch->Release();
    return control;
}
