/*
 * Runs the mods script and mirrors its answer in the list box, the details box and the buttons.
 * RunModAction runs one command and then RefreshModList, which replaces modRows, refills the list
 * in the same order and ends in ShowModDetails. A list index is therefore also an index into
 * modRows, and every change to one must be matched in the other.
 */
#include "window/mods_page.h"

#include <algorithm>

#include "app_state.h"
#include "localized_text.h"
#include "mods.h"
#include "window/main_window.h"

namespace tavo::launcher {
namespace {

// Keeps modsBusy set while a mods command or list run is in progress, however it is left.
class ModsBusy {
 public:
  // The earlier value is kept because guards nest: RunModAction holds one while RefreshModList
  // creates another. The inner one finds true and restores true, so the flag drops only when the
  // outer one ends.
  ModsBusy() : was_busy_(g_app_state.modsBusy) { g_app_state.modsBusy = true; }
  ~ModsBusy() { g_app_state.modsBusy = was_busy_; }
  ModsBusy(const ModsBusy&) = delete;
  ModsBusy& operator=(const ModsBusy&) = delete;

 private:
  bool was_busy_;
};

// An enabled mod at position 1 whose state is not "active" reads "2.  [on]   Name  1.0  -  not
// applied". The state is tested before the enabled flag.
std::wstring ListLine(size_t position, const ModRow& row) {
  const wchar_t* state_word = row.state == L"active" ? L"active"
                              : row.enabled          ? L"not applied"
                                                     : L"off";
  return std::to_wstring(position + 1) + L".  " +
         LocalizeText(row.enabled ? L"[on]   " : L"[off]  ") + row.name + L"  " + row.version +
         L"  -  " + LocalizeText(state_word);
}

std::wstring RemoveCarriageReturns(std::wstring text) {
  std::erase(text, L'\r');
  return text;
}

}  // namespace

void RefreshModList(const std::wstring& select_id) {
  SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  ModsBusy busy;
  state.modListError.clear();
  std::vector<ModRow> rows;
  std::wstring message;
  if (RunModsScript({L"list"}, &rows, message)) {
    state.modRows = std::move(rows);
  } else {
    state.modRows.clear();
    state.modListError = message;
  }
  // Set after a failed run too; it records that the list was asked for, and a rebuild of the
  // controls then runs it again.
  state.modListLoaded = true;
  SendMessageW(w.modsList, LB_RESETCONTENT, 0, 0);
  // -1 clears the selection, which is the outcome when no row has the wanted id.
  LRESULT selected = -1;
  for (size_t i = 0; i < state.modRows.size(); ++i) {
    SendMessageW(w.modsList, LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(ListLine(i, state.modRows[i]).c_str()));
    if (state.modRows[i].id == select_id) selected = static_cast<LRESULT>(i);
  }
  // LB_SETCURSEL sends no selection notification, so the details have to be refreshed by an
  // explicit call.
  SendMessageW(w.modsList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  ShowModDetails();
  if (state.uiTestRunning) {
    std::wstring line = L"mods: " + std::to_wstring(state.modRows.size()) + L" listed";
    if (!state.modListError.empty()) line += L"; error " + state.modListError;
    state.uiTestEvents.push_back(std::move(line));
  }
}

void ShowModDetails() {
  const SettingsAppState& state = g_app_state;
  const WindowState& w = state.window;
  const LRESULT selection = SendMessageW(w.modsList, LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives -1 without a selection; the upper bound keeps the index inside modRows.
  const bool selected = selection >= 0 && selection < static_cast<LRESULT>(state.modRows.size());
  std::wstring text;
  if (!state.modListError.empty()) {
    text = LocalizeText(L"The mod list cannot be read: ") + state.modListError;
  } else if (state.modRows.empty()) {
    text = LocalizeText(L"No mods are installed. Install a mod from a .zip file or a folder.");
  } else if (!selected) {
    text = LocalizeText(L"Select a mod to see its details.");
  } else {
    const ModRow& row = state.modRows[static_cast<size_t>(selection)];
    text = row.name + L"  " + row.version + L"   (" + row.id + L")\r\n" + LocalizeText(L"State: ") +
           DescribeModState(row);
    if (!row.description.empty()) text += L"\r\n" + RemoveCarriageReturns(row.description);
  }
  SetWindowTextW(w.modDetailBox, LocalizeText(text).c_str());
  // Puts the caret at the start and scrolls to it, so a long description is shown from its first
  // line.
  SendMessageW(w.modDetailBox, EM_SETSEL, 0, 0);
  SendMessageW(w.modDetailBox, EM_SCROLLCARET, 0, 0);

  const size_t position = selected ? static_cast<size_t>(selection) : 0;
  EnableWindow(w.modToggle, selected);
  EnableWindow(w.modRemoveButton, selected);
  // With three rows, position 0 can only move down and position 2 only up; a single row can do
  // neither. Adding 1 to the position avoids size() - 1, which would wrap on an empty list.
  EnableWindow(w.modUpButton, selected && position > 0);
  EnableWindow(w.modDownButton, selected && position + 1 < state.modRows.size());
  const bool enabled = selected && state.modRows[position].enabled;
  SetWindowTextW(w.modToggle, LocalizeText(enabled ? L"&Disable" : L"&Enable").c_str());
}

void RunModAction(const std::vector<std::wstring>& arguments, const std::wstring& select_id,
                  const std::wstring& success_text) {
  SettingsAppState& state = g_app_state;
  bool succeeded = false;
  std::wstring message;
  {
    ModsBusy busy;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // While disabled, the window takes no mouse or keyboard input, so the user cannot start a
    // second command from it.
    EnableWindow(state.window.mainWindow, FALSE);
    succeeded = RunModsScript(arguments, nullptr, message);
    EnableWindow(state.window.mainWindow, TRUE);
    // Runs after a failure as well, so the list shows what the script now reports. It stays inside
    // the guard's scope, which keeps modsBusy set through both script runs.
    RefreshModList(select_id);
  }
  if (succeeded) {
    SetStatusText(success_text + LocalizeText(state.model.gameRunning
                                                  ? L" The game is running: restart it to apply "
                                                    L"the change."
                                                  : L" It applies the next time the game starts."),
                  false);
  } else {
    SetStatusText(LocalizeText(L"Not done: ") + message, true);
  }
  if (state.uiTestRunning) {
    const std::wstring command = arguments.empty() ? std::wstring() : arguments.front();
    state.uiTestEvents.push_back(L"mod action " + command +
                                 (succeeded ? std::wstring(L": ok") : L": refused " + message));
  }
}

void ImportMod(const std::wstring& path) {
  SettingsAppState& state = g_app_state;
  if (path.empty()) return;
  SetStatusText(LocalizeText(L"Checking the mod..."), false);
  // Paints the message now, before the script starts and the window is disabled.
  UpdateWindow(state.window.mainWindow);
  // This has to be a copy, since the action replaces modRows. If the ids were a and b and are now
  // a, b and c, index 2 is new and gets selected. An import that adds no new id leaves nothing
  // selected.
  const std::vector<ModRow> before = state.modRows;
  RunModAction({L"import", path}, L"",
               LocalizeText(L"The mod was installed. Enable it to use it."));
  for (size_t i = 0; i < state.modRows.size(); ++i) {
    const bool known = std::any_of(before.begin(), before.end(), [&](const ModRow& old) {
      return old.id == state.modRows[i].id;
    });
    if (known) continue;
    SendMessageW(state.window.modsList, LB_SETCURSEL, i, 0);
    ShowModDetails();
  }
}

}  // namespace tavo::launcher
