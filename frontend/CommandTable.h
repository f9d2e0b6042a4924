// The command set of the view and the control as one table: each row is one command with its
// menu texts, what it does to the engine and the slide list, when it shows checked and what
// follows it. Menus, accelerators, check marks and dispatch are all built from these rows.
#pragma once

#include <optional>
#include <span>

#include "engine/SettingsTable.h"
#include "frontend/CommandIds.h"
#include "frontend/FrontEnd.h"

class StereoEngine;
class SlideList;

namespace commands {

struct CommandContext {
    StereoEngine& engine;
    SlideList& slides;
    FrontEnd& frontEnd;
};

enum class Action : std::uint8_t {
    Toggle,     // the flag setting to its opposite; checked while it is set
    Choose,     // the setting to `value`; checked while it equals `value` exactly
    Run,        // `run`; never checked
    Elsewhere,  // the frame or the application handles it
};

// Which key the menus name after an item's label. The names come from the accelerator tables
// (Resources.h), so that a menu cannot name another key than the one that works.
enum class KeyName : std::uint8_t {
    Accelerator,    // the key of the command's accelerator row, if it has one
    BareInContext,  // that key, and in the context menu without its Ctrl: the view's own keys
    None,           // none, even where the command has a key
    Written,        // `text`: the menus have always named a key the tables do not hold
};

struct MenuKey {
    KeyName name = KeyName::Accelerator;
    const char* text = nullptr;
};

struct Command {
    unsigned id;
    const char* menuText;  // the menus' label; null for commands only keys and buttons reach
    MenuKey key;           // what the menus name after the label
    Action action;
    std::optional<SettingId> setting;  // what it changes, which also tells what it marks
    double value;                      // Choose
    void (*run)(CommandContext&);      // Run
    bool resize;                       // R: ask for a resize afterwards

    bool HasCheckRule() const { return action == Action::Toggle || action == Action::Choose; }
    bool Checked(const StereoEngine& engine) const;
    SettingKind Marks() const;
};

// Where a setting is kept decides what a change of it marks.
SettingKind KindOf(SettingId setting);

std::span<const Command> CommandRows();
// The row of a command, or null when the table does not hold it.
const Command* FindCommand(unsigned id);

// Runs the command and what follows it. False when the table does not hold it.
bool RunCommand(unsigned id, CommandContext& context);
// The check mark of a command, or nothing when it has no check rule.
std::optional<bool> CommandChecked(unsigned id, const StereoEngine& engine);

// The single-precision factors of the zoom commands and the wheel.
inline constexpr float kZoomUpFactor = 1.1f;           // 0x3F8CCCCD
inline constexpr float kZoomDownFactor = 0.90909088f;  // 0x3F68BA2E
// Colour dialog conversions: channel to byte truncates and keeps the low 8 bits; byte to
// channel multiplies by the single-precision 1/255.
inline constexpr float kByteToChannel = 0.003921569f;  // 0x3B808081
std::uint8_t ChannelToByte(float channel);
float ByteToChannel(std::uint8_t byte);

}  // namespace commands
