// Any bytes as the tables a satellite library hands over: counts, kinds, numbers, sizes and
// texts (which need not be UTF-8 or even end inside the input), checked as the program checks
// a loaded library's. Whatever passes must then read back without fault.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/Satellite.h"

namespace {

// Takes values from the front of the input, zero once it is used up.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::uint32_t Take(unsigned bytes) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < bytes && size > 0; ++i, ++data, --size) value = value << 8 | *data;
        return value;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    const unsigned strings = in.Take(1) % 16, entries = in.Take(1) % 32, dialogs = in.Take(1) % 4,
                   items = in.Take(1) % 8;
    // The texts: the rest of the input cut at its zero bytes, every piece ending in one.
    std::vector<char> pool(in.data, in.data + in.size);
    pool.push_back('\0');
    std::vector<const char*> texts;
    for (std::size_t at = 0; at < pool.size(); at = std::strchr(&pool[at], '\0') - pool.data() + 1)
        texts.push_back(&pool[at]);
    std::size_t next = 0;
    auto text = [&]() -> const char* {
        const char* t = texts[next % texts.size()];
        ++next;
        return (next % 7 == 0) ? nullptr : t;
    };

    std::vector<DuovueSatelliteString> s(strings);
    for (auto& e : s) e = {in.Take(2), text()};
    std::vector<DuovueSatelliteMenuEntry> m(entries);
    for (auto& e : m) e = {128u + in.Take(1) % 2, in.Take(1) % 5, in.Take(2), text()};
    std::vector<DuovueSatelliteDialog> d(dialogs);
    for (auto& e : d)
        e = {100u + in.Take(1) % 2,    text(), std::int32_t(in.Take(2)) - 100,
             std::int32_t(in.Take(2)), text(), std::int32_t(in.Take(1))};
    std::vector<DuovueSatelliteDialogItem> i(items);
    for (auto& e : i)
        e = {100u + in.Take(1) % 2,
             in.Take(1) % 4,
             in.Take(2),
             std::int32_t(in.Take(2)),
             std::int32_t(in.Take(2)),
             std::int32_t(in.Take(2)),
             std::int32_t(in.Take(2)),
             text()};
    const DuovueSatelliteResources resources = {DUOVUE_SATELLITE_ABI_VERSION,
                                                sizeof(DuovueSatelliteResources),
                                                strings,
                                                s.data(),
                                                entries,
                                                m.data(),
                                                dialogs,
                                                d.data(),
                                                items,
                                                i.data()};

    auto module = commands::SatelliteModule::FromResources(resources);
    if (!module) return 0;
    for (const auto& e : s) module->FindString(e.id);
    if (auto menu = module->FindMenu(128))
        if (!commands::IsBalancedMenu(*menu)) __builtin_trap();
    module->FindDialog(100);
    return 0;
}
