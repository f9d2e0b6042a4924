// The limits the picture helper puts on itself before it reads any untrusted byte.
#pragma once

#include <cstdint>

// Closes every descriptor above `keep`, caps memory, open files and core dumps and, where
// the build allows it, installs a system-call filter that refuses new files, processes,
// sockets and signals to other processes. False when a limit could not be set.
bool EnterSandbox(int keep);

// Before each decode: the CPU time it may use from now on, in seconds.
void LimitCpuTime(unsigned seconds);
