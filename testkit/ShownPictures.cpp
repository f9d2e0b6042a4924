/*
 * Makes the sources that compositor tests show and compares the pictures that come out. Gradient
 * and MakeBarsMovie supply the input, Crop cuts out the part of interest, and Differences turns a
 * comparison into text a failing test can print.
 */
#include "testkit/ShownPictures.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

// Red and green divide by the full size, so they stop short of 255: at width 4 red runs 0, 63,
// 127, 191. Blue steps by one per pixel and wraps after 255.
Picture Gradient(int width, int height, int seed) {
    Picture p(width, height, {});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at(x, y) = {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                          std::uint8_t((seed + x + y) & 0xFF)};
    return p;
}

// Runs a shell command and waits for it; exit status 0 counts as success. The path stands in
// single quotes, so it must not contain one itself.
bool MakeBarsMovie(const std::string& path, int width, int height, const std::string& colorimetry) {
    const std::string make =
        "gst-launch-1.0 -q videotestsrc num-buffers=100 pattern=smpte75 ! "
        "video/x-raw,format=I420,width=" +
        std::to_string(width) + ",height=" + std::to_string(height) + ",framerate=25/1" +
        (colorimetry.empty() ? std::string() : ",colorimetry=" + colorimetry) +
        " ! matroskamux ! filesink location='" + path + "' >/dev/null 2>&1";
    return std::system(make.c_str()) == 0;
}

Picture Crop(const Picture& picture, int x, int y, int width, int height) {
    x = std::max(x, 0);
    y = std::max(y, 0);
    // In a picture 10 wide, x = 8 with width 5 leaves 2 columns; x = 12 would leave -2, which
    // becomes 0 and gives an empty part.
    width = std::max(0, std::min(width, picture.width - x));
    height = std::max(0, std::min(height, picture.height - y));
    Picture part(width, height, {});
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            part.at(column, row) = picture.at(x + column, y + row);
    return part;
}

std::string Differences(const Picture& gl, const Picture& cpu) {
    if (gl.width != cpu.width || gl.height != cpu.height)
        return "sizes " + std::to_string(gl.width) + "x" + std::to_string(gl.height) + " and " +
               std::to_string(cpu.width) + "x" + std::to_string(cpu.height);
    int count = 0;
    std::string first;
    for (int y = 0; y < gl.height; ++y)
        for (int x = 0; x < gl.width; ++x) {
            const Rgb a = gl.at(x, y), b = cpu.at(x, y);
            // The channels are promoted to int before subtracting, so 3 - 5 is -2 and does not
            // wrap round.
            if (std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1)
                continue;
            if (count++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): GL " +
                        ToString(a) + ", CPU " + ToString(b);
        }
    return count == 0 ? "" : std::to_string(count) + " pixels off, the first at " + first;
}

}  // namespace testsupport
