// The run cursor: stepping through stored arguments, and the checked places of a run's areas.
// Every place a script names (data area, stack, locals area, string pool, code) goes through the
// checks here: a place outside its area is 0, and the reader or binder treats it as no value.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/own_entries.h>

#include "sound/script/cursor/cursor_records.h"

namespace tavo::sound::script {

// ---- Areas.

// True when [offset, offset + width) lies inside an area of the given size (no 32-bit wrap).
constexpr bool RangeInArea(uint32_t size, uint32_t offset, uint32_t width) {
  return offset <= size && width <= size - offset;
}
// The address base + offset when the range lies inside [base, base + size) and base is not 0;
// 0 otherwise.
constexpr uint32_t PlaceInArea(uint32_t base, uint32_t size, uint32_t offset, uint32_t width) {
  return base != 0 && RangeInArea(size, offset, width) ? base + offset : 0;
}

// The zero-terminated text at base + offset when it lies, terminator included, inside
// [base, base + size) and base is not 0; 0 otherwise.
uint32_t TextInArea(uint32_t base, uint32_t size, uint32_t offset);

// The place at data area + offset holding width bytes, or 0 (no data area, or outside it).
inline uint32_t ScriptDataPlace(CursorPtr cursor, uint32_t offset, uint32_t width) {
  const SoundScriptCursor& run = *cursor;
  return PlaceInArea(run.data_area, run.data_area_size, offset, width);
}
// The place at stack base + stack top - distance holding width bytes inside the stack block, or 0.
inline uint32_t ScriptStackPlace(CursorPtr cursor, uint32_t distance, uint32_t width) {
  const SoundScriptCursor& run = *cursor;
  return PlaceInArea(run.stack_base, run.stack_size, run.stack_top - distance, width);
}
// The place at locals area + offset holding width bytes inside the locals area, or 0.
inline uint32_t ScriptLocalsPlace(CursorPtr cursor, uint32_t offset, uint32_t width) {
  const SoundScriptCursor& run = *cursor;
  return PlaceInArea(run.locals_area, run.locals_size, offset, width);
}
// The free cell at stack base + stack top when width bytes fit below the stack size, or 0. The
// stack top is not changed.
inline uint32_t ScriptStackPushPlace(CursorPtr cursor, uint32_t width) {
  const SoundScriptCursor& run = *cursor;
  return PlaceInArea(run.stack_base, run.stack_size, run.stack_top, width);
}
// The zero-terminated text at string pool + offset when the offset lies inside the pool and the
// text ends inside it, or 0.
uint32_t ScriptPoolText(CursorPtr cursor, uint32_t offset);
// The word at code + offset that the end position cuts (offset + 4 past the end, or wrapping):
// its bytes below the end, zeros after.
uint32_t ScriptCutCodeWord(uint32_t code, uint32_t end, uint32_t offset);
// The 32-bit code word at code buffer + offset when it lies below the end position, else 0.
inline uint32_t ScriptCodeWord(CursorPtr cursor, uint32_t offset) {
  const SoundScriptCursor& run = *cursor;
  const uint32_t code = run.code_buffer;
  const uint32_t end = run.end_position;
  if (code == 0) return 0;
  if (RangeInArea(end, offset, 4)) [[likely]]
    return vdk::guest::At<vdk::be_u32>(code + offset);
  return ScriptCutCodeWord(code, end, offset);
}

// ---- Stored arguments.

// A stored argument as found at the (aligned) read position: its type code, the first operand
// word and where it starts. Codes past the end of the block read as 0 (no kind).
struct ScriptArgHeader {
  uint32_t code;
  uint32_t operand;
  uint32_t start;
};
// The highest aligned read position: a position that would pass the top of the range stays there
// instead of wrapping back into the block.
inline constexpr uint32_t kScriptTopReadPosition = 0xFFFFFFFCu;
// position + advance, held at the highest aligned position instead of wrapping.
constexpr uint32_t ScriptPositionAfter(uint32_t position, uint32_t advance) {
  const uint32_t next = position + advance;
  return next < position || next > kScriptTopReadPosition ? kScriptTopReadPosition : next;
}

// TakeScriptArg for a read position that is not a multiple of 4 or an argument the end cuts
// (or no code buffer).
ScriptArgHeader TakeScriptArgAtEdge(CursorPtr cursor);
// Raises the read position to a multiple of 4 (stored), then reads the argument there; the read
// position is not advanced. Inline for the common case, so that the header stays in registers.
[[gnu::always_inline]] inline ScriptArgHeader TakeScriptArg(CursorPtr cursor) {
  const SoundScriptCursor& run = *cursor;
  const uint32_t position = run.read_position;
  const uint32_t code = run.code_buffer;
  const uint32_t end = run.end_position;
  // An aligned position with both words below the end: two plain loads.
  if ((position & 3) == 0 && code != 0 && RangeInArea(end, position, 8)) [[likely]] {
    return {vdk::guest::At<vdk::be_u32>(code + position),
            vdk::guest::At<vdk::be_u32>(code + position + 4), position};
  }
  return TakeScriptArgAtEdge(cursor);
}
// read position = start + advance.
inline void AdvanceScriptArg(CursorPtr cursor, const ScriptArgHeader& arg, uint32_t advance) {
  cursor->read_position = ScriptPositionAfter(arg.start, advance);
}

// The parameter object the first (use_second false) or second name scope answers for the text at
// string pool + offset; 0 for a null scope, a text outside the pool or an unknown name.
uint32_t LookUpScriptName(CursorPtr cursor, bool use_second, uint32_t offset);

// Bytes a place is known to hold when nothing bounds it (an engine-built argument block).
inline constexpr uint32_t kScriptRoomUnbounded = 0xFFFFFFFFu;

// A value reference of the locals area, as the readers may use it. A reference carries no width:
// room is how many bytes its place holds up to the end of the area it lies in, so that a value
// wider than that (an 8-byte id through a reference to the last 4-byte cell) is neither read nor
// written there.
struct ScriptRef {
  uint32_t kind;  // kScriptRefPlace, kScriptRefParameter, or anything else: no value
  uint32_t pointer;
  uint32_t room = kScriptRoomUnbounded;
};
// The value reference at locals area + offset; kind 0 outside the locals area. When scripts
// write the locals area (locals_from_script), a reference counts only when it is one a handler
// handed out (NoteIssuedScriptRef), with the room it was handed out with; any other gives kind 0.
// Otherwise (an engine-built argument block) it is taken as it is, its room unbounded.
ScriptRef ReadScriptRef(CursorPtr cursor, uint32_t offset);
// Records, for the calling thread, a value reference a handler built from a checked place or a
// parameter a name scope gave, so that a nested run may follow it (a bounded set: the oldest
// entries go first). room: the bytes the place holds up to the end of its area; the default is
// the widest value a reference serves (8 bytes, a sound id), which the issuer then has checked.
// A reference already recorded keeps the room it was first recorded with.
void NoteIssuedScriptRef(uint32_t kind, uint32_t pointer, uint32_t room = kScriptRefSize);
// Forgets every reference handed out on the calling thread.
void ClearIssuedScriptRefs();

// Heap string objects that scripts keep in places (a place holds the object's address). The
// instructions that make them add them and the ones that free them remove them; a string address
// read from a place counts only while it is in this set (process-wide), so a word a script
// stored there is never taken for a string object.
void AddScriptStringObject(uint32_t string);
void RemoveScriptStringObject(uint32_t string);
bool IsScriptStringObject(uint32_t string);
void ClearScriptStringObjects();

// The name scope's lookup and the variable lookup: name text -> object or 0.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t scope, uint32_t name)> kScopeFindByName;

// ---- Small operations.

// Own entries of this topic (kSoundScriptArgumentMethods): index -> function.
//   0 ScriptOpEnd
inline constexpr uint32_t kScriptArgumentEntriesUsed = 1;

// Instruction handler: read position = end position + 4 (the loop stops before the next word).
inline constexpr vdk::guest::Entry<vdk::own::kSoundScriptArgumentMethods.Address(0),
                                   void(CursorPtr cursor)>
    kScriptOpEnd;
void ScriptOpEnd(CursorPtr cursor);
// Reports an argument of a kind the handler does not accept: they do nothing, the handler goes on.
void ReportArgErrorA(CursorPtr cursor, uint32_t message);
void ReportArgErrorB(CursorPtr cursor, uint32_t message);
// An empty operation (a function-table entry).
void SoundNoOpC();

}  // namespace tavo::sound::script
