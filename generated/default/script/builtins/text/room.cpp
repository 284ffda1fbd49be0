// Texts written over a script's texts, within their room (text/room.h).
#include "script/builtins/text/room.h"

#include <string>

#include <vdk/guest/strings.h>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

uint32_t ScriptTextLength(uint32_t text) {
  if (text == 0) return 0;
  uint32_t length = 0;
  while (length < kMaxScriptTextLength && vdk::guest::At<vdk::be_u8>(text + length) != 0)
    ++length;
  return length;
}

uint32_t ScriptTextRoom(uint32_t text) {
  if (text == 0) return 0;
  const uint32_t used = ScriptTextLength(text) + 1;
  // The engine allocator hands out whole words: a text that starts a block of its own (word
  // aligned) owns the rest of the word holding its zero.
  return (text & 3) == 0 ? (used + 3) & ~uint32_t{3} : used;
}

bool ScriptTextHolds(uint32_t destination, uint32_t length) {
  return length < ScriptTextRoom(destination);
}

bool WriteScriptText(uint32_t destination, std::string_view text) {
  if (destination == 0) return false;
  const uint32_t room = ScriptTextRoom(destination);
  const bool cut = text.size() >= room;
  if (cut) interpreter::kReportScriptError(interpreter::kErrorTextDoesNotFit, 0);
  vdk::guest::WriteString(destination, text, room);
  return cut;
}

bool CopyScriptText(uint32_t destination, uint32_t source) {
  if (destination == 0 || source == 0) return false;
  // One character past the room tells a text that does not fit.
  const std::string text = vdk::guest::ReadString(source, ScriptTextRoom(destination));
  return WriteScriptText(destination, text);
}

}  // namespace tavo::script::builtins
