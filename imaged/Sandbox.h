// The limits the picture helper puts on itself before it reads any untrusted byte.
#pragma once

#include <cstdint>

#include "protocol/ImageCheck.h"

// The largest memory file of packed pixels an answer may need: the largest picture allowed,
// four bytes a texel. The helper checks each answer against it before it grows the file, and
// no file it writes can grow past it.
constexpr std::uint64_t kLargestPixelFile = kMostPicturePixels * 4;

// What EnterSandbox could set up on this kernel.
struct SandboxLayers {
    bool emptyRoot = false;            // a user and mount namespace whose root is an empty tmpfs
    int landlockAbi = 0;               // 0: no Landlock; else the ABI that refuses every path
    bool capabilitiesDropped = false;  // permitted, effective, inheritable and ambient empty
    bool boundingSetDropped = false;   // the bounding set too (needs root or the namespace)
    bool filter = false;               // the system-call allow list is loaded
};

// Closes every descriptor above `keep` (the socket to the client), caps memory, file sizes,
// open files and core dumps, drops every capability, takes away the file system and loads a
// system-call allow list: reads and writes on the descriptors it was given, memory without
// execution, threads but no processes, signals to itself only. Libraries must be loaded
// before. False when a required limit could not be set; the file system layers are taken
// where the kernel has them.
bool EnterSandbox(int keep);

// What the last EnterSandbox set up.
const SandboxLayers& SandboxEntered();

// Before each decode: the CPU time it may use from now on, in seconds.
void LimitCpuTime(unsigned seconds);
