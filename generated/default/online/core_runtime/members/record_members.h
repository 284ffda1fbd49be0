// Small members of core runtime classes (members_records.h): a bounded appender of the
// framework's fixed text prefix, lookups over small tables and arrays, a byte payload equality
// test, record initialisers, the socket endpoint object, and the create-then-register calls
// through an interface. The framework-wide random draw is FrameworkRandom (numbers/global_random.h).
#pragma once

#include <cstdint>

#include "online/foundation/text/encoding.h"

namespace tavo::online::core_runtime {

// The framework's fixed 26-character text.
inline constexpr char kTextPrefix[] = "online framework session: ";
static_assert(sizeof(kTextPrefix) == 27);

// With n the object's second word (nothing when 0): the text cut to n characters when n is below
// 32, appended to the buffer's text through a bounded print limited to the room left (capacity -
// the text's length; nothing when none). The buffer's text is measured within its capacity, and
// the appended text always ends with a NUL inside it.
void AppendTextPrefix(uint32_t object, uint32_t buffer, uint32_t capacity);

// A second entry of the UTF-8 decoder.
inline int32_t Utf8ToUtf16Alt(uint32_t source, uint32_t destination, uint32_t maximum) {
  return foundation::Utf8ToUtf16(source, destination, maximum);
}

// The entries of a CountedEntryTable whose flags have bit 0x04.
uint32_t CountFlaggedEntries(uint32_t table);
// Index 0 always; else index below the owner's slot-array count with a non-zero entry.
bool IsValidSlot(uint32_t owner, uint32_t index);
// The second word's address of record `index` of a FixedRecordArray, 0 at or past the count.
uint32_t RecordFieldAt(uint32_t array, uint32_t index);
// The same length, the same bytes (compared only for equal lengths; none for 0) and equal tags.
bool BytePayloadEquals(uint32_t a, uint32_t b);

// Six 64-bit fields 0, 0, all ones, 0, 0, limit, and the word after them 0.
void RangeRecordInit(uint32_t record, uint64_t limit);
// Five words, two bytes, then (after two bytes left as they are) nine words, all 0.
void ZeroRecord60Init(uint32_t record);
void ZeroRecord48Init(uint32_t record);
// ZeroRecord48Init, then the byte after the twelve words 1.
void ZeroRecord48FlagInit(uint32_t record);
void ZeroRecord16Init(uint32_t record);

// The socket endpoint object's table (slot 0 its deleting destructor, 1 and 2 the base's AddRef
// and Release).
uint32_t SocketEndpointObjectTable();
// Table, count 1, everything else 0 but the owner and the address family (2). The 112 bytes of
// its own members are left to them.
void SocketEndpointObjectInit(uint32_t object, uint32_t owner);
void SocketEndpointResetCounter(uint32_t object);
void SocketEndpointSetFirstFlag(uint32_t object, uint8_t value);

// The object's word 25 - 1 (the first argument is not read).
void DecrementUseCount(uint32_t ignored, uint32_t object);
// The object's word 4 names an object whose word 6 is 0.
bool HeldObjectIsIdle(uint32_t object);

// holder's first word is the interface. Slot 4 (a3, a6, a5) / slot 3 (a3, a7, a4, a6) creates x;
// slot 5 (a2, x, a4 / a5, holder) registers it; a byte other than 1 from slot 5 undoes the
// creation through slot 6 (x). Returns x either way.
uint32_t CreateRegisterSlot3(uint32_t holder, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                             uint32_t a6, uint32_t a7);
uint32_t CreateRegisterSlot4(uint32_t holder, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                             uint32_t a6);

// 0 when bit 3 of the record's word 2 is set and bit 2 is clear, else 1.
uint32_t FlagBitsTest(uint32_t record);

}  // namespace tavo::online::core_runtime
