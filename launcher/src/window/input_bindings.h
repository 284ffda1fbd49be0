// The keyboard and controller bindings as the window shows them: key rows and controller rows, the
// keyboard layouts, and the entry points of key and controller capture. Capturing keys, mouse
// buttons and controller input works through HandleCaptureMessage, the capture starts and
// PadCapturePoll; this build shows and edits the bindings through the rows and the restore
// commands, and captures nothing yet (HandleCaptureMessage consumes no message).
#pragma once

#include <string>

#include <windows.h>

#include "settings_model.h"

namespace tavo::launcher {

// The text shown for a stored key name: "-" for an empty slot, else the key's label.
std::wstring KeyDisplayName(const std::wstring& name);

// Writes both key buttons of every key row and selects the current layout in the layout list.
void RefreshKeyRows();
// Writes the binding button of every controller row and the controller status.
void RefreshPadRows();

// True when the keys differ from the defaults of the current layout (or it is unknown).
bool KeyboardDiffersFromLayout();
// Makes the layout with `id` current and gives every key row its default keys; nothing for an
// unknown id.
void ApplyKeyboardLayout(const std::wstring& id, const std::wstring& status_text);
// True when every controller button acts as itself.
bool ControllerUsesDefaults();
// Marks the keyboard bindings unsaved and shows `message` + " Unsaved changes.".
void MarkUnsaved(const std::wstring& message);
// Marks the controller bindings unsaved and shows `text` + " Unsaved changes.".
void ControllerBindingsChanged(const std::wstring& text);

// Capture entry points.
bool HandleCaptureMessage(const MSG& message);
void StartKeyCapture(int row, int slot);
void ClearKeyBinding(int row, int slot);
void StartPadCapture(int row);
// Ends a running controller capture and shows `text` unless it is empty; nothing when none runs.
void EndPadCapture(const std::wstring& text, bool is_error);
void DetectControllers();
void PadCapturePoll();

}  // namespace tavo::launcher
