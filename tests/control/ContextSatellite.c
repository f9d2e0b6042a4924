/* A satellite that brings the control a context menu of its own: one item, swapping the
   sources, under a mnemonic that no item of the control's own context menu has. */
#include <stddef.h>

#include "frontend/SatelliteAbi.h"

static const DuovueSatelliteString kStrings[] = {
    {57345, "Bereit"},
};

static const DuovueSatelliteMenuEntry kMenu[] = {
    {201, DUOVUE_MENU_POPUP, 0, ""},
    {201, DUOVUE_MENU_ITEM, 32800, "Seiten &quer tauschen"},
    {201, DUOVUE_MENU_END, 0, NULL},
};

static const DuovueSatelliteResources kResources = {
    DUOVUE_SATELLITE_ABI_VERSION,
    sizeof(DuovueSatelliteResources),
    sizeof(kStrings) / sizeof(kStrings[0]),
    kStrings,
    sizeof(kMenu) / sizeof(kMenu[0]),
    kMenu,
    0,
    NULL,
    0,
    NULL,
};

__attribute__((visibility("default"))) const DuovueSatelliteResources* duovue_satellite_resources(
    void) {
    return &kResources;
}
