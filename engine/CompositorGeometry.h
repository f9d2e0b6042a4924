// Where each eye's quad goes and which part of its slot's texture it may use, worked out from
// the window size, the layout, the presentation method and the pictures' sizes. Free of GL so
// that it can be checked on its own.
#pragma once

#include <cstdint>

#include "engine/ViewSettings.h"

// One slot as the geometry sees it.
struct PictureExtent {
    unsigned sourceWidth = 0, sourceHeight = 0;  // the picture's own size: aspect and fit
    unsigned usedWidth = 0, usedHeight = 0;      // the texels it covers, from (0, 0)
    unsigned textureWidth = 16, textureHeight = 16;
};

// The view as the engine holds it (window size, layout, method, offset) and the rest of what
// fitting needs.
struct GeometryInput {
    ViewSettings view;
    bool keepAspectRatio = true;
    PictureExtent slots[2];
};

// Bounds of a quad in normalised device units, before zoom and pan; x0 < x1 and y0 < y1 for
// any positive half-extent.
struct QuadBounds {
    float x0, y0, x1, y1;
};

struct FrameGeometry {
    float viewAspect;     // the drawing area's proportions as the eyes are fitted into it
    float eyeAspect[2];   // left, right eye
    bool fitByWidth;      // decided by slot 0 alone, for both eyes
    float halfWidth[2];   // per eye
    float halfHeight[2];  // per eye
    QuadBounds quad[2];   // per eye
    float s[2], t[2];     // per slot: how much of the texture the picture covers
};

FrameGeometry ComputeFrameGeometry(const GeometryInput& input);
