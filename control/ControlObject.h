// The control as hosts see it: one object with the dispatch interface, the connection point of
// its events and the two persistence interfaces, all on the thread that created it.
#pragma once

#include "control/runtime/Duvu.h"

class CDuovueCtrl;

// A new control object with one reference, or null.
IUnknown* CreateDuovueObject();
// The control inside an object made by CreateDuovueObject (for the window half and tests).
CDuovueCtrl* ControlOf(IUnknown* object);
