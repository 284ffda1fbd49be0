/*
 * Turns the control id and notification code of a WM_COMMAND into an action. HandleCommand sorts
 * ids by range first (mods, profiles, option rows, pad rows, key rows) and then one by one, and
 * the helpers before it work on the shared g_app_state. Page, tab and row commands end a running
 * key or controller capture before they go on, so a capture does not outlive the row it was
 * started from. Commands that would replace changed bindings ask first. During a UI test run, the
 * commands that would open a folder window or a file dialog record an event instead.
 */
#include "window/commands.h"

#include <string>

// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

#include "app_state.h"
#include "keyboard_layouts.h"
#include "localized_text.h"
#include "settings_save.h"
#include "window/input_bindings.h"
#include "window/key_capture.h"
#include "window/main_window.h"
#include "window/mods_page.h"
#include "window/option_rows.h"
#include "window/pad_capture.h"
#include "window/pad_devices.h"
#include "window/play_from_window.h"
#include "window/window_metrics.h"

namespace tavo::launcher {
namespace {

// Callers go ahead only on IDOK, so every other answer counts as a refusal.
constexpr UINT kQuestion = MB_ICONQUESTION | MB_OKCANCEL;
// Size in characters, terminator included, of the path buffers in both choosers. A file path that
// does not fit makes GetOpenFileNameW fail, which the caller sees as no choice.
constexpr DWORD kPathChars = 520;

// Row -1 means that no key is being captured. The slot can keep its old value because it is
// compared only together with a matching row. The refresh puts the key name back where the prompt
// stood.
void CancelKeyCapture() {
  SettingsAppState& state = g_app_state;
  if (state.keyCaptureRow < 0) return;
  state.keyCaptureRow = -1;
  RefreshKeyRows();
}

// Ends the capture without a status text, for callers that show their own message or go straight
// on to something else.
void EndPadCaptureSilently() {
  EndPadCapture(L"", false);
}

// Gives the keyboard user a sensible starting control on the page just opened.
void FocusPageStart(int page) {
  SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  HWND focus = nullptr;
  switch (page) {
    case kControlsPage:
      focus = w.controlsTab == kKeyboardTab ? w.layoutCombo : w.controllerTabButton;
      break;
    case kAdvancedPage:
      focus = w.openFolderButton;
      break;
    case kModsPage:
      focus = w.modsList;
      break;
    case kCorrectionsPage:
      // Fallback for when no correction row is enabled: focus then stays on the page's own button.
      focus = w.correctionsPageButton;
      for (const SettingEntry& row : state.model.settings) {
        if (EffectiveGroup(row) == L"corrections" && IsWindowEnabled(row.controlWindow)) {
          focus = row.controlWindow;
          break;
        }
      }
      break;
    default:
      // An index outside 0 to 2 falls back to the first profile button, which keeps the array
      // access in range.
      focus = w.profileButtons[state.editProfileIndex >= 0 && state.editProfileIndex < 3
                                   ? state.editProfileIndex
                                   : 0];
      break;
  }
  SetFocus(focus);
}

// Runs in full even when the page is already open. Captures end while the old page is still
// current, then the page is set and its data loaded, then the window is fitted, and focus moves
// last.
void SwitchPage(int page) {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  CancelKeyCapture();
  EndPadCaptureSilently();
  w.page = page;
  // The mod list is loaded on the first visit only; later visits find modListLoaded set.
  if (page == kModsPage && !state.modListLoaded) RefreshModList(L"");
  if (page == kControlsPage && w.controlsTab == kControllerTab) DetectControllers();
  // Each page starts at its top; an offset left from a longer page could otherwise lie beyond the
  // end of a shorter one.
  w.scrollY = 0;
  FitWindowToContent(true);
  UpdateCaptureTimers();
  FocusPageStart(page);
  if (state.uiTestRunning) state.uiTestEvents.push_back(std::wstring(L"page: ") + PageName(page));
  InvalidateRect(w.mainWindow, nullptr, TRUE);
}

void SwitchTab(int tab) {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  // Clicking the current tab changes nothing, so a running capture goes on.
  if (w.controlsTab == tab) return;
  CancelKeyCapture();
  EndPadCaptureSilently();
  w.controlsTab = tab;
  if (tab == kControllerTab) DetectControllers();
  w.scrollY = 0;
  FitWindowToContent(false);
  UpdateCaptureTimers();
  SetFocus(tab == kKeyboardTab ? w.keyboardTabButton : w.controllerTabButton);
  if (state.uiTestRunning)
    state.uiTestEvents.push_back(tab == kKeyboardTab ? L"tab: keyboard" : L"tab: controller");
  InvalidateRect(w.mainWindow, nullptr, TRUE);
}

// The combo box already shows the new choice when this runs; editKeyboardLayout still holds the
// old one until ApplyKeyboardLayout stores it.
void ChangeKeyboardLayout() {
  SettingsAppState& state = g_app_state;
  const LRESULT index = SendMessageW(state.window.layoutCombo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected. The index is used directly in
  // keyLayouts, so the combo items must stand in the same order.
  if (index < 0 || index >= static_cast<LRESULT>(state.model.keyLayouts.size())) return;
  const KeyLayoutEntry layout = state.model.keyLayouts[static_cast<size_t>(index)];
  if (layout.id == state.editKeyboardLayout) return;
  const std::vector<PlaceholderPair> name = {{L"layout", LocalizeText(layout.name)}};
  // The question comes only when there are changed keys to lose; a keyboard still on its defaults
  // switches at once.
  if (KeyboardDiffersFromLayout() &&
      ShowMessage(ExpandPlaceholders(L"Use {layout}? Your changed keys will be replaced.", name),
                  kQuestion, IDOK) != IDOK) {
    // On refusal this selects the old layout in the combo box again. CB_SETCURSEL sends no
    // CBN_SELCHANGE, so the command does not start a second time.
    RefreshKeyRows();
    return;
  }
  ApplyKeyboardLayout(layout.id, ExpandPlaceholders(L"{layout} keys are shown.", name));
}

void RestoreKeys() {
  const KeyLayoutEntry* found = FindKeyboardLayout(g_app_state.editKeyboardLayout);
  if (found == nullptr) return;
  const KeyLayoutEntry layout = *found;
  const std::vector<PlaceholderPair> name = {{L"layout", LocalizeText(layout.name)}};
  // With nothing to restore, only the status text changes and the settings are not marked unsaved.
  if (!KeyboardDiffersFromLayout()) {
    SetStatusText(ExpandPlaceholders(L"Already using {layout} defaults.", name), false);
    return;
  }
  if (ShowMessage(ExpandPlaceholders(L"Restore {layout} keys?", name), kQuestion, IDOK) == IDOK)
    ApplyKeyboardLayout(layout.id, ExpandPlaceholders(L"{layout} keys restored.", name));
}

void RestorePadDefaults() {
  SettingsAppState& state = g_app_state;
  EndPadCaptureSilently();
  if (ControllerUsesDefaults()) {
    SetStatusText(LocalizeText(L"The controller already uses its default buttons."), false);
    return;
  }
  if (ShowMessage(LocalizeText(L"Restore the controller's default buttons, triggers and sticks?"),
                  kQuestion, IDOK) != IDOK) {
    return;
  }
  // The default binding of a button is its own id, the same rule ControllerUsesDefaults tests.
  for (const TextTriple& button : state.model.padButtons)
    state.editPadBindings[button.id] = button.id;
  ControllerBindingsChanged(LocalizeText(L"Controller defaults restored."));
}

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // The first test is needed because INVALID_FILE_ATTRIBUTES has every bit set, the directory bit
  // included, so a missing path would otherwise pass as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// An absolute local or network path: "X:\..." or "\\server\share...". Anything else (a relative
// path, an address such as "http://...", a device name) is never handed to the shell.
bool IsAbsoluteFolderPath(const std::wstring& path) {
  // The separator is required: "C:\Games" passes, while "C:Games" depends on the current directory
  // of that drive and is refused.
  const bool drive = path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' &&
                     (path[2] == L'\\' || path[2] == L'/');
  // The third character tells a server name from a device prefix: "\\server\share" passes,
  // "\\?\C:\x" and "\\.\COM1" do not.
  const bool network = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' &&
                       path[2] != L'?' && path[2] != L'.';
  return drive || network;
}

// Opens the installation's home folder in the file manager. Only an existing folder is opened:
// the home text comes from the settings script's output, and the shell would otherwise run a
// program or open an address that it names.
void OpenHomeFolder() {
  SettingsAppState& state = g_app_state;
  if (state.uiTestRunning) {
    state.uiTestEvents.push_back(L"folder: not opened in test mode");
    return;
  }
  const std::wstring& folder = state.model.home;
  if (!IsFolderToOpen(folder)) {
    SetStatusText(LocalizeText(L"The installation folder could not be opened."), true);
    return;
  }
  ShellExecuteW(state.window.mainWindow, L"explore", folder.c_str(), nullptr, nullptr,
                SW_SHOWNORMAL);
}

// Returns the chosen file, or an empty string when the dialog is cancelled or fails.
std::wstring ChooseModArchive() {
  const SettingsAppState& state = g_app_state;
  // The dialog expects pairs of label and pattern, each ended by a null, with one more null after
  // the last. The explicit length 7 keeps the embedded nulls (null, five characters of "*.zip",
  // null), and c_str() supplies the closing one.
  const std::wstring filter = LocalizeText(L"Mod archive (*.zip)") + std::wstring(L"\0*.zip\0", 7);
  const std::wstring title = LocalizeText(L"Install a mod");
  const std::wstring extras = state.model.home + L"\\extras";
  // Must start zeroed, since the dialog reads the buffer as the initial file name.
  wchar_t file[kPathChars] = {};
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = state.window.mainWindow;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = kPathChars;
  dialog.lpstrTitle = title.c_str();
  // Without an extras folder the null pointer leaves the starting folder to the system.
  dialog.lpstrInitialDir = IsDirectory(extras) ? extras.c_str() : nullptr;
  dialog.Flags = OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_DONTADDTORECENT;
  return GetOpenFileNameW(&dialog) ? std::wstring(file) : std::wstring();
}

std::wstring ChooseModFolder() {
  // The new dialog style needs COM initialised on this thread as a single-threaded apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring title = LocalizeText(L"Choose the mod folder containing mod.json.");
  BROWSEINFOW browse = {};
  browse.hwndOwner = g_app_state.window.mainWindow;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
  std::wstring path;
  if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&browse)) {
    wchar_t buffer[kPathChars] = {};
    if (SHGetPathFromIDListEx(list, buffer, kPathChars, GPFIDL_DEFAULT)) path = buffer;
    // The caller owns the id list that the shell returns and has to free it.
    CoTaskMemFree(list);
  }
  // S_FALSE (already initialised) counts as success and needs its own CoUninitialize; a failure
  // such as RPC_E_CHANGED_MODE took no reference and must not release one.
  if (SUCCEEDED(com)) CoUninitialize();
  return path;
}

void ModsCommand(int id, int code) {
  SettingsAppState& state = g_app_state;
  // A mods command pumps messages while it runs; a second one must not start meanwhile.
  if (state.modsBusy) return;
  const LRESULT selection = SendMessageW(state.window.modsList, LB_GETCURSEL, 0, 0);
  const bool selected = selection >= 0 && selection < static_cast<LRESULT>(state.modRows.size());
  // A copy, so that the id and name used below do not depend on modRows staying unchanged while a
  // question is shown or an action runs.
  const ModRow mod = selected ? state.modRows[static_cast<size_t>(selection)] : ModRow();
  const std::vector<PlaceholderPair> name = {{L"mod", mod.name}};
  switch (id) {
    case kModsListId:
      if (code == LBN_SELCHANGE) ShowModDetails();
      return;
    case kInstallZipId:
      if (state.uiTestRunning) {
        state.uiTestEvents.push_back(L"mods: the file dialog is not opened in test mode");
        return;
      }
      ImportMod(ChooseModArchive());
      return;
    case kInstallFolderId:
      if (state.uiTestRunning) {
        state.uiTestEvents.push_back(L"mods: the folder dialog is not opened in test mode");
        return;
      }
      ImportMod(ChooseModFolder());
      return;
    default:
      break;
  }
  // The list and install commands have returned above; what follows acts on one mod and needs a
  // selection.
  if (!selected) return;
  if (id == kModToggleId) {
    RunModAction(
        {mod.enabled ? L"disable" : L"enable", mod.id}, mod.id,
        ExpandPlaceholders(mod.enabled ? L"{mod} is now off." : L"{mod} is now on.", name));
  } else if (id == kModUpId || id == kModDownId) {
    RunModAction({L"move", mod.id, id == kModUpId ? L"up" : L"down"}, mod.id,
                 LocalizeText(L"The order was changed."));
  } else if (id == kModRemoveId) {
    if (ShowMessage(ExpandPlaceholders(L"Remove {mod}? Game files and saves are kept.", name),
                    kQuestion, IDOK) == IDOK) {
      RunModAction({L"remove", mod.id}, L"", ExpandPlaceholders(L"{mod} was removed.", name));
    }
  }
}

// A row's button works as a switch: a click on the row being captured cancels it, a click on
// another row ends that capture and starts a new one.
void PadRowCommand(int row) {
  CancelKeyCapture();
  if (row == g_app_state.padCaptureRow) {
    EndPadCapture(LocalizeText(L"Controller not changed."), false);
    return;
  }
  EndPadCaptureSilently();
  StartPadCapture(row);
}

void KeyButtonCommand(int row, int slot) {
  SettingsAppState& state = g_app_state;
  EndPadCaptureSilently();
  // Both row and slot must match, so clicking the other key of the same row starts a capture there
  // instead of cancelling.
  if (row == state.keyCaptureRow && slot == state.keyCaptureSlot) {
    state.keyCaptureRow = -1;
    RefreshKeyRows();
    SetStatusText(LocalizeText(L"Key not changed."), false);
    return;
  }
  StartKeyCapture(row, slot);
}

}  // namespace

// Rows built from the model have ids counted from a base, so their ranges depend on the model's
// current sizes and are tested before the fixed ids.
void HandleCommand(int id, int code) {
  SettingsAppState& state = g_app_state;
  const int settings = static_cast<int>(state.model.settings.size());
  const int pads = static_cast<int>(state.model.padActions.size());
  const int keys = static_cast<int>(state.model.keyInputs.size());
  if (id >= kModsListId && id <= kModRemoveId) return ModsCommand(id, code);
  if (id >= kFirstProfileId && id <= kFirstProfileId + 2) {
    if (code == BN_CLICKED) SelectProfile(id - kFirstProfileId);
    return;
  }
  if (id >= kFirstSettingId && settings > 0 && id - kFirstSettingId < settings)
    return OptionRowCommand(id - kFirstSettingId, code);
  if (id >= kFirstPadId && id < kFirstPadId + pads) {
    if (code == BN_CLICKED) PadRowCommand(id - kFirstPadId);
    return;
  }
  // Each row owns two consecutive ids. Offset 7, for example, is row 3, slot 1, the second key of
  // the fourth row.
  if (id >= kFirstKeyId && id < kFirstKeyId + 2 * keys && code == BN_CLICKED)
    return KeyButtonCommand((id - kFirstKeyId) / 2, (id - kFirstKeyId) % 2);

  switch (id) {
    case kCloseId:
      if (ConfirmClose()) DestroyWindow(state.window.mainWindow);
      break;
    case kSaveId:
      SaveSettings();
      break;
    case kPlayId:
      PlayFromWindow();
      break;
    case kOpenFolderId:
      OpenHomeFolder();
      break;
    case kControlsPageId:
    case kSettingsPageId:
    case kAdvancedPageId:
    case kModsPageId:
    case kCorrectionsPageId:
      if (code == BN_CLICKED) {
        SwitchPage(id == kControlsPageId      ? kControlsPage
                   : id == kAdvancedPageId    ? kAdvancedPage
                   : id == kModsPageId        ? kModsPage
                   : id == kCorrectionsPageId ? kCorrectionsPage
                                              : kSettingsPage);
      }
      break;
    case kLayoutComboId:
      if (code == CBN_SELCHANGE) ChangeKeyboardLayout();
      break;
    case kRestoreKeysId:
      RestoreKeys();
      break;
    case kLanguageComboId:
      if (code == CBN_SELCHANGE) {
        // Item 1 is Turkish; every other result, including CB_ERR, selects English.
        const bool turkish =
            SendMessageW(state.window.interfaceLanguageCombo, CB_GETCURSEL, 0, 0) == 1;
        ApplyOptionNow(turkish ? L"tr" : L"en");
      }
      break;
    case kRestorePadId:
      RestorePadDefaults();
      break;
    case kKeyboardTabId:
    case kControllerTabId:
      if (code == BN_CLICKED) SwitchTab(id == kKeyboardTabId ? kKeyboardTab : kControllerTab);
      break;
    default:
      break;
  }
}

// The form of the path is tested first, so the file system is not asked about text that is refused
// anyway.
bool IsFolderToOpen(const std::wstring& path) {
  return IsAbsoluteFolderPath(path) && IsDirectory(path);
}

// No closes without saving and Cancel keeps the window open. After Yes the result of SaveSettings
// decides, so a false result also keeps the window open.
bool ConfirmClose() {
  if (!g_app_state.unsavedChanges) return true;
  const int answer = ShowMessage(LocalizeText(L"Save your changes before closing?"),
                                 MB_ICONQUESTION | MB_YESNOCANCEL, IDNO);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  return SaveSettings();
}

}  // namespace tavo::launcher
