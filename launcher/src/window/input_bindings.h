// The keyboard and controller bindings as the window keeps them: the key rows' button texts, the
// keyboard layouts and their defaults, the controller defaults, the names of keyboard actions in
// messages, and the unsaved mark that every change of a binding ends with. Capturing keys is in
// key_capture, capturing controller input in pad_capture and pad_devices.
#pragma once

#include <string>

#include "settings_model.h"

namespace tavo::launcher {

// Writes both key buttons of every key row (the capture prompt on the slot being captured) and
// selects the current layout in the layout list.
void RefreshKeyRows();

// True when the keys differ from the defaults of the current layout (or it is unknown).
bool KeyboardDiffersFromLayout();
// Makes the layout with `id` current and gives every key row its default keys; nothing for an
// unknown id.
void ApplyKeyboardLayout(const std::wstring& id, const std::wstring& status_text);
// True when every controller button acts as itself.
bool ControllerUsesDefaults();

// The name of a keyboard action in messages: its localized label cut before the first ';' or '.',
// then its localized context in parentheses ("Jump (on foot)").
std::wstring ActionDisplayName(const KeyInputEntry& row);

// Marks the keyboard bindings unsaved and shows `message` + " Unsaved changes.".
void MarkUnsaved(const std::wstring& message);
// Marks the controller bindings unsaved and shows `text` + " Unsaved changes.".
void ControllerBindingsChanged(const std::wstring& text);

}  // namespace tavo::launcher
