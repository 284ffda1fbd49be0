// The records of the retry call job and the records call job, as they lie in guest memory
// (big-endian fields, 32-bit guest pointers): operations of the core's scheduler that keep the id
// of the call they complete.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"

namespace tavo::online::connection_manager {

// Repeats its target's control datagram until the answer sets `done`: the call id, the target
// (an AddressProbeService), the done byte and the sends made so far.
struct RetryCallJob {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 target;
  vdk::be_u8 done;
  vdk::Pad<3> pad0;
  vdk::be_u32 attempts;
};
VDK_RECORD_SIZE(RetryCallJob, 72);
VDK_RECORD_OFFSET(RetryCallJob, call_id, 56);
VDK_RECORD_OFFSET(RetryCallJob, target, 60);
VDK_RECORD_OFFSET(RetryCallJob, done, 64);
VDK_RECORD_OFFSET(RetryCallJob, attempts, 68);

// Waits for the probe results of a list of endpoint records: the call id, the records (a
// strings::LinkedList of EndpointRecords the caller owns), the deadline (framework milliseconds,
// absolute) and the probe service the records were handed to.
struct RecordsCallJob {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 records;
  vdk::be_u64 deadline;
  vdk::be_u32 service;
  vdk::Pad<4> pad0;
};
VDK_RECORD_SIZE(RecordsCallJob, 80);
VDK_RECORD_OFFSET(RecordsCallJob, call_id, 56);
VDK_RECORD_OFFSET(RecordsCallJob, records, 60);
VDK_RECORD_OFFSET(RecordsCallJob, deadline, 64);
VDK_RECORD_OFFSET(RecordsCallJob, service, 72);

// The summary of a list of endpoint records: the number of records, the index of the selected
// record (kNoOutcome while none can be selected), its best round trip and the number of records
// with a round trip.
struct RecordValueSummary {
  vdk::be_u32 count;
  vdk::be_u32 selected;
  vdk::be_u32 best;
  vdk::be_u32 measured;
};
VDK_RECORD_SIZE(RecordValueSummary, 16);
inline constexpr uint32_t kNoOutcome = 0xFFFFFFFF;

}  // namespace tavo::online::connection_manager
