/*
 * Keeps the list of event sinks that hosts attach to an object and calls them when it fires.
 * Advise adds a sink and hands back a cookie, Unadvise removes the entry with that cookie, and
 * Fire walks a copy of the list so that sinks can change the original meanwhile. Each entry in
 * sinks_ owns one reference to its sink, given up in Unadvise or the destructor.
 */
#include "control/runtime/ConnectionPoint.h"

#include <algorithm>

namespace duvu {

ConnectionPoint::~ConnectionPoint() {
    for (Sink& s : sinks_) s.sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(const DuvuGuid* iid, void** out) {
    if (std::this_thread::get_id() != owner_) return RPC_E_WRONG_THREAD;
    if (!iid || !out) return E_POINTER;
    *out = nullptr;
    if (DuvuGuidEqual(iid, &IID_IUnknown) || DuvuGuidEqual(iid, &IID_IConnectionPoint)) {
        AddRef();
        *out = static_cast<IConnectionPoint*>(this);
        return S_OK;
    }
    return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(DuvuGuid* iid) {
    if (std::this_thread::get_id() != owner_) return RPC_E_WRONG_THREAD;
    if (!iid) return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, std::uint32_t* cookie) {
    if (std::this_thread::get_id() != owner_) return RPC_E_WRONG_THREAD;
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    // The reference that a successful QueryInterface returns is the one the list keeps, so there
    // is no AddRef here.
    void* dispatch = nullptr;
    if (FAILED(sink->QueryInterface(&iid_, &dispatch)) &&
        FAILED(sink->QueryInterface(&IID_IDispatch, &dispatch)))
        return CONNECT_E_CANNOTCONNECT;
    if (!dispatch) return CONNECT_E_CANNOTCONNECT;
    // Cookie 0 means "no connection" to hosts, so the counter skips it when it wraps.
    if (nextCookie_ == 0) ++nextCookie_;
    *cookie = nextCookie_++;
    sinks_.push_back({*cookie, static_cast<IDispatch*>(dispatch)});
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie) {
    if (std::this_thread::get_id() != owner_) return RPC_E_WRONG_THREAD;
    auto found = std::find_if(sinks_.begin(), sinks_.end(),
                              [cookie](const Sink& s) { return s.cookie == cookie; });
    if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
    IDispatch* sink = found->sink;
    // Erased before Release, because dropping the last reference can run the sink's own code,
    // which may call back into this list.
    sinks_.erase(found);
    sink->Release();
    return S_OK;
}

void ConnectionPoint::Fire(DISPID id) {
    // The list may change under the calls, so each sink is held for its own call and skipped
    // when it was unadvised before its turn.
    std::vector<Sink> snapshot = sinks_;
    for (Sink& s : snapshot) s.sink->AddRef();
    for (Sink& s : snapshot) {
        // Matched by cookie, as one sink may be advised twice. With cookies 1, 2 and 3, if sink 1
        // unadvises 2, then 2 is skipped and 3 is still called.
        bool advised = std::any_of(sinks_.begin(), sinks_.end(),
                                   [&](const Sink& live) { return live.cookie == s.cookie; });
        if (!advised) continue;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        s.sink->Invoke(id, nullptr, 0x409, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
    }
    for (Sink& s : snapshot) s.sink->Release();
}

}  // namespace duvu
