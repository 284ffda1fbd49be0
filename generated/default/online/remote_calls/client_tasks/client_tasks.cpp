// Client tasks: construction, teardown, the request provider stage, the remote call and the
// completion of the caller by its call id.
#include "online/remote_calls/client_tasks/client_tasks.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/types/type_descriptors.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/remote_calls/client_tasks/client_task_records.h"
#include "online/remote_calls/client_tasks/exchange_tasks.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/request_tasks/request_tasks.h"
#include "online/remote_calls/service30_call_wrappers.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/web_requests/web_request_records.h"
#include "online/remote_calls/web_requests/web_request_task_class.h"
#include "online/remote_calls/web_requests/web_request_tasks.h"
#include "online/connections/http/connections_http_records.h"
#include "online/connections/http/http_requests.h"
#include "online/containers/container_allocator.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/shared_objects/shared_objects_sink_records.h"
#include "online/shared_objects/texts/text_sink.h"
#include "online/strings/timing/framework_clock.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// The step slot is the request tasks' (it runs the armed step; every constructor arms one).
constexpr auto kClientTaskSlots = core_runtime::AsyncOperationSlots(
    kRunRequestTaskStepEntry.kAddress, kDeleteClientTaskEntry.kAddress);
// Runs a request in two stages on behalf of a caller known by its call id: a provider turns the
// request text into an answer, then a remote method is called with that answer. A starter builds
// and schedules the task; its steps run Submit, Resume, StartCall and Continue, and a failed
// provider stage jumps straight to Continue. Each step first looks the caller up again and ends
// quietly if it has gone. Out-values wait in the task until completion. A web request task and a
// timed fetch start are built on the same step helpers.
constinit const foundation::FrameworkClass kClientTaskClass{"ClientTask", kClientTaskSlots};

// The most bytes of the provider's answer taken as the text sent with the remote method, and of a
// request text the built-in provider answers with.
constexpr uint32_t kClientTaskTextLimit = 0x10000;

// The installed request provider (0: the built-in one).
std::atomic<uint32_t> g_request_provider{0};
// The provider is a guest object's address, which must not outlive a framework reset; 0 brings the
// built-in provider back.
void ResetRequestProvider() { g_request_provider.store(0); }
[[maybe_unused]] const bool kProviderReset = foundation::OnFrameworkReset(&ResetRequestProvider);

ClientTaskRecord& Task(uint32_t task) { return At<ClientTaskRecord>(task); }
// Called functions take guest addresses rather than host references, so fields are addressed by
// offset: the input at offset 96 of a task at 0x1000 is 0x1060.
uint32_t Field(uint32_t task, size_t offset) { return task + static_cast<uint32_t>(offset); }
uint32_t Input(uint32_t task) { return Field(task, offsetof(ClientTaskRecord, input)); }
uint32_t RequestText(uint32_t task) {
  return Field(task, offsetof(ClientTaskRecord, request_text));
}
uint32_t WordArgument(uint32_t task) {
  return Field(task, offsetof(ClientTaskRecord, word_argument));
}
uint32_t TextArgument(uint32_t task) {
  return Field(task, offsetof(ClientTaskRecord, text_argument));
}
uint32_t HolderA(uint32_t task) { return Field(task, offsetof(ClientTaskRecord, holder_a)); }
uint32_t HolderB(uint32_t task) { return Field(task, offsetof(ClientTaskRecord, holder_b)); }
uint32_t HolderC(uint32_t task) { return Field(task, offsetof(ClientTaskRecord, holder_c)); }
uint32_t TextSource(uint32_t task) {
  return Field(task, offsetof(ClientTaskRecord, text_source));
}
uint32_t OwnContext(uint32_t task) {
  return Field(task, offsetof(ClientTaskRecord, own_context));
}
uint32_t RemoteCall(uint32_t task) {
  return Field(task, offsetof(ClientTaskRecord, remote_call));
}

uint32_t OperationText(uint32_t operation) {
  return operation + static_cast<uint32_t>(offsetof(ClientTaskOperationHead, text));
}

// Used on the provider stage's own context and on the remote call alike; it relies on the client
// call record beginning with a call context.
uint32_t StateOf(uint32_t context) { return At<foundation::CallContextRecord>(context).state; }
uint32_t ResultOf(uint32_t context) {
  return context + static_cast<uint32_t>(offsetof(foundation::CallContextRecord, result));
}

// *source copied into the string at `string`; a null source gives the empty text.
void CopyOrEmpty(uint32_t string, uint32_t source) {
  // The destination is unbuilt storage, and either branch constructs it. Calling this on a string
  // already built would overwrite it without destroying it.
  if (source != 0) {
    strings::StringCopy(string, source);
  } else {
    strings::StringInitEmpty(string);
  }
}

// The holder's object deleted (its slot 0, flags 1) after the field is cleared.
void EmptyHolder(uint32_t holder) {
  auto& record = At<protocol_types::OwningPointerRecord>(holder);
  const uint32_t object = record.pointer;
  // With the field cleared before the delete, a destructor that comes back to this holder finds it
  // empty, and emptying the holder a second time does nothing.
  record.pointer = 0;
  if (object != 0) vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, object, 1u);
}

// The task's holder takes a copy of the argument holder's object (the object's slot 1); false
// when the argument holds none.
bool CopyHeldObject(uint32_t holder, uint32_t argument) {
  if (argument == 0) return false;
  const uint32_t object = protocol_types::OwnedObject(argument);
  if (object == 0) return false;
  // The copy is made before the holder is emptied, so the source object is still whole even if the
  // argument is the same holder.
  const uint32_t copy = vdk::guest::CallMethod<uint32_t(uint32_t)>(1, object);
  EmptyHolder(holder);
  At<protocol_types::OwningPointerRecord>(holder).pointer = copy;
  return true;
}

// A fresh empty value object for a holder given no object (left empty when none can be had).
void HoldEmptyValue(uint32_t holder) {
  const uint32_t value =
      core_runtime::FrameworkNew(call_handlers::kTypeDescriptorSize, core_runtime::kNoSourceFile, 0);
  // Leaving before EmptyHolder means a failed allocation does not disturb what the holder has.
  if (value == 0) return;
  call_handlers::ConstructTypeDescriptor(value, call_handlers::TypeDescriptorClass::kEmptyValueA);
  EmptyHolder(holder);
  At<protocol_types::OwningPointerRecord>(holder).pointer = value;
}

// The fields every constructor sets alike: the timed operation, the call id, the client, the
// class, empty holders, an empty text source, the own context, the remote call, no operation and
// no staged out-values.
void ConstructCommon(uint32_t task, uint32_t caller_call_id, uint32_t service_client) {
  // The three texts (input, request text and text argument) are not built here. Each constructor
  // has to build them itself, even those its method does not send, because DestroyClientTask
  // destroys all three.
  core_runtime::TimedOperationInit(task, kClientTaskOwnerWord);
  ClientTaskRecord& record = Task(task);
  record.caller_call_id = caller_call_id;
  record.service_client = service_client;
  // The class is written after TimedOperationInit, which sets up the base part of the same record;
  // from here on the task answers with its own step and deleting slots.
  record.timed.base.table = ClientTaskTable();
  record.word_argument = 0;
  record.method_kind = 0;
  // The holders must be empty before a constructor fills them: CopyHeldObject and HoldEmptyValue
  // delete whatever pointer they find, and raw memory would give them a stray one.
  protocol_types::ConstructOwningPointer(HolderA(task), 0);
  protocol_types::ConstructOwningPointer(HolderB(task), 0);
  protocol_types::ConstructOwningPointer(HolderC(task), 0);
  record.word_target = 0;
  core_runtime::ByteArrayInit(TextSource(task));
  record.result_target = 0;
  record.flag_target = 0;
  connections::ConstructCallContext(OwnContext(task));
  client_proxies::ConstructClientCall(RemoteCall(task), 0);
  record.operation = 0;
  std::memset(&record.reply_result, 0, sizeof(record.reply_result));
  record.reply_word = 0;
  record.reply_flag = 0;
  // With the mark clear, a task completed before its remote call was prepared writes nothing to
  // the caller's places.
  record.staged = 0;
}

// Arming records which step runs next and does not run it. The constructors do this last, when the
// whole record is built.
void ArmFirstStep(uint32_t task) {
  ArmRequestStep(task, kSubmitClientTaskRequestEntry.kAddress, kSubmitClientTaskRequestDescriptor);
}

// The caller's context while it is pending under the task's call id (0: gone, or no live root).
uint32_t Caller(uint32_t task) { return FindPendingCallContext(Task(task).caller_call_id); }

// The task's end when its caller has gone: what it holds released, the task finished.
void EndQuietly(uint32_t task) {
  // Nothing is written to the caller's places and no state is set on it, since its memory may
  // already be gone. The rest of the task is torn down by DestroyClientTask.
  ReleaseClientTaskResources(task);
  core_runtime::AsyncOperationFinish(task);
}

// Builds the result on the guest stack for the length of the call; CompleteClientTask takes its
// own copy, so the address need not last longer.
void CompleteWithCode(uint32_t task, uint32_t state, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  CompleteClientTask(task, state, result.address());
}
// The common exit when a stage could not be started: the caller ends as kFailed with
// kClientTaskNotStarted, instead of waiting for a reply that would not come.
void FailNotStarted(uint32_t task) {
  CompleteWithCode(task, static_cast<uint32_t>(CallState::kFailed), kClientTaskNotStarted);
}

// The staged out-values copied into the caller's places (the caller is pending: its places are
// alive).
void DeliverStaged(uint32_t task) {
  ClientTaskRecord& record = Task(task);
  if (record.staged == 0) return;
  // Clearing the mark first makes delivery a one-time act: a second call finds 0 and returns
  // above.
  record.staged = 0;
  // A target of 0 means that the caller wants no such value. The starters pass a target only
  // together with the kind whose value Stage takes in, so the other two are 0 and skipped.
  if (const uint32_t target = record.result_target; target != 0)
    foundation::CopyResult(target, Field(task, offsetof(ClientTaskRecord, reply_result)));
  if (const uint32_t target = record.flag_target; target != 0)
    At<vdk::be_u8>(target) = record.reply_flag;
  if (const uint32_t target = record.word_target; target != 0)
    At<vdk::be_u32>(target) = record.reply_word;
}

// The longest answer (with its terminator) copied on the guest stack rather than the heap.
constexpr uint32_t kStackTextBytes = 256;

// The text form of the provider's answer: its bytes up to the first NUL (at most
// kClientTaskTextLimit of them) as the string at `string`; an answer outside guest memory, or no
// room for the copy, gives the empty text.

void TextOfBytes(uint32_t string, uint32_t array) {
  const auto& bytes = At<core_runtime::ByteArrayRecord>(array);
  const uint32_t first = bytes.first;
  const uint32_t last = bytes.last;
  // An empty or inverted range counts as 0 bytes; a plain subtraction would wrap to a huge
  // unsigned count. The clamp below then cuts, for example, an answer of 0x12000 bytes to 0x10000.
  uint32_t count = last > first ? last - first : 0;
  if (count > kClientTaskTextLimit) count = kClientTaskTextLimit;
  if (count == 0 || !vdk::guest::HoldsBytes(first, count)) {
    strings::StringInitEmpty(string);
    return;
  }
  const uint8_t* data = vdk::guest::Base() + first;
  // The search is bounded by the count, as the answer need not contain a NUL. Five bytes 'a', 'b',
  // 0, 'c', 'd' give a count of 2; without the 0 the count stays 5.
  const void* nul = std::memchr(data, 0, count);
  if (nul != nullptr) count = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - data);
  // The comparison is strict to leave room for the terminator: 255 bytes fit with one zero after
  // them, while 256 take the heap path.
  if (count < kStackTextBytes) {
    // A short answer is terminated in a zero-filled frame of the guest stack: no heap copy.
    StackLocal<std::array<uint8_t, kStackTextBytes>> terminated;
    std::memcpy(vdk::guest::Base() + terminated.address(), data, count);
    strings::StringFromCString(string, terminated.address());
    return;
  }
  // One byte more than the text, for the terminator written below; at the limit that makes 0x10001
  // bytes.
  const uint32_t copy = core_runtime::FrameworkNewArray(count + 1, core_runtime::kNoSourceFile, 0);
  if (copy == 0) {
    strings::StringInitEmpty(string);
    return;
  }
  std::memcpy(vdk::guest::Base() + copy, vdk::guest::Base() + first, count);
  vdk::guest::Base()[copy + count] = 0;
  strings::StringFromCString(string, copy);
  core_runtime::FrameworkDeleteArray(copy);
}

// The caller's out-values taken into the task's own places and the remote call's failure
// targets pointed at them; returns the places the wrapper gets (0 where the caller gave none).
struct StagedPlaces {
  uint32_t result = 0;
  uint32_t flag = 0;
  uint32_t word = 0;
};
StagedPlaces Stage(uint32_t task) {
  ClientTaskRecord& record = Task(task);
  auto& call = At<client_proxies::ClientCallRecord>(RemoteCall(task));
  StagedPlaces places;
  // The operation variant has no out-values of the task's own. Leaving before the mark is set
  // keeps DeliverStaged from writing anything for it.
  if (record.operation != 0) return places;
  switch (static_cast<ClientTaskKind>(static_cast<uint32_t>(record.method_kind))) {
    case ClientTaskKind::kMethod1:
      if (const uint32_t target = record.result_target; target != 0) {
        places.result = Field(task, offsetof(ClientTaskRecord, reply_result));
        // The place is seeded with the caller's present value. Completion copies it back whatever
        // the outcome, so a call that ends without writing a result returns the value the caller
        // had, not zeros.
        foundation::CopyResult(places.result, target);
        // A failing call writes its result here as well, so this target has to lie in the task;
        // the caller's address could be dead by the time the failure arrives.
        call.failure_result = places.result;
      }
      break;
    case ClientTaskKind::kMethod4:
      if (const uint32_t target = record.flag_target; target != 0) {
        places.flag = Field(task, offsetof(ClientTaskRecord, reply_flag));
        // Seeded like the result above: if the caller's flag is 1 and the call leaves it alone, 1
        // is what goes back.
        record.reply_flag = At<vdk::be_u8>(target);
        call.failure_flag = places.flag;
      }
      break;
    case ClientTaskKind::kMethod26:
      if (const uint32_t target = record.word_target; target != 0) {
        places.word = Field(task, offsetof(ClientTaskRecord, reply_word));
        // Seeded in the same way, but no failure target is set for the word: it changes only if
        // the remote method writes it through the place passed.
        record.reply_word = At<vdk::be_u32>(target);
      }
      break;
    default:
      break;
  }
  // Set even when the caller gave no target; DeliverStaged then finds the targets 0 and copies
  // nothing.
  record.staged = 1;
  return places;
}

// The remote call of the task's kind (or of its operation) started; false when it was not.
bool StartRemoteCall(uint32_t task) {
  ClientTaskRecord& record = Task(task);
  const uint32_t client = record.service_client;
  const uint32_t call = RemoteCall(task);
  // Staging comes before either way of starting, because the call may write its out-values or
  // failure values as soon as it has begun.
  const StagedPlaces places = Stage(task);
  if (const uint32_t operation = record.operation; operation != 0) {
    // The operation object starts the call itself and needs no text here: ResumeClientTask has
    // already put the provider's answer into it.
    return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kClientTaskOperationStartSlot,
                                                                operation, call) != 0;
  }
  StackLocal<strings::FrameworkString> text;
  TextOfBytes(text.address(), TextSource(task));
  // The switch has no default, so a kind outside the enumeration leaves this false and counts as
  // not started.
  bool started = false;
  switch (static_cast<ClientTaskKind>(static_cast<uint32_t>(record.method_kind))) {
    case ClientTaskKind::kMethod1:
      // A place of 0 tells the wrapper that there is nowhere to write the result, as happens for a
      // task made by StartMethod1Task.
      started = CallMethod1(client, call, places.result, Input(task), text.address(),
                            WordArgument(task), TextArgument(task));
      break;
    case ClientTaskKind::kMethod26:
      // The third holder is sent by this method alone; the constructor gives it an empty value
      // object when the caller supplied none, so the wrapper normally has an object to send.
      started = CallMethod26(client, call, Input(task), text.address(), WordArgument(task),
                             TextArgument(task), HolderC(task), places.word);
      break;
    case ClientTaskKind::kMethod21:
      started = CallMethod21(client, call, Input(task), text.address(), WordArgument(task),
                             TextArgument(task), HolderA(task), HolderB(task));
      break;
    case ClientTaskKind::kMethod23:
      started = CallMethod23(client, call, text.address(), TextArgument(task), HolderA(task),
                             HolderB(task));
      break;
    case ClientTaskKind::kMethod4:
      started = CallMethod4(client, call, places.flag, text.address());
      break;
    case ClientTaskKind::kMethod24:
      started = CallMethod24(client, call, Input(task), TextArgument(task), text.address());
      break;
  }
  // The answer's text lives no longer than the start of the call, on the started path and the
  // refused one.
  strings::StringDestroy(text.address());
  return started;
}

// The length of the C text at `text` up to its NUL, at most kClientTaskTextLimit bytes and only
// over committed guest memory (0 for a null text). When the whole limit is committed one check
// covers it and the NUL is searched at once; a text nearer the end of committed memory is walked
// byte by byte.
uint32_t RequestTextLength(uint32_t text) {
  if (text == 0) return 0;
  if (vdk::guest::HoldsBytes(text, kClientTaskTextLimit)) {
    const uint8_t* data = vdk::guest::Base() + text;
    const void* nul = std::memchr(data, 0, kClientTaskTextLimit);
    return nul == nullptr ? kClientTaskTextLimit
                          : static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - data);
  }
  uint32_t length = 0;
  // The test order keeps each byte from being read before it is known to be committed. A text
  // "abc" whose NUL is the last committed byte gives 3; ten bytes without a NUL right up to the
  // end of committed memory give 10.
  while (length < kClientTaskTextLimit && vdk::guest::HoldsBytes(text + length, 1) &&
         vdk::guest::Base()[text + length] != 0)
    ++length;
  return length;
}

// Relies on the kinds running from 0 without gaps and on kMethod26 (5) being the highest: 5 passes
// and 6 does not. A kind added after it has to take its place here and get a case in
// StartRemoteCall.
bool KnownKind(uint32_t kind) { return kind <= static_cast<uint32_t>(ClientTaskKind::kMethod26); }

// The built-in provider's submit: the context begun, the request text's bytes as the answer, and
// a job of the scheduler that ends the context by its id.
bool BuiltInSubmit(uint32_t context, uint32_t text, uint32_t bytes) {
  const uint32_t core = GetFrameworkCore();
  // These refusals come before the context is begun, so false from here leaves it as it was.
  if (core == 0 || context == 0 || bytes == 0) return false;
  if (!connections::BeginCall(context)) return false;
  const uint32_t length = RequestTextLength(text);
  const uint32_t job = core_runtime::FrameworkNew(
      sizeof(core_runtime::BoundCallOperationRecord), core_runtime::kNoSourceFile, 0);
  // An empty request text needs no assignment: the answer array then stays as it was passed in,
  // which is empty for a newly built task. Past this point a failure must also end the context
  // begun above.
  if (job == 0 || (length != 0 && !core_runtime::ByteArrayAssign(bytes, text, length))) {
    // The job is still raw memory here, since BoundCallOperationInit has not run, so it is freed
    // directly without a destructor.
    if (job != 0) core_runtime::FrameworkDelete(job);
    StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), kClientTaskNotStarted);
    connections::MarkCallFailed(context, result.address());
    return false;
  }
  // The job carries the id and not the context's address, so a context destroyed before the job
  // runs leaves no dangling pointer in it.
  const uint32_t call_id = At<foundation::CallContextRecord>(context).call_id;
  // The entry's address fills the upper 32 bits and the lower 32 are 0: an address of 0x82001000
  // gives 0x8200100000000000.
  const uint64_t method = uint64_t{kBuiltInProviderAnswerEntry.kAddress} << 32;
  core_runtime::BoundCallOperationInit(job, 0, 0, call_id, method, 0, 1);
  shared_objects::ScheduleJob(core, job, false);
  return true;
}

}  // namespace

uint32_t ClientTaskTable() { return kClientTaskClass.Table(); }

// --- Construction and teardown -------------------------------------------------------------------

uint32_t ConstructClientTask(uint32_t task, uint32_t caller_call_id, uint32_t service_client,
                             uint32_t input, uint32_t request_text, uint32_t word_argument,
                             uint32_t text_argument, uint32_t result_target, uint32_t method_kind,
                             uint32_t holder_a, uint32_t holder_b, uint32_t holder_c,
                             uint32_t word_target) {
  vdk::guest::Enter<"ConstructClientTask">();
  // Runs first because the holder copies below delete a holder's old pointer, which has to be 0 by
  // then.
  ConstructCommon(task, caller_call_id, service_client);
  ClientTaskRecord& record = Task(task);
  CopyOrEmpty(Input(task), input);
  record.word_argument = word_argument;
  CopyOrEmpty(TextArgument(task), text_argument);
  record.method_kind = method_kind;
  record.word_target = word_target;
  record.result_target = result_target;
  CopyOrEmpty(RequestText(task), request_text);
  CopyHeldObject(HolderA(task), holder_a);
  CopyHeldObject(HolderB(task), holder_b);
  // Holders A and B stay empty when no object is given, but C gets an empty value object in its
  // place, whatever the kind.
  if (!CopyHeldObject(HolderC(task), holder_c)) HoldEmptyValue(HolderC(task));
  ArmFirstStep(task);
  return task;
}

uint32_t ConstructWordClientTask(uint32_t task, uint32_t caller_call_id, uint32_t service_client,
                                 uint32_t request_text, uint32_t flag_target,
                                 uint32_t method_kind) {
  vdk::guest::Enter<"ConstructWordClientTask">();
  ConstructCommon(task, caller_call_id, service_client);
  ClientTaskRecord& record = Task(task);
  // Method 4 sends neither of these two texts, yet both must be valid strings for the teardown.
  strings::StringInitEmpty(Input(task));
  strings::StringInitEmpty(TextArgument(task));
  record.flag_target = flag_target;
  record.method_kind = method_kind;
  CopyOrEmpty(RequestText(task), request_text);
  ArmFirstStep(task);
  return task;
}

uint32_t ConstructOperationClientTask(uint32_t task, uint32_t caller_call_id,
                                      uint32_t service_client, uint32_t operation) {
  vdk::guest::Enter<"ConstructOperationClientTask">();
  ConstructCommon(task, caller_call_id, service_client);
  strings::StringInitEmpty(Input(task));
  strings::StringInitEmpty(TextArgument(task));
  // The task owns the operation from here on: ReleaseClientTaskResources deletes it, so the caller
  // must not delete it as well.
  Task(task).operation = operation;
  // The request text is a copy, since the operation's own text is overwritten with the provider's
  // answer before the call starts.
  CopyOrEmpty(RequestText(task), operation != 0 ? OperationText(operation) : 0);
  ArmFirstStep(task);
  return task;
}

// Can run more than once on a task: EndQuietly calls it, and DestroyClientTask calls it again
// later. Each holder and the operation field is cleared as its object is deleted, so the second
// run finds nothing to delete. Holder C, the texts and the remote call are left to
// DestroyClientTask.
void ReleaseClientTaskResources(uint32_t task) {
  vdk::guest::Enter<"ReleaseClientTaskResources">();
  EmptyHolder(HolderA(task));
  EmptyHolder(HolderB(task));
  // Asks the provider stage to cancel, so that an answer still on its way does not go on to drive
  // a task being given up.
  connections::RequestCallState(OwnContext(task), static_cast<uint32_t>(CallState::kCancelled));
  ClientTaskRecord& record = Task(task);
  if (const uint32_t operation = record.operation; operation != 0) {
    // Cleared before the delete for the same reason as in EmptyHolder: the operation's destructor
    // cannot reach itself through the task.
    record.operation = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, operation, 1u);
  }
}

void DestroyClientTask(uint32_t task) {
  vdk::guest::Enter<"DestroyClientTask">();
  // The class is set back before anything is torn down, so method calls made on the task meanwhile
  // use this class's slots.
  Task(task).timed.base.table = ClientTaskTable();
  ReleaseClientTaskResources(task);
  // The parts go in the reverse of their order in the record, from the remote call back to the
  // input, and the counted base goes last.
  client_proxies::DestroyClientCall(RemoteCall(task));
  connections::DestroyCallContext(OwnContext(task));
  core_runtime::ByteArrayDestroy(TextSource(task));
  protocol_types::DestroyOwningPointer(HolderC(task));
  protocol_types::DestroyOwningPointer(HolderB(task));
  protocol_types::DestroyOwningPointer(HolderA(task));
  strings::StringDestroy(TextArgument(task));
  strings::StringDestroy(RequestText(task));
  strings::StringDestroy(Input(task));
  foundation::RefCountedDestroy(task);
}

uint32_t DeleteClientTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteClientTaskEntry);
  DestroyClientTask(task);
  // Flags of 1 destroy and free, flags of 0 only destroy and leave the storage to its owner. The
  // address returned after a free is just a value and must not be read through.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeleteClientTaskEntry, DeleteClientTask);


// --- Completion ------------------------------------------------------------------------------

void CompleteClientTask(uint32_t task, uint32_t state, uint32_t result) {
  vdk::guest::Enter<"CompleteClientTask">();
  StackLocal<foundation::FrameworkResult> copy;
  // `result` may point into one of the task's own contexts, as it does when ClientTaskContinue
  // calls, so it is copied before the task is finished.
  foundation::CopyResult(copy.address(), result);
  const uint32_t call_id = Task(task).caller_call_id;
  core_runtime::AsyncOperationFinish(task);
  // The lock spans the lookup, the copying and the state change, so that a caller found pending is
  // still there when its places are written.
  const connections::MasterLockScope held;
  if (const uint32_t caller = FindPendingCallContext(call_id); caller != 0) {
    // The values go out before the state changes, so whoever sees the caller ended finds its
    // out-values already in place.
    DeliverStaged(task);
    connections::SetCallContextState(caller, state, copy.address(), true);
  }
}

void FinishClientTaskSucceeded(uint32_t task, uint32_t /*unused*/) {
  vdk::guest::Enter<"FinishClientTaskSucceeded">();
  CompleteWithCode(task, static_cast<uint32_t>(CallState::kSucceeded), 0x00010001);
}

// --- The steps -------------------------------------------------------------------------------

void SubmitClientTaskRequest(uint32_t task) {
  vdk::guest::Enter(kSubmitClientTaskRequestEntry);
  // Time passes between construction and this step, so the caller may have gone; no request is
  // sent for nobody.
  if (Caller(task) == 0) {
    EndQuietly(task);
    return;
  }
  const uint32_t own = OwnContext(task);
  // The provider gets the characters themselves, not the string object. They belong to the task,
  // so they last as long as its request text does.
  const uint32_t text = At<strings::FrameworkString>(RequestText(task)).chars;
  if (!SubmitToRequestProvider(own, text, TextSource(task))) {
    FailNotStarted(task);
    return;
  }
  // The state after an accepted submit decides the way on: still in progress means wait for the
  // answer, Idle means nothing will ever end it, and an ended state goes straight to
  // ClientTaskContinue.
  const uint32_t state = StateOf(own);
  if (state == static_cast<uint32_t>(CallState::kInProgress)) {
    // If the wait can be set up, ResumeClientTask becomes the next step; otherwise nothing would
    // wake the task again, so it fails now.
    if (WaitForRequestCall(task, own, kResumeClientTaskEntry.kAddress,
                           kResumeClientTaskDescriptor) == RequestCallWait::kNotStarted)
      FailNotStarted(task);
    return;
  }
  if (state == static_cast<uint32_t>(CallState::kIdle)) {
    // Accepted but never begun: it would never end.
    FailNotStarted(task);
    return;
  }
  // The provider ended the context before it returned: the caller is completed from it.
  ArmNextRequestStep(task, kClientTaskContinueEntry.kAddress, kClientTaskContinueDescriptor);
}
VDK_GUEST_FUNCTION(kSubmitClientTaskRequestEntry, SubmitClientTaskRequest);

void ResumeClientTask(uint32_t task) {
  vdk::guest::Enter(kResumeClientTaskEntry);
  if (Caller(task) == 0) {
    EndQuietly(task);
    return;
  }
  ClientTaskRecord& record = Task(task);
  // A provider stage that failed or was cancelled skips the remote call; ClientTaskContinue passes
  // its state and result on to the caller.
  if (StateOf(OwnContext(task)) != static_cast<uint32_t>(CallState::kSucceeded)) {
    ArmNextRequestStep(task, kClientTaskContinueEntry.kAddress, kClientTaskContinueDescriptor);
    return;
  }
  if (const uint32_t operation = record.operation; operation != 0) {
    StackLocal<strings::FrameworkString> text;
    TextOfBytes(text.address(), TextSource(task));
    // The operation sends its own text, so the answer is put there before it starts. The other
    // kinds have their text built from the same bytes in StartRemoteCall.
    strings::StringAssign(OperationText(operation), text.address());
    strings::StringDestroy(text.address());
  } else if (!KnownKind(record.method_kind)) {
    // A kind naming no method would leave the task armed with nothing to do.
    FailNotStarted(task);
    return;
  }
  ArmNextRequestStep(task, kStartClientTaskCallEntry.kAddress, kStartClientTaskCallDescriptor);
}
VDK_GUEST_FUNCTION(kResumeClientTaskEntry, ResumeClientTask);

void StartClientTaskCall(uint32_t task) {
  vdk::guest::Enter(kStartClientTaskCallEntry);
  if (Caller(task) == 0) {
    EndQuietly(task);
    return;
  }
  const uint32_t call = RemoteCall(task);
  // Puts the remote call's context back to its starting state before the call is begun on it.
  connections::ResetCallContext(call);
  // Checked again here, so that an unknown kind fails before Stage has touched the remote call's
  // failure targets.
  if (Task(task).operation == 0 && !KnownKind(Task(task).method_kind)) {
    FailNotStarted(task);
    return;
  }
  // The wait is set up only if the call started, because `||` stops at the first failure. A call
  // that started but cannot be waited for ends the same way as one that did not start.
  if (!StartRemoteCall(task) ||
      WaitForRequestCall(task, call, kClientTaskContinueEntry.kAddress,
                         kClientTaskContinueDescriptor) == RequestCallWait::kNotStarted) {
    FailNotStarted(task);
  }
}
VDK_GUEST_FUNCTION(kStartClientTaskCallEntry, StartClientTaskCall);

void ClientTaskContinue(uint32_t task) {
  vdk::guest::Enter(kClientTaskContinueEntry);
  if (Caller(task) == 0) {
    EndQuietly(task);
    return;
  }
  const uint32_t own = OwnContext(task);
  // The provider's context is judged first: unless it succeeded, the remote call was not begun and
  // its state says nothing.
  if (StateOf(own) != static_cast<uint32_t>(CallState::kSucceeded)) {
    // The caller receives the provider's own state and result, so a cancelled provider stage shows
    // up as cancelled and not as a general failure.
    CompleteClientTask(task, StateOf(own), ResultOf(own));
    return;
  }
  const uint32_t call = RemoteCall(task);
  const uint32_t state = StateOf(call);
  if (state == static_cast<uint32_t>(CallState::kIdle) ||
      state == static_cast<uint32_t>(CallState::kInProgress)) {
    // No remote call ended (the provider answered before it returned): the caller is not left
    // in progress, nor set back to Idle.
    FailNotStarted(task);
    return;
  }
  // Success and failure of the remote call take the same path here; the state and result found in
  // its context become the caller's.
  CompleteClientTask(task, state, ResultOf(call));
}
VDK_GUEST_FUNCTION(kClientTaskContinueEntry, ClientTaskContinue);

// --- The request provider --------------------------------------------------------------------

bool SubmitToRequestProvider(uint32_t context, uint32_t text, uint32_t bytes) {
  vdk::guest::Enter<"SubmitToRequestProvider">();
  // Read once into a local, so the test and the call use the same provider even if
  // SetRequestProvider runs in between.
  if (const uint32_t provider = g_request_provider.load(); provider != 0) {
    return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
               kRequestProviderSubmitSlot, provider, context, text, bytes) != 0;
  }
  return BuiltInSubmit(context, text, bytes);
}

// Returns the provider that was installed, which lets the caller put it back later; passing 0
// selects the built-in one.
uint32_t SetRequestProvider(uint32_t provider) { return g_request_provider.exchange(provider); }

uint32_t BuiltInRequestProviderAnswer(uint32_t call_id, uint32_t /*unused*/) {
  vdk::guest::Enter(kBuiltInProviderAnswerEntry);
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), 0x00010001);
  // Ending the context by its id completes the stage that BuiltInSubmit began, and the waiting
  // task goes on with ResumeClientTask.
  connections::SetPendingCallState(call_id, static_cast<uint32_t>(CallState::kSucceeded),
                                   result.address());
  return 0;
}
VDK_GUEST_FUNCTION(kBuiltInProviderAnswerEntry, BuiltInRequestProviderAnswer);

// --- The starters ----------------------------------------------------------------------------

namespace {

// The facade's embedded service-call client.
uint32_t FacadeClient(uint32_t facade) {
  return facade + static_cast<uint32_t>(offsetof(ServiceFacadeRecord, client));
}

// The starters' shared pattern (request_tasks.h IssueRequestTask): under the master lock the
// caller begun (false, nothing else done, when it cannot begin); `before_task` run; a task
// allocated and built by `build` with the caller's call id, then scheduled. No task: the caller
// Failed 0x8001000D, false.
template <typename BeforeTask, typename Build>
bool StartTask(uint32_t facade, uint32_t caller, BeforeTask before_task, Build build) {
  // Refused before IssueRequestTask, so the caller's context has not been begun and keeps its
  // state.
  if (facade == 0) return false;
  return IssueRequestTask(caller, [&](uint32_t call_id) -> uint32_t {
    // Runs after the caller has begun and before the allocation, so its effect stays even when no
    // task can be had.
    before_task();
    const uint32_t task =
        core_runtime::FrameworkNew(kClientTaskSize, core_runtime::kNoSourceFile, 0);
    if (task != 0) build(task, call_id, FacadeClient(facade));
    return task;
  });
}
constexpr auto kNothingBefore = [] {};

// The digit in these names is the enumeration value and not the method's number: kKind2 is method
// 4 and kKind5 is method 26.
constexpr uint32_t kKind0 = static_cast<uint32_t>(ClientTaskKind::kMethod1);
constexpr uint32_t kKind1 = static_cast<uint32_t>(ClientTaskKind::kMethod21);
constexpr uint32_t kKind2 = static_cast<uint32_t>(ClientTaskKind::kMethod4);
constexpr uint32_t kKind3 = static_cast<uint32_t>(ClientTaskKind::kMethod23);
constexpr uint32_t kKind4 = static_cast<uint32_t>(ClientTaskKind::kMethod24);
constexpr uint32_t kKind5 = static_cast<uint32_t>(ClientTaskKind::kMethod26);

}  // namespace

// Passes 0 as the result target, so nothing is staged and the caller learns the outcome from its
// context alone.
bool StartMethod1Task(uint32_t facade, uint32_t caller, uint32_t input, uint32_t request_text,
                      uint32_t word_argument, uint32_t text_argument) {
  vdk::guest::Enter<"StartMethod1Task">();
  return StartTask(facade, caller, kNothingBefore, [&](uint32_t task, uint32_t id, uint32_t client) {
    ConstructClientTask(task, id, client, input, request_text, word_argument, text_argument, 0,
                        kKind0, 0, 0, 0, 0);
  });
}

// The same remote method as StartMethod1Task, but with a place for its result. `result` must stay
// valid while the caller is pending: it is read when the call starts and written at completion.
bool StartResultMethodTask(uint32_t facade, uint32_t caller, uint32_t result, uint32_t input,
                           uint32_t request_text, uint32_t word_argument, uint32_t text_argument) {
  vdk::guest::Enter<"StartResultMethodTask">();
  return StartTask(facade, caller, kNothingBefore, [&](uint32_t task, uint32_t id, uint32_t client) {
    ConstructClientTask(task, id, client, input, request_text, word_argument, text_argument,
                        result, kKind0, 0, 0, 0, 0);
  });
}

// Sends copies of the objects in holders A and B. The originals stay with the caller, which may
// drop them once this returns.
bool StartMethod21Task(uint32_t facade, uint32_t caller, uint32_t input, uint32_t request_text,
                       uint32_t word_argument, uint32_t text_argument, uint32_t holder_a,
                       uint32_t holder_b) {
  vdk::guest::Enter<"StartMethod21Task">();
  return StartTask(facade, caller, kNothingBefore, [&](uint32_t task, uint32_t id, uint32_t client) {
    ConstructClientTask(task, id, client, input, request_text, word_argument, text_argument, 0,
                        kKind1, holder_a, holder_b, 0, 0);
  });
}

// Leaves the flag target 0, so the method's flag is not handed to anyone.
bool StartMethod4Task(uint32_t facade, uint32_t caller, uint32_t request_text) {
  vdk::guest::Enter<"StartMethod4Task">();
  return StartTask(facade, caller, kNothingBefore, [&](uint32_t task, uint32_t id, uint32_t client) {
    ConstructWordClientTask(task, id, client, request_text, 0, kKind2);
  });
}

bool StartMethod4TaskWithResult(uint32_t facade, uint32_t caller, uint32_t result,
                                uint32_t request_text) {
  vdk::guest::Enter<"StartMethod4TaskWithResult">();
  // The caller is a client call: its failure target is written past a plain context's end.
  if (!vdk::guest::Holds<client_proxies::ClientCallRecord>(caller)) return false;
  // Also points the caller's own failure flag at `result`, besides giving the task the same
  // address as its flag target.
  const auto set_target = [&] { At<client_proxies::ClientCallRecord>(caller).failure_flag = result; };
  return StartTask(facade, caller, set_target, [&](uint32_t task, uint32_t id, uint32_t client) {
    ConstructWordClientTask(task, id, client, request_text, result, kKind2);
  });
}

bool StartMethod23Task(uint32_t facade, uint32_t caller, uint32_t request_text,
                       uint32_t text_argument, uint32_t holder_a, uint32_t holder_b) {
  vdk::guest::Enter<"StartMethod23Task">();
  // The empty input: ConstructClientTask takes a null text as the empty text.
  return StartTask(facade, caller, kNothingBefore, [&](uint32_t task, uint32_t id, uint32_t client) {
    // The word argument is 0 and the input empty because the wrapper for method 23 takes neither.
    ConstructClientTask(task, id, client, 0, request_text, 0, text_argument, 0, kKind3, holder_a,
                        holder_b, 0, 0);
    // Method 23 sends no third object: its holder stays empty.
    EmptyHolder(HolderC(task));
  });
}

// The text argument comes before the request text here, the other way round from the other
// starters; both are plain addresses, so swapping them would compile.
bool StartMethod24Task(uint32_t facade, uint32_t caller, uint32_t input, uint32_t text_argument,
                       uint32_t request_text) {
  vdk::guest::Enter<"StartMethod24Task">();
  return StartTask(facade, caller, kNothingBefore, [&](uint32_t task, uint32_t id, uint32_t client) {
    ConstructClientTask(task, id, client, input, request_text, 0, text_argument, 0, kKind4, 0, 0,
                        0, 0);
  });
}

// `word_target` is read when the remote call starts and written back at completion, so it must
// hold a meaningful value beforehand and outlive the pending call.
bool StartMethod26Task(uint32_t facade, uint32_t caller, uint32_t input, uint32_t request_text,
                       uint32_t word_argument, uint32_t text_argument, uint32_t holder_c,
                       uint32_t word_target) {
  vdk::guest::Enter<"StartMethod26Task">();
  return StartTask(facade, caller, kNothingBefore, [&](uint32_t task, uint32_t id, uint32_t client) {
    ConstructClientTask(task, id, client, input, request_text, word_argument, text_argument, 0,
                        kKind5, 0, 0, holder_c, word_target);
  });
}

// The operation passes to the task when the constructor stores it. With a null facade no task is
// built, so the caller still owns it.
bool StartOperationTask(uint32_t facade, uint32_t caller, uint32_t operation) {
  vdk::guest::Enter<"StartOperationTask">();
  return StartTask(facade, caller, kNothingBefore, [&](uint32_t task, uint32_t id, uint32_t client) {
    ConstructOperationClientTask(task, id, client, operation);
  });
}

// --- The request task --------------------------------------------------------------------------

uint32_t CreateRequestTask(uint32_t caller_call_id, uint32_t target, uint32_t first_text,
                           uint32_t second_text, uint32_t flag) {
  vdk::guest::Enter<"CreateRequestTask">();
  const uint32_t task = core_runtime::FrameworkNew(sizeof(WebRequestTaskRecord),
                                                   core_runtime::kNoSourceFile, 0);
  if (task == 0) return 0;
  ConstructRequestTaskBase(task, caller_call_id, target, first_text, second_text);
  auto& record = At<WebRequestTaskRecord>(task);
  // Written after the base constructor so that this class's slots, among them the finish slot that
  // FinishWebRequest calls, are the ones used.
  record.task.base.base.table = WebRequestTaskTable();
  record.result_object = 0;
  connections::ConstructCallContext(
      task + static_cast<uint32_t>(offsetof(WebRequestTaskRecord, request_call)));
  // Keeps the low byte only: a flag of 0x100 is stored as 0.
  record.flag = static_cast<uint8_t>(flag);
  // The task comes back armed but not scheduled; that is left to the caller.
  ArmRequestStep(task, kStartWebRequestStepEntry.kAddress, kStartWebRequestDescriptor);
  return task;
}

namespace {

// The parts are released first, then the task ends through its class's finish slot, so a class
// with another finish gets the result too. The result lives on the guest stack only for that call.
void FinishWebRequest(uint32_t task, uint32_t code) {
  ReleaseWebRequestParts(task);
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kWebRequestFinishSlot, task, result.address());
}

}  // namespace

void StartWebRequestStep(uint32_t task) {
  vdk::guest::Enter(kStartWebRequestStepEntry);
  auto& record = At<WebRequestTaskRecord>(task);
  // The three allocations are all tried before their outcome is judged. Each one that succeeds is
  // hung on the record at once, so that on failure ReleaseWebRequestParts can find the others.
  const uint32_t client = core_runtime::FrameworkNew(sizeof(serialisation::PolledHttpClientRecord),
                                                     core_runtime::kNoSourceFile, 0);
  const uint32_t sink = core_runtime::FrameworkNew(sizeof(shared_objects::TextSinkRecord),
                                                   core_runtime::kNoSourceFile, 0);
  const uint32_t response = core_runtime::FrameworkNew(sizeof(connections::HttpResponse),
                                                       core_runtime::kNoSourceFile, 0);
  if (client != 0) {
    serialisation::ConstructPolledHttpClient(client, 0);
    serialisation::InitialiseHttpClient(client);
    record.task.owner = client;
  }
  if (sink != 0) {
    shared_objects::TextSinkInit(sink);
    record.reply_body = sink;
  }
  if (response != 0) {
    // The response gets no constructor call; zeroed bytes are its starting state.
    std::memset(vdk::guest::Base() + response, 0, sizeof(connections::HttpResponse));
    record.reply_record = response;
  }
  if (client == 0 || sink == 0 || response == 0) {
    FinishWebRequest(task, kClientTaskNotStarted);
    return;
  }
  // An absolute time, the present plus the timeout in milliseconds, taken just before the request
  // starts so that the set-up above does not count against it.
  record.deadline = strings::CurrentTime() + kWebRequestTimeoutMs;
  // The address of the field that holds the client, not the client's own address, which is passed
  // beside it.
  const uint32_t owner_reference =
      task + static_cast<uint32_t>(offsetof(WebRequestTaskRecord, task.owner));
  const uint32_t call = task + static_cast<uint32_t>(offsetof(WebRequestTaskRecord, request_call));
  if (!StartListRequest(task, client, owner_reference) ||
      WaitForRequestCall(task, call, kWebRequestReplyStepEntry.kAddress,
                         kWebRequestReplyDescriptor) == RequestCallWait::kNotStarted) {
    FinishWebRequest(task, kClientTaskNotStarted);
  }
}
VDK_GUEST_FUNCTION(kStartWebRequestStepEntry, StartWebRequestStep);

void WebRequestReplyStep(uint32_t task) {
  vdk::guest::Enter(kWebRequestReplyStepEntry);
  // Handling a reply may or may not finish the task. The parts are released only once it is
  // finished, since an unfinished task still needs its client and reply body for the next step.
  HandleRequestReply(task);
  if (At<core_runtime::AsyncOperationRecord>(task).state ==
      static_cast<uint32_t>(core_runtime::AsyncState::kFinished))
    ReleaseWebRequestParts(task);
}
VDK_GUEST_FUNCTION(kWebRequestReplyStepEntry, WebRequestReplyStep);

// --- The timed fetch start --------------------------------------------------------------------

bool StartTimedFetch(uint32_t service, uint32_t caller, uint32_t failure_result,
                     uint32_t password, uint32_t out_slot_b, uint32_t input_holder) {
  vdk::guest::Enter<"StartTimedFetch">();
  // A service or caller outside guest memory is refused before anything is read through it.
  if (!vdk::guest::Holds<TimedServiceClientRecord>(service) ||
      !vdk::guest::Holds<foundation::CallContextRecord>(caller))
    return false;
  auto& timed = At<TimedServiceClientRecord>(service);
  // The service takes over the caller's time stamp before the fetch starts, so the deadline is
  // already in place when the fetch task begins.
  timed.deadline = static_cast<uint64_t>(At<foundation::CallContextRecord>(caller).time_stamp);
  // The first out place is a field inside the service record itself, so the service must live
  // until the fetch has ended.
  return StartFetchTask(timed.reply_container, caller, failure_result, password,
                        service + static_cast<uint32_t>(offsetof(TimedServiceClientRecord, reserved)),
                        out_slot_b, input_holder);
}

}  // namespace tavo::online::remote_calls
