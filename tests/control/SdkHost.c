/* A foreign host written in plain C against the installed SDK only: its header found through
 * pkg-config, libduvu.so linked, the control registered by the installed duvureg. It creates
 * the control by ProgID, hands it fonts through bags in both forms a host has (a font object
 * and the page text "Face,points"), checks that text it cannot use is told in LastError, and
 * keeps the control's properties in a file stream that a second control reads. Exits 0 when
 * every step gave what a host expects, otherwise prints the step that failed.
 *
 * Usage: SdkHost FOLDER (a folder the host may write its stream file into). */
#include <Duvu.h>
#include <stdio.h>
#include <string.h>

/* Returns 1 so that a caller can report and leave in one statement. The cast lets the code print
   as eight hexadecimal digits. */
static int failed(const char* step, HRESULT hr) {
    fprintf(stderr, "sdk host: %s failed (0x%08X)\n", step, (unsigned)hr);
    return 1;
}

/* Late binding as a script does it: the name is turned into a DISPID, then Invoke reads the
   property with no arguments. What arrives in value belongs to the caller, who clears it. */
static HRESULT GetProperty(IDispatch* object, const char* name, VARIANT* value) {
    DISPID id = DISPID_UNKNOWN;
    DISPPARAMS none = {NULL, NULL, 0, 0};
    HRESULT hr = object->lpVtbl->GetIDsOfNames(object, NULL, &name, 1, 0x409, &id);
    if (FAILED(hr)) return hr;
    DuvuVariantInit(value);
    return object->lpVtbl->Invoke(object, id, NULL, 0x409, DISPATCH_PROPERTYGET, &none, value, NULL,
                                  NULL);
}

/* The control's statistics font as its name and size. */
static HRESULT ReadFont(IDispatch* control, char* name, size_t nameSize, double* points) {
    /* Goes down two levels: the control's property gives a font object, and that object's own Name
       and Size are then read in the same way. */
    VARIANT font, value;
    HRESULT hr = GetProperty(control, "StatisticsFont", &font);
    if (FAILED(hr)) return hr;
    /* A call that succeeds without giving an object is still a failure here, because the reads
       below go through the pointer. */
    if (font.vt != VT_DISPATCH || !font.u.pdispVal) return E_UNEXPECTED;
    hr = GetProperty(font.u.pdispVal, "Name", &value);
    /* Copied out before the variant that owns the string is cleared. With any other type the
       buffer stays as the caller set it, empty, and the caller's comparison fails. */
    if (SUCCEEDED(hr) && value.vt == VT_BSTR) snprintf(name, nameSize, "%s", value.u.strVal);
    DuvuVariantClear(&value);
    if (SUCCEEDED(hr)) hr = GetProperty(font.u.pdispVal, "Size", &value);
    /* The size may come in another numeric type; converting it in place makes dblVal the member
       that holds it. */
    if (SUCCEEDED(hr)) hr = DuvuVariantChangeType(&value, &value, VT_R8);
    if (SUCCEEDED(hr)) *points = value.u.dblVal;
    DuvuVariantClear(&value);
    DuvuVariantClear(&font);
    return hr;
}

/* Hands the control one property the way a page does, through a bag holding just that name. Each
   step runs only if those before it succeeded, and the first failure is returned. Both pointers
   start as NULL, so only what was obtained is released. The caller still owns value. */
static HRESULT LoadBag(IDispatch* control, const char* name, const VARIANT* value) {
    IPersistPropertyBag* persist = NULL;
    IPropertyBag* bag = NULL;
    HRESULT hr =
        control->lpVtbl->QueryInterface(control, &IID_IPersistPropertyBag, (void**)&persist);
    if (SUCCEEDED(hr)) hr = DuvuCreatePropertyBag(&bag);
    if (SUCCEEDED(hr)) hr = bag->lpVtbl->Write(bag, name, value);
    if (SUCCEEDED(hr)) hr = persist->lpVtbl->Load(persist, bag, NULL);
    if (bag) bag->lpVtbl->Release(bag);
    if (persist) persist->lpVtbl->Release(persist);
    return hr;
}

static int LastErrorHas(IDispatch* control, const char* text) {
    VARIANT error;
    /* The order of the tests matters: strstr is reached only with a string that is really there. */
    int has = SUCCEEDED(GetProperty(control, "LastError", &error)) && error.vt == VT_BSTR &&
              error.u.strVal && strstr(error.u.strVal, text) != NULL;
    DuvuVariantClear(&error);
    return has;
}

/* Fonts as a page's text, in order: a refused one keeps the font the case before it left. */
static const struct {
    /* The text goes in; name and points are the font expected afterwards, whether the text was
       taken or not. After "Arial,big", for instance, the control must still show the DejaVu Sans
       9.5 of the row before. */
    const char* text;
    int taken;
    const char* name;
    double points;
} kFontTexts[] = {
    {"Arial,20", 1, "Arial", 20.0},       {" DejaVu Sans , 9.5 ", 1, "DejaVu Sans", 9.5},
    {"Arial,big", 0, "DejaVu Sans", 9.5}, {"Arial", 0, "DejaVu Sans", 9.5},
    {"Arial,0", 0, "DejaVu Sans", 9.5},   {",12", 0, "DejaVu Sans", 9.5},
    {"Arial,-3", 0, "DejaVu Sans", 9.5},  {"Arial,20pt", 0, "DejaVu Sans", 9.5},
    {"Courier,12", 1, "Courier", 12.0},
};

static int FontTexts(IDispatch* control) {
    size_t i;
    for (i = 0; i < sizeof kFontTexts / sizeof kFontTexts[0]; ++i) {
        /* Emptied for every row, so that a name read for an earlier one cannot pass for this one. */
        char name[64] = "", quoted[80];
        double points = 0.0;
        VARIANT text;
        HRESULT hr;
        DuvuVariantInit(&text);
        text.vt = VT_BSTR;
        /* The variant owns its string and gives it up in DuvuVariantClear, so it needs an
           allocated copy and not the table's literal. */
        text.u.strVal = DuvuStrDup(kFontTexts[i].text);
        hr = LoadBag(control, "StatisticsFont", &text);
        DuvuVariantClear(&text);
        /* S_OK is required even for text the control refuses: a bad font must not fail the whole
           load, and the refusal is looked for in LastError instead. */
        if (hr != S_OK) return failed(kFontTexts[i].text, hr);
        hr = ReadFont(control, name, sizeof name, &points);
        if (FAILED(hr)) return failed("reading the font back", hr);
        /* Comparing doubles exactly works because 20, 9.5, 12 and the like have exact binary
           forms. */
        if (strcmp(name, kFontTexts[i].name) != 0 || points != kFontTexts[i].points) {
            fprintf(stderr, "sdk host: \"%s\" gave the font \"%s\" %g\n", kFontTexts[i].text, name,
                    points);
            return 1;
        }
        /* The quotes tell the rows apart: a message left over from "Arial,big" does not contain
           "Arial" with a quote right after it. */
        snprintf(quoted, sizeof quoted, "\"%s\"", kFontTexts[i].text);
        if (!kFontTexts[i].taken &&
            !(LastErrorHas(control, quoted) && LastErrorHas(control, "StatisticsFont"))) {
            fprintf(stderr, "sdk host: \"%s\" was refused without a word\n", kFontTexts[i].text);
            return 1;
        }
    }
    return 0;
}

static int FontObjects(IDispatch* control) {
    IDispatch* font = NULL;
    VARIANT value;
    char name[64] = "";
    double points = 0.0;
    HRESULT hr = DuvuCreateFontFromText("Liberation Serif,14", &font);
    if (FAILED(hr)) return failed("DuvuCreateFontFromText", hr);
    DuvuVariantInit(&value);
    value.vt = VT_DISPATCH;
    /* The variant takes over the only reference, so clearing it releases the font. The control has
       to hold on to what it needs, since the font is read back after that. */
    value.u.pdispVal = font;
    hr = LoadBag(control, "StatisticsFont", &value);
    DuvuVariantClear(&value);
    if (hr != S_OK) return failed("loading a font object", hr);
    if (FAILED(ReadFont(control, name, sizeof name, &points)) ||
        strcmp(name, "Liberation Serif") != 0 || points != 14.0) {
        fprintf(stderr, "sdk host: the font object gave \"%s\" %g\n", name, points);
        return 1;
    }
    /* The pointer still holds its old value here, so finding it NULL shows that the failed call
       reset it. */
    if (DuvuCreateFontFromText("Liberation Serif", &font) != DISP_E_TYPEMISMATCH || font)
        return failed("DuvuCreateFontFromText without a size", E_UNEXPECTED);
    if (DuvuCreateFont("Arial", -1.0, &font) != E_INVALIDARG)
        return failed("DuvuCreateFont with no size", E_UNEXPECTED);
    return 0;
}

/* The flag chooses both how the file is opened and whether Save or Load is called. The 1 given to
   Save asks the control to mark itself unchanged. */
static HRESULT Persist(IDispatch* control, const char* path, int save) {
    IPersistStreamInit* persist = NULL;
    IStream* stream = NULL;
    HRESULT hr =
        control->lpVtbl->QueryInterface(control, &IID_IPersistStreamInit, (void**)&persist);
    if (SUCCEEDED(hr)) hr = DuvuCreateFileStream(path, save, &stream);
    if (SUCCEEDED(hr))
        hr = save ? persist->lpVtbl->Save(persist, stream, 1)
                  : persist->lpVtbl->Load(persist, stream);
    if (stream) stream->lpVtbl->Release(stream);
    if (persist) persist->lpVtbl->Release(persist);
    return hr;
}

static int Variants(void) {
    VARIANT v;
    IStream* stream = NULL;
    char bytes[4] = {0};
    uint32_t done = 0;
    DuvuVariantInit(&v);
    v.vt = VT_BSTR;
    v.u.strVal = DuvuStrDup("42");
    /* Source and target are the same variant, so the conversion has to read the text before it
       replaces it. */
    if (DuvuVariantChangeType(&v, &v, VT_I4) != S_OK || v.vt != VT_I4 || v.u.lVal != 42)
        return failed("text to a number", E_UNEXPECTED);
    /* Asking for four bytes of a three-byte stream must give the three, with S_FALSE to tell of
       the shortfall. */
    if (DuvuCreateStream("abc", 3, &stream) != S_OK ||
        stream->lpVtbl->Read(stream, bytes, 4, &done) != S_FALSE || done != 3 ||
        memcmp(bytes, "abc", 3) != 0)
        return failed("a stream on memory", E_UNEXPECTED);
    stream->lpVtbl->Release(stream);
    return 0;
}

int main(int argc, char** argv) {
    DuvuGuid clsid;
    IDispatch* control = NULL;
    IDispatch* second = NULL;
    char path[4096], name[64] = "";
    double points = 0.0;
    HRESULT hr;
    if (argc != 2) return failed("usage: SdkHost FOLDER", E_INVALIDARG);
    snprintf(path, sizeof path, "%s/control.stream", argv[1]);
    hr = DuvuCLSIDFromProgID("DUOVUE.DuovueCtrl.1", &clsid);
    if (FAILED(hr)) return failed("DuvuCLSIDFromProgID", hr);
    hr = DuvuCreateInstance(&clsid, &IID_IDispatch, (void**)&control);
    if (FAILED(hr)) return failed("DuvuCreateInstance", hr);
    /* The order counts: FontObjects leaves Liberation Serif 14 in the control, and that is the
       font the stream must carry. Variants does not touch the control. */
    if (FontTexts(control) || FontObjects(control) || Variants()) return 1;
    hr = Persist(control, path, 1);
    if (FAILED(hr)) return failed("saving into a file stream", hr);
    /* A separate instance, so the check below tests what was written to the file and not the state
       of the first control. */
    hr = DuvuCreateInstance(&clsid, &IID_IDispatch, (void**)&second);
    if (FAILED(hr)) return failed("a second DuvuCreateInstance", hr);
    hr = Persist(second, path, 0);
    if (FAILED(hr)) return failed("loading from a file stream", hr);
    if (FAILED(ReadFont(second, name, sizeof name, &points)) ||
        strcmp(name, "Liberation Serif") != 0 || points != 14.0) {
        fprintf(stderr, "sdk host: the stream gave the font \"%s\" %g\n", name, points);
        return 1;
    }
    second->lpVtbl->Release(second);
    control->lpVtbl->Release(control);
    return 0;
}
