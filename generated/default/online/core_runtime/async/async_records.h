// Records of the framework's asynchronous operations, as they lie in guest memory (big-endian,
// 32-bit guest pointers): the operation base that the job scheduler runs one step at a time and
// the derived operations whose constructors and steps the core runtime holds.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::core_runtime {

// The states of an operation: what the scheduler does with it after a step.
enum class AsyncState : uint32_t {
  kNew = 0,        // queued as ready
  kWaitDelay = 1,  // run again after delay_ms
  kWaitDone = 2,   // polled (slot 5) on every pass until its outstanding work completes
  kReady = 3,      // run as soon as the scheduler gets to it
  kRunning = 4,    // inside its step
  kFinished = 5,   // not queued; the scheduler drops its reference
};

// The base (a reference-counted object): its class identity and count, the links of the
// scheduler's job list that holds it, the completion callback (operation, address of
// callback_context), the owner word the creator gives (the scheduler counts jobs by it), the
// state, the delay of state 1, the steps run so far and the clock handed to the latest step, two
// bytes the creators' classes use, and the group flag a bulk run selects by (1 by default).
struct AsyncOperationRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 next;
  vdk::be_u32 prev;
  vdk::be_u32 callback;
  vdk::be_u32 callback_context;
  vdk::be_u32 owner;
  vdk::be_u32 state;
  vdk::be_u32 delay_ms;
  vdk::be_u32 run_count;
  vdk::be_u64 last_run_time;
  vdk::be_u8 flag_a;
  vdk::be_u8 flag_b;
  vdk::be_u8 group_flag;
  vdk::Pad<5> pad;
};
VDK_RECORD_SIZE(AsyncOperationRecord, 56);
VDK_RECORD_OFFSET(AsyncOperationRecord, callback, 16);
VDK_RECORD_OFFSET(AsyncOperationRecord, callback_context, 20);
VDK_RECORD_OFFSET(AsyncOperationRecord, state, 28);
VDK_RECORD_OFFSET(AsyncOperationRecord, last_run_time, 40);
VDK_RECORD_OFFSET(AsyncOperationRecord, group_flag, 50);

// Method slots of an operation's class (0 to 2 are the reference-counted base's).
inline constexpr uint32_t kAsyncStepSlot = 3;        // (op) -> result: one step of the work
inline constexpr uint32_t kAsyncPollSlot = 5;        // (op): state 2 -> 3 or 5 when done
inline constexpr uint32_t kAsyncBeforeStepSlot = 6;  // (op, 0): before a step, when switched on
inline constexpr uint32_t kAsyncEndStepSlot = 8;     // (op): after a step that left state 4
inline constexpr uint32_t kAsyncIsDueSlot = 9;       // (op) -> non-zero: run before the delay
inline constexpr uint32_t kAsyncSlotCount = 10;

// An operation that repeats every `period` milliseconds while its owner keeps it positive.
struct PeriodicOperationRecord {
  AsyncOperationRecord base;
  vdk::be_s32 period;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(PeriodicOperationRecord, 64);

// The periodic operation with a parameter word of its creator (80-byte objects).
struct PeriodicParamOperationRecord {
  AsyncOperationRecord base;
  vdk::be_s32 period;
  vdk::be_u32 param;
};
VDK_RECORD_SIZE(PeriodicParamOperationRecord, 64);
VDK_RECORD_OFFSET(PeriodicParamOperationRecord, param, 60);

// The job that serves one remote call (80-byte objects): the call id, the object it works for
// (handed back by the owning layer's destructor), a done byte and a spare word.
struct CallJobRecord {
  AsyncOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 owner;
  vdk::be_u8 done;
  vdk::Pad<3> pad;
  vdk::be_u32 extra;
};
VDK_RECORD_SIZE(CallJobRecord, 72);
VDK_RECORD_OFFSET(CallJobRecord, extra, 68);

// The operation that makes one member call when first run (88-byte objects): the member as
// {function, adjustment added to the object pointer}, the object and the argument.
struct BoundCallOperationRecord {
  AsyncOperationRecord base;
  vdk::be_u32 method_function;
  vdk::be_u32 method_adjustment;
  vdk::be_u32 object;
  vdk::be_u32 argument;
};
VDK_RECORD_SIZE(BoundCallOperationRecord, 72);
VDK_RECORD_OFFSET(BoundCallOperationRecord, object, 64);

// The operation that starts waiting for its delay: nothing beyond the base.
using DelayedOperationRecord = AsyncOperationRecord;

// The operation armed later with a start time and a 16-byte callback record {function, object,
// two further words}.
struct TimedOperationRecord {
  AsyncOperationRecord base;
  vdk::be_u64 start_time;
  vdk::be_u32 word;
  vdk::be_u32 callback_record[4];
  vdk::be_u32 final_word;
};
VDK_RECORD_SIZE(TimedOperationRecord, 88);
VDK_RECORD_OFFSET(TimedOperationRecord, callback_record, 68);
VDK_RECORD_OFFSET(TimedOperationRecord, final_word, 84);

// The operation with one parameter word of its creator.
struct ParameterOperationRecord {
  AsyncOperationRecord base;
  vdk::be_u32 parameter;
  vdk::Pad<4> pad;
};
VDK_RECORD_SIZE(ParameterOperationRecord, 64);

// The owner word the periodic operation with a parameter is made with.
inline constexpr uint32_t kPeriodicParamOwner = 2;

}  // namespace tavo::online::core_runtime
