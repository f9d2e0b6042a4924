// A few engines set up in ways the setting and options files must hold exactly: defaults,
// every value changed, values outside their enumerations, awkward texts and numbers. The
// files they give were written once and are kept under tests/files/stored/.
#pragma once

#include <string>

#include "engine/StereoEngine.h"
#include "files/AppOptions.h"

namespace filestest {

struct StoredEngine {
    const char* name;  // the stored files are <name>.duv and <name>.xml
    void (*setUp)(StereoEngine& engine, MainFrameFlags& flags);
    // Reading the files into a new engine gives the same files again: false where a value
    // outside its enumeration is left out of them.
    bool readsBack = true;
};

// A long name: 259 characters.
inline const std::string kLongName = std::string(255, 'n') + ".avi";

inline constexpr StoredEngine kStoredEngines[] = {
    {"defaults", [](StereoEngine&, MainFrameFlags&) {}},
    {"everything",
     [](StereoEngine& e, MainFrameFlags& f) {
         e.OpenSource(0, "left eye.png", true);
         e.OpenSource(1, "/pictures/r&d <1>.jpg", false);
         e.SetFormat(ToInt(EnumFormat::HorizontallyCombinedAndCompressed));
         e.SetStereoType(ToInt(EnumStereoType::VerticallyInterLeaved));
         e.SetSwap(true);
         e.SetOffset(0.05f);
         e.SetPanX(-1000.0f);
         e.SetPanY(0.00001f);
         e.SetZoom(2.5f);
         e.SetSpeed(1.23456789);
         e.SetVolume(-10000);
         e.SetEyeColor(0, 0.5f, 0.25f, 1.0f / 3.0f);
         e.SetEyeColor(1, 0.0f, 1.0f, 1.0f);
         e.SetStatistics(true);
         e.SetPlayControl(ToInt(EnumPlayControl::Show));
         e.SetStatisticsFont("DejaVu Sans Mono", 23);
         e.SetStatisticsColor(0.1f, 0.2f, 0.3f);
         e.SetBaseColor(1.0f, 0.5f, 0.0f);
         e.SetForceSync(false);
         e.SetLoop(false);
         e.SetKeepAspectRatio(false);
         e.SetTransition(true);
         e.SetPlayOnLoad(false);
         f.fullScreen = true;
         f.toolBar = false;
         f.statusBar = false;
         f.saveModified = false;
     }},
    {"outside",
     [](StereoEngine& e, MainFrameFlags& f) {
         e.SetFormat(7);
         e.SetStereoType(-1);
         e.SetPlayControl(5);
         e.SetZoom(-0.0f);
         e.SetSpeed(1e300);
         e.SetVolume(2147483647);
         e.SetEyeColor(0, -1.5f, 1e-7f, 123456789.0f);
         e.SetStatisticsFont("", -4);
         e.SetBaseColor(0.999999f, 1.0000001f, -0.0f);
         f.toolBar = false;
     },
     false},
    {"texts",
     [](StereoEngine& e, MainFrameFlags& f) {
         e.OpenSource(0, kLongName.c_str(), true);
         e.OpenSource(1, "\"quoted\" 'name' > here.mpg", true);
         e.SetFormat(ToInt(EnumFormat::VerticallyCombined));
         e.SetStereoType(ToInt(EnumStereoType::QuadBuffer));
         e.SetPlayControl(ToInt(EnumPlayControl::Hide));
         e.SetStatisticsFont("Font & <Co> \"Sans\"", 1000);
         e.SetSpeed(0.25);
         e.SetVolume(500);
         e.SetOffset(-0.0123456f);
         f.statusBar = false;
     }},
};

}  // namespace filestest
