// Records of the id-mapping service's containers as they lie in guest memory (big-endian, 32-bit
// guest pointers): the elements of its two lists and three maps. Each container is a standard
// container of strings/strings_container_records.h (a list or an ordered tree: {head node,
// count}, 8 bytes) whose nodes come from the framework allocator (category 7).
//
//   UInt64List (also IdList)                  linked list of u64 values, insertion order
//   UInt32List (also WordList)                linked list of u32 values, insertion order
//   UInt64ToUInt32Map (also IdWordMap)        ordered tree of {u64 key, u32 value}
//   UInt32ToUInt64Map (also WordIdMap)        ordered tree of {u32 key, u64 value}
//   UInt64ToBoolMap (also IdFlagMap)          ordered tree of {u64 key, bool value}
//
// Map keys are unique and order as unsigned integers.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::protocol_types {

// The map elements, each at +16 of its tree node; 8-byte members on 8-byte places.
struct UInt64ToUInt32Element {
  vdk::be_u64 key;
  vdk::be_u32 value;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(UInt64ToUInt32Element, 16);
VDK_RECORD_OFFSET(UInt64ToUInt32Element, value, 8);

struct UInt32ToUInt64Element {
  vdk::be_u32 key;
  vdk::Pad<4> pad;
  vdk::be_u64 value;
};
VDK_RECORD_SIZE(UInt32ToUInt64Element, 16);
VDK_RECORD_OFFSET(UInt32ToUInt64Element, value, 8);

struct UInt64ToBoolElement {
  vdk::be_u64 key;
  vdk::be_u8 value;  // 1 true, 0 false
  vdk::Pad<7> pad;
};
VDK_RECORD_SIZE(UInt64ToBoolElement, 16);
VDK_RECORD_OFFSET(UInt64ToBoolElement, value, 8);

// The least bytes one entry of each container takes on the wire.
inline constexpr uint32_t kUInt64ListEntryWireSize = 8;
inline constexpr uint32_t kUInt32ListEntryWireSize = 4;
inline constexpr uint32_t kUInt64ToUInt32EntryWireSize = 12;
inline constexpr uint32_t kUInt32ToUInt64EntryWireSize = 12;
inline constexpr uint32_t kUInt64ToBoolEntryWireSize = 9;

}  // namespace tavo::online::protocol_types
