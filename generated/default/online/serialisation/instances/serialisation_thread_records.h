// Records of the framework's per-thread values, as they lie in guest memory (big-endian, 32-bit
// guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"

namespace tavo::online::serialisation {

// A per-thread value: the tracked-object base (class, the tracked list's links), the default a
// thread without an entry gets, the lock over the entries, and the entries: the map's head (its
// storage is held by the framework on the host) and the number of threads with an entry.
struct PerThreadValueRecord {
  vdk::be_u32 table;
  vdk::be_u32 next;
  vdk::be_u32 prev;
  vdk::be_u32 default_value;
  core_runtime::CriticalSectionObject lock;
  vdk::be_u32 entries_head;
  vdk::be_u32 entry_count;
};
VDK_RECORD_SIZE(PerThreadValueRecord, 44);
VDK_RECORD_OFFSET(PerThreadValueRecord, default_value, 12);
VDK_RECORD_OFFSET(PerThreadValueRecord, lock, 16);
VDK_RECORD_OFFSET(PerThreadValueRecord, entry_count, 40);

// One thread's entry: the thread id and its value (the word GetPerThreadValue hands out).
struct PerThreadEntry {
  vdk::be_u32 thread_id;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(PerThreadEntry, 8);
VDK_RECORD_OFFSET(PerThreadEntry, value, 4);

}  // namespace tavo::online::serialisation
