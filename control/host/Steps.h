// The steps duvuhost takes from its command line, and how it prints the values it reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/runtime/Duvu.h"

namespace host {

enum class StepKind {
    Get,
    Set,
    Call,
    Save,
    Deactivate,
    Modified,
    Place,
    Wait,
    WaitFor,
    Shot,
    Quit
};

struct Step {
    StepKind kind;
    std::string id, name;           // Get, Set, Call; id alone for Deactivate, Modified, Place
    std::string value;              // Set
    std::vector<std::string> args;  // Call
    std::string file;               // Save, Shot, WaitFor
    int milliseconds = 0;           // Wait
    DuvuRect rect{};                // Place: in the object's box on the page
};

// Nothing when the text is no step; `why` then says what is wrong.
std::optional<Step> ParseStep(std::string_view text, std::string& why);

// Booleans as true/false, numbers as the shortest text that reads back the same, strings as
// they are.
std::string FormatValue(const VARIANT& value);
// "0xHHHHHHHH"
std::string FormatError(HRESULT hr);

}  // namespace host
