// Records of the call jobs that carry a deadline (guest memory, big-endian): operations of the
// core runtime's base (core_runtime/async/async_records.h) made by the connection layer.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

// A call job with three parameters of its creator, the call id it completes (set by its creator;
// the constructor leaves it) and its deadline (0: none). The connection layer's polling job
// (connections/calls/call_jobs.h) reads p1 as its check function, p2 as its result function and p3 as
// the one-word argument block both are passed the address of.
struct DeadlineCallJobRecord {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 p1;
  vdk::be_u32 p2;
  vdk::be_u32 p3;
  vdk::be_u32 call_id;
  vdk::be_u64 deadline;
};
VDK_RECORD_SIZE(DeadlineCallJobRecord, 80);
VDK_RECORD_OFFSET(DeadlineCallJobRecord, p1, 56);
VDK_RECORD_OFFSET(DeadlineCallJobRecord, p3, 64);
VDK_RECORD_OFFSET(DeadlineCallJobRecord, call_id, 68);
VDK_RECORD_OFFSET(DeadlineCallJobRecord, deadline, 72);

// A bulk call job: two parameters, the deadline, the payload area its creator fills (this layout's
// size) and a final word cleared by the constructor.
inline constexpr uint32_t kBulkCallPayloadSize = 16;
struct BulkCallJobRecord {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 p1;
  vdk::be_u32 p2;
  vdk::be_u64 deadline;
  vdk::be_u8 payload[kBulkCallPayloadSize];
  vdk::be_u32 final_word;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(BulkCallJobRecord, 96);
VDK_RECORD_OFFSET(BulkCallJobRecord, deadline, 64);
VDK_RECORD_OFFSET(BulkCallJobRecord, final_word, 88);

// The job scheduler's queues as its queries read them, in this order inside the scheduler: the
// lock holder that guards them, the ready, waiting, held and fourth job lists (jobs linked through
// the links after their first two words) and the deadline queue, an ordered multimap of
// collections::DeadlineQueueElement (collections/collections_storage_records.h), ascending.
struct JobSchedulerQueues {
  vdk::be_u32 lock;  // CriticalSectionHolder
  core_runtime::IntrusiveList ready;
  core_runtime::IntrusiveList waiting;
  core_runtime::IntrusiveList held;
  core_runtime::IntrusiveList fourth;
  OrderedTree deadline_queue;
};
VDK_RECORD_SIZE(JobSchedulerQueues, 76);
VDK_RECORD_OFFSET(JobSchedulerQueues, ready, 4);
VDK_RECORD_OFFSET(JobSchedulerQueues, held, 36);
VDK_RECORD_OFFSET(JobSchedulerQueues, deadline_queue, 68);

}  // namespace tavo::online::strings
