// The Settings app's process-wide state. Everything lives in one record, used directly by the app's
// code on the UI thread (no accessor layer and no locks). It is constructed during static
// initialisation, after the UI language and the UI text map, and destroyed in the reverse order at
// process exit.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "localized_text.h"
#include "mods.h"
#include "settings_model.h"
#include "window/window_state.h"

namespace tavo::launcher {

// State of a running controller capture (Raw Input registration included).
struct PadCaptureDetails {
  int32_t captureSlot = 0;
  uint64_t captureStartTick = 0;
  std::map<std::wstring, std::wstring> baseline;
  bool rawInputRegistered = false;
};

struct SettingsAppState {
  // Installation paths, set by the process entry.
  std::wstring homeFolder;
  std::wstring pythonPath;
  std::wstring toolsFolder;
  std::wstring releasesFolder;  // empty: not passed to the scripts

  SettingsModel model;

  // The Settings window: handles, page, fonts, geometry and control lists.
  WindowState window;

  std::vector<ModRow> modRows;
  bool modListLoaded = false;
  std::wstring modListError;
  // A mods command (or the list run after it) is running: no other may start meanwhile.
  bool modsBusy = false;

  // Keyboard action id -> (first key, second key).
  std::map<std::wstring, TextPair> editKeyBindings;
  std::wstring editKeyboardLayout;
  // Controller button id -> the button id it acts as (a button not remapped maps to itself).
  std::map<std::wstring, std::wstring> editPadBindings;

  int32_t padCaptureRow = -1;  // -1: no controller capture
  PadCaptureDetails padCapture;

  int32_t keyCaptureRow = -1;  // index in model.keyInputs, -1: no key capture
  int32_t keyCaptureSlot = 0;  // 0 first key, 1 second key

  bool unsavedChanges = false;
  // A UI test script runs: closing does not end the message loop, the capture timers stay off,
  // and log lines are collected in uiTestEvents.
  bool uiTestRunning = false;

  int32_t editProfileIndex = 0;  // 0 Vanilla, 1 HD+, 2 Custom
  // The profile (0 Vanilla, 1 HD+) that was left most recently; Custom starts from it.
  int32_t customBaseIndex = 0;
  // profileSettingValues holds the Custom values.
  bool customChosen = false;
  std::wstring editCustomBase = L"vanilla";
  // Setting key -> the value now chosen.
  std::map<std::wstring, std::wstring> editValues;
  // Setting key -> value kept for Custom, for the settings of kind "preset".
  std::map<std::wstring, std::wstring> profileSettingValues;

  // The UI test log: lines such as "status: ...", "dialog: ...", "page: ...", kept while a UI test
  // runs, without line ends.
  std::vector<std::wstring> uiTestEvents;
};

extern SettingsAppState g_app_state;

}  // namespace tavo::launcher
