// Records of the core runtime's small members, as they lie in guest memory (big-endian, 32-bit
// guest pointers, laid out as the console's compiler aligns them): the socket endpoint object,
// the small tables and arrays the members read, the range and zeroed records, the framework's
// 256-value table, the trace channel, the stored callback, the reference holder, the strategy
// slot and the method slots of request providers and inner objects.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/objects/objects_records.h"
#include "online/foundation/sockets/sockets_records.h"

namespace tavo::online::core_runtime {

// --- Socket endpoint object -----------------------------------------------------------------

// A reference-counted object of its own class: words, four flag bytes, the owner, an IPv4
// address (family 2), 112 bytes of members of its own, two 64-bit counters, a word and a 16-bit
// value.
struct SocketEndpointObject {
  foundation::RefCountedRecord base;
  vdk::be_u32 words[2];
  vdk::be_u8 flags[4];
  vdk::be_u32 word1;
  vdk::be_u16 half1;
  vdk::Pad<2> pad1;
  vdk::be_u32 word2;
  vdk::be_u8 byte1;
  vdk::Pad<3> pad2;
  vdk::be_u32 owner;
  foundation::SockAddr address;
  uint8_t members[112];
  vdk::be_u64 counters[2];
  vdk::be_u32 word3;
  vdk::be_u16 half2;
  vdk::Pad<2> pad3;
};
VDK_RECORD_SIZE(SocketEndpointObject, 192);
VDK_RECORD_OFFSET(SocketEndpointObject, flags, 16);
VDK_RECORD_OFFSET(SocketEndpointObject, owner, 36);
VDK_RECORD_OFFSET(SocketEndpointObject, address, 40);
VDK_RECORD_OFFSET(SocketEndpointObject, counters, 168);
VDK_RECORD_OFFSET(SocketEndpointObject, half2, 188);

// --- Small tables and arrays ----------------------------------------------------------------

// An entry count and the address of an array of 56-byte entries, each with flags at byte 12.
struct CountedEntryTable {
  vdk::be_u32 count;
  vdk::be_u32 entries;
};
VDK_RECORD_SIZE(CountedEntryTable, 8);
inline constexpr uint32_t kCountedEntrySize = 56;
inline constexpr uint32_t kCountedEntryFlagsOffset = 12;
inline constexpr uint8_t kCountedEntryFlagBit = 0x04;

// An array's first and end pointers.
struct ArrayBounds {
  vdk::be_u32 first;
  vdk::be_u32 end;
};
VDK_RECORD_SIZE(ArrayBounds, 8);

// The word of a slot-vector owner that points to its ArrayBounds of 32-bit entries.
inline constexpr uint32_t kSlotArrayWordOffset = 52;
// A FixedRecordArray is an ArrayBounds over 24-byte records.
inline constexpr uint32_t kFixedRecordSize = 24;

// The reference-counted byte payload a BytePayloadRef reaches through its second word: data at
// +8, length at +12; the ref's tag is its fifth word.
struct BytePayload {
  foundation::RefCountedRecord base;
  vdk::be_u32 data;
  vdk::be_u32 length;
};
VDK_RECORD_SIZE(BytePayload, 16);
inline constexpr uint32_t kBytePayloadRefPayloadOffset = 4;
inline constexpr uint32_t kBytePayloadRefTagOffset = 16;

// --- Initialised records --------------------------------------------------------------------

struct RangeRecord {
  vdk::be_u64 values[6];
  vdk::be_u32 word;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(RangeRecord, 56);

// The words other members read: a use count (word 25), a held object (word 4) whose word 6 is
// its idle word.
inline constexpr uint32_t kUseCountOffset = 100;
inline constexpr uint32_t kHeldObjectOffset = 16;
inline constexpr uint32_t kHeldObjectIdleOffset = 24;

// The interface's slots of the create-then-register calls.
inline constexpr uint32_t kCreateSlot3 = 3;
inline constexpr uint32_t kCreateSlot4 = 4;
inline constexpr uint32_t kRegisterSlot = 5;
inline constexpr uint32_t kUndoCreateSlot = 6;

// --- The framework's 256-value table --------------------------------------------------------

// The part of the framework's value table that removal reads: the count in use, the values in
// insertion order, and the table's lock. The table's fields before the count belong to its maker.
inline constexpr uint32_t kValueTableSlots = 256;
struct ValueTablePart {
  vdk::be_u32 count;
  vdk::be_u32 values[kValueTableSlots];
  vdk::be_u32 lock;  // CriticalSectionHolder
};
VDK_RECORD_SIZE(ValueTablePart, 1032);
VDK_RECORD_OFFSET(ValueTablePart, lock, 1028);

// The live-instance count and its lock.
struct LiveInstanceCounter {
  vdk::be_u32 count;
  vdk::be_u32 lock;  // CriticalSectionHolder
};
VDK_RECORD_SIZE(LiveInstanceCounter, 8);
// The word CountLiveInstance stores in the counted object.
inline constexpr uint32_t kLiveInstanceWordOffset = 16;

// --- Trace channel -------------------------------------------------------------------------

// Its table, the 4-byte output object, the trace line header and a third member (0: none each).
struct TraceChannelRecord {
  vdk::be_u32 table;
  vdk::be_u32 output;
  vdk::be_u32 header;
  vdk::be_u32 third;
};
VDK_RECORD_SIZE(TraceChannelRecord, 16);

// --- Stored callback and reference holder ---------------------------------------------------

// A function (a guest code address taking three words; 0 for none) and its three arguments.
struct StoredCallbackRecord {
  vdk::be_u32 table;
  vdk::be_u32 function;
  vdk::be_u32 arguments[3];
};
VDK_RECORD_SIZE(StoredCallbackRecord, 20);
inline constexpr uint32_t kStoredCallbackInvokeSlot = 1;

struct RefHolderRecord {
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
  vdk::be_u32 object;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(RefHolderRecord, 12);

// --- Strategy slot, request provider, inner object ------------------------------------------

// The active strategy object and the default one embedded after it (one table word), which the
// pointer designates until the owner replaces it.
struct StrategySlot {
  vdk::be_u32 active;
  vdk::be_u32 default_table;
};
VDK_RECORD_SIZE(StrategySlot, 8);

// Methods of a request provider that SubmitProviderRequest calls.
inline constexpr uint32_t kProviderCreateRequestSlot = 2;
inline constexpr uint32_t kProviderSubmitSlot = 5;
inline constexpr uint32_t kProviderDiscardSlot = 6;
// The method ForwardToInnerObject calls.
inline constexpr uint32_t kInnerObjectForwardSlot = 8;

}  // namespace tavo::online::core_runtime
