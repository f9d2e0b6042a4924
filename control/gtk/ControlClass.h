// The control's class as the widget finds it once per process: the module beside the widget
// library (or in the installed module folder) loaded directly, or else the class the per-user
// registry names; and the control's type library, from which the widget's properties,
// enumerations and signals are made.
#pragma once

#include <string>

#include "control/runtime/Duvu.h"

namespace duovuegtk {

struct ControlClass {
    const DuvuLibDesc* library = nullptr;  // null when no control could be found
    const DuvuTypeDesc* dispatch = nullptr;
    const DuvuTypeDesc* events = nullptr;
    std::string where;  // the module loaded, or "the registry"
    std::string why;    // when not found: what was tried
};

// Found on the first call; lives as long as the process.
const ControlClass& TheControlClass();

// A new control, initialised as new (its initial settings), answering IDispatch.
HRESULT CreateControl(IDispatch** control);

const DuvuTypeDesc* FindType(const char* name);

}  // namespace duovuegtk
