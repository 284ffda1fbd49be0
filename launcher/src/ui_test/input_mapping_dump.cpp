// The dump's input-mapping lines: the key and controller rows with their working bindings and
// captions, the captures that run, the controller status and the tab shown on the Controls page.
#include "app_state.h"
#include "ui_test/state_dump.h"

namespace tavo::launcher {
namespace {

constexpr int kTextChars = 4096;

void Line(std::wstring& text, const std::wstring& key, const std::wstring& value) {
  text += key + L"=" + value + L"\n";
}

std::wstring Flag(BOOL value) {
  return value ? L"1" : L"0";
}

std::wstring Text(HWND window) {
  return DumpWindowText(window, kTextChars);
}

// A negative keyCaptureRow means no capture. Any other value is used as an index without a check,
// so it must belong to the current rows.
void AppendKeyLines(std::wstring& text) {
  SettingsAppState& state = g_app_state;
  const std::vector<KeyInputEntry>& rows = state.model.keyInputs;
  const bool capturing = state.keyCaptureRow >= 0;
  Line(text, L"key_capture",
       capturing ? rows[static_cast<size_t>(state.keyCaptureRow)].id + L"." +
                       std::to_wstring(state.keyCaptureSlot)
                 : L"");
  Line(text, L"key_rows", std::to_wstring(rows.size()));
  size_t shown = 0;
  for (const KeyInputEntry& row : rows) {
    const TextPair& binding = state.editKeyBindings[row.id];
    // The first button stands for the whole row; the second button's visibility is not looked at.
    const BOOL visible = IsWindowVisible(row.keyButton);
    if (visible) ++shown;
    // The bindings come from the edited settings and the captions from the live windows, so a
    // caption that was not refreshed after an edit shows up within one line.
    Line(text, L"key." + row.id,
         binding.first + L"," + binding.second + L" caption=" + Text(row.keyButton) + L"|" +
             Text(row.secondKeyButton) + L" visible=" + Flag(visible) + L" action=" +
             Text(row.labelWindow));
  }
  Line(text, L"key_rows_shown", std::to_wstring(shown));
}

// Rows and physical buttons are both looked up in editPadBindings by id; only the rows have
// windows, so only they report a caption and visibility.
void AppendPadLines(std::wstring& text) {
  SettingsAppState& state = g_app_state;
  const std::vector<PadActionEntry>& rows = state.model.padActions;
  Line(text, L"pad_state", state.model.padState);
  Line(text, L"tab", state.window.controlsTab == kControllerTab ? L"controller" : L"keyboard");
  // The registration flag is written even when no capture runs: the line then reads "pad_capture=
  // raw_registered=0".
  Line(text, L"pad_capture",
       (state.padCaptureRow >= 0 ? rows[static_cast<size_t>(state.padCaptureRow)].id : L"") +
           L" raw_registered=" + Flag(state.padCapture.rawInputRegistered));
  Line(text, L"pad_status", Text(state.window.padStatus));
  size_t shown = 0;
  for (const PadActionEntry& row : rows) {
    const BOOL visible = IsWindowVisible(row.button);
    if (visible) ++shown;
    Line(text, L"pad." + row.id,
         state.editPadBindings[row.id] + L" caption=" + Text(row.button) + L" visible=" +
             Flag(visible) + L" action=" + Text(row.labelWindow));
  }
  for (const TextTriple& button : state.model.padButtons)
    Line(text, L"pad_map." + button.id, state.editPadBindings[button.id]);
  // Counts visible rows only, so it drops to 0 when the rows are hidden, while their pad lines are
  // still written.
  Line(text, L"pad_rows_shown", std::to_wstring(shown));
}

}  // namespace

// Adds to the end of the text and leaves what is already there, key lines first.
void AppendInputMappingLines(std::wstring& text) {
  AppendKeyLines(text);
  AppendPadLines(text);
}

}  // namespace tavo::launcher
