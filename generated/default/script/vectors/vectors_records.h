// The console image's tables the vector family's interpreter services read: the field accessors
// by value kind, their conversions, and the slot kind codes and words.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/interpreter/interpreter_script_data_records.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::vectors {

// 12 bytes, one per value kind (field id), the image table kAccessorTable (interpreter_tables.h).
struct ValueKindEntry {
  vdk::be_u32 conversion;  // index into the conversion table
  vdk::be_u32 reader;      // (source, value) -> 1 when the value was produced
  vdk::be_u32 writer;      // (destination, value) -> 0 on failure
};
VDK_RECORD_SIZE(ValueKindEntry, 12);
VDK_RECORD_OFFSET(ValueKindEntry, reader, 4);
VDK_RECORD_OFFSET(ValueKindEntry, writer, 8);
inline constexpr vdk::GuestPtr<ValueKindEntry> kValueKinds{interpreter::kAccessorTable.address};

// 12 bytes, the image table kAccessorKindTable (interpreter_tables.h).
struct ValueConversionEntry {
  vdk::be_u32 value_type;
  vdk::be_u32 after_read;    // conversion of the value read, or 0
  vdk::be_u32 before_write;  // conversion of the value to write, or 0
};
VDK_RECORD_SIZE(ValueConversionEntry, 12);
VDK_RECORD_OFFSET(ValueConversionEntry, after_read, 4);
VDK_RECORD_OFFSET(ValueConversionEntry, before_write, 8);
inline constexpr vdk::GuestPtr<ValueConversionEntry> kValueConversions{
    interpreter::kAccessorKindTable.address};

// Four 16-bit slot kind codes, then five slot type words up to the operator table. The
// interpreter reads the first code as a fresh variable descriptor's default.
inline constexpr auto kSlotKindCodes = interpreter::kDescriptorDefaultCode;
inline constexpr uint32_t kSlotKindCodeCount = 4;
inline constexpr vdk::GuestPtr<vdk::be_u32> kSlotKindWords{0x8283C42C};
inline constexpr uint32_t kSlotKindWordCount = 5;

// ---- Keyed lists: a header and doubly linked 32-byte nodes keyed by a word. The same record
// serves three users under their own names: the keyed node lists (+16 flags, +24 value), the
// keyed value lists (+16 value, +24 extra word) and the node graphs' edge lists (+12 the target
// node, +16 value, +24 weight). Each of +16 and +24 keeps an initial copy 4 bytes after it.
struct KeyedList {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(KeyedList, 12);
VDK_RECORD_OFFSET(KeyedList, count, 8);

struct KeyedListNode {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 owner;
  vdk::be_u32 key;
  vdk::be_u32 value;          // flags word of a keyed node, an edge's value
  vdk::be_u32 saved_value;    // its initial copy
  vdk::be_u32 extra;          // value word of a keyed node, an entry's extra, an edge's weight
  vdk::be_u32 saved_extra;    // its initial copy
};
VDK_RECORD_SIZE(KeyedListNode, 32);
VDK_RECORD_OFFSET(KeyedListNode, key, 12);
VDK_RECORD_OFFSET(KeyedListNode, value, 16);
VDK_RECORD_OFFSET(KeyedListNode, extra, 24);

using KeyedListRef = vdk::GuestPtr<KeyedList>;
using KeyedNodeRef = vdk::GuestPtr<KeyedListNode>;

// The longest list a walk follows: a list linked into a loop ends there.
inline constexpr uint32_t kMaxKeyedListWalk = 1u << 20;

}  // namespace tavo::script::vectors
