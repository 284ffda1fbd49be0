// Records of the jobs the protocol host posts to the framework's job queue, as they lie in guest
// memory (big-endian, 32-bit guest pointers): the job operation, its task record and the posted
// job made of both.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/results/results_records.h"

namespace tavo::online::client_proxies {

// JobOperation: an asynchronous operation (reference counted, scheduled by its state) that is
// attached to its holder's held object for its lifetime. After the operation base:
//  - host: the posting host (not owned).
//  - holder: an object whose held object (its second word) is told when the job attaches and
//    detaches (not owned).
//  - start_time: the framework clock in microseconds when the job attached.
//  - reserved: 0.
struct JobOperationRecord {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 host;
  vdk::be_u32 holder;
  vdk::be_u64 start_time;
  vdk::be_u64 reserved;
};
VDK_RECORD_SIZE(JobOperationRecord, 80);
VDK_RECORD_OFFSET(JobOperationRecord, host, 56);
VDK_RECORD_OFFSET(JobOperationRecord, holder, 60);
VDK_RECORD_OFFSET(JobOperationRecord, start_time, 64);
VDK_RECORD_OFFSET(JobOperationRecord, reserved, 72);

// JobTask: the job's task record. Its base (JobTaskBase, the framework's small status base) is
// its class identity, two flag bytes, a word and the constructor's argument; its own fields
// follow: a word, a byte, two words and a result that starts as the default failure.
struct JobTaskRecord {
  vdk::be_u32 table;
  vdk::be_u8 flag_a;
  vdk::be_u8 flag_b;
  vdk::Pad<2> pad1;
  vdk::be_u32 word;
  vdk::be_u32 argument;
  vdk::be_u32 task_word;
  vdk::be_u8 task_byte;
  vdk::Pad<3> pad2;
  vdk::be_u32 task_words[2];
  foundation::FrameworkResult result;
};
VDK_RECORD_SIZE(JobTaskRecord, 44);
VDK_RECORD_OFFSET(JobTaskRecord, argument, 12);
VDK_RECORD_OFFSET(JobTaskRecord, task_word, 16);
VDK_RECORD_OFFSET(JobTaskRecord, task_byte, 20);
VDK_RECORD_OFFSET(JobTaskRecord, task_words, 24);
VDK_RECORD_OFFSET(JobTaskRecord, result, 32);

// PostedJob: the job operation, its task held by value and a reference-counted target (one
// reference held).
struct PostedJobRecord {
  JobOperationRecord base;
  JobTaskRecord task;
  vdk::be_u32 target;
};
VDK_RECORD_SIZE(PostedJobRecord, 128);
VDK_RECORD_OFFSET(PostedJobRecord, task, 80);
VDK_RECORD_OFFSET(PostedJobRecord, target, 124);

// RepeatingCallOperation: a tracked operation (the job operation above, target = `host`) that
// calls its target's slot 1 on every poll. Its fields after the job operation are this layer's
// own minimal layout: an argument block handed to the target by address (four words the target
// may use), the repeat byte, the interval in milliseconds and the extra argument.
struct RepeatingCallOperationRecord {
  JobOperationRecord base;
  vdk::be_u32 argument_block[4];
  vdk::be_u8 repeat;
  vdk::Pad<3> pad;
  vdk::be_u32 interval;
  vdk::be_u32 extra_argument;
};
VDK_RECORD_SIZE(RepeatingCallOperationRecord, 108);
VDK_RECORD_OFFSET(RepeatingCallOperationRecord, argument_block, 80);
VDK_RECORD_OFFSET(RepeatingCallOperationRecord, repeat, 96);
VDK_RECORD_OFFSET(RepeatingCallOperationRecord, interval, 100);
VDK_RECORD_OFFSET(RepeatingCallOperationRecord, extra_argument, 104);

// SettingsPair: its class identity and two values.
struct SettingsPairRecord {
  vdk::be_u32 table;
  vdk::be_u32 first;
  vdk::be_u32 second;
};
VDK_RECORD_SIZE(SettingsPairRecord, 12);

}  // namespace tavo::online::client_proxies
