// What the widget's public methods share: one call into the player's control by the member's
// name, its failure made a GError.
#pragma once

#include "control/gtk/duovue-player.h"
#include "control/runtime/Duvu.h"

namespace duovuegtk {

// `args` in declared order; `result` may be null for a method without one. False, with
// `error` set, when the control refused or the player has no control.
bool CallByName(DuovuePlayer* self, const char* name, VARIANT* args, unsigned count,
                VARIANT* result, GError** error);

}  // namespace duovuegtk
