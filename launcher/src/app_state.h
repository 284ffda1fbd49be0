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

#include "input/pad_state.h"
#include "localized_text.h"
#include "mods.h"
#include "settings_model.h"
#include "window/window_state.h"

namespace tavo::launcher {

// The last reading of one controller during a controller capture, and whether each stick may fire
// (it has been seen near its centre since it last fired).
struct PadDeviceEntry {
  PadState last;
  bool leftArmed = false;
  bool rightArmed = false;
};

// State of a running controller capture, and the controllers found.
struct PadCaptureDetails {
  uint64_t deadline = 0;      // ms: the capture gives up at this tick count
  uint64_t redetectTime = 0;  // ms: the next controller detection during the capture
  // Device key ("x0" to "x3" for XInput, "h" + raw input device handle, "t" + a UI test source)
  // -> its last reading during this capture.
  std::map<std::wstring, PadDeviceEntry> devices;
  bool rawInputRegistered = false;
  // The kinds of controllers found by the last detection, joined with ", "; empty when none.
  std::wstring connectedPads;
  // UI test mode: the controllers the test simulates, and its clock in ms.
  std::wstring simulatedPads;
  uint64_t uiTestClock = 0;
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
  // The virtual-key code of the last key-down a capture consumed, and the button-up message of the
  // last captured mouse button (0: none); each consumes exactly its one later message.
  WPARAM pendingKeyRelease = 0;
  UINT pendingButtonRelease = 0;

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
