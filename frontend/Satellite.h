// A satellite resource library: loaded by path, checked whole, and then a ResourceModule in
// place of the program's own. A library that cannot be loaded, lacks the entry point or hands
// back anything malformed is refused as a whole.
#pragma once

#include <memory>
#include <string>

#include "frontend/Resources.h"
#include "frontend/SatelliteAbi.h"

namespace commands {

// Limits a sane satellite stays far below; anything above them is refused.
inline constexpr unsigned kMaxSatelliteEntries = 65536;
inline constexpr std::size_t kMaxSatelliteText = 65536;
inline constexpr int kMaxDialogUnits = 4096;

class SatelliteModule : public ResourceModule {
  public:
    // Null when the library is missing or refused; `why` tells which. A library that someone
    // other than the user or root could have written or put there is refused before it is
    // opened, so that its code never runs.
    static std::unique_ptr<SatelliteModule> Load(const std::string& path,
                                                 std::string* why = nullptr);
    // The same checks on tables already in memory; the module does not own a library then.
    static std::unique_ptr<SatelliteModule> FromResources(const DuovueSatelliteResources& resources,
                                                          std::string* why = nullptr);
    ~SatelliteModule() override;

    std::optional<std::string> FindString(unsigned id) const override;
    std::optional<Menu> FindMenu(unsigned id) const override;
    std::optional<DialogTemplate> FindDialog(unsigned id) const override;

    struct Tables;

  private:
    SatelliteModule() = default;
    void* handle_ = nullptr;
    std::unique_ptr<Tables> tables_;
};

// Valid UTF-8 without overlong forms, surrogates or values above U+10FFFF.
bool IsValidUtf8(const char* text, std::size_t length);

// The module every lookup after start-up goes to: the program's own until a satellite is
// switched in. A string the current module lacks reads as empty, never as the program's own.
class CurrentResources {
  public:
    static const ResourceModule& Module();
    static void Switch(std::unique_ptr<ResourceModule> module);
    // Drops the satellite (at exit), back to the program's own.
    static void Reset();
    static std::string String(unsigned id);
};

}  // namespace commands
