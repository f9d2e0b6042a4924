// What a movie's own streams say of its stereo layout, as the movie pipeline gathers it from
// the caps of every stage of the video stream (GStreamer's multiview mode and flags).
#pragma once

#include <string>

struct MovieLayout {
    std::string mode;  // GStreamer's multiview mode; empty when no caps named one
    bool halfAspect = false;
    bool rightViewFirst = false;
};
