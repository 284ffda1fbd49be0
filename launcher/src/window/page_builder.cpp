/*
 * Creates the child controls of the Settings window from the loaded model and tears them down
 * again. BuildPages runs the steps in a fixed order; they store handles in WindowState and in the
 * model's rows and collect them in one list per page or tab. CreateControl takes the parent from
 * controlParent, which the steps switch between the page window and, when null, the main window.
 * Controls start at a placeholder size of 10 by 10, and some start without text. DestroyPages
 * clears the handles so that BuildPages can run again.
 */
#include "window/page_builder.h"

#include <algorithm>

#include <commctrl.h>

#include "app_state.h"
#include "localized_text.h"
#include "window/main_window.h"

namespace tavo::launcher {
namespace {

// Without SS_NOPREFIX an ampersand in a label would vanish and underline the next letter.
constexpr DWORD kStatic = SS_NOPREFIX;
// Radio buttons that look like push buttons: the chosen one stays pressed and Windows releases the
// others of its group.
constexpr DWORD kPageButton = BS_AUTORADIOBUTTON | BS_PUSHLIKE;

HWND Static(const std::wstring& text, DWORD extra_style = 0) {
  return CreateControl(WC_STATICW, text, kStatic | extra_style, 0);
}

HWND HintStatic(const std::wstring& text, DWORD extra_style = 0) {
  HWND label = Static(text, extra_style);
  // Remembered so that these secondary texts can be told from ordinary labels.
  g_app_state.window.hintLabels.push_back(label);
  return label;
}

HWND Rule() {
  return CreateControl(WC_STATICW, L"", SS_ETCHEDHORZ, 0);
}

void BuildHeader(HINSTANCE instance) {
  WindowState& w = g_app_state.window;
  // controlParent is still null here, so the header's controls belong to the main window and not
  // to the page window created below.
  w.titleLabel = Static(L"Brisko Native");
  w.versionLabel = HintStatic(L"", SS_RIGHT);
  w.installFolderLabel = HintStatic(L"", SS_PATHELLIPSIS);
  w.installStatusLabel = Static(L"");
  w.headerRule = Rule();
  // WS_EX_CONTROLPARENT lets Tab navigation go into the page window's children; without it the
  // dialog keys would pass over them.
  w.pageWindow = CreateWindowExW(WS_EX_CONTROLPARENT, kPageWindowClass, L"",
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10,
                                 w.mainWindow, nullptr, instance, nullptr);
  // From here on CreateControl puts controls into the page window, until a step changes the
  // parent.
  w.controlParent = w.pageWindow;
}

void BuildProfileSection() {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  HWND heading = Static(L"Game profile");
  // A model group with the id profile would reuse this heading, because BuildSettingGroups creates
  // only names that are not yet there.
  w.namedHeaders[L"profile"] = heading;
  w.settingsPageControls.push_back(heading);
  // The three buttons are made even when the model has fewer presets; a missing one gets empty
  // texts.
  for (int i = 0; i < 3; ++i) {
    const TextTriple preset = i < static_cast<int>(state.model.presets.size())
                                  ? state.model.presets[static_cast<size_t>(i)]
                                  : TextTriple();
    // WS_GROUP on the first button alone joins the three into one radio group, which runs on until
    // the next control with WS_GROUP. The id offset is the profile number, 0 to 2.
    const DWORD style = BS_AUTORADIOBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0);
    w.profileButtons[i] = CreateControl(WC_BUTTONW, preset.name, style, kFirstProfileId + i);
    w.profileDescriptions[i] = HintStatic(preset.text);
    w.settingsPageControls.push_back(w.profileButtons[i]);
    w.settingsPageControls.push_back(w.profileDescriptions[i]);
  }
  w.profileNote = HintStatic(
      L"Saving Vanilla or HD+ drops Custom choices. Display settings and gameplay subtitles apply "
      L"to every profile.");
  w.settingsPageControls.push_back(w.profileNote);
}

// Preference toggles of the corrections group are shown on the Settings page, under the first
// ordinary group.
void MoveCorrectionPreferences() {
  SettingsModel& model = g_app_state.model;
  const auto target = std::find_if(model.groups.begin(), model.groups.end(), [](const TextPair& g) {
    return g.first != L"advanced" && g.first != L"corrections";
  });
  // With no ordinary group to take them, the toggles stay on the Corrections page.
  if (target == model.groups.end()) return;
  // Just the override is set. The row's own group stays corrections, which BuildSettingRow still
  // tests when it styles these checkboxes.
  for (SettingEntry& row : model.settings) {
    if (row.group == L"corrections" && row.kind == L"preference" && IsCheckboxRow(row))
      row.groupOverride = target->first;
  }
}

void BuildSettingRow(SettingEntry& row, int index, bool first_row, std::vector<HWND>& list) {
  // The index is the row's place in model.settings, so a command's id less kFirstSettingId gives
  // the row again.
  const int id = kFirstSettingId + index;
  if (row.isSlider) {
    row.labelWindow = Static(SettingRowLabel(row));
    row.controlWindow = CreateControl(TRACKBAR_CLASSW, L"",
                                      WS_GROUP | WS_TABSTOP | TBS_NOTICKS | TBS_DOWNISLEFT, id);
    row.sliderValueWindow = Static(L"", SS_RIGHT);
    // Trackbar positions are indexes into the choices: five choices give 0 to 4. An empty list
    // would give -1 and is held at 0.
    SendMessageW(row.controlWindow, TBM_SETRANGE, TRUE,
                 MAKELPARAM(0, std::max<int>(0, static_cast<int>(row.choices.size()) - 1)));
    // An arrow key moves by one choice, a page step by ten.
    SendMessageW(row.controlWindow, TBM_SETLINESIZE, 0, 1);
    SendMessageW(row.controlWindow, TBM_SETPAGESIZE, 0, 10);
  } else if (IsCheckboxRow(row)) {
    DWORD style = BS_AUTOCHECKBOX | WS_TABSTOP;
    // The first row of all must start a group, or the profile radio group would run on into the
    // settings. Correction preferences start their own because they are shown away from their
    // group.
    if (first_row || (row.group == L"corrections" && row.kind == L"preference")) style |= WS_GROUP;
    // The button carries its own text, so a checkbox row has no label window.
    row.controlWindow = CreateControl(WC_BUTTONW, SettingRowLabel(row), style, id);
  } else {
    row.labelWindow = Static(SettingRowLabel(row));
    row.controlWindow =
        CreateControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, id);
    // Added in model order to an unsorted list, so the selected index is the index of the choice.
    // The box copies the string, so the temporary may go after the call.
    for (const TextPair& choice : row.choices) {
      SendMessageW(row.controlWindow, CB_ADDSTRING, 0,
                   reinterpret_cast<LPARAM>(LocalizeText(choice.second).c_str()));
    }
  }
  if (!row.help.empty() && !(IsCheckboxRow(row) && row.kind == L"preference")) {
    row.helpWindow = HintStatic(row.help);
  }
  // Parts that this kind of row lacks are null and stay out of the list. This relies on the
  // handles being null before the build, which DestroyPages sees to on a rebuild.
  for (HWND control : {row.labelWindow, row.controlWindow, row.sliderValueWindow, row.helpWindow}) {
    if (control != nullptr) list.push_back(control);
  }
}

void BuildSettingGroups() {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  // A copy, so that moving the corrections group does not reorder the model.
  std::vector<TextPair> groups = state.model.groups;
  // Tab order follows creation order, so the Corrections controls come before those of the other
  // groups, which keep their own order.
  std::stable_partition(groups.begin(), groups.end(),
                        [](const TextPair& g) { return g.first == L"corrections"; });
  bool first_row = true;
  for (const TextPair& group : groups) {
    if (!w.namedHeaders.contains(group.first)) w.namedHeaders[group.first] = Static(group.second);
    // A group with any other id lands on the Settings page, so a new model group needs no change
    // here.
    std::vector<HWND>& list = group.first == L"corrections" ? w.correctionsPageControls
                              : group.first == L"advanced"  ? w.advancedPageControls
                                                            : w.settingsPageControls;
    list.push_back(w.namedHeaders[group.first]);
    if (group.first == L"corrections") {
      w.correctionsProfileNote = Static(L"");
      list.push_back(w.correctionsProfileNote);
    }
    // Each group scans all settings, because `i` must remain the model index that the control ids
    // are built from.
    for (size_t i = 0; i < state.model.settings.size(); ++i) {
      SettingEntry& row = state.model.settings[i];
      if (EffectiveGroup(row) != group.first) continue;
      BuildSettingRow(row, static_cast<int>(i), first_row, list);
      first_row = false;
    }
  }
}

// Everything before the first ';', '.' or ':'.
std::wstring ShortActionLabel(const std::wstring& label) {
  const std::wstring text = LocalizeText(label);
  // With none of the three characters, find_first_of gives npos and substr keeps the whole text;
  // "Jump; climb" becomes "Jump". The cut is made after translation, so it follows the punctuation
  // of the translated text.
  return text.substr(0, text.find_first_of(L";.:"));
}

void BuildControlsPage() {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  // The two tabs form one radio group: the first opens it, and the WS_GROUP of the layout box
  // closes it.
  w.keyboardTabButton =
      CreateControl(WC_BUTTONW, L"&Keyboard", kPageButton | WS_GROUP | WS_TABSTOP, kKeyboardTabId);
  w.controllerTabButton = CreateControl(WC_BUTTONW, L"C&ontroller", kPageButton, kControllerTabId);
  w.layoutLabel = Static(L"Layout");
  w.layoutCombo = CreateControl(
      WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, kLayoutComboId);
  for (const KeyLayoutEntry& layout : state.model.keyLayouts) {
    SendMessageW(w.layoutCombo, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(LocalizeText(layout.name).c_str()));
  }
  w.restoreKeysButton =
      CreateControl(WC_BUTTONW, L"&Restore defaults", WS_GROUP | WS_TABSTOP, kRestoreKeysId);
  const wchar_t* heads[6] = {L"Action", L"Key", L"Second key", L"Action", L"Key", L"Second key"};
  // Two blocks of three columns. The texts repeat, so the headings are named by number,
  // controls.head0 to controls.head5.
  for (int i = 0; i < 6; ++i) {
    w.keyColumnHeads[i] = Static(heads[i]);
    w.namedHeaders[L"controls.head" + std::to_wstring(i)] = w.keyColumnHeads[i];
  }
  w.keysRule = Rule();
  // This assignment starts the tab's list anew; headings, rows and help are appended afterwards.
  w.keyboardTabControls = {w.layoutLabel, w.layoutCombo, w.restoreKeysButton, w.keysRule};
  w.keyboardTabControls.insert(w.keyboardTabControls.end(), std::begin(w.keyColumnHeads),
                               std::end(w.keyColumnHeads));
  for (const TextPair& group : state.model.keyGroups) {
    HWND heading = Static(group.second);
    w.keyGroupHeaders[group.first] = heading;
    w.namedHeaders[L"keys." + group.first] = heading;
    w.keyboardTabControls.push_back(heading);
    for (size_t j = 0; j < state.model.keyInputs.size(); ++j) {
      KeyInputEntry& row = state.model.keyInputs[j];
      if (row.group != group.first) continue;
      // Each input takes two ids, the even offset for the key and the odd one for the second key:
      // input 3 gets offsets 6 and 7. Halving the offset gives the input again.
      const int id = kFirstKeyId + 2 * static_cast<int>(j);
      row.labelWindow = Static(ShortActionLabel(row.label));
      row.keyButton = CreateControl(WC_BUTTONW, L"", WS_TABSTOP | (j == 0 ? WS_GROUP : 0), id);
      row.secondKeyButton = CreateControl(WC_BUTTONW, L"", WS_TABSTOP, id + 1);
      w.keyboardTabControls.insert(w.keyboardTabControls.end(),
                                   {row.labelWindow, row.keyButton, row.secondKeyButton});
    }
  }
  // The two parts are translated separately, because the joined text is not itself a source text.
  w.keyHelp =
      HintStatic(LocalizeText(L"Click a key to change it, then press the new key (Esc "
                              L"cancels). Right-click a key or press Delete to remove it. ") +
                 LocalizeText(state.model.keyNote));
  w.keyboardTabControls.push_back(w.keyHelp);

  w.padStatus = Static(L"");
  w.restorePadButton = CreateControl(WC_BUTTONW, L"Restore controller d&efaults",
                                     WS_GROUP | WS_TABSTOP, kRestorePadId);
  w.padHelp = HintStatic(
      L"Click an action, then press the controller button you want. Assigned buttons swap; Esc "
      L"cancels.");
  w.controllerTabControls = {w.padStatus, w.restorePadButton, w.padHelp};
  for (const TextPair& group : state.model.padGroups) {
    HWND heading = Static(group.second);
    w.padGroupHeaders[group.first] = heading;
    w.namedHeaders[L"pad." + group.first] = heading;
    w.controllerTabControls.push_back(heading);
    for (size_t j = 0; j < state.model.padActions.size(); ++j) {
      PadActionEntry& row = state.model.padActions[j];
      if (row.group != group.first) continue;
      row.labelWindow = Static(LocalizeText(row.label));
      // The id offset is the index in padActions, the same row number that StartPadCapture takes.
      // The text stays empty until RefreshPadRows writes it.
      row.button = CreateControl(WC_BUTTONW, L"", WS_TABSTOP | (j == 0 ? WS_GROUP : 0),
                                 kFirstPadId + static_cast<int>(j));
      w.controllerTabControls.insert(w.controllerTabControls.end(), {row.labelWindow, row.button});
    }
  }
  // The page list repeats the handles of both tabs, so it covers the whole page while the tab
  // lists separate keyboard from controller. It must be filled after both are complete.
  w.controlsPageControls = {w.keyboardTabButton, w.controllerTabButton};
  w.controlsPageControls.insert(w.controlsPageControls.end(), w.keyboardTabControls.begin(),
                                w.keyboardTabControls.end());
  w.controlsPageControls.insert(w.controlsPageControls.end(), w.controllerTabControls.begin(),
                                w.controllerTabControls.end());
}

void BuildAdvancedPage() {
  WindowState& w = g_app_state.window;
  w.advancedTitle = Static(L"Advanced");
  w.namedHeaders[L"advanced.page"] = w.advancedTitle;
  w.advancedHelp =
      HintStatic(L"For troubleshooting. You do not need to change anything here to play.");
  w.openFolderButton = CreateControl(WC_BUTTONW, L"Open the installation &folder",
                                     WS_GROUP | WS_TABSTOP, kOpenFolderId);
  // The interface language belongs to the header and shows on every page.
  w.controlParent = nullptr;
  w.interfaceLanguageLabel = Static(L"Interface language", SS_RIGHT);
  w.interfaceLanguageCombo =
      CreateControl(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_TABSTOP, kLanguageComboId);
  // Back to the page window, for the Mods page that is built next.
  w.controlParent = w.pageWindow;
  // The order is fixed, since the selection below uses 0 for English and 1 for Turkish. The names
  // are not translated, so speakers of either language can find their own.
  SendMessageW(w.interfaceLanguageCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"English"));
  SendMessageW(w.interfaceLanguageCombo, CB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(L"T\u00fcrk\u00e7e"));
  // Any language other than tr shows as English.
  SendMessageW(w.interfaceLanguageCombo, CB_SETCURSEL, g_ui_language == L"tr" ? 1 : 0, 0);
  // BuildSettingGroups has already put the advanced rows into this list. They are set between the
  // title and help in front and the folder button at the end, so this step must run after it.
  std::vector<HWND> list = {w.advancedTitle, w.advancedHelp};
  list.insert(list.end(), w.advancedPageControls.begin(), w.advancedPageControls.end());
  list.push_back(w.openFolderButton);
  w.advancedPageControls = std::move(list);
}

void BuildModsPage() {
  WindowState& w = g_app_state.window;
  w.modsTitle = Static(L"Mods");
  w.namedHeaders[L"mods.page"] = w.modsTitle;
  w.modsHelp = HintStatic(
      L"Community mods that replace textures or text. They never change your game files or saves, "
      L"and Vanilla, HD+ and Custom stay as they are. Only data mods are accepted: no programs or "
      L"scripts.");
  // LBS_NOINTEGRALHEIGHT keeps the list at the height it is given instead of shrinking it to whole
  // lines.
  w.modsList = CreateControl(WC_LISTBOXW, L"",
                             WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_GROUP | WS_TABSTOP |
                                 LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                             kModsListId);
  w.modDetailBox = CreateControl(
      WC_EDITW, L"",
      WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 0);
  w.installZipButton =
      CreateControl(WC_BUTTONW, L"&Install .zip...", WS_GROUP | WS_TABSTOP, kInstallZipId);
  w.installFolderButton =
      CreateControl(WC_BUTTONW, L"Install &folder...", WS_TABSTOP, kInstallFolderId);
  w.modToggle = CreateControl(WC_BUTTONW, L"&Enable", WS_TABSTOP, kModToggleId);
  w.modUpButton = CreateControl(WC_BUTTONW, L"&Up", WS_TABSTOP, kModUpId);
  w.modDownButton = CreateControl(WC_BUTTONW, L"&Down", WS_TABSTOP, kModDownId);
  w.modRemoveButton = CreateControl(WC_BUTTONW, L"&Remove", WS_TABSTOP, kModRemoveId);
  w.modsNote = HintStatic(LocalizeText(L"Turkish and PT-BR translation mods need Game language set "
                                       L"to English. Settings language only changes this app.") +
                          L" " +
                          LocalizeText(L"Changes apply the next time the game starts. A mod that "
                                       L"does not fit this game version is not applied and the "
                                       L"reason is shown here."));
  w.modsPageControls = {w.modsTitle,       w.modsHelp,         w.modsList,
                        w.modDetailBox,    w.installZipButton, w.installFolderButton,
                        w.modToggle,       w.modUpButton,      w.modDownButton,
                        w.modRemoveButton, w.modsNote};
}

void BuildFooter() {
  WindowState& w = g_app_state.window;
  // The footer belongs to the main window, so it lies outside the page window and its content.
  w.controlParent = nullptr;
  w.footerRule = Rule();
  w.statusLine = Static(L"");
  // The five page buttons form one radio group, opened here and closed by the WS_GROUP of Save.
  w.settingsPageButton =
      CreateControl(WC_BUTTONW, L"Se&ttings", kPageButton | WS_GROUP | WS_TABSTOP, kSettingsPageId);
  w.correctionsPageButton =
      CreateControl(WC_BUTTONW, L"Correctio&ns", kPageButton, kCorrectionsPageId);
  w.controlsPageButton = CreateControl(WC_BUTTONW, L"&Controls", kPageButton, kControlsPageId);
  w.advancedPageButton = CreateControl(WC_BUTTONW, L"&Advanced", kPageButton, kAdvancedPageId);
  w.modsPageButton = CreateControl(WC_BUTTONW, L"&Mods", kPageButton, kModsPageId);
  w.saveButton = CreateControl(WC_BUTTONW, L"&Save", WS_GROUP | WS_TABSTOP, kSaveId);
  // As the default button, Play is what Enter presses under dialog key handling when no other push
  // button has the focus.
  w.playButton =
      CreateControl(WC_BUTTONW, L"&Play", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, kPlayId);
  w.closeButton = CreateControl(WC_BUTTONW, L"Close", WS_GROUP | WS_TABSTOP, kCloseId);
}

}  // namespace

HWND CreateControl(const wchar_t* window_class, const std::wstring& text, DWORD style, int id) {
  const WindowState& w = g_app_state.window;
  HWND parent = w.controlParent != nullptr ? w.controlParent : w.mainWindow;
  // For a child window the menu argument carries the control id that WM_COMMAND reports; labels
  // pass 0. The text is translated here, so callers can hand over the English source.
  return CreateWindowExW(
      0, window_class, LocalizeText(text).c_str(), style | WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(w.mainWindow, GWLP_HINSTANCE)), nullptr);
}

// Label and detail are translated separately and then joined: "Shadows" with the detail "High"
// gives "Shadows (High)".
std::wstring SettingRowLabel(const SettingEntry& row) {
  if (row.detail.empty()) return LocalizeText(row.label);
  return LocalizeText(row.label) + L" (" + LocalizeText(row.detail) + L")";
}

void BuildPages() {
  const HINSTANCE instance =
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(g_app_state.window.mainWindow, GWLP_HINSTANCE));
  BuildHeader(instance);
  BuildProfileSection();
  // Must run before BuildSettingGroups, which places the rows by their effective group.
  MoveCorrectionPreferences();
  BuildSettingGroups();
  BuildControlsPage();
  BuildAdvancedPage();
  BuildModsPage();
  BuildFooter();
  g_app_state.window.controlParent = nullptr;
}

void DestroyPages() {
  SettingsAppState& state = g_app_state;
  WindowState& w = state.window;
  // Asks for the first child again each time, because the one just destroyed is no longer a
  // starting point for the next. Destroying the page window takes its own children with it.
  while (HWND child = GetWindow(w.mainWindow, GW_CHILD))
    DestroyWindow(child);
  // Keeps the window, fonts, DPI, geometry, page and tab; drops every control handle.
  WindowState fresh;
  // A WindowState field that must outlive a rebuild has to be copied here; one left out falls back
  // to its default.
  fresh.mainWindow = w.mainWindow;
  fresh.page = w.page;
  fresh.controlsTab = w.controlsTab;
  fresh.statusIsError = w.statusIsError;
  fresh.installStatusIsError = w.installStatusIsError;
  fresh.dpi = w.dpi;
  fresh.dpiOverride = w.dpiOverride;
  fresh.fontNormal = w.fontNormal;
  fresh.fontSemibold = w.fontSemibold;
  fresh.fontTitle = w.fontTitle;
  fresh.backgroundBrush = w.backgroundBrush;
  fresh.appIcon = w.appIcon;
  fresh.contentHeight = w.contentHeight;
  fresh.scrollY = w.scrollY;
  fresh.bandTop = w.bandTop;
  fresh.bandBottom = w.bandBottom;
  fresh.naturalHeight = w.naturalHeight;
  fresh.userHeight = w.userHeight;
  fresh.anchor = w.anchor;
  fresh.userPlaced = w.userPlaced;
  fresh.windowRect = w.windowRect;
  fresh.workAreaOverride = w.workAreaOverride;
  // Replaces the whole state at once, which also empties the page lists, hint labels and named
  // headings that held destroyed windows.
  w = std::move(fresh);
  // The rows keep their handles in the model, outside WindowState, so they are cleared one by one.
  // A stale handle would otherwise be listed again by BuildSettingRow.
  for (SettingEntry& row : state.model.settings) {
    row.labelWindow = row.controlWindow = row.helpWindow = row.sliderValueWindow = nullptr;
  }
  for (KeyInputEntry& row : state.model.keyInputs)
    row.labelWindow = row.keyButton = row.secondKeyButton = nullptr;
  for (PadActionEntry& row : state.model.padActions)
    row.labelWindow = row.button = nullptr;
}

}  // namespace tavo::launcher
