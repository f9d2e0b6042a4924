// Tells a view that the X server exposed part of its GL window. The toolkit folds an expose
// into a paint it had already queued for the next tick, and a view that composes only on
// change would then leave the exposed part as the covering window left it.
#pragma once

#include <atomic>

typedef struct _GdkWindow GdkWindow;

namespace desktop {

class ExposeWatch {
  public:
    // `window` is the realised GL window; null watches nothing.
    explicit ExposeWatch(GdkWindow* window);
    ~ExposeWatch();
    ExposeWatch(const ExposeWatch&) = delete;
    ExposeWatch& operator=(const ExposeWatch&) = delete;

    // Whether an expose came since the last call.
    bool Take() { return exposed_.exchange(false); }

  private:
    GdkWindow* window_;
    std::atomic<bool> exposed_{false};
};

}  // namespace desktop
