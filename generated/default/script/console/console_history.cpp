// The console's history of entered lines, stepped through with a cursor, and the completion of
// command names from the command table.
//
// The cursor runs from -1 to 11 as the steps below move it. A history position c names the
// 78-byte line at line 0 + 78 x c: -1 is the completion prefix, 10 the byte after line 9; only
// lines 0..9 are ever returned, and a cursor outside -1..10 (a corrupted one) names no line.
#include <string>

#include "script/console/console_api.h"
#include "script/console/console_internal.h"

namespace tavo::script::console {

namespace {

constexpr int32_t kPrefixPosition = -1;
constexpr int32_t kAfterHistoryPosition = static_cast<int32_t>(kHistoryLines);
constexpr int32_t kLastLine = static_cast<int32_t>(kHistoryLines) - 1;

// The cursor moved by one, wrapping at 32 bits as the guest's addition does.
int32_t Step(int32_t cursor, int32_t by) {
  return static_cast<int32_t>(static_cast<uint32_t>(cursor) + static_cast<uint32_t>(by));
}

bool IsLine(int32_t position) {
  return position >= 0 && position <= kLastLine;
}

// The first byte at a history position (0 for a position that names nothing).
uint8_t FirstByteAt(int32_t position) {
  const ConsoleState& state = State();
  if (IsLine(position)) return state.history[position][0];
  if (position == kPrefixPosition) return state.completion_prefix[0];
  if (position == kAfterHistoryPosition) return state.after_history;
  return 0;
}

bool IsEmptyAt(int32_t position) {
  return FirstByteAt(position) == 0;
}

// The cursor after the last non-empty line of the ones examined from `first` down to line 1
// (first = 10 examines the byte after line 9 first); 1 when all are empty.
int32_t CursorAfterLastLine(int32_t first) {
  for (int32_t k = first; k >= 1; --k) {
    if (!IsEmptyAt(k)) return k + 1;
  }
  return 1;
}

}  // namespace

uint32_t EmptyTextAddress() {
  const uint32_t text = *kEmptyText;
  return text != 0 ? text : kEmptyTextFallback.address();
}

void ClearConsoleHistory() {
  vdk::guest::Enter<"ClearConsoleHistory">();
  for (Line& line : State().history)
    line[0] = 0;
}

void AddConsoleHistory(uint32_t text) {
  vdk::guest::Enter<"AddConsoleHistory">();
  ConsoleState& state = State();
  state.history_cursor = 0;
  for (uint32_t k = kHistoryLines - 1; k >= 2; --k) {
    CopyLine(state.history[k], AddressOf(state.history[k - 1]));
  }
  CopyLine(state.history[1], text);
}

uint32_t NextConsoleHistoryLine() {
  vdk::guest::Enter<"NextConsoleHistoryLine">();
  ConsoleState& state = State();
  const int32_t cursor = state.history_cursor;
  const int32_t c = cursor == kAfterHistoryPosition ? 0 : Step(cursor, 1);
  state.history_cursor = c;
  if (!IsLine(c) || IsEmptyAt(c)) {
    state.history_cursor = 0;
    return EmptyTextAddress();
  }
  if (c == kLastLine) state.history_cursor = -1;
  return AddressOf(state.history[c]);
}

uint32_t PreviousConsoleHistoryLine() {
  vdk::guest::Enter<"PreviousConsoleHistoryLine">();
  ConsoleState& state = State();
  uint32_t result = EmptyTextAddress();
  const int32_t cursor = state.history_cursor;
  const int32_t c = cursor == kPrefixPosition ? kLastLine : Step(cursor, -1);
  state.history_cursor = c;
  if (IsEmptyAt(c)) {
    state.history_cursor = CursorAfterLastLine(kLastLine);
    return result;
  }
  if (IsLine(c)) result = AddressOf(state.history[c]);
  if (c == 0) state.history_cursor = CursorAfterLastLine(kAfterHistoryPosition);
  return result;
}

void CompleteConsoleCommand() {
  vdk::guest::Enter<"CompleteConsoleCommand">();
  ConsoleState& state = State();
  const std::string prefix = ReadLine(AddressOf(state.completion_prefix));
  bool found = false;
  bool passed = false;
  uint32_t current = state.completion_cursor;
  if (current == 0) {
    current = input::kInputBlock->commands;
    state.completion_cursor = current;
    passed = true;
  }
  ForEachCommand([&](uint32_t command) {
    if (passed && !found) {
      const uint32_t name = Command(command).typed_name;
      if (name != 0 && vdk::guest::ReadString(name, prefix.size()) == prefix) {
        CopyLine(state.edit_line, name);
        state.completion_cursor = command;
        found = true;
      }
    }
    if (command == current) passed = true;
  });
  if (!found) {
    state.completion_cursor = 0;
    WriteLine(state.edit_line, prefix);
  }
}

}  // namespace tavo::script::console
