/*
 * Handles the files and pictures that tests work with: scratch folders, image saving and loading
 * through DevIL, and raw bytes. Pictures hold their top row first, so SavePicture and ReadPng
 * convert to and from the library's row order. Failures come back as false or an empty result, not
 * as exceptions of their own.
 */
#include "testkit/TestSupport.h"

#include <IL/il.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace testsupport {

// mkdtemp replaces the X's in place with a unique ending and creates the folder. If it fails,
// path_ stays empty.
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "duovue-test-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data())) path_ = made;
}

// The empty check keeps a failed constructor from removing anything, and the error code form keeps
// removal errors from throwing out of a destructor.
TempDir::~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// Does no clipping: the rectangle must lie inside the picture, as at() doesn't check its
// coordinates.
void Picture::Fill(int x0, int y0, int w, int h, Rgb colour) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) at(x, y) = colour;
}

namespace {

// Binary PPM: the image library cannot write this type itself.
bool SavePnm(const Picture& picture, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (const Rgb& c : picture.pixels) out.put(char(c.r)).put(char(c.g)).put(char(c.b));
    return bool(out);
}

}  // namespace

// The ".pnm" ending is matched exactly, in lower case, and goes to SavePnm; other names leave the
// format to DevIL.
bool SavePicture(const Picture& picture, const std::string& path) {
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".pnm") == 0)
        return SavePnm(picture, path);
    static std::once_flag once;
    std::call_once(once, [] { ilInit(); });
    // DevIL's own row order is bottom first; give it the rows that way.
    std::vector<std::uint8_t> data(std::size_t(picture.width) * picture.height * 3);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // In a picture 4 high, the first row handed over (y = 0) is picture row 3, the bottom
            // one.
            const Rgb& c = picture.at(x, picture.height - 1 - y);
            std::size_t i = (std::size_t(y) * picture.width + x) * 3;
            data[i] = c.r;
            data[i + 1] = c.g;
            data[i + 2] = c.b;
        }
    ILuint image = ilGenImage();
    ilBindImage(image);
    bool ok =
        ilTexImage(picture.width, picture.height, 1, 3, IL_RGB, IL_UNSIGNED_BYTE, data.data());
    if (ok) {
        ilSetInteger(IL_ORIGIN_MODE, IL_ORIGIN_LOWER_LEFT);
        // DevIL refuses to save over an existing file unless this is on; JpegBytes relies on it
        // when it reuses its scratch name.
        ilEnable(IL_FILE_OVERWRITE);
        ok = ilSaveImage(path.c_str()) == IL_TRUE;
    }
    ilDeleteImages(1, &image);
    return ok;
}

Picture ReadPng(const std::string& path) {
    static std::once_flag once;
    std::call_once(once, [] { ilInit(); });
    ILuint image = ilGenImage();
    ilBindImage(image);
    Picture picture;
    // Converting to RGB bytes first guarantees the three bytes per pixel that the index below
    // assumes, whatever the PNG held.
    if (ilLoad(IL_PNG, path.c_str()) == IL_TRUE && ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE)) {
        picture = Picture(ilGetInteger(IL_IMAGE_WIDTH), ilGetInteger(IL_IMAGE_HEIGHT), {0, 0, 0});
        const unsigned char* p = ilGetData();
        // The loaded rows may come in either order, so the origin is asked for. With the bottom
        // row first, height 4 and width 5, pixel (1, 0) is read at (3 * 5 + 1) * 3 = 48.
        const bool topFirst = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_UPPER_LEFT;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const unsigned char* c =
                    p +
                    (std::size_t(topFirst ? y : picture.height - 1 - y) * picture.width + x) * 3;
                picture.at(x, y) = {c[0], c[1], c[2]};
            }
    }
    ilDeleteImages(1, &image);
    return picture;
}

// Replaces an existing file; binary mode keeps line ends and zero bytes as given.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ToString(Rgb c) {
    // The longest text, "(255,255,255)", takes 14 characters with its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "(%d,%d,%d)", c.r, c.g, c.b);
    return text;
}

}  // namespace testsupport
