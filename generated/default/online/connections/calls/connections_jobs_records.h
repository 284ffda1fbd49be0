// The call jobs and call completion: the job records they read (the job classes of the core
// runtime and the strings layer), the results they store and the slots they call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/async/async_records.h"
#include "online/strings/jobs/strings_async_records.h"

namespace tavo::online::connections {

// The call job that keeps its call id with its own data, and the owner job: the core runtime's
// call job record {call id, owner, done byte, last word}. For a call job the owner word is the
// request its owner is told about when the job ends (0: none); for an owner job it is the owner
// (a JobOwnerRecord, serialisation_master_lock_records.h) whose job link names the job in
// flight. The done byte is the flag MarkCallPending sets and IsCallJobSettled reads.
using CallJobRecord = core_runtime::CallJobRecord;
using OwnerJobRecord = core_runtime::CallJobRecord;

// The polling job: the strings layer's call job with a deadline, p1 its check function, p2 its
// result function (both called with the address of p3, the argument block, and answering a
// byte), its call id and its deadline (framework milliseconds).
using PollingJobRecord = strings::DeadlineCallJobRecord;

// An operation that completes its call with a byte payload (CompleteCallFromReply): the
// operation base, its time budget (framework milliseconds, 0 none), the call id it serves and its
// output record, a ByteArray (core_runtime/numbers/numbers_records.h) the payload is copied into.
struct ReplyOperationRecord {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u64 time_budget;
  vdk::be_u32 call_id;
  vdk::be_u32 output;
};
VDK_RECORD_SIZE(ReplyOperationRecord, 72);
VDK_RECORD_OFFSET(ReplyOperationRecord, call_id, 64);
VDK_RECORD_OFFSET(ReplyOperationRecord, output, 68);

// A reply record (a request handed back to its owner when its call ends): its second word names
// the owner, whose slot 18 takes (owner, record).
struct ReplyRecord {
  vdk::be_u32 table;
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(ReplyRecord, 8);
inline constexpr uint32_t kReplyOwnerHandBackSlot = 18;

// A network host's slot 6 answers the target a request is sent to; a request's slot 24 sends it
// (out result, request, completion routine, address of the call id, target, address of the
// answered-at-once byte, the wait it is given).
inline constexpr uint32_t kNetworkHostTargetSlot = 6;
inline constexpr uint32_t kRequestSendSlot = 24;
inline constexpr uint32_t kRequestSendWaitMs = 5000;

// The only kind of owner job that starts.
inline constexpr uint32_t kOwnerJobKind = 3;

// A polling job whose operation has not ended runs again this much later.
inline constexpr uint32_t kPollingJobRetryMs = 100;

// The results the call jobs and the sweeps store (line 27).
inline constexpr uint32_t kResultConnectionGone = 0x80010004;  // also a cancelled call job
inline constexpr uint32_t kResultCallTimedOut = 0x8001000B;
inline constexpr uint32_t kResultCallJobFailed = 0x80050002;

}  // namespace tavo::online::connections
