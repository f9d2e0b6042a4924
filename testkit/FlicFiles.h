// Autodesk FLIC animations (.fli) built byte by byte: a 128-byte file header and one frame that
// clears the picture to black, for the width and height the header declares.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

inline std::string FlicWithOneBlackFrame(unsigned width, unsigned height) {
    auto u16 = [](std::string& out, unsigned v) {
        out += char(v & 255);
        out += char((v >> 8) & 255);
    };
    auto u32 = [&u16](std::string& out, std::uint32_t v) {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    };
    std::string chunk;
    u32(chunk, 6);
    u16(chunk, 13);  // FLI_BLACK: the whole picture black, no data
    std::string frame;
    u32(frame, std::uint32_t(16 + chunk.size()));
    u16(frame, 0xF1FA);
    u16(frame, 1);  // chunks
    frame += std::string(8, '\0');
    frame += chunk;
    std::string file;
    u32(file, std::uint32_t(128 + frame.size()));
    u16(file, 0xAF11);  // FLI
    u16(file, 1);       // frames
    u16(file, width);
    u16(file, height);
    u16(file, 8);  // bits a pixel
    u16(file, 3);  // flags
    u32(file, 5);  // 1/70 s a frame
    file.resize(128, '\0');
    return file + frame;
}

}  // namespace testsupport
