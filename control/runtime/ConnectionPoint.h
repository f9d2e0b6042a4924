// The outgoing side of an object's events: hosts advise sinks (their dispatch objects for the
// event interface) and the object fires to every sink in turn.
#pragma once

#include <thread>
#include <vector>

#include "control/runtime/Duvu.h"

namespace duvu {

// Lives inside its container object and shares the container's reference count.
class ConnectionPoint final : public IConnectionPoint {
  public:
    ConnectionPoint(IUnknown& container, const DuvuGuid& eventInterface)
        : container_(container), iid_(eventInterface) {}
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(const DuvuGuid* iid, void** out) override;
    std::uint32_t AddRef() override { return container_.AddRef(); }
    std::uint32_t Release() override { return container_.Release(); }
    HRESULT GetConnectionInterface(DuvuGuid* iid) override;
    HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override;
    HRESULT Unadvise(std::uint32_t cookie) override;

    // Calls `id` with no arguments on every sink advised when the firing starts. A sink may
    // unadvise itself, or others, while it is called.
    void Fire(DISPID id);
    std::size_t SinkCount() const { return sinks_.size(); }

  private:
    struct Sink {
        std::uint32_t cookie;
        IDispatch* sink;
    };
    IUnknown& container_;
    DuvuGuid iid_;
    std::vector<Sink> sinks_;
    std::uint32_t nextCookie_ = 1;
    const std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace duvu
