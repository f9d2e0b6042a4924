// One datagram on a Unix socket with descriptors passed beside it: the picture helper and its
// client talk this way.
#pragma once

#include <cstddef>

constexpr int kMostPassedDescriptors = 4;

// Sends `size` bytes and `count` descriptors (at most kMostPassedDescriptors) as one
// message; never raises SIGPIPE. True when the whole message went.
bool SendWithDescriptors(int socket, const void* bytes, std::size_t size, const int* fds,
                         int count);

// What one receive brought. Every descriptor that came is in `fds` (close-on-exec), whatever
// the message was, and is the caller's to close.
struct Received {
    long size = -1;    // bytes, 0 when the other end has gone, -1 on error (errno says)
    bool cut = false;  // the bytes or the descriptors did not fit: the message is not whole
    int fds[kMostPassedDescriptors];
    int count = 0;
};

// Receives one message of at most `capacity` bytes. With `wait` false it does not wait.
Received ReceiveWithDescriptors(int socket, void* bytes, std::size_t capacity, bool wait);
