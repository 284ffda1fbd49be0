// Every command of the Settings window: page and tab switches, profiles and option rows, key and
// controller rows, Save, Play, Close, the layout and restore commands, the installation folder and
// the Mods page.
#pragma once

#include <string>

namespace tavo::launcher {

// A WM_COMMAND: the control id and the notification code.
void HandleCommand(int id, int code);

// Asks about unsaved changes; true when the window may close.
bool ConfirmClose();

// True when `path` is an existing folder named by an absolute local or network path: the only
// thing the open-folder command hands to the shell.
bool IsFolderToOpen(const std::wstring& path);

}  // namespace tavo::launcher
