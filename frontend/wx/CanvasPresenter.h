// Puts the engine's processor frames into a toolkit canvas's own X window, where InitGL chose
// the processor compositor; a frame that went out this way has no back buffer to swap.
// GUI thread only, as the engine's calls are.
#pragma once

#include <memory>
#include <string>

typedef struct _GdkWindow GdkWindow;
class ShmPresenter;
class StereoEngine;

namespace desktop {

class CanvasPresenter {
  public:
    // `program` names the front end in the trace.
    CanvasPresenter(StereoEngine& engine, const char* program);
    ~CanvasPresenter();
    CanvasPresenter(const CanvasPresenter&) = delete;
    CanvasPresenter& operator=(const CanvasPresenter&) = delete;

    // Before each frame, with the canvas's drawing window as it is now: a host may unrealise
    // the canvas and realise it again, which gives it another X window, and an image attached
    // to the one gone would end the program with the server's error at its next put.
    void Follow(GdkWindow* window);
    // Whether the frame last drawn went out through the presenter.
    bool Presented() const;
    // Takes the presenter back from the engine, before its GL objects go.
    void Release();

  private:
    StereoEngine& engine_;
    std::string program_;
    GdkWindow* window_ = nullptr;  // held by a reference of ours, so that it is never another's
    std::unique_ptr<ShmPresenter> presenter_;
};

}  // namespace desktop
