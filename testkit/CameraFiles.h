// Camera files assembled by the tests from plain JPEGs: an EXIF block with an orientation,
// and a Multi-Picture Object file (two JPEGs and the first one's MP index).
#pragma once

#include <cstdint>
#include <string>

#include "testkit/TestSupport.h"

namespace testsupport {

// The JPEG with an APP1 EXIF block right after its start marker whose first directory holds
// the orientation tag (1 to 8), in the byte order asked for.
std::string WithExifOrientation(const std::string& jpeg, int orientation, bool bigEndian = false);

// What the MP index says about the second picture, for hostile variants.
struct MpoIndexShape {
    bool bigEndian = false;
    std::int64_t secondOffsetShift = 0;  // added to the true offset
    std::int64_t secondSizeShift = 0;    // added to the true size
    std::uint32_t entryCount = 2;        // written as the entries' byte count / 16
};

// The first JPEG with an APP2 "MPF" index after its start marker, followed by the second.
std::string MakeMpo(const std::string& first, const std::string& second,
                    const MpoIndexShape& shape = {});

// A JPEG of the picture, made by the image library; empty on failure.
std::string JpegBytes(const Picture& picture, const std::string& scratchFolder);

}  // namespace testsupport
