// Element records of the framework's standard containers that the collections layer declares
// (guest memory, big-endian); the others are in strings/strings_container_records.h.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::collections {

// An entry of the job scheduler's deadline queue (a multimap): the deadline in milliseconds,
// 8-byte aligned, then the job; 16 bytes.
struct DeadlineQueueElement {
  vdk::be_u64 deadline;
  vdk::be_u32 job;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(DeadlineQueueElement, 16);
VDK_RECORD_OFFSET(DeadlineQueueElement, job, 8);

}  // namespace tavo::online::collections
