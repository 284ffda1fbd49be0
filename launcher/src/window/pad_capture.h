// Controller bindings and their capture: the binding buttons of the controller rows, the life of a
// capture (start, time-out, loss of focus, disconnection, end) and the rules that turn a captured
// input into a binding. A binding maps an input the game reads (its key) to the physical input
// that serves it; a captured input always swaps with its previous owner, so nothing is doubled.
#pragma once

#include <string>

#include <windows.h>

#include "settings_model.h"

namespace tavo::launcher {

// The model's record of a controller input name (exact comparison), or null.
const TextTriple* FindPadButton(const std::wstring& name);
// Its kind ("button", "trigger", "stick"); empty when the model has no record.
std::wstring PadButtonKind(const std::wstring& name);
// Its localized label; the name itself when the model has no record.
std::wstring PadButtonLabel(const std::wstring& name);

// Writes every controller row's binding button; the row being captured shows its prompt.
void RefreshPadRows();

// Starts a capture for controller row `row`, unless no controller is connected.
void StartPadCapture(int row);
// Ends a running controller capture and shows `message` (already localized) unless it is empty;
// nothing when none runs.
void EndPadCapture(const std::wstring& message, bool is_error);
// One tick of the capture: focus, time-out, the XInput reading and the periodic re-detection.
void PadCapturePoll();
// A newly pressed controller input during the capture.
void ApplyPadInput(const std::wstring& name);

// The binding button of the row being captured; null when no capture runs.
HWND PadCaptureButton();
// Milliseconds: the system's tick count, or the UI test's clock while a UI test runs.
uint64_t PadCaptureNow();

}  // namespace tavo::launcher
