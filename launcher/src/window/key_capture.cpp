/*
 * Turns queued window messages into changes of the key bindings being edited. HandleCaptureMessage
 * first swallows the release of a press that a capture has used, then passes the message to the
 * filter of the running capture; with none running it acts only on Delete over a key button. In a
 * key capture, a press is looked up in the key table and goes to AssignKey, which assigns,
 * exchanges, swaps or refuses. The capture row, the pending releases and the bindings are shared
 * through g_app_state, where a negative capture row means that no capture runs.
 */
#include "window/key_capture.h"

#include <map>

#include "app_state.h"
#include "localized_text.h"
#include "window/input_bindings.h"
#include "window/key_names.h"
#include "window/main_window.h"
#include "window/pad_capture.h"

namespace tavo::launcher {
namespace {

using Bindings = std::map<std::wstring, TextPair>;

// Gives a reference into the pair, so assigning to the result changes the binding itself. Any slot
// but 0 means the second key; the public functions check for 0 or 1 before they get here.
std::wstring& Slot(TextPair& binding, int slot) {
  return slot == 0 ? binding.first : binding.second;
}

// An action with a single key holds it in slot 0.
void BringToNormalForm(TextPair& binding) {
  // Empty/W becomes W/empty. The clear() is needed because a moved-from string has no guaranteed
  // content, and an empty string is what marks a free slot.
  if (binding.first.empty() && !binding.second.empty()) {
    binding.first = std::move(binding.second);
    binding.second.clear();
  }
}

bool HoldsNoKey(const TextPair& binding) {
  return binding.first.empty() && binding.second.empty();
}

bool IsKeyRow(int row) {
  return row >= 0 && row < static_cast<int>(g_app_state.model.keyInputs.size());
}

// Null for a row outside the table, which also covers the -1 of an idle capture, so the result can
// be compared with a message's window without a check first.
HWND KeyButton(int row, int slot) {
  if (!IsKeyRow(row)) return nullptr;
  const KeyInputEntry& entry = g_app_state.model.keyInputs[static_cast<size_t>(row)];
  return slot == 0 ? entry.keyButton : entry.secondKeyButton;
}

void EndKeyCapture() {
  SettingsAppState& state = g_app_state;
  // AssignKey calls this whether or not a capture is running; without one the rows are not
  // refreshed.
  if (state.keyCaptureRow < 0) return;
  state.keyCaptureRow = -1;
  RefreshKeyRows();
}

void CancelKeyCapture() {
  g_app_state.keyCaptureRow = -1;
  RefreshKeyRows();
  SetStatusText(LocalizeText(L"Key not changed."), false);
}

// The key name a mouse button message stands for, and the release that goes with it; false for
// messages that are no button press. An X button other than the first two gives an empty name.
bool MouseButtonName(const MSG& message, std::wstring& name, UINT& release) {
  switch (message.message) {
    case WM_LBUTTONDOWN:
    // The second press of a fast pair can arrive as a double-click message instead of a
    // button-down, so both count as a press. Otherwise a quick click on the key button just after
    // the one that started the capture would be missed.
    case WM_LBUTTONDBLCLK:
      name = L"LMB";
      release = WM_LBUTTONUP;
      return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      name = L"RMB";
      release = WM_RBUTTONUP;
      return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      name = L"MMB";
      release = WM_MBUTTONUP;
      return true;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK: {
      const WORD button = HIWORD(message.wParam);
      name = button == XBUTTON1 ? L"MB4" : button == XBUTTON2 ? L"MB5" : L"";
      release = WM_XBUTTONUP;
      return true;
    }
    default:
      return false;
  }
}

// WM_CHAR and WM_SYSCHAR count as releases here because the filters treat them alike: they are
// swallowed and choose no key.
bool IsKeyRelease(UINT message) {
  return message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYUP ||
         message == WM_SYSCHAR;
}

bool IsKeyPress(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}

// During a controller capture keys and clicks inside the window never reach it.
bool FilterDuringPadCapture(const MSG& message) {
  SettingsAppState& state = g_app_state;
  if (IsKeyRelease(message.message)) return true;
  if (IsKeyPress(message.message)) {
    // The press is swallowed, so its release must be too. Remembering the key lets
    // HandleCaptureMessage drop that release even when Esc has already ended the capture.
    state.pendingKeyRelease = message.wParam;
    if (message.wParam == VK_ESCAPE) EndPadCapture(LocalizeText(L"Controller not changed."), false);
    return true;
  }
  if (message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
      message.message == WM_NCLBUTTONDOWN) {
    // Looked up before EndPadCapture, while there is still a captured button to compare with. A
    // click on that button only ends the capture and goes no further; a click elsewhere ends it
    // and still reaches its control.
    const bool on_captured_button = message.hwnd == PadCaptureButton();
    EndPadCapture(LocalizeText(L"Controller not changed."), false);
    return on_captured_button;
  }
  return false;
}

bool FilterDuringKeyCapture(const MSG& message) {
  SettingsAppState& state = g_app_state;
  HWND captured = KeyButton(state.keyCaptureRow, state.keyCaptureSlot);
  std::wstring name;
  UINT release = 0;
  // Mouse presses come first because the mouse buttons can be bound as well. Only a press on the
  // captured button itself counts as a choice; anywhere else it cancels.
  if (MouseButtonName(message, name, release)) {
    if (message.hwnd != captured) {
      CancelKeyCapture();
      return false;  // the click still reaches its target
    }
    if (name.empty()) return true;
    if (const KeyNameEntry* key = FindKeyName(name)) {
      // Set before AssignKey, which may end the capture. The matching button-up is then swallowed
      // by HandleCaptureMessage and does not act as a click on the key button. It is set for a
      // refused key too.
      state.pendingButtonRelease = release;
      AssignKey(state.keyCaptureRow, state.keyCaptureSlot, *key);
    }
    return true;
  }
  switch (message.message) {
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
    case WM_MOUSEWHEEL:
      // Releases and the wheel choose nothing and leave the capture running, so they go on to
      // their window.
      return false;
    case WM_NCLBUTTONDOWN:
      CancelKeyCapture();
      return message.hwnd == captured;
    default:
      break;
  }
  if (IsKeyRelease(message.message)) return true;
  if (!IsKeyPress(message.message)) return false;
  // Recorded for each key press, including Esc, repeats and keys the table does not list, since
  // the press is swallowed in all these cases.
  state.pendingKeyRelease = message.wParam;
  if (message.wParam == VK_ESCAPE) {
    CancelKeyCapture();
    return true;
  }
  // Bit 30 of lParam is set when the key was already down before this message. A key still held
  // from before the capture began, such as the one that pressed the button, is therefore not taken
  // as the choice.
  if ((static_cast<uint32_t>(message.lParam) & 0x40000000) != 0) return true;  // auto-repeat
  if (const KeyNameEntry* key = FindKeyForVirtualKey(message.wParam, message.lParam)) {
    AssignKey(state.keyCaptureRow, state.keyCaptureSlot, *key);
  } else {
    // The capture stays open after an unlisted key, so the user can simply press another one.
    SetStatusText(
        LocalizeText(L"The game cannot read that key. Press another key, or Esc to cancel."), true);
  }
  return true;
}

// The key slot that a control id names: 400 + 2 * row + slot.
bool KeySlotOfControl(HWND window, int& row, int& slot) {
  const int id = GetDlgCtrlID(window);
  const int keys = static_cast<int>(g_app_state.model.keyInputs.size());
  if (id < kFirstKeyId || id >= kFirstKeyId + 2 * keys) return false;
  row = (id - kFirstKeyId) / 2;
  slot = (id - kFirstKeyId) % 2;
  return true;
}

// The trial of a swap: whether any two different actions would hold a key they may not share.
bool HasShareConflict(const Bindings& bindings) {
  for (const auto& [first, first_keys] : bindings) {
    for (const std::wstring* key : {&first_keys.first, &first_keys.second}) {
      if (key->empty()) continue;
      for (const auto& [second, second_keys] : bindings) {
        if (second == first) continue;
        if ((second_keys.first == *key || second_keys.second == *key) &&
            !KeysMayShare(*key, first, second)) {
          return true;
        }
      }
    }
  }
  return false;
}

std::wstring AssignedText(const std::wstring& key_name, const KeyInputEntry& row) {
  return ExpandPlaceholders(L"{key} assigned to {action}.", {{L"key", KeyDisplayName(key_name)},
                                                             {L"action", ActionDisplayName(row)}});
}

}  // namespace

bool HandleCaptureMessage(const MSG& message) {
  SettingsAppState& state = g_app_state;
  HWND main_window = state.window.mainWindow;
  // Without a live main window there is nothing to filter, and IsChild below would have no valid
  // parent to test against.
  if (main_window == nullptr || !IsWindow(main_window)) return false;
  const bool inside = message.hwnd == main_window || IsChild(main_window, message.hwnd);
  // Pending releases are checked before the capture state because the press they belong to may
  // have ended the capture. The value is cleared on the match, so just one release is dropped for
  // it.
  if (inside && state.pendingKeyRelease != 0 &&
      (message.message == WM_KEYUP || message.message == WM_SYSKEYUP) &&
      message.wParam == state.pendingKeyRelease) {
    state.pendingKeyRelease = 0;
    return true;
  }
  if (inside && state.pendingButtonRelease != 0 && message.message == state.pendingButtonRelease) {
    state.pendingButtonRelease = 0;
    return true;
  }
  // While a capture runs, a message for a window outside the main one passes through and does not
  // disturb the capture.
  if (state.padCaptureRow >= 0) return inside && FilterDuringPadCapture(message);
  if (state.keyCaptureRow >= 0) return inside && FilterDuringKeyCapture(message);
  int row = 0;
  int slot = 0;
  if (inside && message.message == WM_KEYDOWN && message.wParam == VK_DELETE &&
      KeySlotOfControl(message.hwnd, row, slot)) {
    ClearKeyBinding(row, slot);
    return true;
  }
  return false;
}

void StartKeyCapture(int row, int slot) {
  SettingsAppState& state = g_app_state;
  if (!IsKeyRow(row) || (slot != 0 && slot != 1)) return;
  // The row and slot are stored before RefreshKeyRows so that the rows are redrawn with the new
  // capture in place. A capture that was already running is simply replaced.
  state.keyCaptureRow = row;
  state.keyCaptureSlot = slot;
  RefreshKeyRows();
  // Puts the keyboard focus on the captured button, so the next key message is addressed inside
  // the main window, where the filter looks.
  SetFocus(KeyButton(row, slot));
  const KeyInputEntry& entry = state.model.keyInputs[static_cast<size_t>(row)];
  SetStatusText(ExpandPlaceholders(L"Press a key for {action}. Esc cancels.",
                                   {{L"action", ActionDisplayName(entry)}}),
                false);
}

void ClearKeyBinding(int row, int slot) {
  SettingsAppState& state = g_app_state;
  if (!IsKeyRow(row) || (slot != 0 && slot != 1)) return;
  const KeyInputEntry& entry = state.model.keyInputs[static_cast<size_t>(row)];
  TextPair& binding = state.editKeyBindings[entry.id];
  if (Slot(binding, slot).empty()) return;
  const std::wstring removed = Slot(binding, slot);
  // The removal is tried on a copy, so a refusal leaves the stored pair as it was. Clearing slot 0
  // of W/Up gives Up/empty, because the remaining key moves to the front.
  TextPair copy = binding;
  Slot(copy, slot).clear();
  BringToNormalForm(copy);
  if (HoldsNoKey(copy) && entry.required) {
    SetStatusText(ExpandPlaceholders(L"{action} needs at least one key.",
                                     {{L"action", ActionDisplayName(entry)}}),
                  true);
    return;
  }
  binding = copy;
  MarkUnsaved(ExpandPlaceholders(
      L"{key} removed from {action}.",
      {{L"key", KeyDisplayName(removed)}, {L"action", ActionDisplayName(entry)}}));
}

void AssignKey(int row, int slot, const KeyNameEntry& key) {
  SettingsAppState& state = g_app_state;
  if (!IsKeyRow(row) || (slot != 0 && slot != 1)) return;
  // Copies: the bindings map and the capture state change below.
  const KeyInputEntry entry = state.model.keyInputs[static_cast<size_t>(row)];
  const std::wstring name = key.id;
  // A non-empty text is the reason why this key is refused. The capture is not ended here, unlike
  // in the refusals further down, so the user can press another key at once.
  if (!key.text.empty()) {
    SetStatusText(
        ExpandPlaceholders(L"{key} cannot be used: {reason}. Press another key or Esc.",
                           {{L"key", LocalizeText(key.name)}, {L"reason", LocalizeText(key.text)}}),
        true);
    return;
  }
  EndKeyCapture();

  TextPair& binding = state.editKeyBindings[entry.id];
  if (Slot(binding, slot) == name) {
    SetStatusText(
        ExpandPlaceholders(L"{key} is already assigned here.", {{L"key", LocalizeText(key.name)}}),
        false);
    return;
  }
  // The key already sits in the action's other slot, so the two slots trade places: with W/Up,
  // assigning Up to slot 0 gives Up/W. The action never ends up with the same key twice.
  if (Slot(binding, 1 - slot) == name) {
    std::swap(binding.first, binding.second);
    BringToNormalForm(binding);
    MarkUnsaved(AssignedText(name, entry));
    return;
  }

  const KeyInputEntry* holder = nullptr;
  int holder_slot = 0;
  for (const KeyInputEntry& other : state.model.keyInputs) {
    // Actions that may share this key with the edited one are not holders to take it from; they
    // keep it.
    if (other.id == entry.id || KeysMayShare(name, entry.id, other.id)) continue;
    const TextPair& keys = state.editKeyBindings[other.id];
    if (keys.first == name || keys.second == name) {
      holder = &other;
      holder_slot = keys.first == name ? 0 : 1;
      break;
    }
  }
  if (holder == nullptr) {
    TextPair& own = state.editKeyBindings[entry.id];
    Slot(own, slot) = name;
    BringToNormalForm(own);
    MarkUnsaved(AssignedText(name, entry));
    return;
  }

  // A swap gives the holder the key that the edited slot had. If A has W/Up, B has S, and S is
  // assigned to slot 0 of A, then A gets S/Up and B gets W. If the edited slot was empty, the
  // holder just loses the key.
  const std::wstring old = Slot(state.editKeyBindings[entry.id], slot);
  TextPair changed = state.editKeyBindings[holder->id];
  Slot(changed, holder_slot) = old;
  BringToNormalForm(changed);
  if (HoldsNoKey(changed) && holder->required) {
    SetStatusText(ExpandPlaceholders(
                      L"{action} needs a key. Assign another key before moving {key}.",
                      {{L"action", ActionDisplayName(*holder)}, {L"key", KeyDisplayName(name)}}),
                  true);
    return;
  }
  // Tried on a full copy, because the old key may be one that the edited action shared with a
  // third action. The holder may have no such permission, and then nothing is changed.
  Bindings trial = state.editKeyBindings;
  trial[holder->id] = changed;
  Slot(trial[entry.id], slot) = name;
  if (HasShareConflict(trial)) {
    SetStatusText(LocalizeText(L"This key is shared. Remove one assignment before swapping it."),
                  true);
    return;
  }
  state.editKeyBindings[holder->id] = changed;
  TextPair& own = state.editKeyBindings[entry.id];
  Slot(own, slot) = name;
  BringToNormalForm(own);
  MarkUnsaved(ExpandPlaceholders(
      L"Keys swapped: {from} / {to}.",
      {{L"from", ActionDisplayName(*holder)}, {L"to", ActionDisplayName(entry)}}));
}

bool KeysMayShare(const std::wstring& key, const std::wstring& first_action,
                  const std::wstring& second_action) {
  // A rule names a key and two actions, and its order of actions does not matter. Without a
  // matching rule the answer is false, so sharing has to be listed for each key and pair.
  for (const KeyShareRule& share : g_app_state.model.keyShares) {
    if (share.first != key) continue;
    if ((share.second == first_action && share.third == second_action) ||
        (share.second == second_action && share.third == first_action)) {
      return true;
    }
  }
  return false;
}

}  // namespace tavo::launcher
