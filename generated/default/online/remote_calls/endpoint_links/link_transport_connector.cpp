// The connector behind a peer endpoint's transport and the transport's binding.
#include "online/remote_calls/endpoint_links/link_transport_connector.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/calls/connection_call_user.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/connection/connection_timeouts.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/streams/stream_port_bindings.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/endpoint_links/endpoint_link_records.h"
#include "online/remote_calls/endpoint_links/session_transport.h"
#include "online/remote_calls/peer_links/peer_endpoint_records.h"
#include "online/remote_calls/peer_links/peer_link_records.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/service_objects/service_objects.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// A caller still waiting when its connector shuts down.
constexpr uint32_t kLinkConnectorStopped = 0x80010004;

struct ConnectorEntry {
  uint16_t port = 0;
  uint8_t byte = 0;
  uint32_t word = 0;
  uint32_t binding = 0;
  uint32_t callback = 0;
  uint32_t stream = 0;
  uint32_t reply_word = 0;
  std::vector<uint32_t> relays;
  // A local port the connector bound on the service host's manager for its stream (0: none).
  uint32_t port_manager = 0;
  uint16_t bound_port = 0;
};
using Key = std::pair<uint32_t, uint32_t>;  // (instance, transport)

// Only plain data is touched under this lock: guest code (which may take the master lock) runs
// outside it.
std::mutex table_mutex;
std::map<Key, ConnectorEntry>& Table() {
  static std::map<Key, ConnectorEntry> table;
  return table;
}
std::map<uint32_t, LinkConnectorSetup>& Setups() {
  static std::map<uint32_t, LinkConnectorSetup> setups;
  return setups;
}
// What shut-downs left, by instance, to be given back where no master lock is held: bindings
// (their registry users take the global lock as they go) and relays (a relay ended inside a
// master-lock scope runs its completion callbacks when that scope ends; destroyed before, the
// callbacks would never run and its caller never end).
struct RetiredObjects {
  std::vector<uint32_t> bindings;
  std::vector<uint32_t> relays;
};
std::map<uint32_t, RetiredObjects>& Retired() {
  static std::map<uint32_t, RetiredObjects> retired;
  return retired;
}

void DestroyRelay(uint32_t relay) {
  connections::DestroyCallContext(relay);
  core_runtime::FrameworkDelete(relay);
}
// The guest heap goes with the framework's state: the entries are only forgotten.
void ForgetConnectors() {
  const std::lock_guard held(table_mutex);
  Table().clear();
  Setups().clear();
  Retired().clear();
}
[[maybe_unused]] const bool kConnectorsReset = foundation::OnFrameworkReset(&ForgetConnectors);

Key KeyOf(uint32_t transport) {
  return {serialisation::GetCurrentInstanceNumber(), transport};
}

// A copy of the transport's entry; false without one.
bool EntryOf(uint32_t transport, ConnectorEntry& out) {
  const std::lock_guard held(table_mutex);
  const auto it = Table().find(KeyOf(transport));
  if (it == Table().end()) return false;
  out = it->second;
  return true;
}

// The entry taken out of the table (empty when there is none).
std::optional<ConnectorEntry> TakeEntry(uint32_t transport) {
  const std::lock_guard held(table_mutex);
  const auto it = Table().find(KeyOf(transport));
  if (it == Table().end()) return std::nullopt;
  ConnectorEntry entry = std::move(it->second);
  Table().erase(it);
  return entry;
}

// Ends `call` (InProgress) with `code`: Succeeded for a success code, else Failed.
void EndCall(uint32_t call, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::MarkCallCompleted(call, result.address());
}

uint32_t CallState(uint32_t call) { return At<foundation::CallContextRecord>(call).state; }
constexpr uint32_t kInProgress = 1;

// A Disconnect sent on an established connection about to go with its stream, so that the peer
// learns of the end at once instead of when its keep-alive gives up. Nobody waits for it: its
// context (a relay without a caller) is kept by the entry and ends with the connection's
// teardown. A connection that is not established is left alone.
void SayGoodbye(ConnectorEntry& entry, uint32_t connection) {
  const uint32_t context = core_runtime::FrameworkNew(sizeof(foundation::CallContextRecord),
                                                      core_runtime::kNoSourceFile, 0);
  if (context == 0) return;
  connections::ConstructCallContext(context);
  entry.relays.push_back(context);
  if (!connections::StartCallContext(context)) return;
  StackLocal<foundation::FrameworkResult> result;
  StackLocal<vdk::be_u32> completed;
  connection_manager::SendConnectionDisconnect(result.address(), connection, context, 0, 0,
                                               completed.address(), kLinkCloseTimeoutMs);
}

// Everything an entry owns given back: a Disconnect sent on each established connection, the
// stream deleted (which
// deletes them and ends the relays they still hold), relays still waiting ended as stopped and
// freed, the binding deleted.
void ReleaseEntry(ConnectorEntry& entry) {
  if (entry.stream != 0) {
    {
      const connections::MasterLockScope lock;
      const uint32_t count = connection_manager::CountStreamConnections(entry.stream);
      const uint32_t table = At<vdk::be_u32>(
          entry.stream +
          static_cast<uint32_t>(offsetof(connection_manager::TransportStream, table) +
                                offsetof(connection_manager::ConnectionTable, connections)));
      std::vector<uint32_t> connections;
      for (uint32_t i = 0; i < count && table != 0; ++i)
        connections.push_back(At<vdk::be_u32>(table + 4 * i));
      for (const uint32_t connection : connections) {
        call_handlers::DetachConnectionCallUser(connection);
        SayGoodbye(entry, connection);
      }
    }
    // The stream's teardown deletes the connections it holds (their pending connects and
    // disconnects end the relays first).
    connection_manager::DeleteTransportStream(entry.stream, 1);
    entry.stream = 0;
  }
  if (entry.bound_port != 0) {
    connection_manager::ReleaseTransportPort(entry.port_manager, entry.bound_port);
    entry.bound_port = 0;
  }
  {
    const connections::MasterLockScope lock;
    for (const uint32_t relay : entry.relays) {
      if (CallState(relay) == kInProgress) EndCall(relay, kLinkConnectorStopped);
    }
  }
  const bool deferred = connections::InsideMasterLockScope();
  if (!deferred) {
    for (const uint32_t relay : entry.relays) DestroyRelay(relay);
    entry.relays.clear();
  }
  const std::lock_guard held(table_mutex);
  RetiredObjects& retired = Retired()[serialisation::GetCurrentInstanceNumber()];
  retired.relays.insert(retired.relays.end(), entry.relays.begin(), entry.relays.end());
  entry.relays.clear();
  if (const uint32_t binding = std::exchange(entry.binding, 0u); binding != 0)
    retired.bindings.push_back(binding);
}

// The manager of the current instance's service host (its slot-1 object, when it is one), 0 for
// none.
uint32_t ServiceHostManager() {
  const uint32_t service = serialisation::GetSlot1Object();
  if (!vdk::guest::Holds<connection_manager::ServiceHost>(service) ||
      At<connection_manager::ServiceHost>(service).table != connection_manager::ServiceHostTable())
    return 0;
  const uint32_t manager = At<connection_manager::ServiceHost>(service).manager;
  return vdk::guest::Holds<connection_manager::ConnectionManager>(manager) ? manager : 0;
}

// The transport's stream, made on the instance's manager at first use; 0 without a manager or
// when it cannot be made or bound. Without a setup's manager, the service host's: a local port
// is bound on it first (the transport's port, else any free one) so that it updates, and given
// back at the shut-down. `entry` (a copy) is brought up to date.
uint32_t StreamOf(uint32_t transport, ConnectorEntry& entry) {
  if (entry.stream != 0) return entry.stream;
  LinkConnectorSetup setup = GetLinkConnectorSetup();
  uint16_t bound_port = 0;
  if (setup.manager == 0) {
    setup.manager = ServiceHostManager();
    if (setup.manager == 0) return 0;
    StackLocal<vdk::be_u32> bound;
    *bound = 0;
    if (!connection_manager::AcquireTransportPort(setup.manager, entry.port, bound.address(), 0,
                                                  setup.manager) &&
        !connection_manager::AcquireTransportPort(setup.manager, 0, bound.address(), 0,
                                                  setup.manager))
      return 0;
    bound_port = At<vdk::be_u16>(bound.address());
  }
  const auto give_back_port = [&] {
    if (bound_port != 0) connection_manager::ReleaseTransportPort(setup.manager, bound_port);
  };
  const uint32_t stream = core_runtime::FrameworkNew(sizeof(connection_manager::TransportStream),
                                                     core_runtime::kNoSourceFile, 0);
  if (stream == 0) {
    give_back_port();
    return 0;
  }
  connection_manager::ConstructTransportStream(stream, setup.manager, kLinkStreamType, 0, 0);
  if (!connection_manager::BindStreamPort(stream, entry.byte, 0)) {
    connection_manager::DeleteTransportStream(stream, 1);
    give_back_port();
    return 0;
  }
  {
    const std::lock_guard held(table_mutex);
    const auto it = Table().find(KeyOf(transport));
    if (it != Table().end() && it->second.stream == 0) {
      it->second.stream = stream;
      it->second.port_manager = bound_port != 0 ? setup.manager : 0;
      it->second.bound_port = bound_port;
      entry = it->second;
      return stream;
    }
  }
  // The entry went (or another thread made its stream first): this one is not needed.
  connection_manager::DeleteTransportStream(stream, 1);
  give_back_port();
  return EntryOf(transport, entry) ? entry.stream : 0;
}

// A relay for `caller` (begun already): a context of the connector's own whose end completes the
// caller by id. Ended relays of the entry are given back first. 0 when it cannot be made.
uint32_t NewRelay(uint32_t transport, uint32_t caller) {
  std::vector<uint32_t> ended;
  // Inside a master-lock scope an ended relay's callbacks may still wait for the scope's end:
  // ended relays are given back only outside one.
  const bool reap = !connections::InsideMasterLockScope();
  {
    const std::lock_guard held(table_mutex);
    const auto it = Table().find(KeyOf(transport));
    if (it == Table().end()) return 0;
    auto& relays = it->second.relays;
    for (auto r = relays.begin(); r != relays.end();) {
      if (reap && CallState(*r) != kInProgress) {
        ended.push_back(*r);
        r = relays.erase(r);
      } else {
        ++r;
      }
    }
  }
  for (const uint32_t relay : ended) DestroyRelay(relay);
  const uint32_t relay = core_runtime::FrameworkNew(sizeof(foundation::CallContextRecord),
                                                    core_runtime::kNoSourceFile, 0);
  if (relay == 0) return 0;
  connections::ConstructCallContext(relay);
  // Kept by the entry before it is started: an entry gone meanwhile takes nothing with it.
  bool kept = false;
  {
    const std::lock_guard held(table_mutex);
    const auto it = Table().find(KeyOf(transport));
    if (it != Table().end()) {
      it->second.relays.push_back(relay);
      kept = true;
    }
  }
  if (!kept) {
    DestroyRelay(relay);
    return 0;
  }
  StackLocal<vdk::be_u32> id;
  *id = At<foundation::CallContextRecord>(caller).call_id;
  shared_objects::AddCompletionCallback(relay, kRelayLinkCallEndedEntry.kAddress, id.address(),
                                        true);
  // One that does not start stays Idle in the list: it goes at the next start.
  if (!connections::StartCallContext(relay)) return 0;
  return relay;
}

// The open link of `endpoint` and its transport's binding (0 when missing on the way).
uint32_t LinkOf(uint32_t endpoint) {
  if (!vdk::guest::Holds<PeerEndpointRecord>(endpoint)) return 0;
  const uint32_t link = At<PeerEndpointRecord>(endpoint).peer;
  return vdk::guest::Holds<PeerLinkRecord>(link) ? link : 0;
}
uint32_t BindingOfLink(uint32_t link) {
  if (link == 0) return 0;
  const uint32_t binding = LinkTransportBinding(At<PeerLinkRecord>(link).transport);
  return vdk::guest::Holds<TransportBindingRecord>(binding) ? binding : 0;
}

// A connection the transport's stream holds; false for any other.
bool StreamConnection(uint32_t transport, uint32_t connection, uint32_t& stream) {
  ConnectorEntry entry;
  if (connection == 0 || !EntryOf(transport, entry) || entry.stream == 0) return false;
  stream = entry.stream;
  return connection_manager::StreamHoldsConnection(stream, connection);
}

}  // namespace

void SetLinkConnectorSetup(const LinkConnectorSetup& setup) {
  const std::lock_guard held(table_mutex);
  Setups()[serialisation::GetCurrentInstanceNumber()] = setup;
}

LinkConnectorSetup GetLinkConnectorSetup() {
  LinkConnectorSetup setup;
  {
    const std::lock_guard held(table_mutex);
    const auto it = Setups().find(serialisation::GetCurrentInstanceNumber());
    if (it != Setups().end()) setup = it->second;
  }
  if (setup.manager != 0) return setup;
  // None installed: the manager of the instance's service host, looked up each time (the host,
  // and its manager, live while an endpoint holds its reference on it). Only a manager with a
  // local port: without a socket it never updates, so a connect on it would never end. Its
  // first (lowest) port is the connections' socket key.
  const uint32_t service = serialisation::GetSlot1Object();
  if (!vdk::guest::Holds<connection_manager::ServiceHost>(service) ||
      At<connection_manager::ServiceHost>(service).table != connection_manager::ServiceHostTable())
    return setup;
  const uint32_t manager = At<connection_manager::ServiceHost>(service).manager;
  if (!vdk::guest::Holds<connection_manager::ConnectionManager>(manager)) return setup;
  const strings::Vector& sockets = At<connection_manager::ConnectionManager>(manager).socket_table;
  if (sockets.first == sockets.last ||
      !vdk::guest::Holds<connection_manager::SocketTableEntry>(sockets.first))
    return setup;
  setup.manager = manager;
  if (setup.socket_key == 0)
    setup.socket_key = At<connection_manager::SocketTableEntry>(sockets.first).id;
  return setup;
}

uint32_t ReleaseRetiredLinkBindings() {
  vdk::guest::Enter<"ReleaseRetiredLinkBindings">();
  // Inside a master-lock scope nothing can go yet.
  if (connections::InsideMasterLockScope()) return 0;
  RetiredObjects retired;
  {
    const std::lock_guard held(table_mutex);
    const auto it = Retired().find(serialisation::GetCurrentInstanceNumber());
    if (it == Retired().end()) return 0;
    retired = std::move(it->second);
    Retired().erase(it);
  }
  for (const uint32_t relay : retired.relays) DestroyRelay(relay);
  for (const uint32_t binding : retired.bindings) DeleteTransportBinding(binding, 1);
  return static_cast<uint32_t>(retired.bindings.size());
}

void ConfigureLinkTransport(uint32_t transport, uint16_t port, uint8_t byte, uint32_t word) {
  if (transport == 0) return;
  // A transport is made without the master lock: the bindings shut down before go now.
  ReleaseRetiredLinkBindings();
  // A transport made where an earlier one was deleted without its shut-down: what the old one
  // left is given back first.
  if (std::optional<ConnectorEntry> stale = TakeEntry(transport)) ReleaseEntry(*stale);
  const std::lock_guard held(table_mutex);
  ConnectorEntry& entry = Table()[KeyOf(transport)];
  entry.port = port;
  entry.byte = byte;
  entry.word = word;
}

void AttachLinkBinding(uint32_t transport, uint32_t binding, uint32_t callback) {
  if (transport == 0 || binding == 0) return;
  uint32_t old = 0;
  {
    const std::lock_guard held(table_mutex);
    ConnectorEntry& entry = Table()[KeyOf(transport)];
    old = std::exchange(entry.binding, binding);
    entry.callback = callback;
  }
  if (old != 0 && old != binding) DeleteTransportBinding(old, 1);
}

void LinkBindingCallback(uint32_t binding, uint32_t connection) {
  vdk::guest::Enter(kLinkBindingCallbackEntry);
  static_cast<void>(binding);
  const LinkConnectorSetup setup = GetLinkConnectorSetup();
  if (connection == 0 || setup.host == 0) return;
  if (call_handlers::ConnectionCallUserOf(connection) == 0)
    call_handlers::AttachConnectionCallUser(connection, setup.host);
}
VDK_GUEST_FUNCTION(kLinkBindingCallbackEntry, LinkBindingCallback);

uint32_t LinkTransportBinding(uint32_t transport) {
  ConnectorEntry entry;
  return EntryOf(transport, entry) ? entry.binding : 0;
}
uint32_t LinkTransportStream(uint32_t transport) {
  ConnectorEntry entry;
  return EntryOf(transport, entry) ? entry.stream : 0;
}
uint32_t LinkTransportReplyWord(uint32_t transport) {
  ConnectorEntry entry;
  return EntryOf(transport, entry) ? entry.reply_word : 0;
}
uint32_t LinkTransportRelayCount(uint32_t transport) {
  ConnectorEntry entry;
  return EntryOf(transport, entry) ? static_cast<uint32_t>(entry.relays.size()) : 0;
}

bool StartEndpointConnect(uint32_t transport, uint32_t call, uint32_t address, uint32_t timeout_ms,
                          uint32_t connection_out, uint32_t reference_out) {
  vdk::guest::Enter<"StartEndpointConnect">();
  ConnectorEntry entry;
  if (call == 0 || address == 0 || !EntryOf(transport, entry)) return false;
  if (!vdk::guest::Holds<vdk::be_u32>(connection_out)) return false;
  const uint32_t stream = StreamOf(transport, entry);
  if (stream == 0) return false;
  const LinkConnectorSetup setup = GetLinkConnectorSetup();
  // The connections go out on the port bound for the stream, else the setup's socket; the
  // configured port only names it when neither does.
  const uint16_t key = entry.bound_port != 0   ? entry.bound_port
                       : setup.socket_key != 0 ? setup.socket_key
                                               : entry.port;
  const uint32_t connection = connection_manager::OpenConnection(stream, address, key);
  if (connection == 0) return false;
  if (!connections::BeginCall(call)) {
    connection_manager::CloseConnection(stream, connection);
    return false;
  }
  if (entry.callback != 0) {
    vdk::guest::Call<void(uint32_t, uint32_t)>(entry.callback, entry.binding, connection);
  }
  const uint32_t relay = NewRelay(transport, call);
  if (relay == 0) {
    // Begun and cannot go on: the caller fails, the connection is handed back, nothing stored.
    HandBackLinkConnection(transport, connection);
    const connections::MasterLockScope lock;
    EndCall(call, 0x8001000D);
    return false;
  }
  At<vdk::be_u32>(connection_out) = connection;
  if (vdk::guest::Holds<vdk::be_u32>(reference_out)) At<vdk::be_u32>(reference_out) = 0;
  StackLocal<foundation::FrameworkResult> result;
  connection_manager::ConnectTransportConnection(result.address(), connection, 0, 0, relay, 0,
                                                 timeout_ms);
  if (!foundation::ResultSucceeded(result.address())) {
    // Not started: the connector's answer ends the caller (through the relay, by id).
    const connections::MasterLockScope lock;
    if (CallState(relay) == kInProgress) connections::MarkCallCompleted(relay, result.address());
  }
  return true;
}

bool StartConnectionClose(uint32_t transport, uint32_t call, uint32_t connection) {
  vdk::guest::Enter<"StartConnectionClose">();
  uint32_t stream = 0;
  if (call == 0 || !StreamConnection(transport, connection, stream)) return false;
  {
    const connections::MasterLockScope lock;
    if (!connections::BeginCall(call)) return false;
  }
  call_handlers::DetachConnectionCallUser(connection);
  const uint32_t relay = NewRelay(transport, call);
  StackLocal<foundation::FrameworkResult> result;
  StackLocal<vdk::be_u32> completed;
  if (relay == 0) {
    // Begun and cannot go on: the caller fails and the close answers not started (the
    // connection's user is still given back).
    {
      const connections::MasterLockScope lock;
      EndCall(call, 0x8001000D);
    }
    connection_manager::CloseConnection(stream, connection);
    return false;
  } else {
    connection_manager::SendConnectionDisconnect(result.address(), connection, relay, 0, 0,
                                                 completed.address(), kLinkCloseTimeoutMs);
    const connections::MasterLockScope lock;
    // A connection neither established nor closing, or one whose disconnect is already done,
    // has nothing left to close: the close is done.
    if (CallState(relay) == kInProgress) {
      const uint32_t code = At<foundation::FrameworkResult>(result.address()).code;
      if (code == connection_manager::kResultWrongConnectionState ||
          At<uint8_t>(completed.address()) != 0) {
        EndCall(relay, kLinkReleaseDone);
      } else if (!foundation::ResultSucceeded(result.address())) {
        connections::MarkCallCompleted(relay, result.address());
      }
    }
  }
  connection_manager::CloseConnection(stream, connection);
  return true;
}

bool StartConnectionRelease(uint32_t transport, uint32_t call, uint32_t connection) {
  vdk::guest::Enter<"StartConnectionRelease">();
  uint32_t stream = 0;
  if (call == 0 || !StreamConnection(transport, connection, stream)) return false;
  const connections::MasterLockScope lock;
  if (!connections::BeginCall(call)) return false;
  call_handlers::DetachConnectionCallUser(connection);
  connection_manager::CloseConnection(stream, connection);
  EndCall(call, kLinkReleaseDone);
  return true;
}

void HandBackLinkConnection(uint32_t transport, uint32_t connection) {
  vdk::guest::Enter<"HandBackLinkConnection">();
  uint32_t stream = 0;
  if (!StreamConnection(transport, connection, stream)) return;
  const connections::MasterLockScope lock;
  call_handlers::DetachConnectionCallUser(connection);
  connection_manager::CloseConnection(stream, connection);
}

void ShutDownLinkTransport(uint32_t transport) {
  vdk::guest::Enter<"ShutDownLinkTransport">();
  if (std::optional<ConnectorEntry> entry = TakeEntry(transport)) ReleaseEntry(*entry);
}

uint32_t GetLinkServiceClient(uint32_t endpoint) {
  const uint32_t link = LinkOf(endpoint);
  const uint32_t binding = BindingOfLink(link);
  if (binding == 0) return 0;
  const uint32_t client = At<TransportBindingRecord>(binding).service_client;
  if (!vdk::guest::Holds<TimedServiceClientRecord>(client)) return 0;
  BindTimedClientToLink(client, link);
  AttachHeldObject(client, link);
  return client;
}

uint32_t GetLinkSecondService(uint32_t endpoint) {
  const uint32_t link = LinkOf(endpoint);
  const uint32_t binding = BindingOfLink(link);
  if (binding == 0) return 0;
  const uint32_t service = At<TransportBindingRecord>(binding).second_service;
  if (!vdk::guest::Holds<SecondLinkServiceRecord>(service)) return 0;
  const PeerLinkRecord& peer = At<PeerLinkRecord>(link);
  const uint32_t connection =
      peer.secondary_connection != 0 ? peer.secondary_connection : peer.primary_connection;
  const uint32_t client = service + kSecondaryServiceClientOffset;
  client_proxies::SetHost(client, GetLinkConnectorSetup().host);
  client_proxies::SetBoundCall(client, connection);
  return service;
}

uint32_t LinkBindingIdentity(uint32_t transport) {
  const uint32_t binding = LinkTransportBinding(transport);
  return vdk::guest::Holds<TransportBindingRecord>(binding)
             ? static_cast<uint32_t>(At<TransportBindingRecord>(binding).identity)
             : 0;
}

void TellLinkBinding(uint32_t transport, uint32_t reply_word) {
  const std::lock_guard held(table_mutex);
  const auto it = Table().find(KeyOf(transport));
  if (it != Table().end()) it->second.reply_word = reply_word;
}

void BindTimedClientToLink(uint32_t client, uint32_t link) {
  vdk::guest::Enter(kBindTimedClientToLinkEntry);
  if (!vdk::guest::Holds<TimedServiceClientRecord>(client) ||
      !vdk::guest::Holds<PeerLinkRecord>(link))
    return;
  const uint32_t proxy = At<TimedServiceClientRecord>(client).client;
  if (proxy == 0) return;
  client_proxies::SetHost(proxy, GetLinkConnectorSetup().host);
  client_proxies::SetBoundCall(proxy, At<PeerLinkRecord>(link).primary_connection);
}
VDK_GUEST_FUNCTION(kBindTimedClientToLinkEntry, BindTimedClientToLink);

void RelayLinkCallEnded(uint32_t relay, uint32_t call_id_word) {
  vdk::guest::Enter(kRelayLinkCallEndedEntry);
  if (!vdk::guest::Holds<vdk::be_u32>(call_id_word)) return;
  const uint32_t id = At<vdk::be_u32>(call_id_word);
  if (id == 0) return;
  const connections::MasterLockScope lock;
  const uint32_t caller = FindPendingCallContext(id);
  if (caller == 0 || CallState(caller) != kInProgress) return;  // the caller has gone
  const uint32_t result = relay + static_cast<uint32_t>(offsetof(foundation::CallContextRecord, result));
  connections::MarkCallCompleted(caller, result);
}
VDK_GUEST_FUNCTION(kRelayLinkCallEndedEntry, RelayLinkCallEnded);

SessionTransportNeighbours DefaultSessionTransportNeighbours() {
  SessionTransportNeighbours set;
  set.configure_transport = &ConfigureLinkTransport;
  set.attach_binding = &AttachLinkBinding;
  set.binding_callback = kLinkBindingCallbackEntry.kAddress;
  return set;
}

PeerEndpointNeighbours DefaultPeerEndpointNeighbours() {
  PeerEndpointNeighbours set;
  set.link_service_client = &GetLinkServiceClient;
  set.link_second_service = &GetLinkSecondService;
  set.start_connection_release = &StartConnectionRelease;
  set.start_connection_close = &StartConnectionClose;
  set.shut_down_transport = &ShutDownLinkTransport;
  return set;
}

void AddLinkConnectorNeighbours(PeerLinkNeighbours& n) {
  n.start_connect = &StartEndpointConnect;
  n.binding_identity = &LinkBindingIdentity;
  n.tell_binding = &TellLinkBinding;
  n.hand_back_connection = &HandBackLinkConnection;
  n.endpoint_linked = [](uint32_t) {};
  n.endpoint_address_options = [](uint32_t endpoint) -> uint32_t {
    if (!vdk::guest::Holds<PeerEndpointRecord>(endpoint)) return 0;
    return endpoint + static_cast<uint32_t>(offsetof(PeerEndpointRecord, peer_holder));
  };
}

}  // namespace tavo::online::remote_calls
