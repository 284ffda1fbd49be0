// Records of the framework allocator, its lock objects and the process-wide lists of the core
// runtime, as they lie in guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/lists/lists_records.h"

namespace tavo::online::core_runtime {

// The process-wide allocator object: its operation table, three words nobody reads and the
// guest address of its CriticalSectionHolder (0 when that could not be had).
struct FrameworkAllocatorRecord {
  vdk::be_u32 table;
  vdk::be_u32 unused[3];
  vdk::be_u32 lock;
};
VDK_RECORD_SIZE(FrameworkAllocatorRecord, 20);
VDK_RECORD_OFFSET(FrameworkAllocatorRecord, lock, 16);

// The word in front of every block the allocator hands out: the release function in force when
// the block was made (0: the C runtime's free).
inline constexpr uint32_t kAllocationHeaderSize = 4;

// A lock: the guest address of its 28-byte console critical section, which it owns.
struct CriticalSectionHolder {
  vdk::be_u32 section;
};
VDK_RECORD_SIZE(CriticalSectionHolder, 4);

// The 20-byte lock object embedded in records: the same critical-section word first, so the lock
// operations take it as a holder.
struct CriticalSectionObject {
  vdk::be_u32 section;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
  vdk::be_u32 tag;
  vdk::be_u32 words[2];
};
VDK_RECORD_SIZE(CriticalSectionObject, 20);
VDK_RECORD_OFFSET(CriticalSectionObject, tag, 8);

inline constexpr uint32_t kConsoleCriticalSectionSize = 28;
// The tag of process-wide lock objects (statistics, slot tables, socket operation sets).
inline constexpr uint32_t kProcessLockTag = 0x40000000;

// A zero-filled sized block: the requested size in front of the caller's bytes.
inline constexpr uint32_t kSizedBlockHeader = 4;

// A named quantity's extremes, sum and sample count; linked (its first two words) into the
// process-wide list of named statistics.
struct NamedStatistic {
  vdk::be_u32 next;
  vdk::be_u32 prev;
  vdk::be_u32 name;  // FrameworkString: address of the characters, or 0
  vdk::be_u32 minimum;
  vdk::be_u32 maximum;
  vdk::be_u32 sum;
  vdk::be_u32 samples;
};
VDK_RECORD_SIZE(NamedStatistic, 28);
VDK_RECORD_OFFSET(NamedStatistic, minimum, 12);
VDK_RECORD_OFFSET(NamedStatistic, samples, 24);

// A process-wide list and the lock that guards it.
struct LockedProcessList {
  IntrusiveList list;
  CriticalSectionObject lock;
};
VDK_RECORD_SIZE(LockedProcessList, 36);
VDK_RECORD_OFFSET(LockedProcessList, lock, 16);

// The base of objects told when tracking shuts down and when a framework thread finishes: its
// class identity, then its links in the tracked-object list (ListLinks::kWords2And3).
struct TrackedObject {
  vdk::be_u32 table;
  vdk::be_u32 next;
  vdk::be_u32 prev;
};
VDK_RECORD_SIZE(TrackedObject, 12);

// Method slots of a tracked object's class.
inline constexpr uint32_t kTrackedObjectOnTrackingShutdownSlot = 1;
inline constexpr uint32_t kTrackedObjectOnThreadFinishedSlot = 2;

// A 32-bit counter under a lock of its own.
struct LockedCounter {
  vdk::be_u32 value;
  CriticalSectionObject lock;
};
VDK_RECORD_SIZE(LockedCounter, 24);
VDK_RECORD_OFFSET(LockedCounter, lock, 4);

// The holder of the framework's libcurl multi handle: its lock (word 12), the multi handle (a
// handle of the handle table, word 17) and the transfer count libcurl's perform writes after it.
// The words before and between belong to the group's owner.
struct HttpTransferGroupRecord {
  vdk::Pad<48> owner_words;
  CriticalSectionHolder lock;
  vdk::Pad<16> more_owner_words;
  vdk::be_u32 multi_handle;
  vdk::be_u32 running_transfers;
};
VDK_RECORD_OFFSET(HttpTransferGroupRecord, lock, 48);
VDK_RECORD_OFFSET(HttpTransferGroupRecord, multi_handle, 68);
VDK_RECORD_OFFSET(HttpTransferGroupRecord, running_transfers, 72);

}  // namespace tavo::online::core_runtime
