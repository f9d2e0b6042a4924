// The parts of the helper's sandbox that take away the file system and the capabilities.
#pragma once

// Moves the process into a new user and mount namespace whose root is an empty read-only
// tmpfs. Only a single-threaded process can; false where the kernel or the process cannot.
bool EnterEmptyRoot();

// Empties the permitted, effective, inheritable and ambient sets and, where allowed, the
// bounding set; locks the secure bits when it may. `bounding` tells whether the bounding set
// could be emptied. False when a set that must be empty is not.
bool DropCapabilities(bool& bounding);

// Landlock with every file system access handled and none allowed (and, from its ABI 6 on,
// no signals or abstract sockets outside the process). The ABI used, or 0 without Landlock.
// Needs no_new_privs set first.
int RefuseEveryPath();
