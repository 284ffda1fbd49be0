// Records of the framework's threads (guest memory, big-endian): the framework thread object as
// far as the core runtime reads it, and the thread priority randomiser built on it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"

namespace tavo::online::core_runtime {

// A framework thread (44 bytes): its class table, name, body and argument, the cell holding the
// platform thread's handle (-1 until the thread is started), the thread id recorded at start, the
// priority the thread was last given, its start and finish bytes, and words its other members
// keep.
struct FrameworkThreadRecord {
  vdk::be_u32 table;
  vdk::be_u32 name;  // a FrameworkString
  vdk::be_u32 body;
  vdk::be_u32 argument;
  vdk::be_u32 handle_cell;  // the address of a word holding the platform thread handle
  vdk::be_u32 thread_id;
  vdk::be_u32 priority;
  vdk::be_u8 started;
  vdk::be_u8 body_entered;
  vdk::be_u8 finished;
  vdk::Pad<1> pad;
  vdk::be_u32 words[3];
};
VDK_RECORD_SIZE(FrameworkThreadRecord, 44);
VDK_RECORD_OFFSET(FrameworkThreadRecord, thread_id, 20);
VDK_RECORD_OFFSET(FrameworkThreadRecord, priority, 24);

// The priority randomiser (1096 bytes): a framework thread that keeps giving one of the threads
// registered with it, at random, the normal or a raised priority.
inline constexpr uint32_t kMaxRandomisedThreads = 256;
struct PriorityRandomiserRecord {
  FrameworkThreadRecord thread;
  vdk::be_u32 count;
  vdk::be_u32 threads[kMaxRandomisedThreads];
  CriticalSectionObject lock;
  vdk::be_u8 stop_requested;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(PriorityRandomiserRecord, 1096);
VDK_RECORD_OFFSET(PriorityRandomiserRecord, count, 44);
VDK_RECORD_OFFSET(PriorityRandomiserRecord, lock, 1072);
VDK_RECORD_OFFSET(PriorityRandomiserRecord, stop_requested, 1092);

}  // namespace tavo::online::core_runtime
