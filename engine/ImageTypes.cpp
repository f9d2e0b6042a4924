/*
 * Turns a file name into a fixed table row that gives the picture's type, row order and stereo
 * layout, by a linear search that keeps no state.
 */
#include "engine/ImageTypes.h"

#include <IL/il.h>

#include "protocol/ImageCheck.h"

namespace {

// Row order matters: "a.jpg.mpo" meets ".jpg" before ".mpo" and so counts as a plain photo. ".tif"
// also catches every ".tiff" name, and ".rgb" every ".rgba" one, which is harmless only while
// those rows agree. A row without a fifth value has multiPicture false.
constexpr ImageTypeEntry kImageTypes[] = {
    {".bmp", IL_BMP, false, false},         {".bms", IL_BMP, false, true},
    {".gif", IL_GIF, true, false},          {".gis", IL_GIF, true, true},
    {".jpg", IL_JPG, true, false},          {".jpeg", IL_JPG, true, false},
    {".jps", IL_JPG, true, true},           {".pbm", IL_PNM, true, false},
    {".pgm", IL_PNM, true, false},          {".pnm", IL_PNM, true, false},
    {".png", IL_PNG, true, false},          {".pns", IL_PNG, true, true},
    {".psd", IL_PSD, true, false},          {".psp", IL_PSP, true, false},
    {".bw", IL_SGI, true, false},           {".rgb", IL_SGI, true, false},
    {".rgba", IL_SGI, true, false},         {".sgi", IL_SGI, true, false},
    {".tga", IL_TGA, true, false},          {".tif", IL_TIF, true, false},
    {".tiff", IL_TIF, true, false},         {".raw", IL_RAW, true, false},
    {".mpo", IL_JPG, true, true, true},     {".ppm", IL_PNM, true, false},
    {".webp", kWebpImageType, true, false}, {".avif", kHeifImageType, true, false},
    {".heic", kHeifImageType, true, false}, {".heif", kHeifImageType, true, false},
    {".jxl", kJxlImageType, true, false},   {".pam", kPamImageType, true, false},
};

}  // namespace

// The result points into the constant table, so it stays valid for the program's life and the
// caller must not free it. Matching is case-sensitive: "A.JPG" finds nothing.
const ImageTypeEntry* FindImageType(std::string_view lowerCaseName) {
    for (const ImageTypeEntry& entry : kImageTypes)
        if (lowerCaseName.find(entry.extension) != std::string_view::npos) return &entry;
    return nullptr;
}
