// A submitted console line: normalised, split into the command name, the argument text and up
// to ten argument words, and matched against the command table by typed name; and the accessors
// game code reads the result with.
#include <string>
#include <string_view>

#include <vdk/guest/be.h>

#include "script/console/console_api.h"
#include "script/console/console_internal.h"

namespace tavo::script::console {

namespace {

// Only ASCII letters and the space character are treated; tabs and other bytes pass through. With
// runs of spaces cut to one and none at the ends, each remaining space separates two words, which
// the parsing below depends on: "  give  ammo 5 " becomes "GIVE AMMO 5".
std::string Normalised(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  size_t first = 0;
  while (first < text.size() && text[first] == ' ')
    ++first;
  text.erase(0, first);
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  std::string out;
  for (const char c : text) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

// The text up to its first space (all of it when it has none).
std::string_view FirstWord(std::string_view text) {
  return text.substr(0, text.find(' '));
}

// A cell address of 0 means the caller does not want that value.
void PutInt(uint32_t cell, uint32_t value) {
  if (cell != 0) vdk::guest::At<vdk::be_u32>(cell) = value;
}

}  // namespace

// Rewrites the buffer in place. The result is never longer than what was read, so it fits the same
// 78 bytes.
void NormaliseConsoleLine(uint32_t text) {
  vdk::guest::Enter<"NormaliseConsoleLine">();
  vdk::guest::WriteString(text, Normalised(ReadLine(text)), kLineSize);
}

// Has to run before InvokeConsoleCommand and the argument accessors, which read only what it
// leaves in the parse record. "GIVE AMMO 5" gives the name GIVE, the argument text "AMMO 5", the
// words AMMO and 5, and a count of 2.
void ParseConsoleLine() {
  vdk::guest::Enter<"ParseConsoleLine">();
  ConsoleState& state = State();
  ConsoleParse& parse = Parse();
  NormaliseConsoleLine(AddressOf(state.command_line));
  const std::string line = ReadLine(AddressOf(state.command_line));
  WriteLine(parse.command_name, std::string(FirstWord(line)));
  const size_t first_space = line.find(' ');
  if (first_space != std::string::npos)
    WriteLine(parse.argument_text, line.substr(first_space + 1));
  uint32_t count = 0;
  // Words past the tenth get no slot and are not counted, but they stay in the argument text.
  // Slots from the count upward keep what they held, so readers must check the count first.
  for (size_t space = first_space; space != std::string::npos && count < kArgumentWords;
       space = line.find(' ', space + 1)) {
    const std::string_view rest = std::string_view(line).substr(space + 1);
    WriteLine(parse.arguments[count], std::string(FirstWord(rest)));
    ++count;
  }
  parse.argument_count = static_cast<uint8_t>(count);
}

// Runs no command itself: it marks the matching entry, and game code polls the mark through
// IsConsoleCommandInvoked. The walk does not stop at a match, so when entries share a typed name
// the last one decides the result.
int32_t InvokeConsoleCommand() {
  vdk::guest::Enter<"InvokeConsoleCommand">();
  const std::string name = ReadLine(AddressOf(Parse().command_name));
  const uint8_t count = Parse().argument_count;
  int32_t result = kCommandNotFound;
  ForEachCommand([&](uint32_t address) {
    ConsoleCommand& command = Command(address);
    const uint32_t typed = command.typed_name;
    // A typed name longer than a line never equals one.
    if (typed == 0 || vdk::guest::ReadString(typed, kLineSize) != name) return;
    // Both bounds are inclusive: a minimum of 1 and a maximum of 2 accept one or two words.
    if (count < command.min_arguments || count > command.max_arguments) {
      result = kCommandBadArguments;
    } else {
      command.invoked = 1;
      result = kCommandInvoked;
    }
  });
  return result;
}

// Reading leaves the mark set, so repeated calls agree until ConsoleKeyInput clears it.
uint32_t IsConsoleCommandInvoked(uint32_t command) {
  vdk::guest::Enter<"IsConsoleCommandInvoked">();
  return command != 0 && Command(command).invoked != 0;
}

uint32_t GetConsoleCommandCount() {
  vdk::guest::Enter<"GetConsoleCommandCount">();
  return input::kInputBlock->command_count;
}

// The last four parameters are addresses of cells to fill. An index past the table still fills
// them, with the empty text and zeros.
void GetConsoleCommandInfo(uint32_t index, uint32_t typed_name, uint32_t min_arguments,
                           uint32_t max_arguments, uint32_t info) {
  vdk::guest::Enter<"GetConsoleCommandInfo">();
  const input::InputBlock& block = *input::kInputBlock;
  if (index >= block.command_count) {
    PutInt(typed_name, EmptyTextAddress());
    PutInt(min_arguments, 0);
    PutInt(max_arguments, 0);
    PutInt(info, EmptyTextAddress());
    return;
  }
  // Entries are 16 bytes, so index 3 lies 48 bytes into the table.
  const ConsoleCommand& command =
      Command(block.commands + index * static_cast<uint32_t>(sizeof(ConsoleCommand)));
  PutInt(typed_name, command.typed_name);
  PutInt(min_arguments, command.min_arguments);
  PutInt(max_arguments, command.max_arguments);
  PutInt(info, command.info);
}

// The address of the live buffer, not a copy: the next parse changes the text behind it.
uint32_t GetConsoleCommandName() {
  vdk::guest::Enter<"GetConsoleCommandName">();
  return AddressOf(Parse().command_name);
}

uint32_t GetConsoleArgumentText() {
  vdk::guest::Enter<"GetConsoleArgumentText">();
  return AddressOf(Parse().argument_text);
}

// Skips the given number of words and returns an address inside the argument text itself. For
// "AMMO 5 X", word 0 gives the whole text, word 1 gives "5 X" (offset 5), and word 3 gives the
// empty text.
uint32_t GetConsoleArgumentTail(uint32_t word) {
  vdk::guest::Enter<"GetConsoleArgumentTail">();
  const uint32_t text = AddressOf(Parse().argument_text);
  const std::string arguments = ReadLine(text);
  size_t at = 0;
  for (uint32_t n = 0; n < word; ++n) {
    const size_t space = arguments.find(' ', at);
    if (space == std::string::npos) return EmptyTextAddress();
    at = space + 1;
  }
  return text + static_cast<uint32_t>(at);
}

uint32_t GetConsoleArgument(uint32_t index) {
  vdk::guest::Enter<"GetConsoleArgument">();
  const ConsoleParse& parse = Parse();
  // The second test keeps the index inside the array whatever the count byte holds.
  if (index >= parse.argument_count || index >= kArgumentWords) return EmptyTextAddress();
  return AddressOf(parse.arguments[index]);
}

uint8_t GetConsoleArgumentCount() {
  vdk::guest::Enter<"GetConsoleArgumentCount">();
  return Parse().argument_count;
}

}  // namespace tavo::script::console
