// The mouse over the picture, shared by the desktop view and the control: middle-button
// panning, the play control's presses and releases, and the wheel's zoom. Toolkit-free; the
// window code hands in the button and key state as one set of flags.
#pragma once

#include "frontend/CommandTable.h"

namespace commands {

// The flags of a mouse message, compared as a whole: "left only" means no other button and
// neither Shift nor Ctrl.
inline constexpr unsigned kMouseLeft = 1, kMouseRight = 2, kMouseShift = 4, kMouseCtrl = 8,
                          kMouseMiddle = 16, kMouseExtra1 = 32, kMouseExtra2 = 64;

enum class PointerEvent { Move, MiddleDown, MiddleUp, LeftDown, LeftUp };

class PointerInput {
  public:
    // One mouse message at client pixel x, y over a client area of width x height.
    void Handle(StereoEngine& engine, PointerEvent event, int x, int y, unsigned flags, int width,
                int height);
    // A wheel message: zooms when the front end's rule takes these flags. True when it zoomed.
    static bool Wheel(CommandContext& context, int rotation, unsigned flags);

  private:
    // Pans the picture as far as the pointer has gone since the middle button went down.
    void PanTo(StereoEngine& engine, int x, int y, int width, int height) const;

    bool dragging_ = false;
    int dragStartX_ = 0, dragStartY_ = 0;
    float dragStartPanX_ = 0.0f, dragStartPanY_ = 0.0f;
};

}  // namespace commands
