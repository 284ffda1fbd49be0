// Records of the foundation's small classes, as they lie in guest memory (big-endian, 32-bit
// guest pointers): the platform file, the flag object, the recursive owner, the deleter holder,
// the counted stubs, the float setting, the dual-base object, the tuning record, and the fields
// of connection-layer objects that the foundation's small members touch.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/objects/objects_records.h"

namespace tavo::online::foundation {

// --- Platform file --------------------------------------------------------------------------

// A wrapper around an open console file handle, which it owns.
struct PlatformFileRecord {
  vdk::be_u32 table;
  vdk::be_u32 handle;
};
VDK_RECORD_SIZE(PlatformFileRecord, 8);

// Its method slots (0 the deleting destructor).
inline constexpr uint32_t kPlatformFileReadAtSlot = 1;
inline constexpr uint32_t kPlatformFileWriteAtSlot = 2;
inline constexpr uint32_t kPlatformFileGetSizeSlot = 3;
inline constexpr uint32_t kPlatformFileCloseSlot = 4;

// --- Flag object, recursive owner, deleter holder -------------------------------------------

struct FlagObjectRecord {
  vdk::be_u32 table;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(FlagObjectRecord, 8);

// A nesting counter of a lock taken elsewhere: the depth, the thread id of the first taker (0
// when free), the mode (1 after construction) and an auxiliary word.
struct RecursiveOwnerRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 owner;
  vdk::be_u32 mode;
  vdk::be_u32 aux;
};
VDK_RECORD_SIZE(RecursiveOwnerRecord, 20);

// A deleter function (a guest code address taking (owner, address of the object pointer)) and
// the object it deletes.
struct DeleterHolderRecord {
  vdk::be_u32 deleter;
  vdk::be_u32 object;
};
VDK_RECORD_SIZE(DeleterHolderRecord, 8);

// The state word an owner of CloseIfActiveAndDelete is judged by: the lifecycle state position.
inline constexpr uint32_t kOwnerStateOffset = 12;
inline constexpr uint32_t kOwnerStateActive = 2;
// The close step CloseAndDeleteObject and CloseIfActiveAndDelete call before deleting.
inline constexpr uint32_t kCloseSlot = 1;

// --- Counted stubs, value cell, float setting, dual-base object ------------------------------

struct CountedStubRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(CountedStubRecord, 8);

struct CountedStubWithLimitRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 limit;  // 100 after construction
};
VDK_RECORD_SIZE(CountedStubWithLimitRecord, 12);

struct CountedStubWithIndexRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 index;  // 0xFFFFFFFF: none
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(CountedStubWithIndexRecord, 16);
inline constexpr uint32_t kNoIndex = 0xFFFFFFFF;

struct CountedValueCellRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;  // 1 after construction
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(CountedValueCellRecord, 12);

struct FloatSettingRecord {
  vdk::be_u32 table;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
  vdk::be_u32 word;
  vdk::be_u32 index;  // 0xFFFFFFFF: none
  vdk::be_u32 words[2];
  vdk::be_f32 value;
};
VDK_RECORD_SIZE(FloatSettingRecord, 28);
VDK_RECORD_OFFSET(FloatSettingRecord, value, 24);

// An interface part (its table only) and, from the third word, a reference-counted part with a
// table of its own.
struct DualBaseObjectRecord {
  vdk::be_u32 interface_table;
  vdk::be_u32 word;
  RefCountedRecord counted;
};
VDK_RECORD_SIZE(DualBaseObjectRecord, 16);
VDK_RECORD_OFFSET(DualBaseObjectRecord, counted, 8);

// --- Tuning record --------------------------------------------------------------------------

// Numeric tuning values with fixed defaults (laid out as the console's compiler aligns them: the
// flagged value on 8 bytes).
struct TuningRecord {
  vdk::be_u8 flag;
  vdk::Pad<3> pad1;
  vdk::be_u32 word1;
  vdk::be_u32 word2;
  vdk::Pad<4> pad2;
  FlaggedValueRecord extra;
  vdk::be_u32 value_a;
  vdk::be_u32 value_b;
  vdk::be_u32 value_c;
  vdk::be_u32 value_d;
  vdk::be_f32 float_below;
  vdk::be_f32 float_from;
  vdk::be_u32 switch_count;
  vdk::be_u32 value_e;
  vdk::be_u32 value_f;
  vdk::be_u8 byte_a;
  vdk::be_u8 byte_b;
  vdk::be_u8 byte_c;
  vdk::be_u8 byte_d;
  vdk::be_u32 word3;
  vdk::be_u32 listener;
};
VDK_RECORD_SIZE(TuningRecord, 88);
VDK_RECORD_OFFSET(TuningRecord, extra, 16);
VDK_RECORD_OFFSET(TuningRecord, value_a, 40);
VDK_RECORD_OFFSET(TuningRecord, float_below, 56);
VDK_RECORD_OFFSET(TuningRecord, switch_count, 64);
VDK_RECORD_OFFSET(TuningRecord, byte_a, 76);
VDK_RECORD_OFFSET(TuningRecord, word3, 80);
VDK_RECORD_OFFSET(TuningRecord, listener, 84);

// A holder of tuning records: record 0 inline, then the address of an array of further records.
struct TuningHolderRecord {
  TuningRecord first;
  vdk::be_u32 more;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(TuningHolderRecord, 96);
VDK_RECORD_OFFSET(TuningHolderRecord, more, 88);

// --- Connection-layer objects (the fields the foundation's members touch) --------------------

// An endpoint: its table, a word handed to the owner's slot 7, the owning transport object, a
// flag and the port (0: not set, the owner's default port then).
struct EndpointView {
  vdk::be_u32 table;
  vdk::be_u32 word;
  vdk::be_u32 owner;
  vdk::be_u8 flag;
  vdk::Pad<1> pad;
  vdk::be_u16 port;
};
VDK_RECORD_SIZE(EndpointView, 16);
VDK_RECORD_OFFSET(EndpointView, port, 14);

// The transport object an endpoint belongs to: its table, then its default port.
struct TransportView {
  vdk::be_u32 table;
  vdk::be_u16 default_port;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(TransportView, 8);
inline constexpr uint32_t kTransportEndpointCallSlot = 7;

// A link record: two words, its state byte and its peer (a RefCounted, 0 for none).
struct LinkRecord {
  vdk::be_u32 first;
  vdk::be_u32 second;
  vdk::be_u8 state;
  vdk::Pad<3> pad;
  vdk::be_u32 peer;
};
VDK_RECORD_SIZE(LinkRecord, 16);

// A link owner: its table, links A and B, the link flag, the active count and the embedded member
// from +16.
struct LinkOwnerView {
  vdk::be_u32 table;
  vdk::be_u32 link_a;
  vdk::be_u32 link_b;
  vdk::be_u8 link_flag;
  vdk::Pad<3> pad;
  vdk::be_u32 active_count;
};
VDK_RECORD_SIZE(LinkOwnerView, 20);
inline constexpr uint32_t kLinkOwnerMemberOffset = 20;

// A worker owner: its table, then its worker thread (a FrameworkThread record, 0 for none), whose
// fourth word points to a structure whose first word is the platform thread handle.
struct WorkerOwnerView {
  vdk::be_u32 table;
  vdk::be_u32 worker;
};
VDK_RECORD_SIZE(WorkerOwnerView, 8);
inline constexpr uint32_t kWorkerThreadHandleCellOffset = 12;

// A record header's flag byte (its first byte) and the optional trailing member behind the
// 8-byte header, present while bit 0x20 of the flags is set.
inline constexpr uint8_t kTrailerPresentBit = 0x20;
inline constexpr uint32_t kTrailerOffset = 8;

// A keyed container's slots: 16 the lookup, 19 and 20 the bracket around it; the found object's
// use count at +4.
inline constexpr uint32_t kContainerLookupSlot = 16;
inline constexpr uint32_t kContainerEnterSlot = 19;
inline constexpr uint32_t kContainerLeaveSlot = 20;
inline constexpr uint32_t kFoundUseCountOffset = 4;

}  // namespace tavo::online::foundation
