/*
 * Holds the working copy of the options and keeps the controls in step with it. A user change goes
 * into editValues and through MarkSettingsChanged, which enables saving and redraws from the
 * working copy; nothing is written to disk on that path. RefreshFromModel replaces the working
 * copy with the loaded model, while SelectProfile swaps only its "preset" rows. The interface
 * language is the exception: ApplyOptionNow saves it at once and rebuilds the controls around the
 * unsaved edits.
 */
#include "window/option_rows.h"

#include <commctrl.h>

#include "app_state.h"
#include "localized_text.h"
#include "script_runner.h"
#include "settings_stream.h"
#include "window/input_bindings.h"
#include "window/install_status.h"
#include "window/main_window.h"
#include "window/mods_page.h"
#include "window/pad_capture.h"
#include "window/pad_devices.h"
#include "window/page_builder.h"
#include "window/window_metrics.h"

namespace tavo::launcher {
namespace {

// Profile indexes follow the order of the profile buttons: 0 is Vanilla, 1 is HD+ and 2 is Custom.
constexpr int kProfileCustom = 2;
// Includes the terminating null. A note longer than 511 characters would be read back cut off,
// compare as different on each refresh and be set again.
constexpr int kNoteChars = 512;

// The index of the last choice whose value is `value`, 0 when none is.
int ShownIndex(const SettingEntry& row, const std::wstring& value) {
  int shown = 0;
  for (size_t i = 0; i < row.choices.size(); ++i) {
    if (row.choices[i].first == value) shown = static_cast<int>(i);
  }
  return shown;
}

std::wstring CorrectionsNoteText() {
  const SettingsAppState& state = g_app_state;
  if (state.editProfileIndex == kProfileCustom) {
    return ExpandPlaceholders(
        L"Active profile: Custom, starting from {base}. Your choices here are saved as Custom.",
        {{L"base", state.editCustomBase == L"hdplus" ? L"HD+" : L"Vanilla"}});
  }
  return ExpandPlaceholders(
      L"Active profile: {profile}. Its corrections are shown here; to change them, choose Custom "
      L"on the Settings page.",
      {{L"profile", state.editProfileIndex == 1 ? L"HD+" : L"Vanilla"}});
}

void RefreshCorrectionsNote() {
  const WindowState& w = g_app_state.window;
  if (w.correctionsProfileNote == nullptr) return;
  const std::wstring text = CorrectionsNoteText();
  wchar_t current[kNoteChars] = {};
  GetWindowTextW(w.correctionsProfileNote, current, kNoteChars);
  // This runs on each settings refresh, so an unchanged note stops here and causes no repaint or
  // refit.
  if (text == current) return;
  SetWindowTextW(w.correctionsProfileNote, text.c_str());
  // The refit is needed only when the note is on screen; CreateMainWindow fits the window itself
  // after the first fill.
  if (w.page == kCorrectionsPage && IsWindowVisible(w.mainWindow)) FitWindowToContent(false);
}

// The list holds English at 0 and Turkish at 1. CB_SETCURSEL sends no change notification, so
// putting the selection back does not start another language change.
void SelectLanguageInCombo() {
  const WindowState& w = g_app_state.window;
  SendMessageW(w.interfaceLanguageCombo, CB_SETCURSEL, g_ui_language == L"tr" ? 1 : 0, 0);
}

// The id of the selected mod, empty when none is selected.
std::wstring SelectedModId() {
  const SettingsAppState& state = g_app_state;
  const LRESULT selection = SendMessageW(state.window.modsList, LB_GETCURSEL, 0, 0);
  if (selection < 0 || selection >= static_cast<LRESULT>(state.modRows.size())) return {};
  return state.modRows[static_cast<size_t>(selection)].id;
}

// Rebuilds every control from the unchanged working state, in the new interface language. The
// window does not draw meanwhile: the new controls are visible at their creation size until the
// layout places them, and some static controls (Wine's among them) paint at once when their text
// is set; a path-ellipsis text painted 10 pixels wide can fail there.
void RebuildControls() {
  SettingsAppState& state = g_app_state;
  SendMessageW(state.window.mainWindow, WM_SETREDRAW, FALSE, 0);
  // Read before DestroyPages, because the selection lives only in the list box.
  const std::wstring selected_mod = SelectedModId();
  // Captures end while the controls they belong to still exist.
  if (state.keyCaptureRow >= 0) {
    state.keyCaptureRow = -1;
    RefreshKeyRows();
  }
  EndPadCapture(L"", false);
  DestroyPages();
  BuildPages();
  ApplyFonts();
  SetWindowTextW(state.window.mainWindow, LocalizeText(L"Brisko HD Settings").c_str());
  UpdateInstallStatus();
  RefreshKeyRows();
  RefreshPadRows();
  DetectControllers();
  RefreshSettingsPage();
  // Reloading the list runs the mods script, so it is skipped if the list was not loaded before.
  // Drawing is still off on return; the caller has to turn it on again.
  if (state.modListLoaded) RefreshModList(selected_mod);
}

}  // namespace

// Switches the "preset" rows to the values of another profile; other rows keep theirs. Going from
// HD+ to Custom for the first time starts Custom from the HD+ values. Going on to Vanilla stores
// the Custom edits in profileSettingValues, and a return to Custom brings them back instead of
// copying a base again.
void SelectProfile(int profile) {
  SettingsAppState& state = g_app_state;
  const int old = state.editProfileIndex;
  if (profile == old) return;
  if (old == kProfileCustom) {
    for (const SettingEntry& row : state.model.settings) {
      if (row.kind == L"preset") state.profileSettingValues[row.key] = state.editValues[row.key];
    }
  } else {
    // Remembers which built-in profile was left, as the starting point for a first switch to
    // Custom.
    state.customBaseIndex = old;
  }
  state.editProfileIndex = profile;
  if (profile == kProfileCustom && !state.customChosen) {
    state.editCustomBase = state.customBaseIndex == 1 ? L"hdplus" : L"vanilla";
    for (const SettingEntry& row : state.model.settings) {
      if (row.kind != L"preset") continue;
      state.profileSettingValues[row.key] =
          state.editCustomBase == L"hdplus" ? row.hdplusValue : row.vanillaValue;
    }
    state.customChosen = true;
  }
  for (const SettingEntry& row : state.model.settings) {
    if (row.kind != L"preset") continue;
    state.editValues[row.key] = profile == kProfileCustom ? state.profileSettingValues[row.key]
                                : profile == 0            ? row.vanillaValue
                                                          : row.hdplusValue;
  }
  MarkSettingsChanged();
}

// Takes changes from check boxes and drop-down lists; sliders report through OnSliderMoved
// instead. Other notification codes, such as focus changes, are ignored so that they do not mark
// the settings as changed.
void OptionRowCommand(int row_index, int code) {
  SettingsAppState& state = g_app_state;
  if (row_index < 0 || row_index >= static_cast<int>(state.model.settings.size())) return;
  const SettingEntry& row = state.model.settings[static_cast<size_t>(row_index)];
  if (!row.isSlider && IsCheckboxRow(row)) {
    if (code != BN_CLICKED) return;
    const bool checked = SendMessageW(row.controlWindow, BM_GETCHECK, 0, 0) == BST_CHECKED;
    // A check box row keeps its unchecked value in choices[0] and its checked value in choices[1];
    // RefreshSettingsPage relies on the same order.
    state.editValues[row.key] = row.choices[checked ? 1 : 0].first;
    MarkSettingsChanged();
    return;
  }
  if (row.isSlider || code != CBN_SELCHANGE) return;
  const LRESULT selection = SendMessageW(row.controlWindow, CB_GETCURSEL, 0, 0);
  if (selection < 0 || selection >= static_cast<LRESULT>(row.choices.size())) return;
  state.editValues[row.key] = row.choices[static_cast<size_t>(selection)].first;
  MarkSettingsChanged();
}

// Returns true when the trackbar is a setting's slider, even if nothing changed, so that
// WM_HSCROLL counts as handled. The control id is kFirstSettingId plus the row index, and position
// 3 stands for choices[3].
bool OnSliderMoved(HWND trackbar) {
  SettingsAppState& state = g_app_state;
  if (trackbar == nullptr) return false;
  const int index = GetDlgCtrlID(trackbar) - kFirstSettingId;
  if (index < 0 || index >= static_cast<int>(state.model.settings.size())) return false;
  const SettingEntry& row = state.model.settings[static_cast<size_t>(index)];
  if (!row.isSlider) return false;
  const LRESULT position = SendMessageW(trackbar, TBM_GETPOS, 0, 0);
  if (position < 0) return true;
  // One drag sends many scroll messages, some with the same position; only a new value marks the
  // settings as changed.
  if (position < static_cast<LRESULT>(row.choices.size()) &&
      state.editValues[row.key] != row.choices[static_cast<size_t>(position)].first) {
    state.editValues[row.key] = row.choices[static_cast<size_t>(position)].first;
    MarkSettingsChanged();
  }
  return true;
}

void MarkSettingsChanged() {
  // Set before the refresh, which reads it to enable the Save button.
  g_app_state.unsavedChanges = true;
  RefreshSettingsPage();
  SetStatusText(LocalizeText(L"Unsaved changes."), false);
}

// Redraws the controls from editValues. The messages used here to set checks, selections and
// positions send no change notifications, so a refresh does not come back in as a user edit.
void RefreshSettingsPage() {
  SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  for (int i = 0; i < 3; ++i) {
    SendMessageW(w.profileButtons[i], BM_SETCHECK,
                 i == state.editProfileIndex ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  const bool custom = state.editProfileIndex == kProfileCustom;
  for (const SettingEntry& row : state.model.settings) {
    const std::wstring value = state.editValues[row.key];
    // The requirement is tested against the edited value, not the saved one, so changing one row
    // can enable or disable another at once.
    const bool met =
        row.requiresKey.empty() || state.editValues[row.requiresKey] == row.requiresValue;
    // A "preference" row can be edited in every profile once its requirement is met. Other rows
    // also need Custom: with HD+ selected they show their values but stay disabled.
    const bool allowed = row.kind == L"preference" ? met : met && custom;
    const int shown = ShownIndex(row, value);
    if (row.isSlider) {
      EnableWindow(row.controlWindow, allowed);
      EnableWindow(row.sliderValueWindow, IsWindowEnabled(row.controlWindow));
      // This also runs while the user drags the slider, so a thumb already in place is left alone.
      if (SendMessageW(row.controlWindow, TBM_GETPOS, 0, 0) != shown)
        SendMessageW(row.controlWindow, TBM_SETPOS, TRUE, shown);
      SetWindowTextW(row.sliderValueWindow, ExpandPlaceholders(L"{n}%", {{L"n", value}}).c_str());
    } else if (IsCheckboxRow(row)) {
      SendMessageW(row.controlWindow, BM_SETCHECK,
                   value == row.choices[1].first ? BST_CHECKED : BST_UNCHECKED, 0);
      EnableWindow(row.controlWindow, custom || row.kind == L"preference");
    } else {
      EnableWindow(row.controlWindow, allowed);
      SendMessageW(row.controlWindow, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
    }
  }
  EnableWindow(w.saveButton, state.unsavedChanges && state.model.installState == L"ok");
  RefreshCorrectionsNote();
}

// Drops all unsaved edits and running captures and starts again from the model. The controls must
// already exist, since the refresh calls write into them.
void RefreshFromModel() {
  SettingsAppState& state = g_app_state;
  const SettingsModel& model = state.model;
  UpdateInstallStatus();
  if (model.profile == L"custom") {
    state.editProfileIndex = kProfileCustom;
    state.customChosen = true;
    state.editCustomBase = model.customBase;
  } else {
    state.editProfileIndex = model.profile == L"hdplus" ? 1 : 0;
    state.customChosen = false;
    state.editCustomBase = L"vanilla";
  }
  state.customBaseIndex = model.customBase == L"hdplus" ? 1 : 0;
  state.editValues.clear();
  state.profileSettingValues.clear();
  for (const SettingEntry& row : model.settings) {
    state.editValues[row.key] = row.value;
    // When the saved profile is Custom, its values are also kept aside, so that SelectProfile can
    // restore them after a visit to another profile.
    if (state.customChosen && row.kind == L"preset")
      state.profileSettingValues[row.key] = row.value;
  }
  state.editKeyboardLayout = model.keyboardLayout;
  state.editKeyBindings.clear();
  for (const KeyInputEntry& row : model.keyInputs)
    state.editKeyBindings[row.id] = row.binding;
  state.keyCaptureRow = -1;
  RefreshKeyRows();
  state.editPadBindings = model.padBindings;
  state.padCaptureRow = -1;
  RefreshPadRows();
  // A section that was read as invalid counts as an unsaved change, so Save is available without
  // an edit if the install state is "ok".
  state.unsavedChanges = model.settingsState == L"invalid" || model.keyboardState == L"invalid" ||
                         model.padState == L"invalid";
  RefreshSettingsPage();
}

// Returns true when there is nothing to do, which covers the current language and any other than
// "tr" and "en". False means that the save or the reload after it failed.
bool ApplyOptionNow(const std::wstring& language) {
  SettingsAppState& state = g_app_state;
  if (language == g_ui_language) return true;
  if (language != L"tr" && language != L"en") return true;

  std::vector<std::wstring> arguments = RunSettingsScript(L"set-option");
  arguments.push_back(L"--set");
  arguments.push_back(state.model.languageKey + L"=" + language);
  // Sends the revision this window was loaded with, so that a change made elsewhere is reported as
  // stale instead of being overwritten.
  if (!state.model.revision.empty()) {
    arguments.push_back(L"--expect-revision");
    arguments.push_back(state.model.revision);
  }
  std::string output;
  uint32_t exit_code = 1;
  const bool started =
      RunCapturedProcess(arguments, output, exit_code, kSettingsScriptTimeoutMs, false);
  if (!started || exit_code != 0) {
    const wchar_t* text =
        OutputReportsStale(output)
            ? L"The settings were changed elsewhere (for example in the game) after this window "
              L"opened. Close Settings and open it again."
            : L"Settings could not be saved. Check folder access and try again.";
    SetStatusText(LocalizeText(text), true);
    // The user has already picked the new entry, so the box goes back to the language still in
    // use.
    SelectLanguageInCombo();
    return false;
  }

  SettingsModel fresh;
  std::wstring error;
  if (!LoadSettingsModel(fresh, error)) {
    SetStatusText(LocalizeText(L"The settings component could not be started."), true);
    return false;
  }
  // Only the language and revision are taken over. Copying the whole fresh model would replace the
  // rows that the controls and edits refer to; keeping the old revision would send an outdated one
  // with the next change.
  state.model.language = language;
  state.model.revision = fresh.revision;
  RebuildControls();
  SetStatusText(LocalizeText(L"UI language changed. Unsaved edits are kept."), false);
  // The new controls are placed while drawing is still off; the full redraw, children included,
  // then shows them in their final positions.
  FitWindowToContent(true);
  SendMessageW(state.window.mainWindow, WM_SETREDRAW, TRUE, 0);
  RedrawWindow(state.window.mainWindow, nullptr, nullptr,
               RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
  // The box that had the focus was destroyed in the rebuild, so its replacement receives it.
  SetFocus(state.window.interfaceLanguageCombo);
  InvalidateRect(state.window.mainWindow, nullptr, TRUE);
  return true;
}

}  // namespace tavo::launcher
