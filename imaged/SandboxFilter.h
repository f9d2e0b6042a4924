// The helper's system-call allow list.
#pragma once

// Loads the allow list: every call not on it ends the process, but for the few that libraries
// try harmlessly (opening a file, asking about a terminal), which fail with EPERM. `socket` is
// the one descriptor the helper talks on. False when the filter could not be loaded.
bool LoadCallFilter(int socket);
