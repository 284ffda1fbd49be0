// A fixture for tests of the Settings window in the test process: the UI fixture model loaded and
// the real window created, either in UI test mode (no message boxes, no timers, simulated
// controllers) or as the user's window, shown and in front on a desktop of its own. Suites that
// need the window in front run on an X display of their own (tests/launcher/CMakeLists.txt), where
// no other test's window takes the focus.
#pragma once

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "script_doubles.h"
#include "settings_stream.h"
#include "window/main_window.h"

namespace tavo::launcher::test {

class SettingsWindowTest : public ScriptDoubleTest {
 protected:
  enum class Mode { kUiTest, kInFront };

  void SetUp() override { SetUpWindow(Mode::kUiTest); }

  void SetUpWindow(Mode mode) {
    ScriptDoubleTest::SetUp();
    std::wstring error;
    ASSERT_TRUE(ReadSettingsStream(FixtureBytes(L"ui\\model.txt"), 0, g_app_state.model,
                                   g_ui_text_map, g_ui_language, error))
        << ToUtf8(error);
    g_app_state.uiTestRunning = mode == Mode::kUiTest;
    if (mode == Mode::kInFront) {
      const std::wstring name = L"tavo_window_test_" + std::to_wstring(GetCurrentProcessId());
      previous_desktop_ = GetThreadDesktop(GetCurrentThreadId());
      desktop_ = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
      ASSERT_NE(desktop_, nullptr);
      ASSERT_TRUE(SetThreadDesktop(desktop_));
    }
    ASSERT_TRUE(CreateMainWindow(GetModuleHandleW(nullptr)));
    if (mode == Mode::kInFront) {
      ShowWindow(main_window(), SW_SHOW);
      SetForegroundWindow(main_window());
      PumpPendingMessages();
      ASSERT_EQ(GetForegroundWindow(), main_window());
    }
  }

  void TearDown() override {
    WindowState& w = g_app_state.window;
    if (IsWindow(w.mainWindow)) DestroyWindow(w.mainWindow);
    PumpPendingMessages();
    for (HFONT font : {w.fontNormal, w.fontSemibold, w.fontTitle}) {
      if (font != nullptr) DeleteObject(font);
    }
    if (desktop_ != nullptr) {
      SetThreadDesktop(previous_desktop_);
      CloseDesktop(desktop_);
    }
    ScriptDoubleTest::TearDown();
  }

  static HWND main_window() { return g_app_state.window.mainWindow; }

  static std::wstring StatusText() {
    wchar_t text[1024] = {};
    GetWindowTextW(g_app_state.window.statusLine, text, 1024);
    return text;
  }

 private:
  HDESK desktop_ = nullptr;
  HDESK previous_desktop_ = nullptr;
};

}  // namespace tavo::launcher::test
