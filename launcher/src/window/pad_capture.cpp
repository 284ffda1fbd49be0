/*
 * Turns one physical controller input into the binding of one controller row. StartPadCapture puts
 * the waiting row into padCaptureRow; poll ticks and device readings then work against it until
 * ApplyPadInput accepts an input of the row's kind or EndPadCapture stops the capture.
 * padCaptureRow is the state they share: -1 means no capture runs, and code that has just passed
 * on an input must look at it again before going on. Results go into editPadBindings, which maps
 * an action's id to an input name, and are announced through ControllerBindingsChanged.
 */
#include "window/pad_capture.h"

#include "app_state.h"
#include "input/hid_pads.h"
#include "localized_text.h"
#include "window/input_bindings.h"
#include "window/main_window.h"
#include "window/pad_devices.h"

namespace tavo::launcher {
namespace {

constexpr uint64_t kCaptureTimeoutMs = 10000;
// Spaces out the controller searches so that a poll tick does not have to search each time; a
// disconnection can go unnoticed for about this long.
constexpr uint64_t kRedetectMs = 250;

// False for -1, so padCaptureRow can be passed in as it is when no capture runs.
bool IsPadRow(int row) {
  return row >= 0 && row < static_cast<int>(g_app_state.model.padActions.size());
}

// A kind other than stick or trigger, the empty one included, gets the button prompt.
std::wstring CapturePrompt(const std::wstring& kind) {
  if (kind == L"stick") return LocalizeText(L"Move a stick...");
  if (kind == L"trigger") return LocalizeText(L"Pull a trigger...");
  return LocalizeText(L"Press a button...");
}

std::wstring CaptureStatus(const std::wstring& kind, const std::wstring& action) {
  const wchar_t* prompt = kind == L"stick" ? L"Move the stick to use for {action}. Esc cancels."
                          : kind == L"trigger"
                              ? L"Pull the trigger to use for {action}. Esc cancels."
                              : L"Press the controller button to use for {action}. Esc cancels.";
  return ExpandPlaceholders(prompt, {{L"action", action}});
}

// Binds `name` to the row's key; the input that `name` served before gets the row's old input.
void AssignPadInput(int row, const std::wstring& name) {
  SettingsAppState& state = g_app_state;
  // Ends the capture before anything can return, so timers and raw input are released on each path
  // below. The empty message leaves the status line to this function, and `row` is a copy that the
  // reset of padCaptureRow does not touch.
  EndPadCapture(L"", false);
  if (!IsPadRow(row) || FindPadButton(name) == nullptr) return;
  const PadActionEntry& entry = state.model.padActions[static_cast<size_t>(row)];
  const std::wstring action = LocalizeText(entry.label);
  // A copy, because the entry is overwritten below while the swap and the message still need the
  // old input.
  const std::wstring old = state.editPadBindings[entry.id];
  // Returns before ControllerBindingsChanged, so choosing the same input again does not count as a
  // change.
  if (old == name) {
    SetStatusText(ExpandPlaceholders(L"{key} is already assigned to {action}.",
                                     {{L"key", PadButtonLabel(name)}, {L"action", action}}),
                  false);
    return;
  }
  // The swap: if row A has left_trigger, row B has right_trigger and right_trigger is captured for
  // A, the loop gives B left_trigger and the assignment after it gives A right_trigger.
  std::wstring other_key;
  for (auto& [key, value] : state.editPadBindings) {
    if (key == entry.id || value != name) continue;
    value = old;
    other_key = key;
  }
  state.editPadBindings[entry.id] = name;

  // Stays empty when no other binding held the input or its owner has no row in padActions. The
  // message then speaks of the two inputs instead of naming an action.
  std::wstring other;
  for (const PadActionEntry& candidate : state.model.padActions) {
    if (candidate.id == other_key) {
      other = LocalizeText(candidate.label);
      break;
    }
  }
  const std::vector<PlaceholderPair> pairs = {{L"key", PadButtonLabel(name)},
                                              {L"action", action},
                                              {L"other", other},
                                              {L"old", PadButtonLabel(old)}};
  ControllerBindingsChanged(ExpandPlaceholders(
      other.empty() ? L"{key} assigned to {action}. {old} now does what {key} did."
                    : L"{key} assigned to {action}. {other} moved to {old}.",
      pairs));
}

}  // namespace

// The pointer leads into the model's padButtons, so it must not be kept across a change of that
// list.
const TextTriple* FindPadButton(const std::wstring& name) {
  for (const TextTriple& button : g_app_state.model.padButtons) {
    if (button.id == name) return &button;
  }
  return nullptr;
}

// Takes action ids as well as captured names: a binding's id is itself an input name, so its
// record tells which kind of input the row accepts.
std::wstring PadButtonKind(const std::wstring& name) {
  const TextTriple* button = FindPadButton(name);
  return button == nullptr ? std::wstring() : button->text;
}

std::wstring PadButtonLabel(const std::wstring& name) {
  const TextTriple* button = FindPadButton(name);
  return button == nullptr ? name : LocalizeText(button->name);
}

void RefreshPadRows() {
  SettingsAppState& state = g_app_state;
  for (size_t i = 0; i < state.model.padActions.size(); ++i) {
    const PadActionEntry& row = state.model.padActions[i];
    // Outside a capture padCaptureRow is -1 and matches no index, so the rows show their bindings.
    const std::wstring text = static_cast<int>(i) == state.padCaptureRow
                                  ? CapturePrompt(PadButtonKind(row.id))
                                  : PadButtonLabel(state.editPadBindings[row.id]);
    SetWindowTextW(row.button, text.c_str());
  }
}

void StartPadCapture(int row) {
  SettingsAppState& state = g_app_state;
  PadCaptureDetails& capture = state.padCapture;
  if (!IsPadRow(row)) return;
  // Searches again now, because connectedPads may date from an earlier search.
  DetectControllers();
  if (capture.connectedPads.empty()) {
    SetStatusText(
        LocalizeText(L"No controller found. Connect a controller, then choose the action again."),
        true);
    return;
  }
  // Called while a capture runs, this moves it to the new row with a new deadline, and the raw
  // input registration is kept. The row must be set before RefreshPadRows, which chooses the
  // prompt by it.
  state.padCaptureRow = row;
  capture.deadline = PadCaptureNow() + kCaptureTimeoutMs;
  capture.redetectTime = PadCaptureNow() + kRedetectMs;
  // Without old readings, the next one of each device is a baseline, so a button already held down
  // at the start is not taken for a press.
  capture.devices.clear();
  if (!state.uiTestRunning && !capture.rawInputRegistered) {
    RegisterPadRawInput(state.window.mainWindow);
    capture.rawInputRegistered = true;
  }
  UpdateCaptureTimers();
  RefreshPadRows();
  const PadActionEntry& entry = state.model.padActions[static_cast<size_t>(row)];
  SetFocus(entry.button);
  SetStatusText(CaptureStatus(PadButtonKind(entry.id), LocalizeText(entry.label)), false);
}

void EndPadCapture(const std::wstring& message, bool is_error) {
  SettingsAppState& state = g_app_state;
  PadCaptureDetails& capture = state.padCapture;
  if (state.padCaptureRow < 0) return;
  // Reset before the rest: RefreshPadRows then writes the binding instead of the prompt, the
  // device loops stop, and a second call returns at the check above.
  state.padCaptureRow = -1;
  capture.devices.clear();
  if (!state.uiTestRunning && capture.rawInputRegistered) {
    UnregisterPadRawInput();
    capture.rawInputRegistered = false;
  }
  UpdateCaptureTimers();
  RefreshPadRows();
  if (state.uiTestRunning) state.uiTestEvents.push_back(L"pad capture end");
  if (!message.empty()) SetStatusText(message, is_error);
}

void PadCapturePoll() {
  SettingsAppState& state = g_app_state;
  PadCaptureDetails& capture = state.padCapture;
  if (state.padCaptureRow < 0) return;
  if (!state.uiTestRunning && GetForegroundWindow() != state.window.mainWindow) {
    EndPadCapture(LocalizeText(L"Controller not changed: the window lost focus."), false);
    return;
  }
  // The deadline is set once at the start, and a rejected input does not extend it. A capture
  // begun at tick 50000 ends at the first poll from 60000 on.
  if (PadCaptureNow() >= capture.deadline) {
    EndPadCapture(LocalizeText(L"No controller button was pressed. Nothing changed."), false);
    return;
  }
  if (!state.uiTestRunning) {
    PollXInputPads();
    // One of the slots may have delivered an accepted input and ended the capture.
    if (state.padCaptureRow < 0) return;
  }
  if (PadCaptureNow() < capture.redetectTime) return;
  // Counted from now and not from the missed time, so a late tick does not bring several searches
  // in a row.
  capture.redetectTime = PadCaptureNow() + kRedetectMs;
  DetectControllers();
  if (capture.connectedPads.empty()) {
    EndPadCapture(LocalizeText(L"The controller was disconnected. Nothing changed."), true);
  }
}

void ApplyPadInput(const std::wstring& name) {
  SettingsAppState& state = g_app_state;
  const int row = state.padCaptureRow;
  if (!IsPadRow(row)) return;
  if (state.uiTestRunning) state.uiTestEvents.push_back(L"pad press " + name);
  const PadActionEntry& entry = state.model.padActions[static_cast<size_t>(row)];
  const std::wstring row_kind = PadButtonKind(entry.id);
  const std::wstring input_kind = PadButtonKind(name);
  const std::wstring action = LocalizeText(entry.label);
  // Refused inputs leave the capture running, here and in the branches below, so the user can try
  // again until the deadline.
  if (input_kind.empty()) {
    SetStatusText(
        LocalizeText(L"The game does not use that button. Press another, or Esc to cancel."), true);
  } else if (input_kind == row_kind) {
    AssignPadInput(row, name);
  } else if (row_kind == L"stick") {
    SetStatusText(ExpandPlaceholders(L"{action} needs a stick: move the left or the right stick, "
                                     L"or press Esc to cancel.",
                                     {{L"action", action}}),
                  true);
  } else if (row_kind == L"trigger") {
    SetStatusText(ExpandPlaceholders(L"{action} needs a trigger: pull LT / L2 or RT / R2, or "
                                     L"press Esc to cancel.",
                                     {{L"action", action}}),
                  true);
  } else if (input_kind == L"stick" && row_kind == L"button") {
    // A stick moved while a button is wanted: ignored without a word.
  } else {
    // Reached, for example, when right_trigger is pulled for a row of kind button.
    SetStatusText(LocalizeText(L"Triggers keep their analog actions (Lock on, Photo mode). Press a "
                               L"button, or Esc to cancel."),
                  true);
  }
}

HWND PadCaptureButton() {
  const SettingsAppState& state = g_app_state;
  if (!IsPadRow(state.padCaptureRow)) return nullptr;
  return state.model.padActions[static_cast<size_t>(state.padCaptureRow)].button;
}

uint64_t PadCaptureNow() {
  // The deadline and redetectTime are set and compared in this clock, so a UI test can move them
  // on without waiting. Mixing in another clock would break both.
  const SettingsAppState& state = g_app_state;
  return state.uiTestRunning ? state.padCapture.uiTestClock : GetTickCount64();
}

}  // namespace tavo::launcher
