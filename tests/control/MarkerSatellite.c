/* A satellite that leaves a mark the moment it is loaded: its constructor creates the file
   DUVU_TEST_MARKER names, before anyone could look at its resources. Refused before it is
   loaded, it leaves none. */
#include <fcntl.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

#include "frontend/SatelliteAbi.h"

__attribute__((constructor)) static void LeaveMark(void) {
    const char* marker = getenv("DUVU_TEST_MARKER");
    if (!marker) return;
    int fd = open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}

static const DuovueSatelliteString kStrings[] = {
    {57345, "Markiert"},
};

static const DuovueSatelliteResources kResources = {
    DUOVUE_SATELLITE_ABI_VERSION,
    sizeof(DuovueSatelliteResources),
    1,
    kStrings,
    0,
    NULL,
    0,
    NULL,
    0,
    NULL,
};

__attribute__((visibility("default"))) const DuovueSatelliteResources* duovue_satellite_resources(
    void) {
    return &kResources;
}
