/* The binary interface between embeddable objects and their hosts. Plain C, so that a host
 * in any language with a C foreign-function layer can drive a control: every interface is a
 * pointer to a table of function pointers whose first argument is the interface itself. In
 * C++ the same interfaces are abstract classes without virtual destructors, which the
 * Itanium ABI lays out exactly as the C tables, so one object serves both kinds of caller.
 *
 * Ownership rules, as automation hosts expect them:
 * - Interface pointers handed out carry one reference; the receiver releases it.
 * - Strings in variants are UTF-8, NUL-terminated and allocated with malloc; whoever owns the
 *   variant frees them (DuvuVariantClear). Strings passed as plain arguments stay the caller's.
 * - Descriptions returned by type information point at static data of the module and live as
 *   long as the module stays loaded.
 * - Every object belongs to the thread that created it; calls from any other thread fail with
 *   RPC_E_WRONG_THREAD and change nothing. */
#ifndef DUVU_RUNTIME_DUVU_H
#define DUVU_RUNTIME_DUVU_H

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "control/runtime/DuvuStatus.h"

/* The functions of libduvu.so: the only names it exports. */
#ifdef __cplusplus
#define DUVU_EXTERN_C extern "C" __attribute__((visibility("default")))
#else
#define DUVU_EXTERN_C __attribute__((visibility("default")))
#endif

/* ---- identifiers ---------------------------------------------------------------------- */

typedef struct DuvuGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} DuvuGuid;

typedef int32_t DISPID;
typedef int16_t VARIANT_BOOL;
typedef uint32_t OLE_COLOR;
typedef uint32_t LCID;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

#define DISPID_UNKNOWN ((DISPID)-1)
#define DISPID_VALUE ((DISPID)0)
#define DISPID_PROPERTYPUT ((DISPID)-3)
#define DISPID_ABOUTBOX ((DISPID)-552)

#define DISPATCH_METHOD 1u
#define DISPATCH_PROPERTYGET 2u
#define DISPATCH_PROPERTYPUT 4u
#define DISPATCH_PROPERTYPUTREF 8u

/* The braced text form, "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", 38 characters. */
#define DUVU_GUID_TEXT 39
DUVU_EXTERN_C void DuvuGuidToString(const DuvuGuid* guid, char text[DUVU_GUID_TEXT]);
/* Accepts the braced form only (either case of hex digits); returns 0 for anything else. */
DUVU_EXTERN_C int DuvuGuidFromString(const char* text, DuvuGuid* guid);
static inline int DuvuGuidEqual(const DuvuGuid* a, const DuvuGuid* b) {
    return memcmp(a, b, sizeof(DuvuGuid)) == 0;
}

/* ---- variants ------------------------------------------------------------------------- */

enum DuvuVarType {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_UI4 = 19,
    VT_INT = 22,
    /* Only in type descriptions: a colour (carried as VT_UI4) and an enumeration (VT_I4). */
    VT_DUVU_COLOR = 0x0F01,
    VT_DUVU_ENUM = 0x0F02,
    VT_DUVU_VOID = 0x0F03
};

struct IUnknown;
struct IDispatch;

typedef struct VARIANT {
    uint16_t vt;
    uint16_t reserved[3];
    union {
        int16_t iVal;
        int32_t lVal;
        uint32_t ulVal;
        uint8_t bVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        char* strVal;
        struct IUnknown* punkVal;
        struct IDispatch* pdispVal;
    } u;
} VARIANT;

/* Arguments of a call, the last argument first, as automation passes them. A property put
 * carries its value as the one argument, named DISPID_PROPERTYPUT. */
typedef struct DISPPARAMS {
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    unsigned cArgs;
    unsigned cNamedArgs;
} DISPPARAMS;

DUVU_EXTERN_C void DuvuVariantInit(VARIANT* v);
/* Frees a string, releases an interface, leaves VT_EMPTY. */
DUVU_EXTERN_C HRESULT DuvuVariantClear(VARIANT* v);
DUVU_EXTERN_C HRESULT DuvuVariantCopy(VARIANT* dest, const VARIANT* source);
/* Automation's coercions between the numeric types, Booleans and text (numbers as text in the
 * invariant locale; "True" and "False" in either case for Booleans). DISP_E_TYPEMISMATCH when
 * the value cannot be read as the type, DISP_E_OVERFLOW when it does not fit. dest may be
 * source. */
DUVU_EXTERN_C HRESULT DuvuVariantChangeType(VARIANT* dest, const VARIANT* source, uint16_t vt);
/* A malloc'd copy of text (NULL stays NULL). */
DUVU_EXTERN_C char* DuvuStrDup(const char* text);

/* ---- interfaces ----------------------------------------------------------------------- */

struct ITypeInfo;
struct ITypeLib;
struct IStream;
struct IPropertyBag;
struct IConnectionPoint;

#ifdef __cplusplus
#define DUVU_IFACE(name) struct name
#define DUVU_IFACE_DERIVED(name, base) struct name : base
#define DUVU_CALL(ret, fn) virtual ret fn
#define DUVU_SELF
#define DUVU_SELF_
#define DUVU_PURE = 0
#else
#define DUVU_IFACE(name)                  \
    typedef struct name name;             \
    typedef struct name##Vtbl name##Vtbl; \
    struct name {                         \
        const name##Vtbl* lpVtbl;         \
    };                                    \
    struct name##Vtbl
#define DUVU_IFACE_DERIVED(name, base) DUVU_IFACE(name)
#define DUVU_CALL(ret, fn) ret(*fn)
#define DUVU_PURE
#endif

/* In C every method takes the interface first; in C++ that is the hidden this. */
#ifdef __cplusplus
#define DUVU_THIS(name)
#define DUVU_THIS_(name)
#else
#define DUVU_THIS(name) name* self
#define DUVU_THIS_(name) name *self,
#endif

#ifdef __cplusplus
#define DUVU_UNKNOWN_METHODS(name)
#else
#define DUVU_UNKNOWN_METHODS(name)                                              \
    HRESULT (*QueryInterface)(name * self, const DuvuGuid* iid, void** object); \
    uint32_t (*AddRef)(name * self);                                            \
    uint32_t (*Release)(name * self);
#define DUVU_DISPATCH_METHODS(name)                                                              \
    HRESULT (*GetTypeInfoCount)(name * self, unsigned* count);                                   \
    HRESULT (*GetTypeInfo)(name * self, unsigned index, LCID lcid, struct ITypeInfo** info);     \
    HRESULT(*GetIDsOfNames)                                                                      \
    (name * self, const DuvuGuid* reserved, const char* const* names, unsigned count, LCID lcid, \
     DISPID* ids);                                                                               \
    HRESULT(*Invoke)                                                                             \
    (name * self, DISPID id, const DuvuGuid* reserved, LCID lcid, uint16_t flags,                \
     DISPPARAMS* params, VARIANT* result, void* exception, unsigned* argError);
#endif

#ifdef __cplusplus
struct IUnknown {
    virtual HRESULT QueryInterface(const DuvuGuid* iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};
#else
DUVU_IFACE(IUnknown){DUVU_UNKNOWN_METHODS(IUnknown)};
#endif

DUVU_IFACE_DERIVED(IClassFactory, IUnknown) {
    DUVU_UNKNOWN_METHODS(IClassFactory)
    /* outer must be NULL: these objects do not aggregate. */
    DUVU_CALL(HRESULT, CreateInstance)
    (DUVU_THIS_(IClassFactory) struct IUnknown * outer, const DuvuGuid* iid, void** object)
        DUVU_PURE;
    DUVU_CALL(HRESULT, LockServer)(DUVU_THIS_(IClassFactory) int lock) DUVU_PURE;
};

#ifdef __cplusplus
struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(unsigned* count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, LCID lcid, ITypeInfo** info) = 0;
    /* Names are matched without regard to case; ids[i] is DISPID_UNKNOWN for a name not found. */
    virtual HRESULT GetIDsOfNames(const DuvuGuid* reserved, const char* const* names,
                                  unsigned count, LCID lcid, DISPID* ids) = 0;
    /* exception is reserved (pass NULL); argError receives the index of a refused argument. */
    virtual HRESULT Invoke(DISPID id, const DuvuGuid* reserved, LCID lcid, uint16_t flags,
                           DISPPARAMS* params, VARIANT* result, void* exception,
                           unsigned* argError) = 0;
};
#else
DUVU_IFACE(IDispatch){DUVU_UNKNOWN_METHODS(IDispatch) DUVU_DISPATCH_METHODS(IDispatch)};
#endif

/* ---- type information ----------------------------------------------------------------- */

enum DuvuTypeKind { DUVU_TKIND_ENUM = 0, DUVU_TKIND_DISPATCH = 4, DUVU_TKIND_COCLASS = 5 };
enum DuvuMemberKind {
    DUVU_MEMBER_PROPERTY = 1,
    DUVU_MEMBER_METHOD = 2,
    DUVU_MEMBER_CONSTANT = 3,
    DUVU_MEMBER_INTERFACE = 4
};
/* Flags of a type: hidden from object browsers; creatable; the default or source interface of
 * a class. */
#define DUVU_TYPEFLAG_HIDDEN 0x10u
#define DUVU_TYPEFLAG_CONTROL 0x20u
#define DUVU_TYPEFLAG_CANCREATE 0x02u
#define DUVU_IMPLFLAG_DEFAULT 0x1u
#define DUVU_IMPLFLAG_SOURCE 0x2u

typedef struct DuvuParamDesc {
    const char* name;
    uint16_t vt;
} DuvuParamDesc;

typedef struct DuvuMemberDesc {
    DISPID id; /* DISPID; for a constant, its value */
    const char* name;
    int kind;             /* DuvuMemberKind */
    uint16_t vt;          /* property type or method result; VT_DUVU_VOID for none */
    const char* typeName; /* the enumeration's or alias's name for VT_DUVU_ENUM/COLOR, else NULL */
    int readOnly;         /* properties */
    unsigned paramCount;
    const DuvuParamDesc* params;
    unsigned flags; /* interfaces of a class: DUVU_IMPLFLAG_* */
} DuvuMemberDesc;

typedef struct DuvuTypeDesc {
    const char* name;
    int kind; /* DuvuTypeKind */
    DuvuGuid guid;
    const char* helpString;
    unsigned flags;
    unsigned memberCount;
    const DuvuMemberDesc* members;
} DuvuTypeDesc;

typedef struct DuvuLibDesc {
    const char* name;
    DuvuGuid guid;
    uint16_t majorVersion, minorVersion;
    LCID lcid;
    const char* helpString;
    const char* helpFile;
    unsigned typeCount;
    const DuvuTypeDesc* types;
} DuvuLibDesc;

DUVU_IFACE_DERIVED(ITypeInfo, IUnknown) {
    DUVU_UNKNOWN_METHODS(ITypeInfo)
    DUVU_CALL(HRESULT, GetTypeDesc)(DUVU_THIS_(ITypeInfo) const DuvuTypeDesc** desc) DUVU_PURE;
    DUVU_CALL(HRESULT, GetIDsOfNames)
    (DUVU_THIS_(ITypeInfo) const char* const* names, unsigned count, DISPID* ids) DUVU_PURE;
    DUVU_CALL(HRESULT, GetMemberOfId)
    (DUVU_THIS_(ITypeInfo) DISPID id, const DuvuMemberDesc** desc) DUVU_PURE;
    DUVU_CALL(HRESULT, GetContainingTypeLib)
    (DUVU_THIS_(ITypeInfo) struct ITypeLib * *lib, unsigned* index) DUVU_PURE;
};

DUVU_IFACE_DERIVED(ITypeLib, IUnknown) {
    DUVU_UNKNOWN_METHODS(ITypeLib)
    DUVU_CALL(HRESULT, GetLibDesc)(DUVU_THIS_(ITypeLib) const DuvuLibDesc** desc) DUVU_PURE;
    DUVU_CALL(HRESULT, GetTypeInfo)
    (DUVU_THIS_(ITypeLib) unsigned index, struct ITypeInfo** info) DUVU_PURE;
    DUVU_CALL(HRESULT, GetTypeInfoOfGuid)
    (DUVU_THIS_(ITypeLib) const DuvuGuid* guid, struct ITypeInfo** info) DUVU_PURE;
};

/* ---- events --------------------------------------------------------------------------- */

DUVU_IFACE_DERIVED(IConnectionPoint, IUnknown) {
    DUVU_UNKNOWN_METHODS(IConnectionPoint)
    DUVU_CALL(HRESULT, GetConnectionInterface)
    (DUVU_THIS_(IConnectionPoint) DuvuGuid * iid) DUVU_PURE;
    /* The sink must answer the event interface or IDispatch; it is held until Unadvise. */
    DUVU_CALL(HRESULT, Advise)
    (DUVU_THIS_(IConnectionPoint) struct IUnknown * sink, uint32_t * cookie) DUVU_PURE;
    DUVU_CALL(HRESULT, Unadvise)(DUVU_THIS_(IConnectionPoint) uint32_t cookie) DUVU_PURE;
};

DUVU_IFACE_DERIVED(IConnectionPointContainer, IUnknown) {
    DUVU_UNKNOWN_METHODS(IConnectionPointContainer)
    DUVU_CALL(HRESULT, FindConnectionPoint)
    (DUVU_THIS_(IConnectionPointContainer) const DuvuGuid* iid, struct IConnectionPoint** point)
        DUVU_PURE;
};

/* ---- persistence ---------------------------------------------------------------------- */

/* Named values; a host's page parameters are one. Read fails (any failure code) for a name the
 * bag does not hold; value->vt on entry is the type the reader would like, VT_EMPTY for any. */
DUVU_IFACE_DERIVED(IPropertyBag, IUnknown) {
    DUVU_UNKNOWN_METHODS(IPropertyBag)
    DUVU_CALL(HRESULT, Read)
    (DUVU_THIS_(IPropertyBag) const char* name, VARIANT* value, void* errorLog) DUVU_PURE;
    DUVU_CALL(HRESULT, Write)
    (DUVU_THIS_(IPropertyBag) const char* name, const VARIANT* value) DUVU_PURE;
};

/* Bytes in order. Read gives fewer bytes than asked only at the end. */
DUVU_IFACE_DERIVED(IStream, IUnknown) {
    DUVU_UNKNOWN_METHODS(IStream)
    DUVU_CALL(HRESULT, Read)
    (DUVU_THIS_(IStream) void* buffer, uint32_t size, uint32_t* done) DUVU_PURE;
    DUVU_CALL(HRESULT, Write)
    (DUVU_THIS_(IStream) const void* buffer, uint32_t size, uint32_t* done) DUVU_PURE;
};

DUVU_IFACE_DERIVED(IPersistPropertyBag, IUnknown) {
    DUVU_UNKNOWN_METHODS(IPersistPropertyBag)
    DUVU_CALL(HRESULT, GetClassID)(DUVU_THIS_(IPersistPropertyBag) DuvuGuid * clsid) DUVU_PURE;
    DUVU_CALL(HRESULT, InitNew)(DUVU_THIS(IPersistPropertyBag)) DUVU_PURE;
    DUVU_CALL(HRESULT, Load)
    (DUVU_THIS_(IPersistPropertyBag) struct IPropertyBag * bag, void* errorLog) DUVU_PURE;
    DUVU_CALL(HRESULT, Save)
    (DUVU_THIS_(IPersistPropertyBag) struct IPropertyBag * bag, int clearDirty, int saveAll)
        DUVU_PURE;
};

DUVU_IFACE_DERIVED(IPersistStreamInit, IUnknown) {
    DUVU_UNKNOWN_METHODS(IPersistStreamInit)
    DUVU_CALL(HRESULT, GetClassID)(DUVU_THIS_(IPersistStreamInit) DuvuGuid * clsid) DUVU_PURE;
    /* S_OK when there are unsaved changes, S_FALSE otherwise. */
    DUVU_CALL(HRESULT, IsDirty)(DUVU_THIS(IPersistStreamInit)) DUVU_PURE;
    DUVU_CALL(HRESULT, Load)(DUVU_THIS_(IPersistStreamInit) struct IStream * stream) DUVU_PURE;
    DUVU_CALL(HRESULT, Save)
    (DUVU_THIS_(IPersistStreamInit) struct IStream * stream, int clearDirty) DUVU_PURE;
    DUVU_CALL(HRESULT, InitNew)(DUVU_THIS(IPersistStreamInit)) DUVU_PURE;
};

/* ---- in-place activation -------------------------------------------------------------- */

/* A rectangle in the host window's pixels. */
typedef struct DuvuRect {
    int32_t x, y, width, height;
} DuvuRect;

/* Modifier bits of a key the host hands to TranslateAccelerator. */
enum { DUVU_KEY_SHIFT = 1, DUVU_KEY_CTRL = 2, DUVU_KEY_ALT = 4 };

/* A key press as the host received it: the X keysym and the modifiers held. */
typedef struct DuvuKey {
    uint32_t keysym;
    uint32_t modifiers;
} DuvuKey;

/* What the host offers a control it puts in place. */
DUVU_IFACE_DERIVED(IDuvuInPlaceSite, IUnknown) {
    DUVU_UNKNOWN_METHODS(IDuvuInPlaceSite)
    /* The user clicked the control: the host makes it the active one (and deactivates any
     * other) by calling UIActivate. */
    DUVU_CALL(HRESULT, OnRequestUIActivate)(DUVU_THIS(IDuvuInPlaceSite)) DUVU_PURE;
};

/* A control that shows itself inside a host's window. All calls on the creating thread. */
DUVU_IFACE_DERIVED(IDuvuInPlaceObject, IUnknown) {
    DUVU_UNKNOWN_METHODS(IDuvuInPlaceObject)
    /* Creates the control's window inside the host's X11 window `parent` at `rect`: the
     * window of any widget that draws (a GtkDrawingArea, a GtkEventBox, a container) or of
     * another process. The window of an XEmbed socket (GtkSocket) holds only plugs and is
     * refused with E_INVALIDARG; a window that does not exist gives E_FAIL. S_OK always
     * comes with a window GetWindow answers. The site is held until InPlaceDeactivate. */
    DUVU_CALL(HRESULT, InPlaceActivate)
    (DUVU_THIS_(IDuvuInPlaceObject) uint64_t parent, const DuvuRect* rect,
     struct IDuvuInPlaceSite* site) DUVU_PURE;
    DUVU_CALL(HRESULT, SetObjectRect)
    (DUVU_THIS_(IDuvuInPlaceObject) const DuvuRect* rect) DUVU_PURE;
    DUVU_CALL(HRESULT, UIActivate)(DUVU_THIS(IDuvuInPlaceObject)) DUVU_PURE;
    /* The host took the user interface back: playback stops. */
    DUVU_CALL(HRESULT, UIDeactivate)(DUVU_THIS(IDuvuInPlaceObject)) DUVU_PURE;
    /* Destroys the window; the object lives on. */
    DUVU_CALL(HRESULT, InPlaceDeactivate)(DUVU_THIS(IDuvuInPlaceObject)) DUVU_PURE;
    /* The host's pre-translation of a key while the control is active: S_OK when the control
     * consumed it, S_FALSE otherwise. */
    DUVU_CALL(HRESULT, TranslateAccelerator)
    (DUVU_THIS_(IDuvuInPlaceObject) const DuvuKey* key) DUVU_PURE;
    /* A picture of the control for printing or a design view: 32-bit 0x00RRGGBB pixels,
     * `stride` pixels a row. */
    DUVU_CALL(HRESULT, DrawPicture)
    (DUVU_THIS_(IDuvuInPlaceObject) uint32_t * pixels, int32_t width, int32_t height,
     int32_t stride) DUVU_PURE;
    /* The control's own X11 window, 0 while not in place. */
    DUVU_CALL(HRESULT, GetWindow)(DUVU_THIS_(IDuvuInPlaceObject) uint64_t * window) DUVU_PURE;
};

    /* ---- interface identifiers ------------------------------------------------------------ */

#define DUVU_DEFINE_GUID(name, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7) \
    static const DuvuGuid name                                             \
        __attribute__((unused)) = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}

/* The platform's values for the standard interfaces, so that hosts written against them
 * recognise these. */
DUVU_DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
DUVU_DEFINE_GUID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
DUVU_DEFINE_GUID(IID_IDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
DUVU_DEFINE_GUID(IID_ITypeInfo, 0x00020401, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
DUVU_DEFINE_GUID(IID_ITypeLib, 0x00020402, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
DUVU_DEFINE_GUID(IID_IStream, 0x0000000C, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
DUVU_DEFINE_GUID(IID_IPropertyBag, 0x55272A00, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B,
                 0xB8, 0x51);
DUVU_DEFINE_GUID(IID_IPersistPropertyBag, 0x37D84F60, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00,
                 0x4B, 0xB8, 0x51);
DUVU_DEFINE_GUID(IID_IPersistStreamInit, 0x7FD52380, 0x4E07, 0x101B, 0xAE, 0x2D, 0x08, 0x00, 0x2B,
                 0x2E, 0xC7, 0x13);
DUVU_DEFINE_GUID(IID_IConnectionPoint, 0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
                 0x34, 0x1D, 0x07);
DUVU_DEFINE_GUID(IID_IConnectionPointContainer, 0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA,
                 0x00, 0x34, 0x1D, 0x07);
/* Our own interfaces. */
DUVU_DEFINE_GUID(IID_IDuvuInPlaceSite, 0x6B1D3F30, 0x8C47, 0x4E2B, 0x9A, 0x61, 0x3D, 0x5E, 0x7F,
                 0x0C, 0x9B, 0x14);
DUVU_DEFINE_GUID(IID_IDuvuInPlaceObject, 0x6B1D3F31, 0x8C47, 0x4E2B, 0x9A, 0x61, 0x3D, 0x5E, 0x7F,
                 0x0C, 0x9B, 0x14);
DUVU_DEFINE_GUID(IID_IFontDisp, 0xBEF6E003, 0xA874, 0x101A, 0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30,
                 0x0C, 0xAB);

/* ---- module exports and host services ------------------------------------------------- */

typedef HRESULT (*DuvuGetClassObjectFn)(const DuvuGuid* clsid, const DuvuGuid* iid, void** object);
typedef HRESULT (*DuvuCanUnloadNowFn)(void);
typedef HRESULT (*DuvuRegisterServerFn)(void);
/* DllGetTypeLib: the module's type library, as the platform reads one from a module's
 * resources. */
typedef HRESULT (*DuvuGetTypeLibFn)(struct ITypeLib** lib);

/* ---- creating objects through the per-user registry ---------------------------------- *
 *
 * The registry is one text file per user:
 *   $XDG_DATA_HOME/duvu/registry, or ~/.local/share/duvu/registry when XDG_DATA_HOME is not
 *   an absolute path. A file "registry.lock" beside it serialises writers.
 * It is UTF-8 text, one entry a line, "key=value": the key runs to the first '=', the value is
 * the rest of the line (it may hold '=' and may be empty). Keys are paths of names joined by
 * backslashes and are compared without regard to case. Empty lines and lines starting with
 * '#' are comments; lines without '=' or with an empty key are skipped, as are lines longer
 * than 4096 bytes and anything after 4096 entries or 1 MiB. No entry holds a control
 * character. A class with its ProgID and type library writes these entries:
 *   CLSID\{clsid}=Type Name
 *   CLSID\{clsid}\InprocServer32=/absolute/path/of/Module.so
 *   CLSID\{clsid}\InprocServer32\ThreadingModel=Apartment
 *   CLSID\{clsid}\ProgID=Vendor.Class.1
 *   CLSID\{clsid}\MiscStatus=131473            (decimal)
 *   CLSID\{clsid}\Version=1.0
 *   CLSID\{clsid}\TypeLib={libid}
 *   CLSID\{clsid}\Insertable=                   (present or not)
 *   CLSID\{clsid}\Control=                      (present or not)
 *   Vendor.Class.1=Type Name
 *   Vendor.Class.1\CLSID={clsid}
 *   TypeLib\{libid}\1.0=LibraryName
 *   TypeLib\{libid}\1.0\409\linux=/absolute/path/of/Module.so   (locale in hex)
 *   TypeLib\{libid}\1.0\HELPDIR=/absolute/path/of
 * GUIDs are written in the braced form of DuvuGuidToString, upper case.
 *
 * Writing: `duvureg Module.so` loads the module and calls its DllRegisterServer, which takes
 * the lock, reads the file, replaces the class's and the ProgID's keys (and everything below
 * them), writes the whole file to a temporary "registry.PID.XXXXXX" beside it and renames it
 * over the old one, so a reader never sees half a file; `duvureg -u Module.so` removes them
 * the same way. A file that is there but cannot be read is never written over.
 *
 * Reading: lookups take no lock. DuvuCLSIDFromProgID reads "ProgID\CLSID"; DuvuCreateInstance
 * reads "CLSID\{clsid}\InprocServer32", which must be an absolute path of a regular file that
 * nobody but the user or root could have written or put there (the file and every folder
 * above it theirs and not writable by group or others, a sticky folder excepted); it is
 * loaded from there and stays loaded for the life of the process, and its DllGetClassObject
 * gives the factory. A missing or unreadable file, or one that is not a regular file, reads
 * as an empty registry. */

/* The ProgID or the braced class GUID names the class. CO_E_CLASSSTRING for a ProgID that is
 * not registered. */
DUVU_EXTERN_C HRESULT DuvuCLSIDFromProgID(const char* progId, DuvuGuid* clsid);
/* REGDB_E_CLASSNOTREG for a class without a module that may be loaded; E_FAIL for a module
 * that was refused or could not be loaded (with a line on standard error). */
DUVU_EXTERN_C HRESULT DuvuCreateInstance(const DuvuGuid* clsid, const DuvuGuid* iid, void** object);

/* ---- bags, streams and fonts for hosts ------------------------------------------------ */

/* A memory-backed bag, for hosts that keep a control's properties themselves. Names are
 * matched without regard to case; Read coerces to the type asked for (DISP_E_TYPEMISMATCH or
 * DISP_E_OVERFLOW when the value held cannot be that type) and fails with E_INVALIDARG for a
 * name the bag does not hold. */
DUVU_EXTERN_C HRESULT DuvuCreatePropertyBag(IPropertyBag** bag);
/* A memory-backed stream: reads from the start of what was written; a stream given bytes
 * (copied) reads those. */
DUVU_EXTERN_C HRESULT DuvuCreateStream(const void* bytes, uint32_t size, IStream** stream);
/* A stream on a file, from its start: forWriting 0 reads the file, any other value creates
 * or empties it and writes. E_FILE_NOT_FOUND for a file that is not there, E_INVALIDARG for
 * anything but a regular file, E_FAIL when it cannot be opened. The file closes with the
 * stream's last Release. */
DUVU_EXTERN_C HRESULT DuvuCreateFileStream(const char* path, int forWriting, IStream** stream);
/* A font object (IDispatch with Name, Size, Bold, Weight, Charset, Italic, Underline,
 * Strikethrough), as a host hands one to a font property. E_INVALIDARG for a size that is not
 * above 0 and at most 10000 points. */
DUVU_EXTERN_C HRESULT DuvuCreateFont(const char* name, double points, IDispatch** font);
/* The same from the text form a page writes, "Face,points" ("Arial,20", "DejaVu Sans,9.5",
 * a point for the decimal); DISP_E_TYPEMISMATCH for text that is not that. A control's font
 * property takes this text from a bag as well as a font object. */
DUVU_EXTERN_C HRESULT DuvuCreateFontFromText(const char* text, IDispatch** font);

#endif /* DUVU_RUNTIME_DUVU_H */
