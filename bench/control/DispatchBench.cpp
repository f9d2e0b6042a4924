// What the automation layer costs a host: setting the zoom through the engine's settings table
// (where the dispatch ends), through
// the control's dispatch interface by DISPID, and by name (lookup and call), in one run,
// alternating so that all meet the same load; and a stored-properties save and load through
// a stream. Prints medians per call and the ratios to the settings table's setter.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "control/ControlObject.h"
#include "control/DuovueCtrl.h"
#include "control/runtime/ClassFactory.h"
#include "engine/SettingsTable.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Nanoseconds per call of `f`, over `calls` calls.
template <class F>
double NsPerCall(int calls, F f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f(i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

HRESULT PutZoom(IDispatch* control, DISPID id, float zoom) {
    VARIANT value{};
    value.vt = VT_R4;
    value.u.fltVal = zoom;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&value, &named, 1, 1};
    return control->Invoke(id, nullptr, 0x409, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                           nullptr);
}

}  // namespace

int main() {
    auto* factory = new duvu::ClassFactory(&CreateDuovueObject);
    IDispatch* control = nullptr;
    factory->CreateInstance(nullptr, &IID_IDispatch, reinterpret_cast<void**>(&control));
    factory->Release();
    StereoEngine& engine = ControlOf(control)->Engine();
    auto* persist = static_cast<IPersistStreamInit*>(nullptr);
    control->QueryInterface(&IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));

    const int runs = 21, calls = 20000;
    std::vector<double> direct, byId, byName, roundTrip;
    for (int r = 0; r < runs; ++r) {
        direct.push_back(NsPerCall(
            calls, [&](int i) { SetSetting(engine, SettingId::Zoom, 1.0f + i * 1e-6f); }));
        byId.push_back(NsPerCall(calls, [&](int i) { PutZoom(control, 11, 1.0f + i * 1e-6f); }));
        byName.push_back(NsPerCall(calls, [&](int i) {
            const char* name = "zoom";
            DISPID id = DISPID_UNKNOWN;
            control->GetIDsOfNames(nullptr, &name, 1, 0x409, &id);
            PutZoom(control, id, 1.0f + i * 1e-6f);
        }));
        roundTrip.push_back(NsPerCall(200, [&](int) {
            IStream* stream = nullptr;
            DuvuCreateStream(nullptr, 0, &stream);
            persist->Save(stream, 1);
            persist->Load(stream);
            stream->Release();
        }));
    }
    const double d = Median(direct), i = Median(byId), n = Median(byName), t = Median(roundTrip);
    std::printf("settings table SetSetting:   %8.1f ns\n", d);
    std::printf("Invoke put Zoom by DISPID:   %8.1f ns  (%.1fx the table's setter)\n", i, i / d);
    std::printf("lookup by name, then put:    %8.1f ns  (%.1fx)\n", n, n / d);
    std::printf("stream save and load, all stored properties: %.1f us\n", t / 1000.0);
    persist->Release();
    control->Release();
    return 0;
}
