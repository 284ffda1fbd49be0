// Records of the framework's thread objects and the small objects that time and wake them, as
// they lie in guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/instances/instances_records.h"
#include "online/serialisation/timing/serialisation_timer_records.h"

namespace tavo::online::shared_objects {

// Every framework thread's base (28 bytes): its class (slot 0 the deleting destructor, slot 1
// Run), a copy of its name, the creator's word, the address of a separately allocated cell holding
// the platform thread's handle (core_runtime::kNoThreadHandle while none is attached), the thread
// id (0 until the thread runs), its priority (the default priority setting at construction, given
// to the platform thread at its start, and what the priority randomiser last gave it; the word is
// also called the thread's processor), and four progress bytes: the
// start was requested, the new thread may run, Run was entered (also called the body-entered byte),
// Run returned.
struct ThreadObject {
  vdk::be_u32 table;
  vdk::be_u32 name;  // a FrameworkString
  vdk::be_u32 user_value;
  vdk::be_u32 handle_cell;
  vdk::be_u32 thread_id;
  vdk::be_u32 priority;
  vdk::be_u8 start_requested;
  vdk::be_u8 may_run;
  vdk::be_u8 running;
  vdk::be_u8 finished;
};
VDK_RECORD_SIZE(ThreadObject, 28);
VDK_RECORD_OFFSET(ThreadObject, handle_cell, 12);
VDK_RECORD_OFFSET(ThreadObject, thread_id, 16);
VDK_RECORD_OFFSET(ThreadObject, start_requested, 24);
VDK_RECORD_OFFSET(ThreadObject, finished, 27);

// A thread object with two more words, 0 after construction.
struct PairThreadObject {
  ThreadObject base;
  vdk::be_u32 pair_first;
  vdk::be_u32 pair_second;
};
VDK_RECORD_SIZE(PairThreadObject, 36);

// A thread whose body calls function(context, argument). Its starter (StartFunctionThread)
// names the context the argument and the argument the extra word, and sets the flag byte, which
// the thread does not read.
struct FunctionThread {
  ThreadObject base;
  vdk::be_u32 function;
  vdk::be_u32 context;
  vdk::be_u32 argument;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(FunctionThread, 44);
VDK_RECORD_OFFSET(FunctionThread, function, 28);
VDK_RECORD_OFFSET(FunctionThread, flag, 40);

// A pointer to a member function: its code and the adjustment added to the object first.
struct BoundMethod {
  vdk::be_u32 code;
  vdk::be_s32 adjustment;
};
VDK_RECORD_SIZE(BoundMethod, 8);

// A thread whose body calls a member function of another object (not owned, not counted) with
// one argument; the creator's flag byte is not read by the thread.
struct MethodThread {
  ThreadObject base;
  BoundMethod method;
  vdk::be_u32 target;
  vdk::be_u32 argument;
  vdk::be_u8 flag;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(MethodThread, 48);
VDK_RECORD_OFFSET(MethodThread, method, 28);
VDK_RECORD_OFFSET(MethodThread, target, 36);
VDK_RECORD_OFFSET(MethodThread, argument, 40);
VDK_RECORD_OFFSET(MethodThread, flag, 44);

// A member-function binding is the method thread under its other name.
using MemberFunctionThread = MethodThread;

// The framework's count of running threads and its lock (tag 0x40000000).
using RunningThreadCounter = core_runtime::LockedCounter;

// A rate ticker (72 bytes): its class, the rate in events per second, its timing record, the
// active byte, its own one-event wake-up object (owned, 0 when it could not be made), the wait
// record of that event's slot, the period in milliseconds and a second flag byte.
struct RateTicker {
  vdk::be_u32 table;
  vdk::be_f32 rate;
  serialisation::ElapsedTimer timing;
  vdk::be_u8 active;
  vdk::Pad<3> pad0;
  vdk::be_u32 event;
  vdk::be_u32 wait_record;
  vdk::be_s32 period_ms;
  vdk::be_u8 flag2;
  vdk::Pad<7> pad1;
};
VDK_RECORD_SIZE(RateTicker, 72);
VDK_RECORD_OFFSET(RateTicker, timing, 8);
VDK_RECORD_OFFSET(RateTicker, active, 48);
VDK_RECORD_OFFSET(RateTicker, event, 52);
VDK_RECORD_OFFSET(RateTicker, wait_record, 56);
VDK_RECORD_OFFSET(RateTicker, period_ms, 60);
VDK_RECORD_OFFSET(RateTicker, flag2, 64);

}  // namespace tavo::online::shared_objects
