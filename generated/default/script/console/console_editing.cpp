// The console's keyboard step and edit line: typed characters the console accepts are appended
// in upper case; a toggle control can claim the step instead.
#include <string>

#include "script/console/console_api.h"
#include "script/console/console_internal.h"
#include "script/input/controls_api.h"
#include "script/input/input_api.h"

namespace tavo::script::console {

namespace {

void ToUpper(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

}  // namespace

// Returns kConsoleToggled when the toggle control claims the step and 0 otherwise, whether or not
// a character was added.
uint32_t ConsoleKeyInput() {
  vdk::guest::Enter<"ConsoleKeyInput">();
  const input::InputSourceRecord& keyboard = input::kInputBlock->sources[input::kKeyboardSource];
  if (keyboard.kind != input::kSourceActive || keyboard.device == 0) return 0;
  const uint32_t updated =
      input::RunDeviceUpdate(vdk::GuestPtr<input::InputDevice>(keyboard.device), 0);
  // Only the low 16 bits count as an update. Leaving here keeps the invoked marks for game code
  // still polling them.
  if ((updated & 0xFFFF) == 0) return 0;
  ForEachCommand([](uint32_t command) { Command(command).invoked = 0; });
  ConsoleState& state = State();
  const uint32_t toggle = state.toggle_control;
  // Tested before the character is read, so a key that toggles the console is not also typed into
  // the line.
  if (toggle != 0 && static_cast<uint8_t>(input::EvaluateControl(toggle)) == 1) {
    return kConsoleToggled;
  }
  // The value is sign-extended, so a byte of 0x80 or above arrives negative; only 0 means nothing
  // was accepted.
  const int32_t c = IsTypedCharInSet(*kConsoleCharSet);
  if (c == 0) return 0;
  // A cursor of 0 makes the next completion search start again at the first table entry.
  state.completion_cursor = 0;
  state.completion_prefix[0] = kPrefixNotFilled;
  std::string line = ReadLine(AddressOf(state.edit_line));
  if (line.size() < kMaxLineLength) {  // a full line ignores further characters
    line.push_back(static_cast<char>(c));
    ToUpper(line);
    WriteLine(state.edit_line, line);
  }
  return 0;
}

// A zero first byte is enough to empty a line. The parse results and the commands' invoked marks
// are left alone.
void ResetConsole() {
  vdk::guest::Enter<"ResetConsole">();
  ConsoleState& state = State();
  state.completion_prefix[0] = kPrefixNotFilled;
  state.command_line[0] = 0;
  state.edit_line[0] = 0;
  state.history_cursor = 0;
  state.completion_cursor = 0;
  state.toggle_control = 0;
  state.aux_word = 0;
  for (Line& line : state.history)
    line[0] = 0;
}

// A control of 0 turns the toggle test off; ResetConsole does the same, so the control must be set
// again after it.
void SetConsoleToggleControl(uint32_t control) {
  vdk::guest::Enter<"SetConsoleToggleControl">();
  State().toggle_control = control;
}

void SetConsoleAuxWord(uint32_t word) {
  vdk::guest::Enter<"SetConsoleAuxWord">();
  State().aux_word = word;
}

uint32_t GetConsoleEditLine() {
  vdk::guest::Enter<"GetConsoleEditLine">();
  return AddressOf(State().edit_line);
}

// ParseConsoleLine normalises this buffer in place, so after a parse it reads back in upper case
// with single spaces.
uint32_t GetConsoleCommandLine() {
  vdk::guest::Enter<"GetConsoleCommandLine">();
  return AddressOf(State().command_line);
}

}  // namespace tavo::script::console
