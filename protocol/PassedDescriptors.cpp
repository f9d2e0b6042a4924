/*
 * Sends and receives one message with file descriptors in its SCM_RIGHTS control data. Both calls
 * retry when a signal interrupts them and share the limit kMostPassedDescriptors, which sizes
 * their control buffers. The sender's own descriptors stay open and remain its to close, since the
 * kernel gives the receiver duplicates.
 */
#include "protocol/PassedDescriptors.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool SendWithDescriptors(int socket, const void* bytes, std::size_t size, const int* fds,
                         int count) {
    if (count < 0 || count > kMostPassedDescriptors) return false;
    iovec io{const_cast<void*>(bytes), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostPassedDescriptors)] = {};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    if (count > 0) {
        message.msg_control = control;
        // CMSG_SPACE counts the padding after the data, while cmsg_len below must not, as the
        // receiver works out the number of descriptors from it.
        message.msg_controllen = CMSG_SPACE(sizeof(int) * count);
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * count);
        std::memcpy(CMSG_DATA(c), fds, sizeof(int) * count);
    }
    ssize_t n;
    do n = sendmsg(socket, &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(size);
}

Received ReceiveWithDescriptors(int socket, void* bytes, std::size_t capacity, bool wait) {
    Received received;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostPassedDescriptors)];
    iovec io{bytes, capacity};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC | (wait ? 0 : MSG_DONTWAIT));
    while (n < 0 && errno == EINTR);
    // Kept because close() below may change errno, which the caller reads when size is -1.
    const int error = errno;
    received.size = long(n);
    received.cut = n >= 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    if (n >= 0) {
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            // The length covers header and data: with a 16-byte header, a cmsg_len of 24 means two
            // descriptors.
            const int inMessage = int((c->cmsg_len - CMSG_LEN(0)) / sizeof(int));
            for (int i = 0; i < inMessage; ++i) {
                int fd;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                // One that finds no room is closed here, as nobody else would know its number and
                // it would stay open.
                if (received.count < kMostPassedDescriptors)
                    received.fds[received.count++] = fd;
                else
                    close(fd);
            }
        }
    }
    errno = error;
    return received;
}
