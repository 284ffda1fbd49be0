// The key table of the settings model as the keyboard bindings use it: the record of a pressed key
// (found by scan code, so a binding follows the physical key whatever the keyboard layout), the
// record of a stored key name, and the text shown for a stored name.
#pragma once

#include <string>

#include <windows.h>

#include "settings_model.h"

namespace tavo::launcher {

// The key table record of a pressed key, from the scan code in the key message's lParam (or the
// system's mapping of the virtual-key code when lParam carries none); null for Pause and for keys
// the table does not list.
const KeyNameEntry* FindKeyForVirtualKey(WPARAM virtual_key, LPARAM lparam);

// The first record whose name equals `name` exactly; null when there is none.
const KeyNameEntry* FindKeyName(const std::wstring& name);

// The text for a stored key name: "-" for an empty slot, the name itself when the table does not
// list it, the keyboard layout's own name for single-character keys, else the localized label.
std::wstring KeyDisplayName(const std::wstring& name);

}  // namespace tavo::launcher
