// The query and fetch tasks: construction, teardown, starters, their call steps and the exchange
// steps both run (one set of steps over the two layouts).
#include "online/remote_calls/client_tasks/exchange_tasks.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <utility>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/small_protocols/named_buffer_service.h"
#include "online/collections/secret_strings.h"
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
#include "online/remote_calls/client_tasks/exchange_steps.h"
#include "online/remote_calls/client_tasks/exchange_task_records.h"
#include "online/remote_calls/client_tasks/peer_exchange_member.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using foundation::CallState;
using vdk::guest::At;
using vdk::guest::StackLocal;

// The caller's call id is the first word after the timed operation in both classes.
constexpr RequestOperationShape kExchangeTaskShape{88};

// Where the steps find the fields of one class, and the class's own steps.
struct TaskLayout {
  uint32_t exchange_context;
  uint32_t exchange_bytes;
  uint32_t password;
  uint32_t out_slot_a;
  uint32_t remote_call;
  uint32_t reply_buffer;
  uint32_t failure_result;
  uint32_t success_state;
  uint32_t check_step, check_descriptor;
  uint32_t start_exchange, start_exchange_descriptor;
  uint32_t finish_exchange, finish_exchange_descriptor;
};
constexpr TaskLayout kQueryLayout{
    offsetof(QueryTaskRecord, exchange_context), offsetof(QueryTaskRecord, exchange_bytes),
    offsetof(QueryTaskRecord, password),         offsetof(QueryTaskRecord, out_slot_a),
    offsetof(QueryTaskRecord, remote_call),      offsetof(QueryTaskRecord, reply_buffer),
    offsetof(QueryTaskRecord, failure_result),   offsetof(QueryTaskRecord, success_state),
    kCheckQueryTaskCallEntry.kAddress,           kCheckQueryTaskCallDescriptor,
    kStartQueryExchangeEntry.kAddress,           kStartQueryExchangeDescriptor,
    kFinishQueryExchangeEntry.kAddress,          kFinishQueryExchangeDescriptor};
constexpr TaskLayout kFetchLayout{
    offsetof(FetchTaskRecord, exchange_context), offsetof(FetchTaskRecord, exchange_bytes),
    offsetof(FetchTaskRecord, password),         offsetof(FetchTaskRecord, out_slot_a),
    offsetof(FetchTaskRecord, remote_call),      offsetof(FetchTaskRecord, reply_buffer),
    offsetof(FetchTaskRecord, failure_result),   offsetof(FetchTaskRecord, success_state),
    kCheckFetchTaskCallEntry.kAddress,           kCheckFetchTaskCallDescriptor,
    kStartFetchExchangeEntry.kAddress,           kStartFetchExchangeDescriptor,
    kFinishFetchExchangeEntry.kAddress,          kFinishFetchExchangeDescriptor};

template <size_t N>
constexpr auto TaskSlots(uint32_t step, uint32_t deleting_destructor) {
  const auto base = core_runtime::AsyncOperationSlots(step, deleting_destructor);
  std::array<uint32_t, N> slots{};
  for (size_t i = 0; i < base.size() && i < N; ++i) slots[i] = base[i];
  return slots;
}
constexpr auto kQuerySlots = TaskSlots<core_runtime::kAsyncSlotCount>(
    kRunQueryTaskStepEntry.kAddress, kDeleteQueryTaskEntry.kAddress);
constexpr auto kFetchSlots = TaskSlots<core_runtime::kAsyncSlotCount>(
    kRunFetchTaskStepEntry.kAddress, kDeleteFetchTaskEntry.kAddress);
constinit const foundation::FrameworkClass kQueryClass{"QueryTask", kQuerySlots};
constinit const foundation::FrameworkClass kFetchClass{"FetchTask", kFetchSlots};

std::mutex callers_mutex;
struct Callers {
  QueryCaller query;
  FetchCaller fetch;
};
Callers& InstalledCallers() {
  static Callers callers;
  return callers;
}
void ResetCallers() {
  const std::lock_guard held(callers_mutex);
  InstalledCallers() = {};
}
[[maybe_unused]] const bool kCallersReset = foundation::OnFrameworkReset(&ResetCallers);

uint32_t At32(uint32_t address) { return At<vdk::be_u32>(address); }
uint32_t StateOf(uint32_t call) { return At<foundation::CallContextRecord>(call).state; }
uint32_t ResultOf(uint32_t call) {
  return call + static_cast<uint32_t>(offsetof(foundation::CallContextRecord, result));
}

void FinishWithCode(uint32_t task, uint32_t state, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  FinishOperationSetCallState(task, kExchangeTaskShape, state, result.address());
}

// The service client serving the task: the reply container's owner. 0 when the task has no
// container or the container no owner.
uint32_t ServiceOf(uint32_t reply_container) {
  if (reply_container == 0) return 0;
  return At<ReplyContainerRecord>(reply_container).owner;
}

// The call's deadline = the service client's, then the call sent; false when it was not.
bool SendCall(uint32_t task, const TaskLayout& layout, bool query) {
  const uint32_t service = ServiceOf(At32(task + 92));
  if (service == 0) return false;
  const uint32_t call = task + layout.remote_call;
  At<foundation::CallContextRecord>(call).time_stamp =
      static_cast<uint64_t>(At<TimedServiceClientRecord>(service).deadline);
  const uint32_t client = At<TimedServiceClientRecord>(service).client;
  if (query) {
    QueryCaller caller;
    {
      const std::lock_guard held(callers_mutex);
      caller = InstalledCallers().query;
    }
    if (!caller) caller = DataProtocolQueryCall;
    const QueryTaskRecord& t = At<QueryTaskRecord>(task);
    return caller({client, call, t.failure_result,
                   task + static_cast<uint32_t>(offsetof(QueryTaskRecord, account_name)),
                   t.out_slot_a, task + layout.reply_buffer, t.out_slot_b, t.out_slot_c,
                   t.extra_word});
  }
  FetchCaller caller;
  {
    const std::lock_guard held(callers_mutex);
    caller = InstalledCallers().fetch;
  }
  if (!caller) caller = DataProtocolFetchCall;
  const FetchTaskRecord& t = At<FetchTaskRecord>(task);
  return caller({client, call, t.failure_result, t.input_holder, t.out_slot_a,
                 task + layout.reply_buffer, t.out_slot_b});
}

void RunCall(uint32_t task, const TaskLayout& layout, bool query) {
  if (!SendCall(task, layout, query)) {
    FinishWithCode(task, static_cast<uint32_t>(CallState::kFailed), kExchangeTaskNotStarted);
    return;
  }
  // A call that ended before this step returns reaches the check step through the armed step.
  if (WaitForRequestCall(task, task + layout.remote_call, layout.check_step,
                         layout.check_descriptor) == RequestCallWait::kNotStarted)
    FinishWithCode(task, static_cast<uint32_t>(CallState::kFailed), kExchangeTaskNotStarted);
}

void CheckCall(uint32_t task, const TaskLayout& layout) {
  const uint32_t call = task + layout.remote_call;
  const uint32_t failure_result = At32(task + layout.failure_result);
  const bool succeeded = StateOf(call) == static_cast<uint32_t>(CallState::kSucceeded);
  // Without a result place there is no report of the remote side to read: the call's end decides.
  if (succeeded && (failure_result == 0 || foundation::ResultSucceeded(failure_result))) {
    ArmNextRequestStep(task, layout.start_exchange, layout.start_exchange_descriptor);
    return;
  }
  const uint32_t state = succeeded ? static_cast<uint32_t>(CallState::kSucceeded)
                                   : static_cast<uint32_t>(CallState::kFailed);
  FinishOperationSetCallState(task, kExchangeTaskShape, state, ResultOf(call));
}

void StartExchange(uint32_t task, const TaskLayout& layout) {
  const PeerExchangeHooks hooks = CurrentPeerExchangeHooks();
  const uint32_t link = At32(task + 92);
  const uint32_t slot_a = At32(task + layout.out_slot_a);
  const uint32_t source = slot_a != 0 ? At32(slot_a) : 0;
  const uint32_t password = At32(task + layout.password);
  const uint32_t bytes = task + layout.exchange_bytes;
  const uint32_t context = task + layout.exchange_context;
  if (ExchangeSwitchSet()) {
    StackLocal<core_runtime::ByteArrayRecord> built;
    core_runtime::ByteArrayInit(built.address());
    if (hooks.build_exchange_bytes)
      hooks.build_exchange_bytes(source, password, built.address());
    else
      BuildExchangeBytes(built.address(), source, password);
    core_runtime::ByteArrayAssign(bytes, built.address());
    core_runtime::ByteArrayDestroy(built.address());
    ArmNextRequestStep(task, layout.finish_exchange, layout.finish_exchange_descriptor);
    return;
  }
  uint64_t peer_id = 0;
  if (hooks.peer_id) {
    peer_id = hooks.peer_id(link);
  } else {
    // Read under the master lock, which the member's teardown with its link takes too.
    const connections::MasterLockScope lock;
    PeerExchangeId(FindPeerExchangeMember(ExchangeLinkOf(link)), &peer_id);
  }
  bool started;
  if (hooks.submit_exchange) {
    started = hooks.submit_exchange(context, source, password, bytes, peer_id);
  } else {
    // The built-in provider: the exchange bytes built at once, the context Succeeded.
    started = connections::BeginCall(context);
    if (started) {
      BuildExchangeBytes(bytes, source, password);
      StackLocal<foundation::FrameworkResult> ok;
      foundation::StoreResult(ok.address(), foundation::kResultSuccess);
      connections::MarkCallSucceeded(context, ok.address());
    }
  }
  if (!started) {
    FinishWithCode(task, static_cast<uint32_t>(CallState::kFailed), kExchangeNotSubmitted);
    return;
  }
  if (StateOf(context) == static_cast<uint32_t>(CallState::kIdle)) {
    // Reported started but never begun: it would never end.
    FinishWithCode(task, static_cast<uint32_t>(CallState::kFailed), kExchangeNotSubmitted);
    return;
  }
  WaitForRequestCall(task, context, layout.finish_exchange, layout.finish_exchange_descriptor);
}

void FinishExchange(uint32_t task, const TaskLayout& layout) {
  const uint32_t context = task + layout.exchange_context;
  if (StateOf(context) != static_cast<uint32_t>(CallState::kSucceeded) && !ExchangeSwitchSet()) {
    FinishOperationSetCallState(task, kExchangeTaskShape, StateOf(context), ResultOf(context));
    return;
  }
  const PeerExchangeHooks hooks = CurrentPeerExchangeHooks();
  const uint32_t link = At32(task + 92);
  // The link's member is used under the master lock, which its teardown with the link takes too.
  const connections::MasterLockScope lock;
  // Without hooks: the member of the link the task's service client holds.
  const uint32_t own_link = hooks.exchange_member ? 0 : ExchangeLinkOf(link);
  const uint32_t member =
      hooks.exchange_member ? hooks.exchange_member(link) : PeerExchangeMemberOf(own_link);
  const uint32_t reply = task + layout.reply_buffer;
  bool read = false;
  if (member != 0) {
    if (hooks.prepare_exchange)
      hooks.prepare_exchange(member, task + layout.exchange_bytes);
    else if (!hooks.exchange_member)
      PrepareExchange(member, task + layout.exchange_bytes);
    const uint32_t buffer = shared_objects::PooledBufferObjectAlloc();
    if (buffer != 0) {
      shared_objects::PooledBufferCreate(buffer, kExchangeReplyCapacity);
      if (hooks.read_exchange_reply)
        read = hooks.read_exchange_reply(member, reply, buffer);
      else if (!hooks.exchange_member)
        read = ReadExchangeReply(member, reply, buffer);
      WipePooledBufferBytes(buffer);
      foundation::RefCountedReleaseCall(buffer);
    }
  }
  // The link's own member read the reply: the entry it carries is filed by an exchange reply task
  // (no caller; it reads the reply again through the member).
  if (read && own_link != 0) {
    const uint32_t slot_a = At32(task + layout.out_slot_a);
    FileExchangeReply(own_link, slot_a != 0 ? At32(slot_a) : 0, reply);
  }
  if (read) {
    FinishWithCode(task, At32(task + layout.success_state), foundation::kResultSuccess);
    return;
  }
  // The detailed code goes to the requester's result place; the caller ends Succeeded.
  if (const uint32_t failure_result = At32(task + layout.failure_result); failure_result != 0) {
    StackLocal<foundation::FrameworkResult> detail;
    foundation::StoreResult(detail.address(), kExchangeReplyUnreadable);
    foundation::CopyResult(failure_result, detail.address());
  }
  FinishWithCode(task, static_cast<uint32_t>(CallState::kSucceeded),
                 kExchangeReplyUnreadableOutcome);
}

void InitCommon(uint32_t task, uint32_t table, uint32_t exchange_context, uint32_t exchange_bytes) {
  core_runtime::TimedOperationInit(task, kExchangeTaskOwnerWord);
  At<core_runtime::TimedOperationRecord>(task).base.table = table;
  connections::ConstructCallContext(task + exchange_context);
  core_runtime::ByteArrayInit(task + exchange_bytes);
}

void DestroyCommon(uint32_t task, const TaskLayout& layout) {
  WipePooledBufferBytes(task + layout.reply_buffer);
  shared_objects::PooledBufferDestroy(task + layout.reply_buffer);
  client_proxies::DestroyClientCall(task + layout.remote_call);
  collections::SecretStringDestroy(task + layout.password);
  At<vdk::be_u32>(task + layout.password) = 0;
  core_runtime::ByteArrayDestroy(task + layout.exchange_bytes);
  connections::DestroyCallContext(task + layout.exchange_context);
}

// The starter pattern with a task block of `size` built by `build(task, call id)`.
template <typename Build>
bool StartTask(uint32_t caller, uint32_t size, Build build) {
  return StartCallerTask(caller, [&](uint32_t call_id) -> uint32_t {
    const uint32_t task = core_runtime::FrameworkNew(size, core_runtime::kNoSourceFile, 0);
    if (task != 0) build(task, call_id);
    return task;
  });
}

}  // namespace

bool StartCallerTask(uint32_t caller, const std::function<uint32_t(uint32_t call_id)>& make) {
  const connections::MasterLockScope lock;
  if (caller == 0 || !connections::BeginCall(caller)) return false;
  const uint32_t core = GetFrameworkCore();
  const uint32_t task = core != 0 ? make(At<foundation::CallContextRecord>(caller).call_id) : 0;
  if (task == 0) {
    // Nothing would end the caller otherwise: it would stay InProgress until cancelled.
    StackLocal<foundation::FrameworkResult> result;
    foundation::StoreResult(result.address(), kExchangeTaskNotStarted);
    connections::MarkCallFailed(caller, result.address());
    return false;
  }
  shared_objects::ScheduleJob(core, task, false);
  return true;
}

uint32_t QueryTaskTable() { return kQueryClass.Table(); }

void RunArmedTaskStep(uint32_t task, uint32_t first_step) {
  auto& timed = At<core_runtime::TimedOperationRecord>(task);
  const uint32_t step = timed.callback_record[0];
  vdk::guest::Call<void(uint32_t)>(step != 0 ? step : first_step, task);
  if (timed.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kRunning))
    core_runtime::AsyncOperationYield(task);
}
uint32_t FetchTaskTable() { return kFetchClass.Table(); }

bool DataProtocolQueryCall(const QueryCallArguments& a) {
  if (a.client == 0) return false;
  // The data protocol client has no form that sends a further u32 after the name (its method 2
  // sends a data object, and the open-link steps pass a caller's out-place as the word, which must
  // never be read as a holder): both forms go out as method 1; the word is not sent.
  return client_proxies::CallGetRecordForName(a.client, a.remote_call, a.failure_result,
                                              a.account_name, a.out_slot_a, a.reply_buffer,
                                              a.out_slot_b, a.out_slot_c);
}

bool DataProtocolFetchCall(const FetchCallArguments& a) {
  if (a.client == 0) return false;
  return client_proxies::CallGetRecordWithHolder(a.client, a.remote_call, a.failure_result,
                                                 a.input_holder, a.out_slot_a, a.reply_buffer,
                                                 a.out_slot_b);
}

void SetExchangeTaskCallers(QueryCaller query, FetchCaller fetch) {
  const std::lock_guard held(callers_mutex);
  InstalledCallers() = {std::move(query), std::move(fetch)};
}

uint32_t ConstructQueryTask(uint32_t task, uint32_t caller_call_id, uint32_t reply_container,
                            uint32_t failure_result, uint32_t account_name, uint32_t password,
                            uint32_t out_slot_a, uint32_t out_slot_b, uint32_t out_slot_c,
                            uint32_t extra_word) {
  vdk::guest::Enter<"ConstructQueryTask">();
  InitCommon(task, QueryTaskTable(), kQueryLayout.exchange_context, kQueryLayout.exchange_bytes);
  const uint32_t name = task + static_cast<uint32_t>(offsetof(QueryTaskRecord, account_name));
  strings::StringInitEmpty(name);
  client_proxies::ConstructClientCall(task + kQueryLayout.remote_call, 0);
  shared_objects::PooledBufferCreate(task + kQueryLayout.reply_buffer, kExchangeReplyCapacity);
  QueryTaskRecord& t = At<QueryTaskRecord>(task);
  t.caller_call_id = caller_call_id;
  t.reply_container = reply_container;
  if (account_name != 0) collections::SecretStringAssign(name, account_name);
  strings::DuplicateString(task + kQueryLayout.password, password);
  t.out_slot_a = out_slot_a;
  t.failure_result = failure_result;
  t.out_slot_c = out_slot_c;
  t.out_slot_b = out_slot_b;
  t.extra_word = extra_word;
  t.success_state = static_cast<uint32_t>(CallState::kSucceeded);
  ArmRequestStep(task, kRunQueryTaskCallEntry.kAddress, kRunQueryTaskCallDescriptor);
  return task;
}

uint32_t ConstructFetchTask(uint32_t task, uint32_t caller_call_id, uint32_t reply_container,
                            uint32_t failure_result, uint32_t password, uint32_t out_slot_a,
                            uint32_t out_slot_b, uint32_t input_holder) {
  vdk::guest::Enter<"ConstructFetchTask">();
  InitCommon(task, FetchTaskTable(), kFetchLayout.exchange_context, kFetchLayout.exchange_bytes);
  FetchTaskRecord& t = At<FetchTaskRecord>(task);
  t.input_holder = input_holder;
  client_proxies::ConstructClientCall(task + kFetchLayout.remote_call, 0);
  shared_objects::PooledBufferCreate(task + kFetchLayout.reply_buffer, kExchangeReplyCapacity);
  t.caller_call_id = caller_call_id;
  t.reply_container = reply_container;
  t.out_slot_a = out_slot_a;
  t.out_slot_b = out_slot_b;
  t.failure_result = failure_result;
  strings::DuplicateString(task + kFetchLayout.password, password);
  t.success_state = static_cast<uint32_t>(CallState::kSucceeded);
  ArmRequestStep(task, kRunFetchTaskCallEntry.kAddress, kRunFetchTaskCallDescriptor);
  return task;
}

void DestroyQueryTask(uint32_t task) {
  vdk::guest::Enter<"DestroyQueryTask">();
  At<core_runtime::TimedOperationRecord>(task).base.table = QueryTaskTable();
  DestroyCommon(task, kQueryLayout);
  const uint32_t name = task + static_cast<uint32_t>(offsetof(QueryTaskRecord, account_name));
  collections::SecretStringDestroy(name);
  At<vdk::be_u32>(name) = 0;
  foundation::RefCountedDestroy(task);
}

void DestroyFetchTask(uint32_t task) {
  vdk::guest::Enter<"DestroyFetchTask">();
  At<core_runtime::TimedOperationRecord>(task).base.table = FetchTaskTable();
  DestroyCommon(task, kFetchLayout);
  foundation::RefCountedDestroy(task);
}

uint32_t DeleteQueryTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteQueryTaskEntry);
  DestroyQueryTask(task);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeleteQueryTaskEntry, DeleteQueryTask);

uint32_t DeleteFetchTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteFetchTaskEntry);
  DestroyFetchTask(task);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeleteFetchTaskEntry, DeleteFetchTask);

uint32_t RunQueryTaskStep(uint32_t task) {
  vdk::guest::Enter(kRunQueryTaskStepEntry);
  RunArmedTaskStep(task, kRunQueryTaskCallEntry.kAddress);
  return 0;
}
VDK_GUEST_FUNCTION(kRunQueryTaskStepEntry, RunQueryTaskStep);

uint32_t RunFetchTaskStep(uint32_t task) {
  vdk::guest::Enter(kRunFetchTaskStepEntry);
  RunArmedTaskStep(task, kRunFetchTaskCallEntry.kAddress);
  return 0;
}
VDK_GUEST_FUNCTION(kRunFetchTaskStepEntry, RunFetchTaskStep);

bool StartQueryTask(uint32_t reply_container, uint32_t caller, uint32_t failure_result,
                    uint32_t account_name, uint32_t password, uint32_t out_slot_a,
                    uint32_t out_slot_b, uint32_t out_slot_c, uint32_t extra_word) {
  vdk::guest::Enter<"StartQueryTask">();
  return StartTask(caller, kQueryTaskSize, [&](uint32_t task, uint32_t call_id) {
    ConstructQueryTask(task, call_id, reply_container, failure_result, account_name, password,
                       out_slot_a, out_slot_b, out_slot_c, extra_word);
  });
}

bool StartFetchTask(uint32_t reply_container, uint32_t caller, uint32_t failure_result,
                    uint32_t password, uint32_t out_slot_a, uint32_t out_slot_b,
                    uint32_t input_holder) {
  vdk::guest::Enter<"StartFetchTask">();
  return StartTask(caller, kFetchTaskSize, [&](uint32_t task, uint32_t call_id) {
    ConstructFetchTask(task, call_id, reply_container, failure_result, password, out_slot_a,
                       out_slot_b, input_holder);
  });
}

void RunQueryTaskCall(uint32_t task) {
  vdk::guest::Enter(kRunQueryTaskCallEntry);
  RunCall(task, kQueryLayout, true);
}
VDK_GUEST_FUNCTION(kRunQueryTaskCallEntry, RunQueryTaskCall);

void RunFetchTaskCall(uint32_t task) {
  vdk::guest::Enter(kRunFetchTaskCallEntry);
  RunCall(task, kFetchLayout, false);
}
VDK_GUEST_FUNCTION(kRunFetchTaskCallEntry, RunFetchTaskCall);

void CheckQueryTaskCall(uint32_t task) {
  vdk::guest::Enter(kCheckQueryTaskCallEntry);
  CheckCall(task, kQueryLayout);
}
VDK_GUEST_FUNCTION(kCheckQueryTaskCallEntry, CheckQueryTaskCall);

void CheckFetchTaskCall(uint32_t task) {
  vdk::guest::Enter(kCheckFetchTaskCallEntry);
  CheckCall(task, kFetchLayout);
}
VDK_GUEST_FUNCTION(kCheckFetchTaskCallEntry, CheckFetchTaskCall);

void StartQueryExchange(uint32_t task) {
  vdk::guest::Enter(kStartQueryExchangeEntry);
  StartExchange(task, kQueryLayout);
}
VDK_GUEST_FUNCTION(kStartQueryExchangeEntry, StartQueryExchange);

void FinishQueryExchange(uint32_t task) {
  vdk::guest::Enter(kFinishQueryExchangeEntry);
  FinishExchange(task, kQueryLayout);
}
VDK_GUEST_FUNCTION(kFinishQueryExchangeEntry, FinishQueryExchange);

void StartFetchExchange(uint32_t task) {
  vdk::guest::Enter(kStartFetchExchangeEntry);
  StartExchange(task, kFetchLayout);
}
VDK_GUEST_FUNCTION(kStartFetchExchangeEntry, StartFetchExchange);

void FinishFetchExchange(uint32_t task) {
  vdk::guest::Enter(kFinishFetchExchangeEntry);
  FinishExchange(task, kFetchLayout);
}
VDK_GUEST_FUNCTION(kFinishFetchExchangeEntry, FinishFetchExchange);

}  // namespace tavo::online::remote_calls
