// Reads any bytes as a slide list and steps through it. The first byte chooses the steps;
// the slides themselves are setting files in the fuzzing folder, if the entries name any.
#include <cstdint>

#include "engine/StereoEngine.h"
#include "files/SlideList.h"
#include "fuzz/files/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static StereoEngine* engine = new StereoEngine();
    static SlideList* slides = [] {
        const char slide[] = "<duvu><left>a.png</left><zoom>2</zoom></duvu>";
        fuzzfiles::WriteInput("slide.duv", reinterpret_cast<const std::uint8_t*>(slide),
                              sizeof slide - 1);
        auto* list = new SlideList();
        list->SetEngine(engine);
        return list;
    }();
    unsigned steps = size > 0 ? data[0] : 0;
    std::string path = fuzzfiles::WriteInput("list.txt", data, size);
    // The index is kept from one input to the next, as from one list to the next.
    slides->LoadList(path.c_str(), (steps & 1) != 0);
    for (int i = 0; i < 4; ++i, steps >>= 2) {
        switch (steps & 3) {
            case 0:
                slides->FirstSlide();
                break;
            case 1:
                slides->LastSlide();
                break;
            case 2:
                slides->PreviousSlide();
                break;
            case 3:
                slides->NextSlide();
                break;
        }
    }
    return 0;
}
