// A decoded picture's rows, top row first: 8-bit RGB, or RGBA where the alpha is kept. Their
// memory is kept for the next picture (fresh pages for a large photo cost a fifth of its
// decode) until ReleaseKept.
#pragma once

#include <cstddef>

class KeptRows {
  public:
    KeptRows() = default;
    ~KeptRows() { ReleaseKept(); }
    KeptRows(const KeptRows&) = delete;
    KeptRows& operator=(const KeptRows&) = delete;
    // No rows any more; their memory stays.
    void Release();
    void ReleaseKept();
    std::size_t Kept() const { return capacity_; }
    // At least `bytes` of the kept memory (null when that much cannot be had), also lent to
    // the JPEG path's reduced rows.
    unsigned char* Reserve(std::size_t bytes);
    const unsigned char* pixels() const { return width > 0 ? memory_ : nullptr; }
    unsigned width = 0, height = 0, bands = 0;

  private:
    unsigned char* memory_ = nullptr;
    std::size_t capacity_ = 0;
};
