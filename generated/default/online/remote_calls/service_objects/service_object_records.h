// Records of the forwarding routines as they lie in guest memory (big-endian, 32-bit guest
// pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/protocol_types/protocol_types_record_root_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// The arguments of a method-27 call kept together (service_facade_forwarders.h:
// ForwardToRecordCall): three FrameworkStrings around the protocol client, a u32, an object
// holder, a word the call does not read and the out-value's place (a u32).
struct RecordCallRecord {
  vdk::be_u32 text_a;
  vdk::be_u32 client;
  vdk::be_u32 text_b;
  vdk::be_u32 text_c;
  vdk::be_u32 value;
  protocol_types::OwningPointerRecord holder;
  vdk::be_u32 unread;
  vdk::be_u32 out;
};
VDK_RECORD_SIZE(RecordCallRecord, 36);
VDK_RECORD_OFFSET(RecordCallRecord, value, 16);
VDK_RECORD_OFFSET(RecordCallRecord, holder, 20);
VDK_RECORD_OFFSET(RecordCallRecord, out, 32);

// An element of a map of u32 keys to u32 values (small_service_routines.h: SetMapEntry).
struct U32MapElement {
  vdk::be_u32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(U32MapElement, 8);

// Two lists of u32 values, then a lock object (small_service_routines.h:
// ConstructListPairWithLock).
struct ListPairWithLockRecord {
  strings::LinkedList first;
  strings::LinkedList second;
  core_runtime::CriticalSectionObject lock;
};
VDK_RECORD_SIZE(ListPairWithLockRecord, 36);
VDK_RECORD_OFFSET(ListPairWithLockRecord, lock, 16);

// An ordered map, then a u32 value (small_service_routines.h: ConstructMapWithValue).
struct MapWithValueRecord {
  strings::OrderedTree map;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(MapWithValueRecord, 12);

}  // namespace tavo::online::remote_calls
