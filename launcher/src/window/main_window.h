// The Settings window's shell: its two window classes, CreateMainWindow, the message loop of the
// window mode and the shorter pump of the UI test runner, the window procedures, the controller
// editor's timers and the status line.
#pragma once

#include <string>

#include <windows.h>

namespace tavo::launcher {

inline constexpr wchar_t kPageWindowClass[] = L"TavoNativeSettingsPage";

// Creates the main window with every control, puts the loaded model into it and sizes it. False
// when the main window cannot be created.
bool CreateMainWindow(HINSTANCE instance);

// The window mode after CreateMainWindow: shows the window, focuses the chosen profile and
// dispatches messages until WM_QUIT. Returns the process exit code (0).
int RunMainMessageLoop();

// Handles every message already queued (WM_QUIT is dropped), then keeps the focus in view once.
void PumpPendingMessages();

// Starts or stops the controller-capture poll (timer 1) and the controller re-detection (timer 2).
void UpdateCaptureTimers();

// Shows `text` (localized here) on the status line, in dark red when `is_error`.
void SetStatusText(const std::wstring& text, bool is_error);

// A question over the main window; during a UI test the question is logged as "dialog: " + text
// and `test_answer` returned without showing anything. `text` is shown as given.
int ShowMessage(const std::wstring& text, UINT type, int test_answer);

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK PageWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace tavo::launcher
