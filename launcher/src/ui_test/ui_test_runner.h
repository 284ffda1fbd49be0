// The UI test runner: drives the real Settings window from a plain-text script on a desktop of its
// own, through the same messages and operations a user's input reaches, and records what the
// window shows as screenshots and state dumps. The run ends with ui_test.log in the output folder.
#pragma once

#include <string>

#include <windows.h>

namespace tavo::launcher {

inline constexpr int kUiTestPassed = 0;
inline constexpr int kUiTestNoWindow = 1;
inline constexpr int kUiTestFailed = 2;
inline constexpr int kUiTestNoDesktop = 3;

// Runs the script; returns 0 when no command failed, 2 when some did, 1 when the main window could
// not be created, 3 when the private desktop could not be made the thread's desktop.
int RunUiTestScript(HINSTANCE instance, const std::wstring& script_path,
                    const std::wstring& out_folder);

// DPI values the "dpi" command accepts.
inline constexpr int kMinimumTestDpi = 48;
inline constexpr int kMaximumTestDpi = 480;

}  // namespace tavo::launcher
