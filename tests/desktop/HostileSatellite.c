/* Satellite libraries that are wrong in one way each, built once per variant: the program
   must refuse every one of them without crashing. */
#include <stddef.h>

#include "frontend/SatelliteAbi.h"

#define EXPORT __attribute__((visibility("default")))

/* The bad entries follow a good one, so a check of the first string alone would miss them. C3
   opens a two-byte UTF-8 sequence, which 28 cannot continue. */
static const DuovueSatelliteString kStrings[] = {
    {57345, "Bereit"},
#ifdef VARIANT_bad_utf8
    {32830, "Bilder\xC3\x28|*.png||"},
#endif
#ifdef VARIANT_null_text
    {32831, NULL},
#endif
};

/* Without the END entry the popup stays open. The entry of kind 7 comes after END, so there the
   nesting is still right. */
static const DuovueSatelliteMenuEntry kMenu[] = {
    {128, DUOVUE_MENU_POPUP, 0, "&Datei"},
    {128, DUOVUE_MENU_ITEM, 57665, "&Beenden"},
#ifndef VARIANT_unbalanced_menu
    {128, DUOVUE_MENU_END, 0, NULL},
#endif
#ifdef VARIANT_unknown_menu_kind
    {128, 7, 0, NULL},
#endif
};

static const DuovueSatelliteDialog kDialogs[] = {
#ifdef VARIANT_absurd_dialog
    {100, "Über Duovue", -5, 1000000, "Sans", 8},
#else
    {100, "Über Duovue", 235, 55, "Sans", 8},
#endif
};

/* The orphan names dialog 101, while the only dialog is 100. */
static const DuovueSatelliteDialogItem kItems[] = {
#ifdef VARIANT_orphan_dialog_item
    {101, DUOVUE_DIALOG_TEXT, 0, 1, 1, 10, 10, "x"},
#else
    {100, DUOVUE_DIALOG_TEXT, 0, 1, 1, 10, 10, "x"},
#endif
};

/* Not const, because the entry function spoils single fields before handing it out. */
static DuovueSatelliteResources kResources = {
    DUOVUE_SATELLITE_ABI_VERSION,
    sizeof(DuovueSatelliteResources),
    sizeof(kStrings) / sizeof(kStrings[0]),
    kStrings,
    sizeof(kMenu) / sizeof(kMenu[0]),
    kMenu,
    1,
    kDialogs,
    1,
    kItems,
};

#ifndef VARIANT_no_entry
EXPORT const DuovueSatelliteResources* duovue_satellite_resources(void) {
#ifdef VARIANT_wrong_abi
    kResources.abiVersion = 99;
#endif
#ifdef VARIANT_short_struct
    kResources.structSize = 8;
#endif
#ifdef VARIANT_absurd_count
    /* Far more strings than the table holds: a reader trusting this count would run past its end. */
    kResources.stringCount = 0xFFFFFFFFu;
#endif
#ifdef VARIANT_missing_table
    kResources.menuEntries = NULL;
#endif
#ifdef VARIANT_no_resources
    return NULL;
#endif
    return &kResources;
}
#else
/* The library still loads, but exports no function of the expected name. */
EXPORT unsigned some_other_function(void) {
    return kResources.abiVersion;
}
#endif
