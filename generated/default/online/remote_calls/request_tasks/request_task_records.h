// The records of the request tasks of the upper request layer, as they lie in guest memory: the
// task every client operation hands to the job scheduler (a timed operation that remembers its
// caller's call id and its owner), the step record armed into it, the session holder the
// session-bound tasks share, and the task classes of this folder.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {

// The request task: a timed operation (its armed step record at +68), then the caller's call id
// (the caller is looked up by it whenever it is completed, never kept as a pointer) and the owner
// object the task works for. Every task class of the layer starts with these 96 bytes, except the
// owner-settle task, which keeps its holder first and the call id second.
struct RequestTaskRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 owner;
};
VDK_RECORD_SIZE(RequestTaskRecord, 96);
VDK_RECORD_OFFSET(RequestTaskRecord, call_id, 88);
VDK_RECORD_OFFSET(RequestTaskRecord, owner, 92);

// A step record, copied whole into the task when armed: the step (a code address called with the
// task), the offset added to the task before the call (0 for every step of the layer), the step's
// descriptor constant and a spare word.
struct RequestStepRecord {
  vdk::be_u32 step;
  vdk::be_u32 offset;
  vdk::be_u32 descriptor;
  vdk::be_u32 spare;
};
VDK_RECORD_SIZE(RequestStepRecord, 16);

// The session holder the session-bound tasks share: the external start (a function called with
// (its call context, its argument) when the flag is set), the context of that start, the caller
// context being started, the session (a counted session record, 0 for none) and three task slots,
// each a counted reference: the task the owner-settle task stops, the session sub-task (retry)
// and the owner-settle task (start).
struct SessionHolderRecord {
  vdk::be_u32 external_start;
  vdk::be_u32 external_argument;
  vdk::be_u8 external_flag;
  vdk::Pad<3> pad;
  foundation::CallContextRecord external_call;
  vdk::be_u32 caller;
  vdk::be_u32 session;
  vdk::be_u32 first_slot;
  vdk::be_u32 retry_slot;
  vdk::be_u32 start_slot;
};
VDK_RECORD_SIZE(SessionHolderRecord, 104);
VDK_RECORD_OFFSET(SessionHolderRecord, external_call, 12);
VDK_RECORD_OFFSET(SessionHolderRecord, caller, 84);
VDK_RECORD_OFFSET(SessionHolderRecord, session, 88);
VDK_RECORD_OFFSET(SessionHolderRecord, first_slot, 92);
VDK_RECORD_OFFSET(SessionHolderRecord, retry_slot, 96);
VDK_RECORD_OFFSET(SessionHolderRecord, start_slot, 100);

// The session record as the layer reads it (a counted record): the first marker word, the
// sub-record (its second word is what a refresh is given) and the second marker word.
struct HeldSessionRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 first_marker;
  vdk::be_u32 sub_record;
  vdk::be_u32 second_marker;
};
VDK_RECORD_SIZE(HeldSessionRecord, 20);
VDK_RECORD_OFFSET(HeldSessionRecord, first_marker, 8);
VDK_RECORD_OFFSET(HeldSessionRecord, sub_record, 12);
VDK_RECORD_OFFSET(HeldSessionRecord, second_marker, 16);

// The session handler as the layer reads it: a counted object with a marker word.
struct SessionHandlerRecord {
  foundation::RefCountedRecord base;
  vdk::be_u32 marker;
};
VDK_RECORD_SIZE(SessionHandlerRecord, 12);
VDK_RECORD_OFFSET(SessionHandlerRecord, marker, 8);

// The owner of cached objects: its class and count, the cache (an ordered map of
// CachedObjectEntry by key, unsigned order) and the proxy of protocol 10 its fetches go through.
// The proxy's 64-bit tag lies at CachedObjectProxyTagOffset; it has a link when a connection can
// be chosen for its calls (client_proxies::ChooseRequestConnection).
struct CachedObjectOwnerRecord {
  foundation::RefCountedRecord base;
  strings::OrderedTree cache;
  vdk::be_u32 proxy;
};
VDK_RECORD_SIZE(CachedObjectOwnerRecord, 20);
VDK_RECORD_OFFSET(CachedObjectOwnerRecord, cache, 8);
VDK_RECORD_OFFSET(CachedObjectOwnerRecord, proxy, 16);

// One element of the cache: the key and the cached object (a counted reference; 0 counts as not
// cached).
struct CachedObjectEntry {
  vdk::be_u32 key;
  vdk::be_u32 object;
};
VDK_RECORD_SIZE(CachedObjectEntry, 8);

// The cached object fetch task: the request task, the argument and key sent to the peer, the
// caller's object slot (0 written there at construction), the request's client call, the buffer
// the reply's bytes go to (capacity 1,024) and the reply's result (the default failure until a
// reply sets it).
struct CachedObjectFetchTaskRecord {
  RequestTaskRecord task;
  vdk::be_u32 argument;
  vdk::be_u32 key;
  vdk::be_u32 out_slot;
  vdk::Pad<4> pad;
  client_proxies::ClientCallRecord request_call;
  foundation::PooledBufferView reply_buffer;
  foundation::FrameworkResult reply_result;
};
VDK_RECORD_SIZE(CachedObjectFetchTaskRecord, 240);
VDK_RECORD_OFFSET(CachedObjectFetchTaskRecord, argument, 96);
VDK_RECORD_OFFSET(CachedObjectFetchTaskRecord, key, 100);
VDK_RECORD_OFFSET(CachedObjectFetchTaskRecord, out_slot, 104);
VDK_RECORD_OFFSET(CachedObjectFetchTaskRecord, request_call, 112);
VDK_RECORD_OFFSET(CachedObjectFetchTaskRecord, reply_buffer, 208);
VDK_RECORD_OFFSET(CachedObjectFetchTaskRecord, reply_result, 228);

// The owner-settle task: the timed operation, the holder first, the caller's call id second, and
// a call context of its own.
struct OwnerSettleTaskRecord {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 holder;
  vdk::be_u32 call_id;
  foundation::CallContextRecord call;
};
VDK_RECORD_SIZE(OwnerSettleTaskRecord, 168);
VDK_RECORD_OFFSET(OwnerSettleTaskRecord, holder, 88);
VDK_RECORD_OFFSET(OwnerSettleTaskRecord, call_id, 92);
VDK_RECORD_OFFSET(OwnerSettleTaskRecord, call, 96);

// The session-bound tasks of the two families, as far as their completion reads them: the call id,
// the caller's out slot (the first family one word later than the second), the retry context, the
// request call, the reply's result, the final result, the holder, the caller's result slot (0 for
// none) and the abort byte (the second family four words later than the first).
// What both families keep between their leading words and their abort byte: the retry context,
// the request call, the reply's result, the final result, the holder and the caller's result slot.
struct SessionTaskCore {
  foundation::CallContextRecord retry_call;
  client_proxies::ClientCallRecord request_call;
  foundation::FrameworkResult reply_result;
  foundation::FrameworkResult final_result;
  vdk::be_u32 holder;
  vdk::be_u32 caller_result;
};
VDK_RECORD_SIZE(SessionTaskCore, 200);

struct SessionTaskRecordFirst {
  RequestTaskRecord task;
  vdk::be_u32 out_slot;
  vdk::be_u32 retries;  // the sub-task runs this task has asked for (not the owner word)
  SessionTaskCore core;
  vdk::be_u8 abort;
  vdk::Pad<7> tail;
};
VDK_RECORD_SIZE(SessionTaskRecordFirst, 312);
VDK_RECORD_OFFSET(SessionTaskRecordFirst, out_slot, 96);
VDK_RECORD_OFFSET(SessionTaskRecordFirst, core.retry_call, 104);
VDK_RECORD_OFFSET(SessionTaskRecordFirst, core.request_call, 176);
VDK_RECORD_OFFSET(SessionTaskRecordFirst, core.reply_result, 272);
VDK_RECORD_OFFSET(SessionTaskRecordFirst, core.final_result, 284);
VDK_RECORD_OFFSET(SessionTaskRecordFirst, core.holder, 296);
VDK_RECORD_OFFSET(SessionTaskRecordFirst, core.caller_result, 300);
VDK_RECORD_OFFSET(SessionTaskRecordFirst, abort, 304);

struct SessionTaskRecordSecond {
  core_runtime::TimedOperationRecord base;
  vdk::be_u32 call_id;
  vdk::be_u32 out_slot;
  vdk::be_u32 spare;  // the retry count
  vdk::Pad<4> pad;
  SessionTaskCore core;
  vdk::be_u32 words[4];
  vdk::be_u8 abort;
  vdk::Pad<7> tail;
};
VDK_RECORD_SIZE(SessionTaskRecordSecond, 328);
VDK_RECORD_OFFSET(SessionTaskRecordSecond, out_slot, 92);
VDK_RECORD_OFFSET(SessionTaskRecordSecond, core.retry_call, 104);
VDK_RECORD_OFFSET(SessionTaskRecordSecond, core.holder, 296);
VDK_RECORD_OFFSET(SessionTaskRecordSecond, abort, 320);

}  // namespace tavo::online::remote_calls
