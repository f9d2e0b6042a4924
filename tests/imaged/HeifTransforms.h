// Test fixtures for HEIF and AVIF pictures turned by their container, which the encoders here
// cannot write: the transform properties (irot, imir) are added to a file's primary picture,
// and an EXIF block to a JPEG's, from which libvips carries it into a HEIF file it writes.
#pragma once

#include <string>

// The file with `rotation` (quarter turns anticlockwise, or -1 for none) and then `mirror`
// (0 about the vertical axis, 1 about the horizontal one, -1 for none) added to its primary
// picture's properties, in that order; empty when the boxes are not as expected.
std::string WithHeifTransforms(const std::string& heif, int rotation, int mirror);

// The JPEG with an EXIF block that holds only an orientation (1 to 8).
std::string WithExifOrientation(const std::string& jpeg, int orientation);
