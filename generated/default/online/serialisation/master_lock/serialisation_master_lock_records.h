// Records of the small objects that are changed only under the framework core's master lock,
// as they lie in guest memory (big-endian, 32-bit guest pointers, laid out as the console's
// compiler aligns them).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/results/results_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {

// An ordered set of object pointers guarded by its own lock (one word: a CriticalSectionHolder,
// its section a block of category 8); when `owns_members` is set, clearing deletes the members
// (slot 0 with flag 1). Also the object set whose removal and clearing take the master lock.
struct LockedObjectSetRecord {
  vdk::be_u32 table;
  vdk::be_u32 lock;
  strings::OrderedTree members;  // 4-byte elements, ordered by pointer value (unsigned)
  vdk::be_u8 owns_members;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(LockedObjectSetRecord, 20);
VDK_RECORD_OFFSET(LockedObjectSetRecord, lock, 4);
VDK_RECORD_OFFSET(LockedObjectSetRecord, members, 8);
VDK_RECORD_OFFSET(LockedObjectSetRecord, owns_members, 16);

// A set of objects sharing one packet handler while the set is not empty. Slot 2 offers one
// element to the group (group, element) -> bool. A member's second word points back to the
// group while it is a member.
struct MemberGroupRecord {
  vdk::be_u32 table;
  vdk::be_u32 handler;
  vdk::be_u64 handler_deadline;   // signed framework milliseconds
  strings::OrderedTree members;   // 4-byte elements, pointer order
  strings::OrderedTree watchers;  // 4-byte elements, pointer order
};
VDK_RECORD_SIZE(MemberGroupRecord, 32);
VDK_RECORD_OFFSET(MemberGroupRecord, handler_deadline, 8);
VDK_RECORD_OFFSET(MemberGroupRecord, members, 16);
VDK_RECORD_OFFSET(MemberGroupRecord, watchers, 24);
inline constexpr uint32_t kMemberGroupOfferSlot = 2;
inline constexpr uint32_t kMemberBackPointerOffset = 4;

// A group whose members hold a back pointer (their second word) and which owns one object.
struct DetachableGroupRecord {
  vdk::be_u32 owned_object;
  strings::OrderedTree members;  // 4-byte elements
};
VDK_RECORD_SIZE(DetachableGroupRecord, 12);
VDK_RECORD_OFFSET(DetachableGroupRecord, members, 4);

// A flag, a value and the framework time at which it was armed.
struct ArmedValueRecord {
  vdk::be_u8 armed;
  vdk::Pad<3> pad1;
  vdk::be_u32 value;
  vdk::be_u64 time;
};
VDK_RECORD_SIZE(ArmedValueRecord, 16);
VDK_RECORD_OFFSET(ArmedValueRecord, value, 4);
VDK_RECORD_OFFSET(ArmedValueRecord, time, 8);

// An object with its own lock (a CriticalSectionHolder word) and an ordered set of item
// pointers, as AddToGuardedSet and RemoveFromGuardedSet use it: the locked object set's layout.
using GuardedSetRecord = LockedObjectSetRecord;

// An element of a list whose elements carry an id in their second word.
struct IdCarrierElement {
  vdk::be_u32 first;
  vdk::be_u32 id;
};
VDK_RECORD_SIZE(IdCarrierElement, 8);

// The job whose outcome CompleteWaitingJob stores: the job base, then its result record.
struct ResultJobRecord {
  core_runtime::AsyncOperationRecord base;
  foundation::FrameworkResult result;
};
VDK_RECORD_SIZE(ResultJobRecord, 68);
VDK_RECORD_OFFSET(ResultJobRecord, result, 56);

// The owner of a one-shot owner job: a target pointer, then the job in flight (or 0).
struct JobOwnerRecord {
  vdk::be_u32 target;
  vdk::be_u32 job_link;
};
VDK_RECORD_SIZE(JobOwnerRecord, 8);

// An object whose activity StampActivityTime records: its class identity, a word, the time.
struct StampedObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;
  vdk::be_u64 activity_time;  // framework milliseconds
};
VDK_RECORD_SIZE(StampedObjectRecord, 16);
VDK_RECORD_OFFSET(StampedObjectRecord, activity_time, 8);

// The main framework object: its option word first.
struct FrameworkManagerRecord {
  vdk::be_u32 option;
};
VDK_RECORD_SIZE(FrameworkManagerRecord, 4);

}  // namespace tavo::online::serialisation
