#include "engine/EyeTextureRects.h"

#include "engine/Types.h"

namespace {

constexpr TextureRect kWhole = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr TextureRect kLeftHalf = {0.0f, 0.0f, 0.5f, 1.0f};
constexpr TextureRect kRightHalf = {0.5f, 0.0f, 1.0f, 1.0f};
constexpr TextureRect kLowerHalf = {0.0f, 0.0f, 1.0f, 0.5f};
constexpr TextureRect kUpperHalf = {0.0f, 0.5f, 1.0f, 1.0f};

// [format][eye][swap]. Separated pictures swap by exchanging the textures, so their rectangle
// stays whole; combined pictures swap by exchanging the halves.
constexpr TextureRect kEyeRects[kFormatCount][2][2] = {
    /* Separated */ {{kWhole, kWhole}, {kWhole, kWhole}},
    /* HorizontallyCombined */ {{kLeftHalf, kRightHalf}, {kRightHalf, kLeftHalf}},
    /* HorizontallyCombinedAndCompressed */ {{kLeftHalf, kRightHalf}, {kRightHalf, kLeftHalf}},
    /* VerticallyCombined */ {{kLowerHalf, kUpperHalf}, {kUpperHalf, kLowerHalf}},
    /* VerticallyCombinedAndCompressed */ {{kLowerHalf, kUpperHalf}, {kUpperHalf, kLowerHalf}},
};

}  // namespace

const TextureRect* FindEyeTextureRect(std::int32_t format, unsigned eye, bool swap) {
    if (format < 0 || format >= kFormatCount || eye > 1) return nullptr;
    return &kEyeRects[format][eye][swap ? 1 : 0];
}
