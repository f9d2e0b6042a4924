// Still-image types recognised by extension. The extension is looked for anywhere in the
// lower-case name, not only at its end, and the first entry that matches decides.
#pragma once

#include <string_view>

struct ImageTypeEntry {
    std::string_view extension;
    unsigned ilType;  // DevIL's image type
    bool flip;        // the format normally stores its top row first
    bool stereoPair;  // one file holding both eyes side by side
    // A camera's multi-picture file: the eyes are two pictures, put side by side once decoded.
    bool multiPicture = false;
};

// Null when no entry matches: the caller then tries the name as a movie.
const ImageTypeEntry* FindImageType(std::string_view lowerCaseName);
