// Keyboard bindings and key capture: the message filter that runs before every message of the
// window's loops (it also keeps keys and clicks away from the window during a controller capture),
// the start of a capture, and the rules that assign, swap, share, refuse and remove keys. Every
// change goes to the working bindings and ends with the unsaved mark.
#pragma once

#include <string>

#include <windows.h>

#include "settings_model.h"

namespace tavo::launcher {

// Offered every queued message before any other handling; true when the message belongs to a
// running key or controller capture (or is Delete on a key button) and must not be dispatched.
bool HandleCaptureMessage(const MSG& message);

// Starts capturing the key of `slot` (0 the key, 1 the second key) of key row `row`.
void StartKeyCapture(int row, int slot);

// Removes the key of one slot, unless it is the only key of an action that must keep one.
void ClearKeyBinding(int row, int slot);

// Applies a captured key to a slot: refuses a key with a reason, assigns it, exchanges the two
// slots of the action, or swaps it with the action that held it.
void AssignKey(int row, int slot, const KeyNameEntry& key);

// True when a share record lets the two actions both hold `key`, in either order.
bool KeysMayShare(const std::wstring& key, const std::wstring& first_action,
                  const std::wstring& second_action);

}  // namespace tavo::launcher
