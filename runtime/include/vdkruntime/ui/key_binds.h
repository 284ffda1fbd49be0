// Key binds: named actions on keys, run by ProcessKeyEvent from a window's key-down events.
//
// When several binds share a key, the one registered last wins: a key press runs exactly one
// bind, and unregistering the winner hands the key back to the bind registered before it. (The
// game registers its own binds after the runtime's, so a game bind on a runtime key takes it.)
// Registering a name again replaces that bind and counts as its newest registration.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "vdkruntime/ui/ui_event.h"

namespace vdk::ui {

// Key names as binds take them, case-insensitive: "A".."Z", "0".."9", "F1".."F24", "Backtick",
// "Escape", "Tab", "Space", "Enter", "Backspace", "Insert", "Delete", "Home", "End", "PageUp",
// "PageDown", "Up", "Down", "Left", "Right", "Minus", "Equals", "LeftBracket", "RightBracket",
// "Backslash", "Semicolon", "Apostrophe", "Comma", "Period", "Slash", "Pause", "PrintScreen",
// "ScrollLock", "Numpad0".."Numpad9". Keys are physical positions (scancodes), so a bind stays on
// its key whatever the keyboard layout.
std::optional<SDL_Scancode> ScancodeFromKeyName(std::string_view key_name);

// Registers (or replaces) a bind; false, logged, for an empty name, an unknown key name or an
// empty action.
bool RegisterBind(std::string_view name, std::string_view default_key, std::string_view description,
                  std::function<void()> action);
// False when no bind has the name.
bool UnregisterBind(std::string_view name);

// Runs the bind of the event's key (the winner, see above) and marks the event handled. Key
// repeats run nothing. True when a bind ran. UI thread; the action may register or unregister
// binds.
bool ProcessKeyEvent(KeyEvent& event);

struct BindInfo {
  std::string name;
  std::string key;
  std::string description;
};
// Every bind in registration order.
std::vector<BindInfo> ListBinds();
// The name of the bind a press of the key runs; nothing when none.
std::optional<std::string> ActiveBindForKey(std::string_view key_name);

}  // namespace vdk::ui
