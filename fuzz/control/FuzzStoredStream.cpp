// Loads any bytes as a control's stored-properties stream, as a host's document hands it over.
#include <cstdint>

#include "control/DuovueCtrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CDuovueCtrl* control = new CDuovueCtrl();
    IStream* stream = nullptr;
    if (FAILED(DuvuCreateStream(data, static_cast<std::uint32_t>(size), &stream))) return 0;
    control->LoadFromStream(stream);
    stream->Release();
    // What was loaded must save and load again.
    IStream* saved = nullptr;
    DuvuCreateStream(nullptr, 0, &saved);
    if (FAILED(control->SaveToStream(saved, true)) || FAILED(control->LoadFromStream(saved)))
        __builtin_trap();
    saved->Release();
    return 0;
}
