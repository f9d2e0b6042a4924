/* A host written in plain C: it finds the control by ProgID in the per-user registry, learns
 * the event interface from the type library, drives a property by name, counts events through
 * a sink of its own and keeps the control's properties in a stream. Exits 0 when every step
 * gave what a host expects, otherwise prints the step that failed. */
#include <stdio.h>
#include <string.h>

#include "control/runtime/Duvu.h"

/* main walks one fixed sequence of steps and leaves through failed at the first wrong answer, so
   later steps lean on earlier ones: the zoom of 2.5 and the format of 1 put on the first control
   are what the second must show after Save and Load. PutNumber and GetValue carry the property
   traffic through Invoke. The Sink is a local of main whose first member is the IDispatch given to
   Advise, which is why the callbacks can cast the interface pointer back to Sink. FindEvents has
   to fill its events field before Advise, because SinkQueryInterface compares against it. */
typedef struct Sink {
    IDispatch dispatch;
    DuvuGuid events;
    int refs;
    int needsResize;
} Sink;

/* One object with one vtable answers for all three interfaces, so the same pointer is handed out
   each time and only the count changes. The output is cleared before the comparison, so a refused
   caller gets NULL. */
static HRESULT SinkQueryInterface(IDispatch* self, const DuvuGuid* iid, void** out) {
    Sink* sink = (Sink*)self;
    if (!out) return E_POINTER;
    *out = NULL;
    if (DuvuGuidEqual(iid, &IID_IUnknown) || DuvuGuidEqual(iid, &IID_IDispatch) ||
        DuvuGuidEqual(iid, &sink->events)) {
        sink->refs++;
        *out = self;
        return S_OK;
    }
    return E_NOINTERFACE;
}
static uint32_t SinkAddRef(IDispatch* self) {
    return (uint32_t)++((Sink*)self)->refs;
}
/* Only counts and frees nothing, since the sink's memory belongs to main's stack frame. */
static uint32_t SinkRelease(IDispatch* self) {
    return (uint32_t)--((Sink*)self)->refs;
}
/* Zero agrees with SinkGetTypeInfo, which has no type information to give. */
static HRESULT SinkGetTypeInfoCount(IDispatch* self, unsigned* count) {
    (void)self;
    *count = 0;
    return S_OK;
}
static HRESULT SinkGetTypeInfo(IDispatch* self, unsigned index, LCID lcid, ITypeInfo** info) {
    (void)self, (void)index, (void)lcid, (void)info;
    return E_NOTIMPL;
}
static HRESULT SinkGetIDsOfNames(IDispatch* self, const DuvuGuid* reserved,
                                 const char* const* names, unsigned count, LCID lcid, DISPID* ids) {
    (void)self, (void)reserved, (void)names, (void)count, (void)lcid, (void)ids;
    return E_NOTIMPL;
}
/* Only DISPID 1 is counted; any other event is still answered with S_OK. */
static HRESULT SinkInvoke(IDispatch* self, DISPID id, const DuvuGuid* reserved, LCID lcid,
                          uint16_t flags, DISPPARAMS* params, VARIANT* result, void* exception,
                          unsigned* argError) {
    (void)reserved, (void)lcid, (void)flags, (void)params, (void)result, (void)exception,
        (void)argError;
    if (id == 1) ((Sink*)self)->needsResize++;
    return S_OK;
}

/* The initialisers are positional, so their order must stay that of the vtable slots: the three
   IUnknown methods first, then the four of IDispatch. */
static const IDispatchVtbl kSinkVtbl = {
    SinkQueryInterface, SinkAddRef,        SinkRelease, SinkGetTypeInfoCount,
    SinkGetTypeInfo,    SinkGetIDsOfNames, SinkInvoke};

/* Returns 1, main's exit status for a failure, so a step can report and leave in one statement.
   The code printed may be a success code, when the call worked but the value compared wrong. */
static int failed(const char* step, HRESULT hr) {
    fprintf(stderr, "c host: %s failed (0x%08X)\n", step, (unsigned)hr);
    return 1;
}

/* A property put passes its value as a named argument, so cNamedArgs is 1 and the name is
   DISPID_PROPERTYPUT. The number travels as VT_R8 whatever the property's type, which leaves the
   conversion to the control. */
static HRESULT PutNumber(IDispatch* control, DISPID id, double value) {
    VARIANT arg;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    DuvuVariantInit(&arg);
    arg.vt = VT_R8;
    arg.u.dblVal = value;
    params.rgvarg = &arg;
    params.rgdispidNamedArgs = &named;
    params.cArgs = 1;
    params.cNamedArgs = 1;
    return control->lpVtbl->Invoke(control, id, NULL, 0x409, DISPATCH_PROPERTYPUT, &params, NULL,
                                   NULL, NULL);
}

/* The result is initialised, not cleared, because main first passes an uninitialised VARIANT. A
   caller must therefore not pass one that still owns a string or an object. */
static HRESULT GetValue(IDispatch* control, DISPID id, VARIANT* result) {
    DISPPARAMS none = {NULL, NULL, 0, 0};
    DuvuVariantInit(result);
    return control->lpVtbl->Invoke(control, id, NULL, 0x409, DISPATCH_PROPERTYGET, &none, result,
                                   NULL, NULL);
}

/* The event interface's GUID, found by name in the control's type library. */
static HRESULT FindEvents(IDispatch* control, DuvuGuid* events) {
    ITypeInfo* info = NULL;
    ITypeLib* lib = NULL;
    const DuvuLibDesc* desc = NULL;
    unsigned i;
    HRESULT hr = control->lpVtbl->GetTypeInfo(control, 0, 0x409, &info);
    if (FAILED(hr)) return hr;
    hr = info->lpVtbl->GetContainingTypeLib(info, &lib, NULL);
    /* Released before hr is looked at, so the type information is let go on both paths. */
    info->lpVtbl->Release(info);
    if (FAILED(hr)) return hr;
    lib->lpVtbl->GetLibDesc(lib, &desc);
    /* Failure is the starting answer, so a library without the name needs no case of its own. On a
       match the GUID is copied out before the library is released. */
    hr = E_FAIL;
    for (i = 0; i < desc->typeCount; ++i) {
        if (strcmp(desc->types[i].name, "_DDuovueEvents") == 0) {
            *events = desc->types[i].guid;
            hr = S_OK;
        }
    }
    lib->lpVtbl->Release(lib);
    return hr;
}

int main(void) {
    DuvuGuid clsid;
    IDispatch* control = NULL;
    IDispatch* second = NULL;
    IConnectionPointContainer* container = NULL;
    IConnectionPoint* point = NULL;
    IPersistStreamInit* persist = NULL;
    IStream* stream = NULL;
    Sink sink;
    uint32_t cookie = 0;
    const char* name = "zoom";
    DISPID zoom = DISPID_UNKNOWN;
    VARIANT value;
    HRESULT hr;

    memset(&sink, 0, sizeof sink);
    sink.dispatch.lpVtbl = &kSinkVtbl;
    /* The one reference is main's own. The last check expects 1 again, so a connection that kept
       its reference would show as 2. */
    sink.refs = 1;

    if (FAILED(hr = DuvuCLSIDFromProgID("DUOVUE.DuovueCtrl.1", &clsid)))
        return failed("ProgID", hr);
    hr = DuvuCreateInstance(&clsid, &IID_IDispatch, (void**)&control);
    if (FAILED(hr)) return failed("create", hr);

    hr = control->lpVtbl->GetIDsOfNames(control, NULL, &name, 1, 0x409, &zoom);
    if (FAILED(hr) || zoom != 11) return failed("names", hr);
    if (FAILED(hr = PutNumber(control, zoom, 2.5))) return failed("put", hr);
    /* 2.5 is exact in binary, so it survives the way from double to float and can be compared with
       ==. VT_R4 shows that the control answers in the property's own type, not in the VT_R8 it was
       sent. */
    if (FAILED(hr = GetValue(control, zoom, &value)) || value.vt != VT_R4 || value.u.fltVal != 2.5f)
        return failed("get", hr);
    if ((hr = PutNumber(control, 18, 1.0)) != CTL_E_SETNOTSUPPORTED)
        return failed("put on a read-only property", hr);

    if (FAILED(hr = FindEvents(control, &sink.events))) return failed("type library", hr);
    hr = control->lpVtbl->QueryInterface(control, &IID_IConnectionPointContainer,
                                         (void**)&container);
    if (FAILED(hr)) return failed("connection point container", hr);
    hr = container->lpVtbl->FindConnectionPoint(container, &sink.events, &point);
    container->lpVtbl->Release(container);
    if (FAILED(hr)) return failed("connection point", hr);
    if (FAILED(hr = point->lpVtbl->Advise(point, (IUnknown*)&sink.dispatch, &cookie)))
        return failed("advise", hr);
    /* The put comes after Advise, so exactly one event must have been counted. The 1 stored here
       is also the format expected of the second control below. */
    if (FAILED(hr = PutNumber(control, 3, 1.0)) || sink.needsResize != 1)
        return failed("event", hr);
    /* Makes the control give up its reference to the sink, which the count at the end depends on. */
    if (FAILED(hr = point->lpVtbl->Unadvise(point, cookie))) return failed("unadvise", hr);
    point->lpVtbl->Release(point);

    /* The stored properties move to a second control through a stream. */
    if (FAILED(hr = DuvuCreateStream(NULL, 0, &stream))) return failed("stream", hr);
    control->lpVtbl->QueryInterface(control, &IID_IPersistStreamInit, (void**)&persist);
    if (!persist || FAILED(hr = persist->lpVtbl->Save(persist, stream, 1)))
        return failed("save", hr);
    persist->lpVtbl->Release(persist);
    if (FAILED(hr = DuvuCreateInstance(&clsid, &IID_IDispatch, (void**)&second)))
        return failed("second", hr);
    second->lpVtbl->QueryInterface(second, &IID_IPersistStreamInit, (void**)&persist);
    if (!persist || FAILED(hr = persist->lpVtbl->Load(persist, stream))) return failed("load", hr);
    persist->lpVtbl->Release(persist);
    stream->lpVtbl->Release(stream);
    if (FAILED(hr = GetValue(second, zoom, &value)) || value.u.fltVal != 2.5f)
        return failed("loaded value", hr);
    if (FAILED(hr = GetValue(second, 3, &value)) || value.u.lVal != 1)
        return failed("loaded format", hr);

    /* Zero from Release proves that the interfaces queried along the way were all given back. The
       sink's count is read only after both controls are gone. */
    if (second->lpVtbl->Release(second) != 0 || control->lpVtbl->Release(control) != 0)
        return failed("release", E_FAIL);
    if (sink.refs != 1) return failed("sink references", E_FAIL);
    printf("c host: ok\n");
    return 0;
}
