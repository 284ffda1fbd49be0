#include "window/input_bindings.h"

#include "app_state.h"
#include "keyboard_layouts.h"
#include "localized_text.h"
#include "window/main_window.h"

namespace tavo::launcher {
namespace {

void EnableSaveWhenUsable() {
  const SettingsAppState& state = g_app_state;
  EnableWindow(state.window.saveButton, state.model.installState == L"ok");
}

// The label of the controller button a binding names; the name itself when it is unknown.
std::wstring PadButtonLabel(const std::wstring& name) {
  if (name.empty()) return L"-";
  for (const TextTriple& button : g_app_state.model.padButtons) {
    if (button.id == name) return LocalizeText(button.name);
  }
  return name;
}

}  // namespace

std::wstring KeyDisplayName(const std::wstring& name) {
  if (name.empty()) return L"-";
  for (const KeyNameEntry& key : g_app_state.model.keyNames) {
    if (key.id == name) return LocalizeText(key.name);
  }
  return name;
}

void RefreshKeyRows() {
  SettingsAppState& state = g_app_state;
  const std::wstring prompt = LocalizeText(L"Press a key or mouse button...");
  for (size_t i = 0; i < state.model.keyInputs.size(); ++i) {
    const KeyInputEntry& row = state.model.keyInputs[i];
    const TextPair& binding = state.editKeyBindings[row.id];
    const bool captured = static_cast<int>(i) == state.keyCaptureRow;
    const std::wstring first =
        captured && state.keyCaptureSlot == 0 ? prompt : KeyDisplayName(binding.first);
    const std::wstring second =
        captured && state.keyCaptureSlot == 1 ? prompt : KeyDisplayName(binding.second);
    SetWindowTextW(row.keyButton, LocalizeText(first).c_str());
    SetWindowTextW(row.secondKeyButton, LocalizeText(second).c_str());
  }
  for (size_t j = 0; j < state.model.keyLayouts.size(); ++j) {
    if (state.model.keyLayouts[j].id == state.editKeyboardLayout)
      SendMessageW(state.window.layoutCombo, CB_SETCURSEL, j, 0);
  }
}

void RefreshPadRows() {
  SettingsAppState& state = g_app_state;
  for (const PadActionEntry& row : state.model.padActions)
    SetWindowTextW(row.button, PadButtonLabel(state.editPadBindings[row.id]).c_str());
}

bool KeyboardDiffersFromLayout() {
  SettingsAppState& state = g_app_state;
  const KeyLayoutEntry* layout = FindKeyboardLayout(state.editKeyboardLayout);
  if (layout == nullptr) return !state.model.keyInputs.empty();
  for (const KeyInputEntry& row : state.model.keyInputs) {
    const auto found = layout->defaults.find(row.id);
    if (found == layout->defaults.end()) return true;
    if (!(state.editKeyBindings[row.id] == found->second)) return true;
  }
  return false;
}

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

// Capture of keys and controller input is not part of this build: no message is consumed, and a
// capture only marks its row so the row shows the prompt until it is cancelled.
bool HandleCaptureMessage(const MSG& /*message*/) {
  return false;
}

void StartKeyCapture(int row, int slot) {
  SettingsAppState& state = g_app_state;
  if (row < 0 || row >= static_cast<int>(state.model.keyInputs.size())) return;
  state.keyCaptureRow = row;
  state.keyCaptureSlot = slot;
  RefreshKeyRows();
}

void ClearKeyBinding(int /*row*/, int /*slot*/) {}

void StartPadCapture(int row) {
  SettingsAppState& state = g_app_state;
  if (row < 0 || row >= static_cast<int>(state.model.padActions.size())) return;
  state.padCaptureRow = row;
  RefreshPadRows();
  UpdateCaptureTimers();
}

void EndPadCapture(const std::wstring& text, bool is_error) {
  SettingsAppState& state = g_app_state;
  if (state.padCaptureRow < 0) return;
  state.padCaptureRow = -1;
  RefreshPadRows();
  UpdateCaptureTimers();
  if (!text.empty()) SetStatusText(text, is_error);
}

void DetectControllers() {}

void PadCapturePoll() {}

}  // namespace tavo::launcher
