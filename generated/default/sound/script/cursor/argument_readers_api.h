// Typed argument readers: each takes the next stored argument of a run and gives its value in the
// reader's type, or the reader's default when the argument cannot be used. The read position
// always passes the argument (an argument of a kind the reader does not take counts as 8 bytes).
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/script/cursor/cursor_api.h"

namespace tavo::sound::script {

// Defaults: integer 0, float 0.0, text the empty text, handle 0, byte 32, truth value 0,
// 16-bit 0, sound id the invalid id.
inline constexpr uint8_t kScriptByteDefault = 32;

// The integer and truth readers are inline for the common arguments (an inline constant, a data
// place); the Taken forms read any argument already taken with TakeScriptArg.
int32_t ReadTakenArgInt(CursorPtr cursor, const ScriptArgHeader& arg);
uint8_t ReadTakenArgBool(CursorPtr cursor, const ScriptArgHeader& arg);

// The word at a data place (codes 7 and 8) of an argument already taken, passed over: has_place
// false for any other code; place 0 for a place outside the data area.
struct ScriptDataArg {
  bool has_place;
  uint32_t place;
};
[[gnu::always_inline]] inline ScriptDataArg TakeDataArgPlace(CursorPtr cursor,
                                                             const ScriptArgHeader& arg) {
  if (arg.code != static_cast<uint32_t>(SoundArgType::kDataVar) &&
      arg.code != static_cast<uint32_t>(SoundArgType::kDataConst))
    return {false, 0};
  AdvanceScriptArg(cursor, arg, 8);
  return {true, ScriptDataPlace(cursor, arg.operand, 4)};
}

[[gnu::always_inline]] inline int32_t ReadArgInt(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgInt">();
  const ScriptArgHeader arg = TakeScriptArg(cursor);
  if (arg.code == static_cast<uint32_t>(SoundArgType::kInt)) {
    AdvanceScriptArg(cursor, arg, 8);
    return static_cast<int32_t>(arg.operand);
  }
  if (const ScriptDataArg data = TakeDataArgPlace(cursor, arg); data.has_place) {
    return data.place != 0 ? static_cast<int32_t>(vdk::guest::At<vdk::be_u32>(data.place)) : 0;
  }
  return ReadTakenArgInt(cursor, arg);
}
// The float's 32-bit pattern as found (no conversion); ReadArgFloat is the same as a float.
uint32_t ReadArgFloatBits(CursorPtr cursor);
float ReadArgFloat(CursorPtr cursor);
// A borrowed text address (string pool, a SoundString's buffer or the empty text); never 0.
uint32_t ReadArgString(CursorPtr cursor);
uint32_t ReadArgHandle(CursorPtr cursor);
uint8_t ReadArgByte(CursorPtr cursor);
// 0 or 1 from a 32-bit word; a truth parameter's byte as it is.
[[gnu::always_inline]] inline uint8_t ReadArgBool(CursorPtr cursor) {
  vdk::guest::Enter<"ReadArgBool">();
  const ScriptArgHeader arg = TakeScriptArg(cursor);
  if (arg.code == static_cast<uint32_t>(SoundArgType::kBool)) {
    AdvanceScriptArg(cursor, arg, 5);
    return arg.operand != 0 ? 1 : 0;
  }
  if (const ScriptDataArg data = TakeDataArgPlace(cursor, arg); data.has_place) {
    return data.place != 0 && vdk::guest::At<vdk::be_u32>(data.place) != 0 ? 1 : 0;
  }
  return ReadTakenArgBool(cursor, arg);
}
uint16_t ReadArgShort(CursorPtr cursor);
// The id's two words, first word in the high half.
uint64_t ReadArgId64(CursorPtr cursor);

// A writable place as base + offset: data variables (data area, operand) and stack variables
// (stack base, stack top - distance). Any other argument, or a place outside its area, gives base
// 0 and leaves offset as it was. Advances by 8.
uint32_t ReadArgPlace(CursorPtr cursor, uint32_t& offset);
// The raw word at a data, stack or locals place (codes 7, 8, 13, 14, 16); 0 for any other code or
// a place outside its area. Advances by 8.
uint32_t ReadArgWordRef(CursorPtr cursor);

}  // namespace tavo::sound::script
