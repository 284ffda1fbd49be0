// The id-mapping client's connect task and idle waiter.
#include "online/protocol_types/id_mapping/id_server_connect.h"

#include <array>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_completion.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/id_mapping/id_mapping_client.h"
#include "online/protocol_types/id_mapping/id_mapping_client_methods.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_client_records.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/event_session/server_session.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/jobs/timed_operations.h"

namespace tavo::online::protocol_types {

using foundation::CallState;
using vdk::guest::At;

namespace {

// Connects an id-mapping client to its server in a scheduled task, and offers a second job that
// ends a call once the client has no operation running. Both are step machines: a step does a
// little work, then arms the next step, sets a polling delay or finishes. The connect task goes
// through an optional server lookup and then a login, using one nested call context for both. When
// the login succeeds the session link is stored in the client before the caller's call ends,
// because that call's completion callback builds the protocol target from it.
constexpr auto kTaskSlots = core_runtime::AsyncOperationSlots(
    kRunIdServerConnectTaskEntry.kAddress, kDeleteIdServerConnectTaskEntry.kAddress);
constinit const foundation::FrameworkClass kTaskClass{"IdServerConnectTask", kTaskSlots};
constexpr auto kWaiterSlots = core_runtime::AsyncOperationSlots(
    kRunIdClientWaiterEntry.kAddress, kDeleteIdClientWaiterEntry.kAddress);
constinit const foundation::FrameworkClass kWaiterClass{"IdClientWaiter", kWaiterSlots};

// Calls slot 0 of the object's own table, the deleting destructor, so the right class is destroyed
// without naming it here. The callers below test for 0 first.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> kDeleteObject;

constexpr uint32_t kSuccessCode = 0x00010001;
constexpr uint32_t kFailureCode = 0x80010001;

IdServerConnectTaskRecord& Task(uint32_t task) { return At<IdServerConnectTaskRecord>(task); }
IdClientWaiterRecord& Waiter(uint32_t waiter) { return At<IdClientWaiterRecord>(waiter); }
IdMappingClientRecord& Client(uint32_t client) { return At<IdMappingClientRecord>(client); }

uint32_t TaskField(uint32_t task, uint32_t offset) { return task + offset; }
// This context carries the lookup first and the login afterwards, so it has to be reset between
// the two.
uint32_t LookupCall(uint32_t task) {
  return TaskField(task, offsetof(IdServerConnectTaskRecord, lookup_call));
}

uint32_t StateOf(uint32_t call) { return At<foundation::CallContextRecord>(call).state; }

// The step record {step, 0, 0, 0} armed (start time now).
void ArmStep(uint32_t operation, uint32_t step) {
  // RunArmedStep takes word 0 as the address of the guest function to call; a 0 there means that
  // no step is armed.
  vdk::guest::StackLocal<std::array<vdk::be_u32, 4>> record;
  (*record)[0] = step;
  (*record)[1] = 0;
  (*record)[2] = 0;
  (*record)[3] = 0;
  strings::TimedOperationArm(operation, record.address());
}

// The step slot of both classes: the armed step, then a step that armed another runs on the
// scheduler's next pass; with none armed the operation finishes.
uint32_t RunArmedStep(uint32_t operation) {
  auto& timed = At<core_runtime::TimedOperationRecord>(operation);
  // Read before the step runs, because the step may arm its successor into the same record.
  const uint32_t step = timed.callback_record[0];
  if (step == 0) {
    core_runtime::AsyncOperationFinish(operation);
    return 0;
  }
  vdk::guest::Call<void(uint32_t)>(step, operation);
  // A step that set a delay or finished the operation has already decided what comes next. Only an
  // operation still marked running is yielded, so that the newly armed step gets its turn.
  if (timed.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kRunning))
    core_runtime::AsyncOperationYield(operation);
  return 0;
}

// The call of `call_id` ended with `code` when still registered.
void CompleteCallById(uint32_t call_id, uint32_t code) {
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::CompletePendingCall(call_id, result.address());
}

bool Ended(uint32_t call) {
  // Idle does not count as ended: such a call never began and has no outcome to report.
  const uint32_t state = StateOf(call);
  return state != static_cast<uint32_t>(CallState::kIdle) &&
         state != static_cast<uint32_t>(CallState::kInProgress);
}

// The ended call's result code (a Succeeded call without one answers success).
uint32_t EndedCode(uint32_t call) {
  if (StateOf(call) == static_cast<uint32_t>(CallState::kSucceeded)) return kSuccessCode;
  // The top bit marks a failure code. A call that did not succeed but holds 0 or 0x00010001 is
  // reported as 0x80010001, while a stored 0x80010002 is passed on unchanged, so a failed call
  // cannot be reported as a success.
  const uint32_t code = At<foundation::CallContextRecord>(call).result.code;
  return (code & 0x80000000u) != 0 ? code : kFailureCode;
}

// The client's server session, made on first use with the client's 16-bit setting (whichever
// step, lookup or login, comes first).
uint32_t ClientServerSession(uint32_t client) {
  IdMappingClientRecord& c = Client(client);
  // The setting is applied only when the session is made; changing short_setting later has no
  // effect through this function. If no session can be made the word stays 0, so the next caller
  // tries again.
  if (c.server_session == 0) {
    c.server_session = CreateServerSession();
    if (c.server_session != 0) SetServerSessionShortValue(c.server_session, c.short_setting);
  }
  return c.server_session;
}

}  // namespace

// --- The start ----------------------------------------------------------------------------------

bool StartIdServerConnect(uint32_t client, uint32_t call, uint64_t id, uint32_t name,
                          uint32_t lookup_id, uint16_t port, uint32_t host) {
  vdk::guest::Enter<"StartIdServerConnect">();
  // Held to the end, so that testing for an old task, replacing it and scheduling the new one form
  // one step for other holders of the lock.
  const connections::MasterLockScope master;
  IdMappingClientRecord& c = Client(client);
  // Only one connect task may be active per client. While the old one is unfinished the request is
  // refused before BeginCall, which leaves the caller's call untouched; a finished one is released
  // to make room.
  if (const uint32_t old = c.connect_task; old != 0) {
    if (At<core_runtime::AsyncOperationRecord>(old).state != shared_objects::kJobFinished)
      return false;
    ReleaseConnectTask(client);
  }
  // From here on the call has begun, so each later failure also ends it. A caller that gets false
  // after this point finds its call completed with a failure and not left pending.
  if (!connections::BeginCall(call)) return false;
  vdk::guest::StackLocal<vdk::be_u32> argument;
  *argument = client;
  // Added before the task is constructed, because the constructor may already start the login and,
  // if that fails, end the call. The callback must be in place by then.
  shared_objects::AddCompletionCallback(call, kOnIdServerConnectedEntry.kAddress,
                                        argument.address(), true);
  const uint32_t task =
      core_runtime::FrameworkNew(sizeof(IdServerConnectTaskRecord), core_runtime::kNoSourceFile, 0);
  if (task == 0) {
    call_handlers::MarkCallFailedDefault(call);
    return false;
  }
  ConstructIdServerConnectTask(task, At<foundation::CallContextRecord>(call).call_id, client, id,
                               name, lookup_id, port, host);
  // Stored even if the task has already finished, so that the client owns it and the next start
  // can release it.
  c.connect_task = task;
  // A task its constructor ended (its login did not start) is not scheduled: its creation
  // reference is the client's.
  if (At<core_runtime::AsyncOperationRecord>(task).state == shared_objects::kJobFinished)
    return false;
  const uint32_t core = remote_calls::GetFrameworkCore();
  if (core == 0) {
    // Without a core nothing would run the task, so it is ended here, which also ends the caller's
    // call.
    EndIdServerConnectTask(task, kFailureCode);
    return false;
  }
  // Set before scheduling, so that EndIdServerConnectTask finds the task here and can clear the
  // word however soon the task runs.
  c.current_operation = task;
  // The second reference is for the scheduler. The client keeps the creation reference, so the
  // task outlives its run until the client releases it.
  foundation::RefCountedAddRefCall(task);
  shared_objects::ScheduleJob(core, task, false);
  return true;
}

namespace {

// A short host text as a C text on the guest stack.
template <size_t N>
void PlantCText(vdk::guest::StackLocal<std::array<char, N>>& out, std::string_view text) {
  // With room for 16 characters a text of 20 keeps its first 15, and the last place is a
  // terminator in any case. The loop also clears the unused tail.
  const size_t length = text.size() < N - 1 ? text.size() : N - 1;
  for (size_t i = 0; i < N; ++i) (*out)[i] = i < length ? text[i] : '\0';
}

}  // namespace

bool StartIdServerConnectFromConfiguration(uint32_t client, uint32_t call, uint64_t id,
                                           uint32_t name) {
  vdk::guest::Enter<"StartIdServerConnectFromConfiguration">();
  if (!ConfigurationAvailable()) return false;
  std::string text;
  // A text over the limit is refused, not cut, since a shortened address could name another
  // server. This also means that PlantCText cannot truncate it below.
  if (LookupConfigurationText(kIdServerKey, text) != ConfigurationStatus::kFound ||
      text.size() > kIdServerTextLimit)
    return false;
  vdk::guest::StackLocal<std::array<char, kIdServerTextLimit + 1>> guest_text;
  PlantCText(guest_text, text);
  vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> address;
  connection_manager::ConstructEndpointAddressFromText(address.address(), guest_text.address());
  bool started = false;
  // An invalid address skips the start but still falls through to the destroy at the end, so the
  // address record is released on both paths.
  if (connection_manager::IsAddressValid(address.address())) {
    vdk::guest::StackLocal<vdk::be_u32> host;
    strings::StringInitEmpty(host.address());
    uint32_t lookup_id = 0;
    // With the lookup on, the host text and the lookup id come from named parameters of the
    // address. With it off, the host is the address's own and lookup_id stays 0. The port comes
    // from the address either way.
    if (GetUseServerLookup() != 0) {
      vdk::guest::StackLocal<std::array<char, 16>> host_key, lookup_key;
      PlantCText(host_key, kEventServerHostParameter);
      PlantCText(lookup_key, kEventServerLookupParameter);
      vdk::guest::StackLocal<vdk::be_u32> host_key_word, lookup_key_word;
      strings::StringFromCString(host_key_word.address(), host_key.address());
      strings::StringFromCString(lookup_key_word.address(), lookup_key.address());
      lookup_id = connection_manager::GetAddressParameter(address.address(),
                                                          lookup_key_word.address(), 0);
      connection_manager::GetAddressTextParameter(address.address(), host_key_word.address(),
                                                  host.address(), 0);
      strings::StringDestroy(host_key_word.address());
      strings::StringDestroy(lookup_key_word.address());
    } else {
      // The empty string is released before GetAddressHostText fills the word, so that each branch
      // leaves one string for the destroy after the start.
      strings::StringDestroy(host.address());
      connection_manager::GetAddressHostText(host.address(), address.address());
    }
    started = StartIdServerConnect(client, call, id, name, lookup_id,
                                   connection_manager::GetAddressPort(address.address()),
                                   host.address());
    // The host can go at once, because the task's constructor took its own copy with StringCopy.
    strings::StringDestroy(host.address());
  }
  connection_manager::DestroyEndpointAddress(address.address());
  return started;
}

bool StartIdServerConnectReordered(uint32_t client, uint32_t call, uint64_t id, uint32_t name,
                                   uint32_t host, uint32_t lookup_id, uint16_t port) {
  // The checks and results are those of StartIdServerConnect; only the place of the host changes,
  // from after the port to before the lookup id.
  return StartIdServerConnect(client, call, id, name, lookup_id, port, host);
}

// --- The task -----------------------------------------------------------------------------------

uint32_t IdServerConnectTaskTable() { return kTaskClass.Table(); }

uint32_t ConstructIdServerConnectTask(uint32_t task, uint32_t call_id, uint32_t client,
                                      uint64_t id, uint32_t name, uint32_t lookup_id,
                                      uint16_t port, uint32_t host) {
  vdk::guest::Enter<"ConstructIdServerConnectTask">();
  core_runtime::TimedOperationInit(task, 0);
  IdServerConnectTaskRecord& t = Task(task);
  t.timed.base.table = IdServerConnectTaskTable();
  // Its steps end the caller's call, whose callback makes a protocol target, which takes the
  // protocol registry under the framework's global lock: the scheduler takes that lock before
  // the master lock for the task.
  t.timed.base.flag_a = 1;
  t.client = client;
  t.call_id = call_id;
  t.lookup_id = lookup_id;
  t.port = port;
  // Zeroed before the optional copy, so that the word is a valid empty value for the destructor
  // when no host was given.
  t.host_name = 0;
  const uint32_t host_word = TaskField(task, offsetof(IdServerConnectTaskRecord, host_name));
  if (host != 0) strings::StringCopy(host_word, host);
  t.lookup_result = 0;
  // Must come before the choice of the first step below, because without a lookup the login starts
  // inside this constructor and uses this context.
  connections::ConstructCallContext(LookupCall(task));
  t.session_record = 0;
  // Stays 0 when the record cannot be allocated. The task still goes on, and StartIdServerSession
  // then passes a login name of 0.
  t.id_record = 0;
  if (const uint32_t record = core_runtime::FrameworkNew(sizeof(IdNameRecordFields),
                                                         core_runtime::kNoSourceFile, 0);
      record != 0) {
    ConstructIdNameValue(record);
    At<IdNameRecordFields>(record).base.id = id;
    if (name != 0)
      strings::StringAssign(record + offsetof(IdNameRecordFields, name), name);
    t.id_record = record;
  }
  // With the lookup on, this only arms a step and the work begins on the first scheduled run. With
  // it off, the login is started right here, so the task may already be finished when the
  // constructor returns; StartIdServerConnect checks for that.
  if (GetUseServerLookup() != 0) {
    ArmStep(task, kBeginIdServerLookupEntry.kAddress);
  } else {
    const uint32_t chars = t.host_name;
    StartIdServerSession(task, chars);
  }
  return task;
}

void DestroyIdServerConnectTask(uint32_t task) {
  vdk::guest::Enter<"DestroyIdServerConnectTask">();
  IdServerConnectTaskRecord& t = Task(task);
  t.timed.base.table = IdServerConnectTaskTable();
  if (const uint32_t record = t.id_record; record != 0) {
    // The word is cleared before the delete, so that the task no longer refers to the record while
    // it is being destroyed.
    t.id_record = 0;
    kDeleteObject(record, foundation::kDeleteStorage);
  }
  // The nested call goes before the words it works with: LookupServer was given the addresses of
  // host_name and lookup_result, so both must outlive the context.
  connections::DestroyCallContext(LookupCall(task));
  call_handlers::ExchangeCountedRef(TaskField(task, offsetof(IdServerConnectTaskRecord, lookup_result)));
  strings::StringDestroy(TaskField(task, offsetof(IdServerConnectTaskRecord, host_name)));
  t.host_name = 0;
  foundation::RefCountedDestroy(task);
}

uint32_t DeleteIdServerConnectTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteIdServerConnectTaskEntry);
  DestroyIdServerConnectTask(task);
  // The storage is freed only when the flag asks for it; without the flag the object is torn down
  // in place and its memory stays with the caller.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(task);
  return task;
}
VDK_GUEST_FUNCTION(kDeleteIdServerConnectTaskEntry, DeleteIdServerConnectTask);

uint32_t RunIdServerConnectTask(uint32_t task) {
  vdk::guest::Enter(kRunIdServerConnectTaskEntry);
  // A task whose client has gone ends the caller's call.
  if (Task(task).client == 0) {
    EndIdServerConnectTask(task, kFailureCode);
    return 0;
  }
  // The steps rely on the check above: ClientServerSession and AwaitIdServerLogin use the task's
  // client without testing it for 0.
  return RunArmedStep(task);
}
VDK_GUEST_FUNCTION(kRunIdServerConnectTaskEntry, RunIdServerConnectTask);

void BeginIdServerLookup(uint32_t task) {
  vdk::guest::Enter(kBeginIdServerLookupEntry);
  IdServerConnectTaskRecord& t = Task(task);
  // A result that is already there makes a second lookup needless, so the task goes straight to
  // connecting.
  if (t.lookup_result != 0) {
    ArmStep(task, kConnectIdServerEntry.kAddress);
    return;
  }
  const uint32_t session = ClientServerSession(t.client);
  // Brings the context back to its starting state, so that the outcome polled later belongs to
  // this lookup.
  connections::ResetCallContext(LookupCall(task));
  if (!LookupServer(session, LookupCall(task), t.lookup_id,
                    TaskField(task, offsetof(IdServerConnectTaskRecord, host_name)),
                    TaskField(task, offsetof(IdServerConnectTaskRecord, lookup_result)))) {
    EndIdServerConnectTask(task, kFailureCode);
    return;
  }
  ArmStep(task, kAwaitIdServerLookupEntry.kAddress);
}
VDK_GUEST_FUNCTION(kBeginIdServerLookupEntry, BeginIdServerLookup);

void AwaitIdServerLookup(uint32_t task) {
  vdk::guest::Enter(kAwaitIdServerLookupEntry);
  const uint32_t call = LookupCall(task);
  const uint32_t state = StateOf(call);
  if (state == static_cast<uint32_t>(CallState::kInProgress)) {
    // No new step is armed, so that this same step looks at the call again after the delay.
    core_runtime::AsyncOperationWaitDelay(task, kIdConnectPollMs);
  } else if (state == static_cast<uint32_t>(CallState::kSucceeded)) {
    ArmStep(task, kConnectIdServerEntry.kAddress);
  } else {
    // Failed and idle calls both end up here. EndedCode gives a failure code for either, so the
    // caller's call cannot end as a success without a connection.
    EndIdServerConnectTask(task, EndedCode(call));
  }
}
VDK_GUEST_FUNCTION(kAwaitIdServerLookupEntry, AwaitIdServerLookup);

void ConnectIdServer(uint32_t task) {
  vdk::guest::Enter(kConnectIdServerEntry);
  // Sixteen characters hold the longest dotted text, four numbers of three digits with three dots,
  // and its terminator.
  vdk::guest::StackLocal<std::array<char, 16>> text;
  FormatDottedAddress(text.address(),
                      LookedUpAddress(TaskField(task, offsetof(IdServerConnectTaskRecord,
                                                               lookup_result))));
  // The text lives on this stack frame only. That is enough, because StartIdServerSession makes
  // its own string from it before returning.
  StartIdServerSession(task, text.address());
}
VDK_GUEST_FUNCTION(kConnectIdServerEntry, ConnectIdServer);

void StartIdServerSession(uint32_t task, uint32_t address_text) {
  vdk::guest::Enter<"StartIdServerSession">();
  IdServerConnectTaskRecord& t = Task(task);
  const uint32_t session = ClientServerSession(t.client);
  const uint32_t call = LookupCall(task);
  // After a lookup the context still holds that call's outcome and must be reset before the login
  // can use it. When called from the constructor it is normally still idle and is left alone.
  if (StateOf(call) != static_cast<uint32_t>(CallState::kIdle)) connections::ResetCallContext(call);
  vdk::guest::StackLocal<vdk::be_u32> address;
  *address = 0;
  strings::StringFromCString(address.address(), address_text);
  // Passes the address of the name word inside the record, not the name itself, so the record has
  // to stay in place while the login may use it. The task keeps it until its destructor.
  const uint32_t login_name =
      t.id_record != 0 ? static_cast<uint32_t>(t.id_record + offsetof(IdNameRecordFields, name)) : 0u;
  const bool started =
      ServerSessionLogin(session, call, login_name, 0, address.address(), t.port,
                         TaskField(task, offsetof(IdServerConnectTaskRecord, session_record)));
  // Released before the result is tested, so that both outcomes free it.
  strings::StringDestroy(address.address());
  if (!started) {
    EndIdServerConnectTask(task, kFailureCode);
    return;
  }
  ArmStep(task, kAwaitIdServerLoginEntry.kAddress);
}

void AwaitIdServerLogin(uint32_t task) {
  vdk::guest::Enter(kAwaitIdServerLoginEntry);
  IdServerConnectTaskRecord& t = Task(task);
  const uint32_t call = LookupCall(task);
  if (StateOf(call) == static_cast<uint32_t>(CallState::kInProgress)) {
    core_runtime::AsyncOperationWaitDelay(task, kIdConnectPollMs);
    return;
  }
  // Reached by a call that is neither running nor ended, that is, an idle one. It has no usable
  // result, so the task ends as failed and does not poll forever.
  if (!Ended(call)) {
    EndIdServerConnectTask(task, kFailureCode);
    return;
  }
  uint32_t code = EndedCode(call);
  if (code == kSuccessCode) {
    const uint32_t record = t.session_record;
    // The link moves from the task to the client, and clearing the word leaves the task without a
    // claim to it.
    t.session_record = 0;
    if (record == 0) {
      // A login that succeeded without delivering a link counts as a failure, because
      // OnIdServerConnected would otherwise attach the protocol target to a link of 0.
      code = kFailureCode;
    } else {
      // Has to precede the end of the task: ending it completes the caller's call, and that call's
      // callback reads session_link.
      Client(t.client).session_link = record;
    }
  }
  EndIdServerConnectTask(task, code);
}
VDK_GUEST_FUNCTION(kAwaitIdServerLoginEntry, AwaitIdServerLogin);

void EndIdServerConnectTask(uint32_t task, uint32_t code) {
  vdk::guest::Enter<"EndIdServerConnectTask">();
  IdServerConnectTaskRecord& t = Task(task);
  // The comparison protects a different operation that the client may have recorded since. The
  // word is cleared before the call completes, so a completion callback no longer sees this task
  // as current.
  if (const uint32_t client = t.client; client != 0 && Client(client).current_operation == task)
    Client(client).current_operation = 0;
  // The call is found by id and not by address, so a caller's call that has already gone is not
  // touched.
  CompleteCallById(t.call_id, code);
  core_runtime::AsyncOperationFinish(task);
}

void FormatDottedAddress(uint32_t out, uint32_t address) {
  // The highest byte comes first: 0x01020304 gives 1.2.3.4.
  const std::string text = fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF,
                                       (address >> 8) & 0xFF, address & 0xFF);
  // The limit does not shorten a real result, since four numbers up to 255 with three dots take 15
  // characters at most. All 16 bytes at `out` are written, so the buffer must have room for them.
  const size_t length = text.size() < 15 ? text.size() : 15;
  for (size_t i = 0; i < 16; ++i)
    At<char>(out + static_cast<uint32_t>(i)) = i < length ? text[i] : '\0';
}

void OnIdServerConnected(uint32_t call, uint32_t argument) {
  vdk::guest::Enter(kOnIdServerConnectedEntry);
  // The callback is registered before the outcome is known, so it can also run for a failed call.
  // In that case the client keeps the protocol target it had.
  if (StateOf(call) != static_cast<uint32_t>(CallState::kSucceeded)) return;
  const uint32_t client = At<vdk::be_u32>(argument);
  if (client == 0) return;
  const uint32_t target = CreateProtocolTarget();
  // The new target is made before the old one is deleted, so a failed allocation leaves the client
  // with its old target.
  if (target == 0) return;
  IdMappingClientRecord& c = Client(client);
  if (const uint32_t old = c.protocol_target; old != 0) kDeleteObject(old, foundation::kDeleteStorage);
  c.protocol_target = target;
  // Uses the session made by ClientServerSession and the link that AwaitIdServerLogin stored just
  // before it ended the call.
  AttachProtocolExtension(c.server_session, target, c.session_link);
}
VDK_GUEST_FUNCTION(kOnIdServerConnectedEntry, OnIdServerConnected);

// --- The idle waiter ----------------------------------------------------------------------------

void AwaitIdClientIdle(uint32_t client, uint32_t call) {
  vdk::guest::Enter<"AwaitIdClientIdle">();
  // Held throughout, so that no second waiter can be installed between the test for a running one
  // and the storing of the new one.
  const connections::MasterLockScope master;
  if (!connections::BeginCall(call)) return;
  // A waiter already polls and ends only its own call: nothing would ever end this one.
  if (IsIdleWaiterRunning(client)) {
    call_handlers::MarkCallFailedDefault(call);
    return;
  }
  IdMappingClientRecord& c = Client(client);
  // A waiter still recorded here has stopped running. The client's reference to it is dropped, and
  // the word is cleared first so that it does not name a released object.
  if (const uint32_t old = c.idle_waiter; old != 0) {
    c.idle_waiter = 0;
    foundation::RefCountedReleaseCall(old);
  }
  ReleaseConnectTask(client);
  const uint32_t core = remote_calls::GetFrameworkCore();
  // A missing core and a failed allocation both give 0 and share the failure path below.
  const uint32_t waiter =
      core == 0 ? 0
                : core_runtime::FrameworkNew(sizeof(IdClientWaiterRecord),
                                             core_runtime::kNoSourceFile, 0);
  if (waiter == 0) {
    // Without a waiter nothing would ever end the call.
    call_handlers::MarkCallFailedDefault(call);
    return;
  }
  // The waiter gets the call's id and not its address, so it can still finish cleanly if the call
  // has gone by the time the client is idle.
  ConstructIdClientWaiter(waiter, At<foundation::CallContextRecord>(call).call_id, client);
  c.idle_waiter = waiter;
  // As with the connect task, the creation reference stays with the client and this one goes to
  // the scheduler.
  foundation::RefCountedAddRefCall(waiter);
  shared_objects::ScheduleJob(core, waiter, false);
}

void AwaitIdClientIdleAdapter(uint32_t /*ignored*/, uint32_t call, uint32_t client) {
  vdk::guest::Enter(kAwaitIdClientIdleAdapterEntry);
  // The third argument is the address of a word that holds the client, in the form of a completion
  // callback's argument, so it is read through once.
  const uint32_t target = At<vdk::be_u32>(client);
  AwaitIdClientIdle(target, call);
}
VDK_GUEST_FUNCTION(kAwaitIdClientIdleAdapterEntry, AwaitIdClientIdleAdapter);

uint32_t IdClientWaiterTable() { return kWaiterClass.Table(); }

uint32_t ConstructIdClientWaiter(uint32_t waiter, uint32_t call_id, uint32_t client) {
  vdk::guest::Enter<"ConstructIdClientWaiter">();
  core_runtime::TimedOperationInit(waiter, kIdClientWaiterOwner);
  IdClientWaiterRecord& w = Waiter(waiter);
  w.timed.base.table = IdClientWaiterTable();
  w.timed.word = kIdClientWaiterWord;
  w.client = client;
  w.call_id = call_id;
  // Armed in the constructor, because RunArmedStep finishes an operation that has no step, and the
  // waiter's call would then never be completed.
  ArmStep(waiter, kPollIdClientWaiterEntry.kAddress);
  return waiter;
}

uint32_t DeleteIdClientWaiter(uint32_t waiter, uint32_t flags) {
  vdk::guest::Enter(kDeleteIdClientWaiterEntry);
  Waiter(waiter).timed.base.table = IdClientWaiterTable();
  foundation::RefCountedDestroy(waiter);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(waiter);
  return waiter;
}
VDK_GUEST_FUNCTION(kDeleteIdClientWaiterEntry, DeleteIdClientWaiter);

uint32_t RunIdClientWaiter(uint32_t waiter) {
  vdk::guest::Enter(kRunIdClientWaiterEntry);
  // There is no client test here, unlike in the connect task, because the polling step handles a
  // client of 0 itself.
  return RunArmedStep(waiter);
}
VDK_GUEST_FUNCTION(kRunIdClientWaiterEntry, RunIdClientWaiter);

void PollIdClientWaiter(uint32_t waiter) {
  vdk::guest::Enter(kPollIdClientWaiterEntry);
  const uint32_t client = Waiter(waiter).client;
  // A client of 0 counts as idle, so a waiter whose client has gone ends its call with success on
  // its next poll.
  if (client != 0 && IsOperationRunning(client)) {
    core_runtime::AsyncOperationWaitDelay(waiter, kIdConnectPollMs);
    return;
  }
  CompleteWaiterCall(waiter, kSuccessCode);
}
VDK_GUEST_FUNCTION(kPollIdClientWaiterEntry, PollIdClientWaiter);

void CompleteWaiterCall(uint32_t waiter, uint32_t code) {
  vdk::guest::Enter<"CompleteWaiterCall">();
  // Completed before the operation finishes, while the waiter's call id can still be read.
  CompleteCallById(Waiter(waiter).call_id, code);
  core_runtime::AsyncOperationFinish(waiter);
}

}  // namespace tavo::online::protocol_types
