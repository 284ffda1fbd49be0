// Records of the strings layer's small objects and registries, as they lie in guest memory
// (big-endian, 32-bit guest pointers, laid out as the console's compiler aligns them): the
// stamped state record, the named-value registry's entries and the record registry.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// --- Stamped state record -------------------------------------------------------------------

// A member of larger shared objects: its class identity, a word the constructor leaves as the
// owner's storage held it, two counters and a word of the using classes, the creation time
// (framework milliseconds) and the state (2 after construction).
struct StampedStateRecord {
  vdk::be_u32 table;
  vdk::be_u32 first_word;
  vdk::be_u64 counter_a;
  vdk::be_u64 created;
  vdk::be_u64 counter_b;
  vdk::be_u32 word_c;
  vdk::be_u32 state;
};
VDK_RECORD_SIZE(StampedStateRecord, 40);
VDK_RECORD_OFFSET(StampedStateRecord, counter_a, 8);
VDK_RECORD_OFFSET(StampedStateRecord, created, 16);
VDK_RECORD_OFFSET(StampedStateRecord, word_c, 32);
VDK_RECORD_OFFSET(StampedStateRecord, state, 36);

inline constexpr uint32_t kStampedStateInitial = 2;

// --- Named values ---------------------------------------------------------------------------

// A named 32-bit value of the named registry: the registry links (an IntrusiveList, links in
// words 1 and 2), the name (a FrameworkString), the value and the frozen byte. It is the record
// SetRegisteredValue changes.
using NamedValueRecord = foundation::RegisteredValue;

// --- Record registry ------------------------------------------------------------------------

// The process-wide registry of numbered records: its lock object, a standard list of record
// references in registration order (nodes of category 7) and the counter the ids come from.
struct RecordRegistryRecord {
  core_runtime::CriticalSectionObject lock;
  LinkedList records;
  vdk::be_u32 counter;
};
VDK_RECORD_SIZE(RecordRegistryRecord, 32);
VDK_RECORD_OFFSET(RecordRegistryRecord, records, 20);
VDK_RECORD_OFFSET(RecordRegistryRecord, counter, 28);

// A registered record as the registry reads it: its class identity, then the id the registry
// gave it. The message layer's records keep this start.
struct RegisteredRecordView {
  vdk::be_u32 table;
  vdk::be_u32 id;
};
VDK_RECORD_SIZE(RegisteredRecordView, 8);

// A node of the record list: links, then the record reference.
struct RecordListNode {
  ListNode links;
  vdk::be_u32 record;
};
VDK_RECORD_SIZE(RecordListNode, 12);

}  // namespace tavo::online::strings
