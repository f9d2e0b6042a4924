// One engine setting as an element of an XML file, in the shape its type takes: a text
// element for names, keywords and numbers, attributes r, g and b for a colour, name and size
// for a font. The setting file and the options file both write and read their engine
// settings through here.
#pragma once

#include <pugixml.hpp>

#include "engine/SettingsTable.h"

namespace files {

// Appends the element `name` holding the engine's value of the row. An enumeration value
// without a keyword is left out. False when memory ran out.
bool AppendSettingElement(pugi::xml_node parent, const char* name, const SettingRow& row,
                          const StereoEngine& engine);

// Hands the element's value to the engine. A keyword not in the row's table changes nothing,
// a number that does not parse is 0, an absent colour attribute gives 0 and an absent font
// attribute keeps the engine's current value. A colour component is held to 0..1 and a font
// height to 1..1000 points (a screen high), whatever the file says.
void ApplySettingElement(const pugi::xml_node& element, const SettingRow& row,
                         StereoEngine& engine);

}  // namespace files
