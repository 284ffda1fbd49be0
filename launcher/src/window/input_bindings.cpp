/*
 * Keeps the edited key and controller bindings in g_app_state in step with the rows that show
 * them. Changes are written to the edit maps first and then pass through MarkUnsaved or
 * ControllerBindingsChanged, which set the unsaved flag, update the Save button, redraw the rows
 * and show the status text. The layout defaults serve both to fill the key map and to tell whether
 * the user has changed it.
 */
#include "window/input_bindings.h"

#include "app_state.h"
#include "keyboard_layouts.h"
#include "localized_text.h"
#include "window/key_names.h"
#include "window/main_window.h"
#include "window/pad_capture.h"

namespace tavo::launcher {
namespace {

// Save stays disabled for an installation that is not "ok", even when there are changes.
void EnableSaveWhenUsable() {
  const SettingsAppState& state = g_app_state;
  EnableWindow(state.window.saveButton, state.model.installState == L"ok");
}

}  // namespace

void RefreshKeyRows() {
  SettingsAppState& state = g_app_state;
  const std::wstring prompt = LocalizeText(L"Press a key or mouse button...");
  for (size_t i = 0; i < state.model.keyInputs.size(); ++i) {
    const KeyInputEntry& row = state.model.keyInputs[i];
    const TextPair& binding = state.editKeyBindings[row.id];
    // keyCaptureRow is an index into keyInputs, so -1 matches no row and no prompt is shown.
    const bool captured = static_cast<int>(i) == state.keyCaptureRow;
    const std::wstring first =
        captured && state.keyCaptureSlot == 0 ? prompt : KeyDisplayName(binding.first);
    const std::wstring second =
        captured && state.keyCaptureSlot == 1 ? prompt : KeyDisplayName(binding.second);
    SetWindowTextW(row.keyButton, LocalizeText(first).c_str());
    SetWindowTextW(row.secondKeyButton, LocalizeText(second).c_str());
  }
  for (size_t j = 0; j < state.model.keyLayouts.size(); ++j) {
    // The position in keyLayouts is also the combo index; ChangeKeyboardLayout relies on the same
    // match. An unknown layout leaves the selection as it is.
    if (state.model.keyLayouts[j].id == state.editKeyboardLayout)
      SendMessageW(state.window.layoutCombo, CB_SETCURSEL, j, 0);
  }
}

bool KeyboardDiffersFromLayout() {
  SettingsAppState& state = g_app_state;
  const KeyLayoutEntry* layout = FindKeyboardLayout(state.editKeyboardLayout);
  // With no defaults to compare against, any key row counts as changed, so a switch of layout asks
  // first.
  if (layout == nullptr) return !state.model.keyInputs.empty();
  for (const KeyInputEntry& row : state.model.keyInputs) {
    const auto found = layout->defaults.find(row.id);
    if (found == layout->defaults.end()) return true;
    if (!(state.editKeyBindings[row.id] == found->second)) return true;
  }
  return false;
}

// The id is looked up before anything is changed, so an unknown one leaves a running capture and
// all bindings alone.
void ApplyKeyboardLayout(const std::wstring& id, const std::wstring& status_text) {
  SettingsAppState& state = g_app_state;
  const KeyLayoutEntry* layout = FindKeyboardLayout(id);
  if (layout == nullptr) return;
  if (state.keyCaptureRow >= 0) {
    state.keyCaptureRow = -1;
    RefreshKeyRows();
  }
  state.editKeyboardLayout = id;
  for (const KeyInputEntry& row : state.model.keyInputs) {
    const auto found = layout->defaults.find(row.id);
    // A row for which the layout has no default is cleared, so no key of the previous layout stays
    // behind.
    state.editKeyBindings[row.id] = found == layout->defaults.end() ? TextPair() : found->second;
  }
  MarkUnsaved(status_text);
}

bool ControllerUsesDefaults() {
  SettingsAppState& state = g_app_state;
  for (const TextTriple& button : state.model.padButtons) {
    if (state.editPadBindings[button.id] != button.id) return false;
  }
  return true;
}

std::wstring ActionDisplayName(const KeyInputEntry& row) {
  std::wstring name = LocalizeText(row.label);
  // Without a ';' or '.' find_first_of gives npos, and substr then keeps the whole label. "Jump;
  // climb" is cut to "Jump".
  name = name.substr(0, name.find_first_of(L";."));
  return name + L" (" + LocalizeText(row.text) + L")";
}

// The message must already be localized; only the added ending is translated here.
void MarkUnsaved(const std::wstring& message) {
  g_app_state.unsavedChanges = true;
  EnableSaveWhenUsable();
  RefreshKeyRows();
  SetStatusText(message + LocalizeText(L" Unsaved changes."), false);
}

void ControllerBindingsChanged(const std::wstring& text) {
  g_app_state.unsavedChanges = true;
  EnableSaveWhenUsable();
  RefreshPadRows();
  SetStatusText(text + LocalizeText(L" Unsaved changes."), false);
}

}  // namespace tavo::launcher
