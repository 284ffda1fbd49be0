// The client task as it lies in guest memory (big-endian, 32-bit guest pointers): one request of
// the game's online glue carried through the request provider and then one call of the
// thirty-method service (client_tasks.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/core_runtime/async/async_records.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/results/results_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {

// A timed operation (owner word 2), then: the caller's call id (never a pointer to the caller);
// the protocol client the remote method goes out on (not owned); the method's first text, the
// text handed to the request provider, the method's word and text inputs (passed by address);
// which method the task calls (ClientTaskKind); three object holders (the task owns the held
// copies); the caller's u32 out-place of method 26 (not owned); the provider's answer (its text
// form is sent with the method); the caller's result out-place of method 1 and bool out-place of
// method 4 (not owned; also the remote call's failure targets); the provider stage's context; the
// remote call; the owned operation object of the operation variant (0 otherwise). Then the
// task's own places for the remote call's out-values (a result, a u32, a bool): the call writes
// them there, and they are copied into the caller's places only while the caller is still
// pending, so a reply arriving after the caller went away writes nothing of the caller's; `staged`
// is 1 once they hold the caller's values.
struct ClientTaskRecord {
  core_runtime::TimedOperationRecord timed;
  vdk::be_u32 caller_call_id;
  vdk::be_u32 service_client;
  strings::FrameworkString input;
  strings::FrameworkString request_text;
  vdk::be_u32 word_argument;
  strings::FrameworkString text_argument;
  vdk::be_u32 method_kind;
  protocol_types::OwningPointerRecord holder_a;
  protocol_types::OwningPointerRecord holder_b;
  protocol_types::OwningPointerRecord holder_c;
  vdk::be_u32 word_target;
  core_runtime::ByteArrayRecord text_source;
  vdk::be_u32 result_target;
  vdk::be_u32 flag_target;
  foundation::CallContextRecord own_context;
  client_proxies::ClientCallRecord remote_call;
  vdk::be_u32 operation;
  foundation::FrameworkResult reply_result;
  vdk::be_u32 reply_word;
  vdk::be_u8 reply_flag;
  vdk::be_u8 staged;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(ClientTaskRecord, 364);
VDK_RECORD_OFFSET(ClientTaskRecord, caller_call_id, 88);
VDK_RECORD_OFFSET(ClientTaskRecord, service_client, 92);
VDK_RECORD_OFFSET(ClientTaskRecord, input, 96);
VDK_RECORD_OFFSET(ClientTaskRecord, request_text, 100);
VDK_RECORD_OFFSET(ClientTaskRecord, word_argument, 104);
VDK_RECORD_OFFSET(ClientTaskRecord, text_argument, 108);
VDK_RECORD_OFFSET(ClientTaskRecord, method_kind, 112);
VDK_RECORD_OFFSET(ClientTaskRecord, holder_a, 116);
VDK_RECORD_OFFSET(ClientTaskRecord, holder_b, 124);
VDK_RECORD_OFFSET(ClientTaskRecord, holder_c, 132);
VDK_RECORD_OFFSET(ClientTaskRecord, word_target, 140);
VDK_RECORD_OFFSET(ClientTaskRecord, text_source, 144);
VDK_RECORD_OFFSET(ClientTaskRecord, result_target, 164);
VDK_RECORD_OFFSET(ClientTaskRecord, flag_target, 168);
VDK_RECORD_OFFSET(ClientTaskRecord, own_context, 172);
VDK_RECORD_OFFSET(ClientTaskRecord, remote_call, 244);
VDK_RECORD_OFFSET(ClientTaskRecord, operation, 340);
VDK_RECORD_OFFSET(ClientTaskRecord, reply_result, 344);
VDK_RECORD_OFFSET(ClientTaskRecord, reply_word, 356);
VDK_RECORD_OFFSET(ClientTaskRecord, reply_flag, 360);

// The remote method a task without an operation object calls.
enum class ClientTaskKind : uint32_t {
  kMethod1 = 0,
  kMethod21 = 1,
  kMethod4 = 2,
  kMethod23 = 3,
  kMethod24 = 4,
  kMethod26 = 5,
};

// What the operation variant's object is read for: its class (slot 0 the deleting destructor,
// slot 1 the start (object, ClientCall*) -> started), a word, then its text (a FrameworkString,
// which the provider's answer replaces before the start).
struct ClientTaskOperationHead {
  vdk::be_u32 table;
  vdk::be_u32 word;
  strings::FrameworkString text;
};
VDK_RECORD_SIZE(ClientTaskOperationHead, 12);
VDK_RECORD_OFFSET(ClientTaskOperationHead, text, 8);

// A task that owns a worker object (worker_tasks.h): its class and count, the worker, the
// completion target told when the worker ends, and the word stored for that target.
struct WorkerTaskRecord {
  vdk::be_u32 table;
  vdk::be_u32 count;
  vdk::be_u32 worker;
  vdk::be_u32 target;
  vdk::be_u32 stored_word;
};
VDK_RECORD_OFFSET(WorkerTaskRecord, worker, 8);
VDK_RECORD_OFFSET(WorkerTaskRecord, target, 12);
VDK_RECORD_OFFSET(WorkerTaskRecord, stored_word, 16);
VDK_RECORD_SIZE(WorkerTaskRecord, 20);

}  // namespace tavo::online::remote_calls
