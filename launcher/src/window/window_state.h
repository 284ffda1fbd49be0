// What the Settings window knows: its control handles, the current page and tab, fonts, DPI,
// placement and scroll values, the ordered control list of every page and the heading maps. One
// instance lives in the app state; only the UI thread touches it, so nothing is locked. The rows
// shown on the pages are the settings model's records, which carry their own control handles.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "settings_model.h"

namespace tavo::launcher {

// Pages, in the order of their text names.
enum Page : int {
  kSettingsPage = 0,
  kControlsPage = 1,
  kAdvancedPage = 2,
  kModsPage = 3,
  kCorrectionsPage = 4,
};
inline constexpr int kKeyboardTab = 0;
inline constexpr int kControllerTab = 1;

// Control ids.
inline constexpr int kCloseId = IDCANCEL;  // 2: also what Esc sends through dialog navigation
inline constexpr int kSaveId = 10;
inline constexpr int kPlayId = 11;
inline constexpr int kOpenFolderId = 12;
inline constexpr int kControlsPageId = 13;
inline constexpr int kSettingsPageId = 14;
inline constexpr int kAdvancedPageId = 15;
inline constexpr int kLayoutComboId = 16;
inline constexpr int kRestoreKeysId = 17;
inline constexpr int kLanguageComboId = 18;
inline constexpr int kModsPageId = 19;
inline constexpr int kModsListId = 20;
inline constexpr int kInstallZipId = 21;
inline constexpr int kInstallFolderId = 22;
inline constexpr int kModToggleId = 23;
inline constexpr int kModUpId = 24;
inline constexpr int kModDownId = 25;
inline constexpr int kModRemoveId = 26;
inline constexpr int kRestorePadId = 27;
inline constexpr int kKeyboardTabId = 28;
inline constexpr int kControllerTabId = 29;
inline constexpr int kCorrectionsPageId = 30;
inline constexpr int kFirstProfileId = 100;
inline constexpr int kFirstSettingId = 200;
inline constexpr int kFirstKeyId = 400;
inline constexpr int kFirstPadId = 600;

// The main window answers WM_USER with this value, so an outside caller can tell it is the
// Settings window.
inline constexpr LRESULT kSettingsWindowSignature = 0x5441564F;  // "TAVO"

struct WindowState {
  HWND mainWindow = nullptr;
  HWND pageWindow = nullptr;
  // Parent of the controls being created; null means mainWindow.
  HWND controlParent = nullptr;

  // Header.
  HWND titleLabel = nullptr;
  HWND versionLabel = nullptr;
  HWND installFolderLabel = nullptr;
  HWND installStatusLabel = nullptr;
  HWND headerRule = nullptr;
  HWND interfaceLanguageLabel = nullptr;
  HWND interfaceLanguageCombo = nullptr;

  // Settings and Corrections pages.
  HWND profileButtons[3] = {};
  HWND profileDescriptions[3] = {};
  HWND profileNote = nullptr;
  HWND correctionsProfileNote = nullptr;

  // Controls page.
  HWND keyboardTabButton = nullptr;
  HWND controllerTabButton = nullptr;
  HWND layoutLabel = nullptr;
  HWND layoutCombo = nullptr;
  HWND restoreKeysButton = nullptr;
  HWND keyColumnHeads[6] = {};
  HWND keysRule = nullptr;
  HWND keyHelp = nullptr;
  HWND padStatus = nullptr;
  HWND restorePadButton = nullptr;
  HWND padHelp = nullptr;

  // Advanced page.
  HWND advancedTitle = nullptr;
  HWND advancedHelp = nullptr;
  HWND openFolderButton = nullptr;

  // Mods page.
  HWND modsTitle = nullptr;
  HWND modsHelp = nullptr;
  HWND modsList = nullptr;
  HWND modDetailBox = nullptr;
  HWND installZipButton = nullptr;
  HWND installFolderButton = nullptr;
  HWND modToggle = nullptr;
  HWND modUpButton = nullptr;
  HWND modDownButton = nullptr;
  HWND modRemoveButton = nullptr;
  HWND modsNote = nullptr;

  // Footer.
  HWND footerRule = nullptr;
  HWND statusLine = nullptr;
  HWND settingsPageButton = nullptr;
  HWND correctionsPageButton = nullptr;
  HWND controlsPageButton = nullptr;
  HWND advancedPageButton = nullptr;
  HWND modsPageButton = nullptr;
  HWND saveButton = nullptr;
  HWND playButton = nullptr;
  HWND closeButton = nullptr;

  int page = kSettingsPage;  // any value outside 0..4 counts as the Settings page
  int controlsTab = kKeyboardTab;
  bool statusIsError = false;
  bool installStatusIsError = false;

  // DPI and fonts: every layout length is a 96-DPI length scaled by dpi / 96.
  int dpi = 96;
  int dpiOverride = 0;  // forced by a UI test; while not 0, system DPI changes are ignored
  HFONT fontNormal = nullptr;
  HFONT fontSemibold = nullptr;
  HFONT fontTitle = nullptr;
  HBRUSH backgroundBrush = nullptr;
  HICON appIcon = nullptr;

  // Size, placement and scrolling.
  int contentHeight = 0;
  int scrollY = 0;
  int bandTop = 0;  // page_window's top and bottom in main-window client coordinates
  int bandBottom = 0;
  int naturalHeight = 0;  // outer height that shows the whole content
  int userHeight = 0;     // outer height the user chose, kept while below naturalHeight
  bool inResize = false;
  POINT anchor = {0, 0};  // screen point the window is centred on
  bool userPlaced = false;
  RECT windowRect = {0, 0, 0, 0};
  RECT workAreaOverride = {0, 0, 0, 0};
  HWND savedFocus = nullptr;
  HWND lastFocusSeen = nullptr;

  // Page lists: a control belongs to a page exactly when it is in that page's list, in reading
  // and tab order. The Controls list holds the tab buttons and both tab lists.
  std::vector<HWND> settingsPageControls;
  std::vector<HWND> controlsPageControls;
  std::vector<HWND> advancedPageControls;
  std::vector<HWND> modsPageControls;
  std::vector<HWND> correctionsPageControls;
  std::vector<HWND> keyboardTabControls;
  std::vector<HWND> controllerTabControls;
  // Statics drawn in grey.
  std::vector<HWND> hintLabels;
  // Headings drawn with the semibold font, by name ("profile", group keys, "keys." + id, ...).
  std::map<std::wstring, HWND> namedHeaders;
  std::map<std::wstring, HWND> keyGroupHeaders;
  std::map<std::wstring, HWND> padGroupHeaders;
};

// The text name of a page ("settings", "controls", "advanced", "mods", "corrections").
const wchar_t* PageName(int page);

// The control list of a page; any value outside 1..4 gives the Settings page's list.
std::vector<HWND>& PageControls(WindowState& window, int page);

// Whether the row is shown as a check box: not a slider, exactly two choices, and a profile
// setting, a correction, or the choices "off" then "on".
bool IsCheckboxRow(const SettingEntry& row);

// The group a row is shown under: its display group when set, else its own group.
const std::wstring& EffectiveGroup(const SettingEntry& row);

// MulDiv(length, dpi, 96): a 96-DPI length at the window's DPI.
int Scale(const WindowState& window, int length);

}  // namespace tavo::launcher
