/*
 * Keeps a process-wide table of named key binds and runs the matching action when a key event
 * arrives. Key names are turned into SDL scancodes on registration, and events are matched by
 * scancode alone. Several binds may hold the same key: the newest one wins, and the older ones
 * stay listed and take over again once it is removed. The table is guarded by a mutex, which is
 * released before an action runs.
 */
#include "vdkruntime/ui/key_binds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <utility>

#include "ui_log.h"

namespace vdk::ui {
namespace {

struct NamedKey {
  std::string_view name;
  SDL_Scancode scancode;
};

// Searched last by ScancodeFromKeyName, after letters, digits, F keys and numpad digits. Case does
// not matter, but the spelling must match in full: "escape" is found, "Esc" is not.
constexpr std::array kNamedKeys = {
    NamedKey{"Backtick", SDL_SCANCODE_GRAVE},
    NamedKey{"Escape", SDL_SCANCODE_ESCAPE},
    NamedKey{"Tab", SDL_SCANCODE_TAB},
    NamedKey{"Space", SDL_SCANCODE_SPACE},
    NamedKey{"Enter", SDL_SCANCODE_RETURN},
    NamedKey{"Backspace", SDL_SCANCODE_BACKSPACE},
    NamedKey{"Insert", SDL_SCANCODE_INSERT},
    NamedKey{"Delete", SDL_SCANCODE_DELETE},
    NamedKey{"Home", SDL_SCANCODE_HOME},
    NamedKey{"End", SDL_SCANCODE_END},
    NamedKey{"PageUp", SDL_SCANCODE_PAGEUP},
    NamedKey{"PageDown", SDL_SCANCODE_PAGEDOWN},
    NamedKey{"Up", SDL_SCANCODE_UP},
    NamedKey{"Down", SDL_SCANCODE_DOWN},
    NamedKey{"Left", SDL_SCANCODE_LEFT},
    NamedKey{"Right", SDL_SCANCODE_RIGHT},
    NamedKey{"Minus", SDL_SCANCODE_MINUS},
    NamedKey{"Equals", SDL_SCANCODE_EQUALS},
    NamedKey{"LeftBracket", SDL_SCANCODE_LEFTBRACKET},
    NamedKey{"RightBracket", SDL_SCANCODE_RIGHTBRACKET},
    NamedKey{"Backslash", SDL_SCANCODE_BACKSLASH},
    NamedKey{"Semicolon", SDL_SCANCODE_SEMICOLON},
    NamedKey{"Apostrophe", SDL_SCANCODE_APOSTROPHE},
    NamedKey{"Comma", SDL_SCANCODE_COMMA},
    NamedKey{"Period", SDL_SCANCODE_PERIOD},
    NamedKey{"Slash", SDL_SCANCODE_SLASH},
    NamedKey{"Pause", SDL_SCANCODE_PAUSE},
    NamedKey{"PrintScreen", SDL_SCANCODE_PRINTSCREEN},
    NamedKey{"ScrollLock", SDL_SCANCODE_SCROLLLOCK},
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: passing a negative char to std::tolower is undefined.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The number after a prefix ("F7" -> 7), when the rest is all digits.
std::optional<int> NumberAfter(std::string_view text, std::string_view prefix) {
  // Requires at least one character after the prefix, which also makes digits[0] below valid.
  if (text.size() <= prefix.size() || !EqualsIgnoringCase(text.substr(0, prefix.size()), prefix)) {
    return std::nullopt;
  }
  const std::string_view digits = text.substr(prefix.size());
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars stops at the first character it can't use, so "F7x" is caught by the end test. A
  // leading zero is refused, so "F07" is no key. A minus sign does parse ("F-7" gives -7), which
  // leaves the range check to the caller.
  if (error != std::errc() || end != digits.data() + digits.size() || digits[0] == '0') {
    return std::nullopt;
  }
  return value;
}

// key keeps the text given at registration for display, while scancode is what events are compared
// with. The action is shared so that a running call keeps it alive if the bind is erased
// meanwhile.
struct Bind {
  std::string name;
  std::string key;
  std::string description;
  SDL_Scancode scancode;
  std::shared_ptr<std::function<void()>> action;
};

struct BindTable {
  std::mutex mutex;
  std::vector<Bind> binds;  // registration order, newest last
};

BindTable& Table() {
  // Built on first use, so binds can be registered during static initialisation of other files.
  static BindTable table;
  return table;
}

}  // namespace

std::optional<SDL_Scancode> ScancodeFromKeyName(std::string_view key_name) {
  if (key_name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(key_name[0])));
    if (c >= 'A' && c <= 'Z') {
      return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A'));
    }
    // SDL orders the digit scancodes 1 to 9 and then 0, so '0' can't be computed from its
    // character like the others.
    if (c == '0') {
      return SDL_SCANCODE_0;
    }
    if (c >= '1' && c <= '9') {
      return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1'));
    }
  }
  if (const auto f = NumberAfter(key_name, "F"); f && *f >= 1 && *f <= 24) {
    // F1 to F12 and F13 to F24 are two separate runs of scancodes: F5 is F1 + 4, F14 is F13 + 1.
    return static_cast<SDL_Scancode>(*f <= 12 ? SDL_SCANCODE_F1 + (*f - 1)
                                              : SDL_SCANCODE_F13 + (*f - 13));
  }
  // NumberAfter refuses a leading zero, so this name needs its own test.
  if (key_name.size() == 7 && EqualsIgnoringCase(key_name, "Numpad0")) {
    return SDL_SCANCODE_KP_0;
  }
  if (const auto n = NumberAfter(key_name, "Numpad"); n && *n >= 1 && *n <= 9) {
    return static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (*n - 1));
  }
  for (const NamedKey& key : kNamedKeys) {
    if (EqualsIgnoringCase(key.name, key_name)) {
      return key.scancode;
    }
  }
  return std::nullopt;
}

bool RegisterBind(std::string_view name, std::string_view default_key, std::string_view description,
                  std::function<void()> action) {
  if (name.empty() || !action) {
    VDK_LOG_ERROR(UiLog(), "Key bind '{}' has no name or no action", name);
    return false;
  }
  // The key is resolved before the table is touched: registering an existing name with an unknown
  // key fails and leaves the old bind in place.
  const auto scancode = ScancodeFromKeyName(default_key);
  if (!scancode) {
    VDK_LOG_WARN(UiLog(), "Key bind '{}': unknown key '{}'", name, default_key);
    return false;
  }
  BindTable& table = Table();
  std::lock_guard lock(table.mutex);
  // A name is unique. Registering it again replaces the bind and moves it to the end, which also
  // makes it the newest for its key.
  std::erase_if(table.binds, [name](const Bind& bind) { return bind.name == name; });
  // Only reports the overlap; the older bind is kept. If A and then B are bound to Tab, Tab runs
  // B, and after UnregisterBind("B") it runs A again.
  for (const Bind& bind : table.binds) {
    if (bind.scancode == *scancode) {
      VDK_LOG_INFO(UiLog(), "Key {}: bind '{}' takes it over from '{}'", default_key, name,
                   bind.name);
    }
  }
  table.binds.push_back(Bind{std::string(name), std::string(default_key), std::string(description),
                             *scancode,
                             std::make_shared<std::function<void()>>(std::move(action))});
  return true;
}

// Does not wait for an action already running in ProcessKeyEvent, so what the action uses may
// still be needed after this returns.
bool UnregisterBind(std::string_view name) {
  BindTable& table = Table();
  std::lock_guard lock(table.mutex);
  return std::erase_if(table.binds, [name](const Bind& bind) { return bind.name == name; }) != 0;
}

bool ProcessKeyEvent(KeyEvent& event) {
  // A held key fires its action once. Whether the event is a press or a release is not tested
  // here, so the caller has to pass presses only.
  if (event.is_repeat()) {
    return false;
  }
  std::shared_ptr<std::function<void()>> action;
  {
    BindTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Searches from the back to find the newest bind for the key.
    const auto it = std::find_if(table.binds.rbegin(), table.binds.rend(), [&event](const Bind& b) {
      return b.scancode == event.scancode();
    });
    if (it == table.binds.rend()) {
      return false;
    }
    // Taking a share under the lock keeps the function alive even if the action unregisters its
    // own bind.
    action = it->action;
  }
  event.set_handled(true);
  (*action)();  // outside the lock: the action may change the binds
  return true;
}

// Returns copies in registration order, so the caller can walk them without holding the lock.
std::vector<BindInfo> ListBinds() {
  BindTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::vector<BindInfo> binds;
  binds.reserve(table.binds.size());
  for (const Bind& bind : table.binds) {
    binds.push_back(BindInfo{bind.name, bind.key, bind.description});
  }
  return binds;
}

std::optional<std::string> ActiveBindForKey(std::string_view key_name) {
  const auto scancode = ScancodeFromKeyName(key_name);
  if (!scancode) {
    return std::nullopt;
  }
  BindTable& table = Table();
  std::lock_guard lock(table.mutex);
  // The same newest-first search as in ProcessKeyEvent, so the name returned is the bind that a
  // press would run.
  const auto it = std::find_if(table.binds.rbegin(), table.binds.rend(),
                               [&scancode](const Bind& b) { return b.scancode == *scancode; });
  if (it == table.binds.rend()) {
    return std::nullopt;
  }
  return it->name;
}

}  // namespace vdk::ui
