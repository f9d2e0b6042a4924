/* The binary interface of a satellite resource library (localize.so). The library exports
   one C function, duovue_satellite_resources, that hands back a table of its resources by
   number. Everything in it must stay valid while the library is loaded; the program copies
   and checks it all before using any of it. */
#ifndef DUOVUE_SATELLITE_ABI_H
#define DUOVUE_SATELLITE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DUOVUE_SATELLITE_ABI_VERSION 1u
#define DUOVUE_SATELLITE_ENTRY "duovue_satellite_resources"

/* Menu entry kinds: an item, a separator, a popup that the next end closes, an end. */
enum {
    DUOVUE_MENU_ITEM = 0,
    DUOVUE_MENU_SEPARATOR = 1,
    DUOVUE_MENU_POPUP = 2,
    DUOVUE_MENU_END = 3
};
/* Dialog item kinds. */
enum { DUOVUE_DIALOG_ICON = 0, DUOVUE_DIALOG_TEXT = 1, DUOVUE_DIALOG_DEFAULT_BUTTON = 2 };

typedef struct {
    uint32_t id;
    const char* text; /* UTF-8 */
} DuovueSatelliteString;

typedef struct {
    uint32_t menu; /* the menu's number; a menu's entries stand together, in order */
    uint32_t kind;
    uint32_t id;
    const char* text;
} DuovueSatelliteMenuEntry;

typedef struct {
    uint32_t id;
    const char* caption;
    int32_t width, height; /* dialog units */
    const char* fontFace;
    int32_t fontPoints;
} DuovueSatelliteDialog;

typedef struct {
    uint32_t dialog; /* the dialog's number */
    uint32_t kind;
    uint32_t id;
    int32_t x, y, width, height;
    const char* text;
} DuovueSatelliteDialogItem;

typedef struct {
    uint32_t abiVersion; /* DUOVUE_SATELLITE_ABI_VERSION */
    uint32_t structSize; /* sizeof(DuovueSatelliteResources) */
    uint32_t stringCount;
    const DuovueSatelliteString* strings;
    uint32_t menuEntryCount;
    const DuovueSatelliteMenuEntry* menuEntries;
    uint32_t dialogCount;
    const DuovueSatelliteDialog* dialogs;
    uint32_t dialogItemCount;
    const DuovueSatelliteDialogItem* dialogItems;
} DuovueSatelliteResources;

typedef const DuovueSatelliteResources* (*DuovueSatelliteEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
