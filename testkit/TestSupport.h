// Helpers shared by the tests: temporary folders and small fixture images.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// An image as rows of RGB pixels, row 0 the top row (as a person sees it).
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Picture() = default;
    Picture(int w, int h, Rgb fill) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
    Rgb& at(int x, int yFromTop) { return pixels[std::size_t(yFromTop) * width + x]; }
    const Rgb& at(int x, int yFromTop) const { return pixels[std::size_t(yFromTop) * width + x]; }
    void Fill(int x0, int y0, int w, int h, Rgb colour);
};

// Writes the picture with DevIL in the format the extension names (png, jpg, bmp, tga, ...).
// BMP is written as a classic bottom-up file, which every reader takes.
bool SavePicture(const Picture& picture, const std::string& path);

// A PNG file as rows of RGB pixels, row 0 the top row; empty when it cannot be read.
Picture ReadPng(const std::string& path);

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

std::string ToString(Rgb c);

}  // namespace testsupport
