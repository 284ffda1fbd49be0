// Records of the framework's threads (guest memory, big-endian): the framework thread object as
// far as the core runtime reads it, and the thread priority randomiser built on it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"

namespace tavo::online::core_runtime {

// A framework thread (44 bytes) as the randomiser reads it: the thread objects' base
// (shared_objects::ThreadObject: class, name, creator's word, the cell holding the platform
// thread's handle (-1 until the thread is started), the thread id recorded at start, the word the
// thread layer names its processor and the randomiser its priority (the priority the thread was
// last given), the four progress bytes), then the function binding's words (its function, the
// argument it is called with, an extra word and a flag byte).
struct FrameworkThreadRecord {
  vdk::be_u32 table;
  vdk::be_u32 name;  // a FrameworkString
  vdk::be_u32 user_value;
  vdk::be_u32 handle_cell;  // the address of a word holding the platform thread handle
  vdk::be_u32 thread_id;
  vdk::be_u32 priority;
  vdk::be_u8 progress[4];
  vdk::be_u32 body;
  vdk::be_u32 argument;
  vdk::be_u32 extra;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(FrameworkThreadRecord, 44);
VDK_RECORD_OFFSET(FrameworkThreadRecord, handle_cell, 12);
VDK_RECORD_OFFSET(FrameworkThreadRecord, thread_id, 16);
VDK_RECORD_OFFSET(FrameworkThreadRecord, priority, 20);
VDK_RECORD_OFFSET(FrameworkThreadRecord, body, 28);
VDK_RECORD_OFFSET(FrameworkThreadRecord, flag, 40);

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
