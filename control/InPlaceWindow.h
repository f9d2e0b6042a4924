// The control's window inside a host, as the object sees it. The window half (with its
// toolkit) lives in the module only, so that the control's logic stays testable without one;
// the module installs the factory when it is loaded.
#pragma once

#include <cstdint>
#include <memory>

#include "control/runtime/Duvu.h"

class CDuovueCtrl;

class InPlaceWindow {
  public:
    virtual ~InPlaceWindow() = default;
    virtual void SetRect(const DuvuRect& rect) = 0;
    virtual void UIActivate() = 0;
    virtual void UIDeactivate() = 0;
    // True when the key was one of the control's accelerators.
    virtual bool TranslateKey(const DuvuKey& key) = 0;
    virtual std::uint64_t Window() const = 0;
    // Draws a frame at once, as a paint would.
    virtual void Redraw() = 0;
    // A call of the host's may have changed the picture: the window's timer, resting while
    // nothing moves, asks the engine whether to tick again. Calls come from the host's own
    // loop, which the toolkit's idle time may never see.
    virtual void Wake() {}
    // The about box, modal until its OK where a window manager can give it the focus.
    virtual void ShowAboutBox() = 0;
};

// Null when the window could not be made at all; `why` then says why (E_INVALIDARG for a
// parent the control cannot live in, E_FAIL for one that is not there).
using InPlaceWindowFactory = std::unique_ptr<InPlaceWindow> (*)(CDuovueCtrl& control,
                                                                std::uint64_t parent,
                                                                const DuvuRect& rect,
                                                                IDuvuInPlaceSite* site,
                                                                HRESULT& why);
void SetInPlaceWindowFactory(InPlaceWindowFactory factory);
InPlaceWindowFactory GetInPlaceWindowFactory();
// The module's window half puts itself in as the factory.
void InstallControlWindow();
