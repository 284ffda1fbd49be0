// The id-mapping client object, its protocol target, its proxy and its four requests.
#include "online/protocol_types/id_mapping/id_mapping_client.h"

#include <array>
#include <atomic>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/calls/call_handlers_call_user_records.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/calls/connection_call_user.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/connection_manager/framework/framework_waits.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/foundation/objects/registered_values.h"
#include "online/protocol_types/event_reports/event_report_client.h"
#include "online/protocol_types/event_session/event_session_settings.h"
#include "online/protocol_types/id_mapping/id_mapping_client_methods.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"
#include "online/protocol_types/event_reports/protocol_types_event_records.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_client_records.h"
#include "online/protocol_types/event_session/server_session.h"
#include "online/protocol_types/id_mapping/stack_string.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/registries/framework_registries.h"

namespace tavo::online::protocol_types {

using foundation::CallState;
using vdk::guest::At;

namespace {

// Sends four kinds of id-mapping request over a logged-in server session on behalf of the
// framework. A request checks its arguments, gets the client's proxy (built and bound to the
// protocol target on first use) and hands the call to the proxy wrapper of its method. The
// constructor leaves the session link, server session and protocol target at 0, and requests
// answer false until a connect has supplied what they need. The connect task and idle waiter are
// reference-counted and only released, while the proxy, target and server session are deleted with
// the client. Tear-down drops the proxy before the target it points to.
constexpr std::array<uint32_t, 6> kClientSlots{
    kDeleteIdMappingClientEntry.kAddress, kDisconnectIdMappingClientEntry.kAddress,
    kRequestShortIdsEntry.kAddress,       kRequestLongIdsEntry.kAddress,
    kRequestIdFlagAEntry.kAddress,        kRequestIdFlagBEntry.kAddress};
constinit const foundation::FrameworkClass kClientClass{"IdMappingClient", kClientSlots};

constexpr std::array<uint32_t, 1> kTargetSlots{kDeleteProtocolTargetEntry.kAddress};
constinit const foundation::FrameworkClass kTargetClass{"IdMappingProtocolTarget", kTargetSlots};

// The framework's protocol target kind.
constexpr uint32_t kProtocolTargetKind = 14;

// Deletion goes through slot 0 of the object's own table, so the destructor of its actual class
// runs; the second argument is the flags word, in which kDeleteStorage also frees the block.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> kDeleteObject;
inline constexpr vdk::guest::Method<21, uint32_t(uint32_t)> kCloneEndpoint;

// Shared by every client in the process, hence atomic; a framework reset puts it back to 0.
std::atomic<uint8_t> g_use_server_lookup{0};
void ForgetUseServerLookup() { g_use_server_lookup.store(0); }
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ForgetUseServerLookup);

IdMappingClientRecord& Client(uint32_t client) { return At<IdMappingClientRecord>(client); }

// Reads the operation's state word directly, so `operation` must not be 0; the callers test that
// first.
bool Finished(uint32_t operation) {
  return At<core_runtime::AsyncOperationRecord>(operation).state == shared_objects::kJobFinished;
}

// Drops the object's reference a client word holds and empties the word.
void ReleaseWord(vdk::be_u32& word) {
  const uint32_t object = word;
  // Emptied before the release, so that anything the release sets off finds no address in the
  // client and cannot release the same reference twice.
  word = 0;
  if (object != 0) foundation::RefCountedReleaseCall(object);
}

// The proxy taken out of the client, unbound and deleted.
void DropProxy(uint32_t client) {
  const uint32_t proxy = Client(client).id_proxy;
  if (proxy == 0) return;
  Client(client).id_proxy = 0;
  // Unbinding clears the proxy's connection, host and target before its destructor runs. Callers
  // that drop both objects drop the proxy first, so it never holds the address of a deleted
  // target.
  UnbindProtocolEndpoint(Client(client).protocol_target, proxy);
  kDeleteObject(proxy, foundation::kDeleteStorage);
}

void DropProtocolTarget(uint32_t client) {
  const uint32_t target = Client(client).protocol_target;
  if (target == 0) return;
  Client(client).protocol_target = 0;
  kDeleteObject(target, foundation::kDeleteStorage);
}

// Whether the request may go out: a call, ids, and a proxy.
uint32_t RequestProxy(uint32_t client, uint32_t call, uint32_t ids) {
  // The order matters: the count is read only once `ids` is known to be non-zero, and the proxy is
  // asked for last, so a refused request does not build one.
  if (call == 0 || ids == 0 || ContainerCount(ids) == 0) return 0;
  return GetIdMappingProxy(client);
}

// Methods 3 and 4: a result map is needed, the session link is not.
bool RequestFlags(uint32_t client, uint32_t call, uint32_t ids, uint32_t result,
                  bool (*wrapper)(uint32_t, uint32_t, uint32_t, uint32_t)) {
  // Tested before RequestProxy, so a request without a result map builds no proxy either.
  if (result == 0) return false;
  const uint32_t proxy = RequestProxy(client, call, ids);
  return proxy != 0 && wrapper(proxy, call, ids, result);
}

}  // namespace

// --- The object ---------------------------------------------------------------------------------

uint32_t IdMappingClientTable() { return kClientClass.Table(); }

uint32_t ConstructIdMappingClient(uint32_t client) {
  vdk::guest::Enter<"ConstructIdMappingClient">();
  IdMappingClientRecord& c = Client(client);
  c.table = IdMappingClientTable();
  c.session_link = 0;
  c.short_setting = static_cast<uint16_t>(serialisation::GetInstanceShortSetting());
  c.server_session = 0;
  c.current_operation = 0;
  c.connect_task = 0;
  c.idle_waiter = 0;
  c.protocol_target = 0;
  c.id_proxy = 0;
  // With the framework switch: the framework's named registered value (the event session's,
  // one name for every user) set to 1 when it exists, and the setting one more.
  if (foundation::GetSwitchByte() != 0) {
    const StackString name(kEventReportingValueName);
    if (const uint32_t entry = strings::FindRegisteredByName(name.address()); entry != 0)
      foundation::SetRegisteredValue(entry, 1);
    // The sum is cut back to 16 bits, so a setting of 65,535 becomes 0.
    c.short_setting = static_cast<uint16_t>(c.short_setting + 1);
  }
  return client;
}

void DestroyIdMappingClient(uint32_t client) {
  vdk::guest::Enter<"DestroyIdMappingClient">();
  IdMappingClientRecord& c = Client(client);
  c.table = IdMappingClientTable();
  if (const uint32_t record = c.session_link; record != 0) {
    c.session_link = 0;
    // The log-out works through the server session, which is why that object is deleted only at
    // the end of this function.
    ServerSessionLogOutAndWait(c.server_session, record);
  }
  // A task or waiter the scheduler still runs outlives the client: it must not reach it.
  for (const uint32_t operation : {uint32_t{c.connect_task}, uint32_t{c.idle_waiter}}) {
    // Done while the client still holds its references, which keeps both operations alive for the
    // write; after ReleaseWord either could be gone.
    if (operation != 0) At<vdk::be_u32>(operation + kIdMappingOperationClientOffset) = 0;
  }
  // Cleared without a release: this word only repeats the address of an operation and holds no
  // reference of its own.
  c.current_operation = 0;
  ReleaseWord(c.connect_task);
  ReleaseWord(c.idle_waiter);
  DropProxy(client);
  DropProtocolTarget(client);
  if (const uint32_t session = c.server_session; session != 0) {
    c.server_session = 0;
    DeleteServerSessionObject(session);
  }
}

uint32_t DeleteIdMappingClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter(kDeleteIdMappingClientEntry);
  DestroyIdMappingClient(client);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(client);
  return client;
}
VDK_GUEST_FUNCTION(kDeleteIdMappingClientEntry, DeleteIdMappingClient);

void DisconnectIdMappingClient(uint32_t client, uint32_t call, uint32_t /*argument*/) {
  vdk::guest::Enter(kDisconnectIdMappingClientEntry);
  // The proxy and target go whatever state the session is in, so from here on requests find no
  // proxy and answer false until a new target is set.
  DropProxy(client);
  DropProtocolTarget(client);
  // The session part: nothing while its connect still runs (the call is not begun).
  if (IsOperationRunning(client)) return;
  IdMappingClientRecord& c = Client(client);
  const uint32_t record = c.session_link;
  if (record == 0) {
    // Only a call that BeginCall accepts is marked; one it refuses is left as it is.
    if (connections::BeginCall(call)) call_handlers::MarkCallSucceededDefault(call);
    return;
  }
  // Dropped before the log-out is tried, so the client is unlinked even when the log-out is
  // refused; a further disconnect then takes the branch without a link and succeeds.
  c.session_link = 0;
  // When the log-out starts, it takes over `call` and ends it. When it answers false nothing else
  // will end the call, so it is begun and failed here.
  if (!ServerSessionLogOut(c.server_session, call, record) && connections::BeginCall(call))
    call_handlers::MarkCallFailedDefault(call);
}
VDK_GUEST_FUNCTION(kDisconnectIdMappingClientEntry, DisconnectIdMappingClient);

bool DisconnectIdMappingClientAndWait(uint32_t client, uint32_t argument) {
  vdk::guest::Enter<"DisconnectIdMappingClientAndWait">();
  vdk::guest::StackLocal<foundation::CallContextRecord> call;
  connections::ConstructCallContext(call.address());
  DisconnectIdMappingClient(client, call.address(), argument);
  connection_manager::WaitForCall(call.address(), -1);
  // The state has to be read before DestroyCallContext, which ends the life of the record it is
  // in.
  const bool done = call->state == static_cast<uint32_t>(CallState::kSucceeded);
  connections::DestroyCallContext(call.address());
  return done;
}

void ReleaseConnectTask(uint32_t client) {
  vdk::guest::Enter<"ReleaseConnectTask">();
  // Compared before ReleaseWord empties `connect_task`. Otherwise `current_operation` would keep
  // the released task's address and IsOperationRunning would read through it. A current operation
  // other than the connect task is kept.
  if (Client(client).current_operation == Client(client).connect_task)
    Client(client).current_operation = 0;
  ReleaseWord(Client(client).connect_task);
}

void ReleaseIdMappingLinks(uint32_t client) {
  vdk::guest::Enter<"ReleaseIdMappingLinks">();
  // The link is only forgotten; no log-out is sent for the session it named.
  Client(client).session_link = 0;
  const uint32_t task = Client(client).connect_task;
  // A running task keeps its word, so that IsConnectTaskRunning still reports it and
  // DestroyIdMappingClient can still cut its way back to the client.
  if (task != 0 && Finished(task)) ReleaseConnectTask(client);
}

bool IsConnectTaskRunning(uint32_t client) {
  const uint32_t task = Client(client).connect_task;
  return task != 0 && !Finished(task);
}

bool IsIdleWaiterRunning(uint32_t client) {
  const uint32_t waiter = Client(client).idle_waiter;
  return waiter != 0 && !Finished(waiter);
}

bool IsOperationRunning(uint32_t client) {
  const uint32_t operation = Client(client).current_operation;
  // No operation and a finished one give the same answer, so false does not tell whether anything
  // was ever started.
  return operation != 0 && !Finished(operation);
}

uint32_t GetSessionLink(uint32_t client) { return Client(client).session_link; }
uint32_t GetProtocolTarget(uint32_t client) { return Client(client).protocol_target; }

uint8_t GetUseServerLookup() { return g_use_server_lookup.load(); }
void SetUseServerLookup(uint8_t value) { g_use_server_lookup.store(value); }

// --- The protocol target ------------------------------------------------------------------------

uint32_t ProtocolTargetTable() { return kTargetClass.Table(); }

uint32_t CreateProtocolTarget() {
  vdk::guest::Enter<"CreateProtocolTarget">();
  const uint32_t target =
      core_runtime::FrameworkNew(sizeof(ProtocolExtensionRecord), core_runtime::kNoSourceFile, 0);
  if (target == 0) return 0;
  ConstructProtocolExtension(target, kProtocolTargetKind);
  // Stored after the base constructor, so that slot 0 is DeleteProtocolTarget whatever table the
  // base left. The target cannot serve an endpoint yet: BindProtocolEndpoint refuses it until
  // `attached` is set.
  At<ProtocolExtensionRecord>(target).table = ProtocolTargetTable();
  return target;
}

uint32_t DeleteProtocolTarget(uint32_t target, uint32_t flags) {
  vdk::guest::Enter(kDeleteProtocolTargetEntry);
  DestroyProtocolExtension(target);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(target);
  return target;
}
VDK_GUEST_FUNCTION(kDeleteProtocolTargetEntry, DeleteProtocolTarget);

bool BindProtocolEndpoint(uint32_t target, uint32_t endpoint) {
  vdk::guest::Enter<"BindProtocolEndpoint">();
  // Holds is asked before the first read of the target's record, and all tests come before the
  // first write, so a refusal leaves the endpoint as it was.
  if (target == 0 || endpoint == 0 || !vdk::guest::Holds<ProtocolExtensionRecord>(target) ||
      At<ProtocolExtensionRecord>(target).attached == 0)
    return false;
  const uint32_t connection = At<ProtocolExtensionRecord>(target).attachment;
  const uint32_t user = call_handlers::ConnectionCallUserOf(connection);
  // A connection without a call user gives the endpoint host 0; the binding still goes on and
  // answers true.
  client_proxies::SetHost(
      endpoint, user != 0 ? uint32_t{At<call_handlers::ConnectionCallUserRecord>(user).host} : 0);
  client_proxies::SetBoundCall(endpoint, connection);
  At<client_proxies::ServiceProtocolClientRecord>(endpoint).target = target;
  // The id is taken from the endpoint, so it must be set before binding: the counterpart below is
  // registered under this value.
  const uint32_t id = At<client_proxies::ProtocolClientRecord>(endpoint).protocol_id;
  client_proxies::SetProtocolId(endpoint, id);
  // The registry gets a way to make a second object, not this endpoint, so deleting the endpoint
  // later does not delete the registered counterpart.
  client_proxies::RegisterSecondProxyInstance(id, [endpoint] { return kCloneEndpoint(endpoint); });
  return true;
}

// Undoes the three links set by BindProtocolEndpoint. The protocol id stays on the endpoint, and
// the counterpart stays in the registry.
void UnbindProtocolEndpoint(uint32_t /*target*/, uint32_t endpoint) {
  vdk::guest::Enter<"UnbindProtocolEndpoint">();
  if (endpoint == 0) return;
  client_proxies::SetBoundCall(endpoint, 0);
  client_proxies::SetHost(endpoint, 0);
  At<client_proxies::ServiceProtocolClientRecord>(endpoint).target = 0;
}

// --- The proxy and the requests -----------------------------------------------------------------

uint32_t GetIdMappingProxy(uint32_t client) {
  vdk::guest::Enter<"GetIdMappingProxy">();
  // The usual path once a proxy exists: it returns without building anything or taking the master
  // lock.
  if (const uint32_t proxy = Client(client).id_proxy; proxy != 0) return proxy;
  const uint32_t target = Client(client).protocol_target;
  if (target == 0) return 0;
  // Made and bound before the master lock is taken: binding registers the counterpart in the
  // protocol registry, whose lock comes before the master lock.
  const uint32_t proxy = core_runtime::FrameworkNew(
      sizeof(client_proxies::ServiceProtocolClientRecord), core_runtime::kNoSourceFile, 0);
  if (proxy == 0) return 0;
  ConstructIdMappingProxy(proxy, 0);
  // Set before the bind, which registers the counterpart under the id it finds on the proxy; bound
  // first, it would register under 0.
  client_proxies::SetProtocolId(proxy, kIdMappingProtocolId);
  if (!BindProtocolEndpoint(target, proxy)) {
    // The proxy has not been stored in the client yet, so no other thread can have it and it can
    // be deleted at once.
    kDeleteObject(proxy, foundation::kDeleteStorage);
    return 0;
  }
  bool kept = false;
  {
    const connections::MasterLockScope master;
    // The second look decides between threads that both saw 0 above. If A and B have each built a
    // proxy and A gets the lock first, A stores its own; B then finds the word set and leaves
    // `kept` false.
    if (Client(client).id_proxy == 0) {
      Client(client).id_proxy = proxy;
      kept = true;
    }
  }
  if (!kept) {
    // The losing proxy is taken apart after the lock scope has ended, so neither the unbinding nor
    // its destructor runs under the master lock.
    UnbindProtocolEndpoint(target, proxy);
    kDeleteObject(proxy, foundation::kDeleteStorage);
  }
  // Read again instead of returning `proxy`, so that the thread that lost gets the winner's
  // address and not that of the proxy it just deleted.
  return Client(client).id_proxy;
}

bool RequestShortIds(uint32_t client, uint32_t call, uint32_t ids, uint32_t result) {
  vdk::guest::Enter(kRequestShortIdsEntry);
  // Tested first, so a client without a session link answers false before its arguments are looked
  // at or a proxy is built.
  if (Client(client).session_link == 0) return false;
  const uint32_t proxy = RequestProxy(client, call, ids);
  // `result` is passed on untested, unlike in the two flag requests, because 0 is allowed here.
  return proxy != 0 && CallMapLongIdsToShortIds(proxy, call, ids, result);
}
VDK_GUEST_FUNCTION(kRequestShortIdsEntry, RequestShortIds);

bool RequestLongIds(uint32_t client, uint32_t call, uint32_t ids, uint32_t result) {
  vdk::guest::Enter(kRequestLongIdsEntry);
  if (Client(client).session_link == 0) return false;
  // The same tests in the same order as in RequestProxy, so an empty container is turned away
  // before a proxy is made.
  if (call == 0 || ids == 0 || ContainerCount(ids) == 0) return false;
  const uint32_t proxy = GetIdMappingProxy(client);
  return proxy != 0 && CallMapShortIdsToLongIds(proxy, call, ids, result);
}
VDK_GUEST_FUNCTION(kRequestLongIdsEntry, RequestLongIds);

bool RequestIdFlagA(uint32_t client, uint32_t call, uint32_t ids, uint32_t result) {
  vdk::guest::Enter(kRequestIdFlagAEntry);
  // Flags A and B differ only in the wrapper passed here. Neither looks at the session link, but
  // the proxy still needs a protocol target, so a client that has none gets false.
  return RequestFlags(client, call, ids, result, &CallQueryIdFlagA);
}
VDK_GUEST_FUNCTION(kRequestIdFlagAEntry, RequestIdFlagA);

bool RequestIdFlagB(uint32_t client, uint32_t call, uint32_t ids, uint32_t result) {
  vdk::guest::Enter(kRequestIdFlagBEntry);
  return RequestFlags(client, call, ids, result, &CallQueryIdFlagB);
}
VDK_GUEST_FUNCTION(kRequestIdFlagBEntry, RequestIdFlagB);

}  // namespace tavo::online::protocol_types
