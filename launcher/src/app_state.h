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

namespace tavo::launcher {

// Handles and layout values of the main window's controls (created by the page builder).
struct WindowLayout {
  HWND statusLine = nullptr;
  HWND saveButton = nullptr;  // control id 10
  HWND playButton = nullptr;  // control id 11
  // Vanilla, HD+ and Custom (control ids 100, 101, 102), in the order of editProfileIndex.
  HWND profileButtons[3] = {nullptr, nullptr, nullptr};
  HWND keyboardLayoutCombo = nullptr;
  HWND pageTabs = nullptr;
  HWND pageHost = nullptr;
  HFONT font = nullptr;
  HFONT boldFont = nullptr;
  int32_t headerHeight = 0;
  int32_t footerHeight = 0;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
};

// Controls of the Mods page.
struct ModsPageControls {
  HWND list = nullptr;
  HWND details = nullptr;
  HWND installZipButton = nullptr;
  HWND installFolderButton = nullptr;
  HWND enableButton = nullptr;
  HWND upButton = nullptr;
  HWND downButton = nullptr;
  HWND removeButton = nullptr;
  HWND note = nullptr;
};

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

  HWND mainWindow = nullptr;
  int32_t windowDpi = 96;  // layout sizes are written for 96 and scaled by MulDiv(size, dpi, 96)
  WindowLayout layout;

  std::map<std::wstring, HWND> pageControlsById;
  std::vector<std::vector<HWND>> pageControls;  // one list per page
  std::vector<HWND> groupHeaders;

  ModsPageControls modsPage;
  std::vector<ModRow> modRows;
  bool modListLoaded = false;
  std::wstring modListError;

  std::map<std::wstring, HWND> settingRowsByKey;
  int32_t currentPage = 0;

  // Keyboard action id -> (first key, second key).
  std::map<std::wstring, TextPair> editKeyBindings;
  std::wstring editKeyboardLayout;
  // Controller button id -> the button id it acts as (a button not remapped maps to itself).
  std::map<std::wstring, std::wstring> editPadBindings;

  bool controllerTabShown = false;
  int32_t padCaptureRow = -1;  // -1: no controller capture
  PadCaptureDetails padCapture;
  std::wstring padStatusText;
  std::wstring padNamesText;

  int32_t scrollPosition = 0;
  int32_t scrollRange = 0;

  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t minimumWidth = 0;
  int32_t minimumHeight = 0;
  bool windowPlaced = false;
  bool windowMaximized = false;

  int32_t keyCaptureRow = -1;  // index in model.keyInputs, -1: no key capture
  int32_t keyCaptureSlot = 0;  // 0 first key, 1 second key

  std::map<std::wstring, HWND> keyRowsById;
  std::vector<HWND> keyRowWindows;

  bool statusWarning = false;  // the status banner shows an installation problem
  bool statusError = false;    // the status line is painted as an error
  bool unsavedChanges = false;
  bool uiTestRunning = false;

  int32_t editProfileIndex = 0;  // 0 Vanilla, 1 HD+, 2 Custom
  int32_t customBaseIndex = 0;   // 1 when the model's customBase is "hdplus"
  bool customChosen = false;
  std::wstring editCustomBase = L"vanilla";
  // Setting key -> the value now chosen.
  std::map<std::wstring, std::wstring> editValues;
  // Setting key -> value, for the settings of kind "preset".
  std::map<std::wstring, std::wstring> profileSettingValues;

  // Lines beginning with "status: ", "dialog: " or "play-output: ", kept while a UI test runs.
  std::vector<std::wstring> uiTestEvents;
};

extern SettingsAppState g_app_state;

}  // namespace tavo::launcher
