// Writes a setting file for the bundled sample, so that the desktop program can show both eyes
// of it in one go: the left and right pictures and the presentation method.
//
// Usage: MakeSettingFile <output.duv> <left> <right> <stereo type number>
#include <cstdio>
#include <cstdlib>

#include "engine/StereoEngine.h"
#include "files/SettingFile.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: MakeSettingFile output.duv left right stereo-type\n");
        return 2;
    }
    StereoEngine engine;
    // Without a GL context the names are only taken down, which is all the file needs.
    engine.OpenSource(0, argv[2], true);
    engine.OpenSource(1, argv[3], true);
    engine.SetStereoType(std::atoi(argv[4]));
    if (WriteSettingFile(engine, "", argv[1]) != 1) {
        std::fprintf(stderr, "MakeSettingFile: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
