// Records of the pending-call table, which maps the ids of calls in progress to their call
// contexts, as they lie in guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/collections/collections_objects_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {

// The named reference-counted base, then an ordered map from call id to PendingCallEntry, a
// word nobody reads, the id the next registration gets, and the framework core it belongs to.
struct PendingCallTableRecord {
  collections::NamedObjectRecord base;
  strings::OrderedTree calls;
  vdk::be_u32 unused_word;
  vdk::be_u32 next_call_id;
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(PendingCallTableRecord, 44);
VDK_RECORD_OFFSET(PendingCallTableRecord, calls, 24);
VDK_RECORD_OFFSET(PendingCallTableRecord, next_call_id, 36);
VDK_RECORD_OFFSET(PendingCallTableRecord, owner, 40);

// An element of the calls map (in its tree node at strings::kTreeElement): the call id and its
// context first, as in a word map, then the connection and protocol the call was sent with, so
// a reply is matched by all three (0 while the call is not bound to a connection).
struct PendingCallEntry {
  vdk::be_u32 call_id;
  vdk::be_u32 context;
  vdk::be_u32 connection;
  vdk::be_u32 protocol;
};
VDK_RECORD_SIZE(PendingCallEntry, 16);

}  // namespace tavo::online::serialisation
