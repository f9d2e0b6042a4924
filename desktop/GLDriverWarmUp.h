// The GL driver loaded on a thread of its own while the program builds its frame: loading
// Mesa's driver (and LLVM behind llvmpipe) takes tens of milliseconds, and the view's context
// would otherwise wait for all of it on the GUI thread. The thread asks a connection of its
// own for a GL visual, which loads the driver into the process; the connection stays open
// until the view's context exists, so that the driver is not unloaded in between.
#pragma once

#include <thread>

namespace desktop {

class GLDriverWarmUp {
  public:
    GLDriverWarmUp() = default;
    GLDriverWarmUp(const GLDriverWarmUp&) = delete;
    GLDriverWarmUp& operator=(const GLDriverWarmUp&) = delete;
    ~GLDriverWarmUp() { Finish(); }

    // Starts the load; without a display it does nothing.
    void Start();
    // Waits for the load and closes its connection; call once the view's context is made.
    void Finish();

  private:
    std::thread thread_;
    void* display_ = nullptr;  // the thread's own X connection
};

}  // namespace desktop
