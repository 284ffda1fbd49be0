// Creates every control of the Settings window in a fixed order (which is also the tab order) and
// records each one in the window state: its handle, its page list, the grey labels and headings.
// Controls are created 10 x 10 at (0, 0); the layout places, shows and hides them.
#pragma once

#include <string>

#include <windows.h>

#include "settings_model.h"

namespace tavo::launcher {

// Expects the control lists and heading maps empty and no control parent set.
void BuildPages();

// A visible child control with LocalizeText(text), parented to the current control parent (the
// main window when none).
HWND CreateControl(const wchar_t* window_class, const std::wstring& text, DWORD style, int id);

// The row's label, with its qualifier in parentheses when it has one.
std::wstring SettingRowLabel(const SettingEntry& row);

// Destroys every child of the main window and empties the control lists, heading maps and the
// control handles kept in the model's rows, so BuildPages can run again.
void DestroyPages();

}  // namespace tavo::launcher
