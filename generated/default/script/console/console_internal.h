// What the console's files share: its records at their addresses, bounded line copies and the
// walk over the command table.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>

#include "script/console/console_records.h"

namespace tavo::script::console {

inline ConsoleState& State() {
  return *kConsoleState;
}
inline ConsoleParse& Parse() {
  return *kConsoleParse;
}

inline uint32_t AddressOf(const Line& line) {
  return vdk::guest::AddressOf(&line[0]);
}

// The text at the address as a console line: up to its NUL or its 77th character.
inline std::string ReadLine(uint32_t text) {
  return vdk::guest::ReadString(text, kMaxLineLength);
}
// Writes the text (cut to 77 characters) and its NUL into a line buffer.
inline void WriteLine(const Line& line, const std::string& text) {
  vdk::guest::WriteString(AddressOf(line), text, kLineSize);
}
inline void CopyLine(const Line& to, uint32_t from) {
  WriteLine(to, ReadLine(from));
}

// Calls visit(address of entry i) for every entry of the command table, the count read again
// before each one (at most kMaxConsoleCommands).
template <typename Visit>
void ForEachCommand(Visit&& visit) {
  const input::InputBlock& block = *input::kInputBlock;
  for (uint32_t i = 0; i < block.command_count && i < kMaxConsoleCommands; ++i) {
    visit(block.commands + i * static_cast<uint32_t>(sizeof(ConsoleCommand)));
  }
}

inline ConsoleCommand& Command(uint32_t address) {
  return vdk::guest::At<ConsoleCommand>(address);
}

}  // namespace tavo::script::console
