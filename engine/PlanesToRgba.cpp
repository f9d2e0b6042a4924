/*
 * Converts an I420 frame to RGBA one texture row at a time, either on the calling thread or in
 * bands of rows. Each row is computed from the frame alone, so bands do not depend on each other's
 * order.
 */
#include "engine/PlanesToRgba.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/YuvLanes.h"
#include "protocol/PictureThreads.h"

void PlanesToRgba(const MovieFrame& frame, std::uint32_t* out, std::size_t outStride,
                  PictureThreads* threads) {
    const yuvlanes::Coefficients& c = frame.bt601 ? yuvlanes::kBt601 : yuvlanes::kBt709;
    auto rows = [&](unsigned first, unsigned last) {
        for (unsigned textureRow = first; textureRow < last; ++textureRow) {
            const unsigned row = frame.height - 1 - textureRow;
            yuvlanes::ConvertSpan<1>(frame.planes[0] + frame.strides[0] * row,
                                     frame.planes[1] + frame.strides[1] * (row / 2),
                                     frame.planes[2] + frame.strides[2] * (row / 2), 0, frame.width,
                                     c, out + std::size_t(textureRow) * outStride);
        }
    };
    // Bands of about a quarter of a million texels a thread: a 1080p frame on up to eight.
    constexpr std::size_t kTexelsPerThread = 256 * 1024;
    const std::size_t texels = std::size_t(frame.width) * frame.height;
    // Small frames stay on the calling thread: 640 x 360 is 230400 texels, below the 262144 of one
    // band.
    if (threads == nullptr || texels < kTexelsPerThread) {
        rows(0, frame.height);
        return;
    }
    threads->InBands(texels, frame.height, kTexelsPerThread, 8, rows);
}
