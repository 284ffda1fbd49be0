// The connection manager's network thread, its transport pump and the receive pass.
#include "online/connection_manager/manager/network_thread.h"

#include <atomic>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/net/exports.h>

#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/host_forwarding.h"
#include "online/connection_manager/manager/registry_addresses.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connections/network_host/transport_ports.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/framework/switches.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/operation.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"
#include "online/shared_objects/network/socket_receive.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"
#include "online/strings/events/packet_delay_line.h"
#include "online/strings/instances/per_instance_variables.h"

namespace tavo::online::connection_manager {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// The address translator's operation: (translator, address) -> non-zero when it takes the
// datagram away; it may rewrite the address.
inline constexpr uint32_t kTranslatorTranslateSlot = 1;

constinit const foundation::FrameworkConstantText kThreadName{"online network thread"};

constexpr uint32_t kCaller = 1;

std::atomic<uint32_t> g_wait_ms{kDefaultNetworkThreadWaitMs};
std::atomic<uint32_t> g_idle_sleep_ms{0};
std::atomic<bool> g_wake_event{kDefaultNetworkThreadWakeEvent};

void ResetNetworkThreadSettings() {
  g_wait_ms.store(kDefaultNetworkThreadWaitMs);
  g_idle_sleep_ms.store(0);
  g_wake_event.store(kDefaultNetworkThreadWakeEvent);
}
const bool kSettingsReset = foundation::OnFrameworkReset(&ResetNetworkThreadSettings);

ConnectionManager& Manager(uint32_t manager) {
  return At<ConnectionManager>(manager);
}
uint32_t SocketTable(uint32_t manager) {
  return manager + static_cast<uint32_t>(offsetof(ConnectionManager, socket_table));
}
uint32_t StreamPortTable(uint32_t manager) {
  return manager + kManagerStreamPortTableOffset;
}
uint32_t WaitSet(uint32_t manager) {
  return manager + static_cast<uint32_t>(offsetof(ConnectionManager, wait_set));
}
uint32_t SocketCount(uint32_t manager) {
  return connections::CountShortKeyEntries(SocketTable(manager));
}
// The socket of entry `i` of the table (0 past its end).
uint32_t SocketAt(uint32_t manager, uint32_t i) {
  const strings::Vector& table = At<strings::Vector>(SocketTable(manager));
  if (i >= SocketCount(manager)) return 0;
  return At<SocketTableEntry>(table.first + i * static_cast<uint32_t>(sizeof(SocketTableEntry)))
      .object;
}

// Whether a socket's receive record holds a datagram the update pass delivered locally: the
// socket waits for the receive pass as if it had received from the network (the pass clears it
// and runs the update again), but no socket wait reports it: the network saw nothing.
bool LocalDeliveryWaiting(uint32_t manager) {
  const uint32_t count = SocketCount(manager);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t socket = SocketAt(manager, i);
    if (socket != 0 && At<PortSocket>(socket).receive_pending != 0 &&
        At<PortSocket>(socket).receive.state == kReceiveArrived) {
      return true;
    }
  }
  return false;
}

// The socket table's length, read under the master lock: ports are opened and closed under it
// on other threads, and the table's storage moves when it grows.
uint32_t LockedSocketCount(uint32_t manager) {
  const connections::MasterLockScope master;
  return SocketCount(manager);
}

// Whether a socket is ready within `timeout_ms` (kSocketWaitReady): a network arrival or a local
// delivery; kSocketWaitWoken when the manager's wake event ended the wait first. The network is
// still asked (without waiting) while a local delivery waits, so a stream of local traffic cannot
// keep the network's arrivals from being seen. The table is walked under the master lock; the
// wait holds no lock.
uint32_t SocketsReady(uint32_t manager, uint32_t timeout_ms) {
  bool local = false;
  {
    const connections::MasterLockScope master;
    local = LocalDeliveryWaiting(manager);
  }
  const uint32_t waited = core_runtime::WaitForSocketOperationsOrWake(
      WaitSet(manager), Manager(manager).wake_event, local ? 0 : timeout_ms);
  return local ? core_runtime::kSocketWaitReady : waited;
}

// A turn without sockets: 50 ms on the wake event when the manager has one, else a sleep.
void IdleTurn(uint32_t manager) {
  const uint32_t wake = Manager(manager).wake_event;
  if (wake == 0) {
    foundation::FrameworkSleep(kNoSocketSleepMs);
    return;
  }
  vdk::guest::StackLocal<vdk::be_u32> handle;
  *handle = wake;
  if (vdk::net::NetDll_WSAWaitForMultipleEvents(kCaller, 1, vdk::GuestPtr<vdk::be_u32>(
                                                    handle.address()),
                                                0, kNoSocketSleepMs, 0) ==
      vdk::net::kWsaWaitEvent0) {
    vdk::net::NetDll_WSAResetEvent(kCaller, wake);
  }
}

bool ModeWantsReceive(uint32_t manager) {
  return Manager(manager).queued_receive != 0 || Manager(manager).forced_receive != 0;
}

// Moves a completed receive of the socket's receive operation into its receive record: the held
// buffer, its size the count received, state 2. A receive still in flight, a failed one (whose
// buffer is let go) or a socket without one changes nothing.
void CollectArrival(uint32_t socket) {
  PortSocket& port = At<PortSocket>(socket);
  if (port.receive.state == kReceiveArrived || port.socket.receiving == 0) return;
  const uint32_t operation = port.socket.receive_operation;
  if (!vdk::guest::Holds<foundation::SocketOperation>(operation) ||
      !foundation::SocketOperationIsCompleted(operation)) {
    return;
  }
  const uint32_t buffer = At<foundation::SocketOperation>(operation).flags;
  At<foundation::SocketOperation>(operation).flags = 0;
  foundation::SocketOperationSetIdle(operation);
  port.socket.receiving = 0;
  if (buffer == 0) return;
  const uint32_t error = core_runtime::GetSocketOperationResult(socket, operation);
  const uint32_t received = At<foundation::SocketOperation>(operation).transferred;
  foundation::PooledBufferView& view = At<foundation::PooledBufferView>(buffer);
  if (error != 0 || received > view.capacity) {
    foundation::RefCountedReleaseCall(buffer);
    return;
  }
  view.size = received;
  port.receive.buffer = buffer;
  port.receive.state = kReceiveArrived;
}

// The datagram the receive record holds, handed over with its reference (the record cleared);
// 0 when none has arrived.
uint32_t SocketReceive(uint32_t socket) {
  PortSocket& port = At<PortSocket>(socket);
  if (port.receive.state != kReceiveArrived) return 0;
  const uint32_t buffer = port.receive.buffer;
  port.receive.buffer = 0;
  port.receive.state = kReceiveCleared;
  return buffer;
}

// Whether the translator takes the datagram away; it may rewrite the 32-byte block.
bool TranslatorTakes(uint32_t translator, uint32_t block) {
  vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> address;
  ConstructEndpointAddress(address.address());
  SetAddressSocketBlock(address.address(), block);
  const bool taken = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(
                         kTranslatorTranslateSlot, translator, address.address()) != 0;
  if (const uint32_t rewritten = GetAddressSocketBlock(address.address()); rewritten != 0)
    vdk::crt::Memcpy(block, rewritten, sizeof(foundation::SocketAddressBlock));
  DestroyEndpointAddress(address.address());
  return taken;
}

// A send that has completed (its buffer already given up) goes back to idle, so the socket wait
// does not report it ready again and again: the network thread would never block once the
// socket had sent anything.
void SettleCompletedSend(uint32_t socket) {
  const uint32_t operation = At<PortSocket>(socket).socket.send_operation;
  if (vdk::guest::Holds<foundation::SocketOperation>(operation) &&
      foundation::SocketOperationIsCompleted(operation)) {
    foundation::SocketOperationSetIdle(operation);
  }
}

void ReadSocket(uint32_t manager, uint32_t socket) {
  SettleCompletedSend(socket);
  const uint32_t max_datagram = At<vdk::be_u32>(manager + kManagerMaxDatagramSizeOffset);
  if (const PortSocket& port = At<PortSocket>(socket);
      port.receive.state == kReceiveArrived && port.receive_pending != 0) {
    // A datagram the update delivered locally was handled at its delivery: the pass's last step
    // clears the record and the receive-pending byte. Read as an arrival it would be handed over
    // again and the byte never cleared, stopping the socket's local traffic for good.
    if (port.socket.receiving == 0) shared_objects::SocketStartReceive(socket, max_datagram);
    return;
  }
  CollectArrival(socket);
  if (At<PortSocket>(socket).receive.state != kReceiveArrived) {
    // A receive that ended without a datagram (failed, or too long for the buffer) is armed
    // again: otherwise one bad datagram would leave the port deaf.
    if (At<PortSocket>(socket).socket.receiving == 0)
      shared_objects::SocketStartReceive(socket, max_datagram);
    return;
  }
  if (const uint32_t datagram = SocketReceive(socket); datagram != 0) {
    vdk::guest::StackLocal<foundation::SocketAddressBlock> source;
    vdk::crt::Memcpy(source.address(), socket + kPortSocketSourceAddressOffset,
                     sizeof(foundation::SocketAddressBlock));
    const uint32_t translator = Manager(manager).address_translator;
    if (translator == 0 || !TranslatorTakes(translator, source.address())) {
      if (Manager(manager).queued_receive != 0) {
        strings::DelayLinePush(socket + kPortSocketReceiveQueueOffset, datagram, source.address());
      } else {
        kHandleReceivedDatagramEntry(manager, socket, datagram, source.address());
      }
    }
    foundation::RefCountedReleaseCall(datagram);
  }
  shared_objects::SocketStartReceive(socket, max_datagram);
}

void HandQueued(uint32_t manager, uint32_t socket) {
  vdk::guest::StackLocal<vdk::be_u32> datagram;
  vdk::guest::StackLocal<foundation::SocketAddressBlock> source;
  // Every queued datagram once: at most as many as one pass could queue.
  for (uint32_t taken = 0; taken < strings::kMaxDueEntriesPerTake; ++taken) {
    if (!strings::TakeReadyReceived(socket, datagram.address(), source.address())) return;
    const uint32_t buffer = *datagram;
    foundation::RefCountedAddRefCall(buffer);
    strings::PopReadyReceived(socket);
    kHandleReceivedDatagramEntry(manager, socket, buffer, source.address());
    foundation::RefCountedReleaseCall(buffer);
  }
}

// Whether a socket's receive operation has completed or a local delivery waits (the table walked
// under the master lock).
bool ReceiveCompletedAtOnce(uint32_t manager) {
  const connections::MasterLockScope master;
  if (LocalDeliveryWaiting(manager)) return true;
  const uint32_t count = SocketCount(manager);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t socket = SocketAt(manager, i);
    if (socket == 0) continue;
    const uint32_t operation = At<PortSocket>(socket).socket.receive_operation;
    if (vdk::guest::Holds<foundation::SocketOperation>(operation) &&
        foundation::SocketOperationIsCompleted(operation))
      return true;
  }
  return false;
}

// Runs the receive pass again while a socket is ready at once (at most kReadyRounds passes), so
// every datagram that has arrived is read before the cycle's update: the acknowledgements and
// answers of all of them are queued together and the update groups them into datagrams as it
// groups any packets queued for one peer. A peer that keeps sending cannot hold the caller
// longer than the bound. Returns the passes run.
//
// The first round asks the network (a socket wait of time-out 0). A later round follows a pass
// that armed every socket it read again, and arming a receive attempts it at once: a datagram
// that was waiting completed it then. So a later round goes on only while a receive completed or
// a local delivery waits, with no further attempt on the network; a datagram that lands after
// its socket's re-arm is read at the caller's next wait or pump.
constexpr uint32_t kReadyRounds = 64;

uint32_t ReceiveWhileReady(uint32_t manager) {
  uint32_t rounds = 0;
  while (rounds < kReadyRounds &&
         (rounds == 0 ? SocketsReady(manager, 0) == core_runtime::kSocketWaitReady
                      : ReceiveCompletedAtOnce(manager))) {
    ReceivePass(manager);
    ++rounds;
  }
  return rounds;
}

// The cycle's tail: the received packets dispatched, the update, the streams ticked.
void DispatchUpdateTick(uint32_t manager) {
  kDispatchReceivedPacketsEntry(manager);
  kFrameworkUpdateEntry(manager);
  connections::TickStreams(StreamPortTable(manager));
}

}  // namespace

uint32_t NetworkThreadWaitMs() {
  (void)kSettingsReset;
  return g_wait_ms.load();
}
void SetNetworkThreadWaitMs(uint32_t milliseconds) {
  g_wait_ms.store(milliseconds);
}
uint32_t NetworkThreadIdleSleepMs() {
  return g_idle_sleep_ms.load();
}
void SetNetworkThreadIdleSleepMs(uint32_t milliseconds) {
  g_idle_sleep_ms.store(milliseconds);
}
bool NetworkThreadWakeEvent() {
  return g_wake_event.load();
}
void SetNetworkThreadWakeEvent(bool on) {
  g_wake_event.store(on);
}

void WakeNetworkThread(uint32_t manager) {
  vdk::guest::Enter<"WakeNetworkThread">();
  if (const uint32_t wake = Manager(manager).wake_event; wake != 0)
    vdk::net::NetDll_WSASetEvent(kCaller, wake);
}

void CloseNetworkThreadWakeEvent(uint32_t manager) {
  vdk::guest::Enter<"CloseNetworkThreadWakeEvent">();
  const uint32_t wake = Manager(manager).wake_event;
  if (wake == 0) return;
  Manager(manager).wake_event = 0;
  vdk::net::NetDll_WSACloseEvent(kCaller, wake);
}

void StartNetworkThread(uint32_t manager) {
  vdk::guest::Enter<"StartNetworkThread">();
  // An existing event does not end the start here: a first start without a live core made the
  // event and no thread, and a later start must still make the thread. (No event made: the
  // thread runs on its wait time-out alone.)
  if (NetworkThreadWakeEvent() && Manager(manager).wake_event == 0)
    Manager(manager).wake_event = vdk::net::NetDll_WSACreateEvent(kCaller);
  if (Manager(manager).thread != 0 || remote_calls::GetFrameworkCore() == 0) return;
  const uint32_t thread = core_runtime::FrameworkAllocate(sizeof(shared_objects::MethodThread),
                                                          AllocationCategory::kObject);
  if (thread == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "manager {:#x}: no network thread", manager);
    return;
  }
  vdk::guest::StackLocal<strings::FrameworkString> name;
  name->chars = kThreadName.Address();
  shared_objects::MethodThreadInit(thread, name.address(), 0);
  shared_objects::MethodThread& t = At<shared_objects::MethodThread>(thread);
  t.method.code = kRunNetworkThreadEntry.kAddress;
  t.method.adjustment = 0;
  t.target = manager;
  t.argument = 0;
  t.flag = 1;
  Manager(manager).thread = thread;
  if (shared_objects::ThreadObjectStart(thread)) return;
  VDK_LOG_ERROR(foundation::OnlineLog(), "manager {:#x}: the network thread did not start",
                manager);
  Manager(manager).thread = 0;
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot, thread,
                                                       foundation::kDeleteStorage);
}

uint32_t RunNetworkThread(uint32_t manager) {
  vdk::guest::Enter<"RunNetworkThread">();
  if (strings::GetMultiInstanceMode() != 0)
    serialisation::SelectInstanceIfMulti(Manager(manager).instance);
  while (Manager(manager).stop == 0) {
    RunHostProbeRound(manager);
    if (LockedSocketCount(manager) == 0) {
      IdleTurn(manager);
      continue;
    }
    const uint32_t waited = SocketsReady(manager, NetworkThreadWaitMs());
    const bool ready = waited == core_runtime::kSocketWaitReady;
    if (waited == core_runtime::kSocketWaitNothing && NetworkThreadIdleSleepMs() != 0)
      foundation::FrameworkSleep(NetworkThreadIdleSleepMs());
    if (ready || ModeWantsReceive(manager)) {
      ReceivePass(manager);
      ReceiveWhileReady(manager);
    }
    connections::TickStreams(StreamPortTable(manager));
    kDispatchReceivedPacketsEntry(manager);
    kFrameworkUpdateEntry(manager);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kRunNetworkThreadEntry, RunNetworkThread);

void PumpTransportOnce(uint32_t manager) {
  vdk::guest::Enter<"PumpTransportOnce">();
  RunHostProbeRound(manager);
  if (LockedSocketCount(manager) == 0) return;
  DispatchUpdateTick(manager);
  if (ModeWantsReceive(manager)) {
    ReceivePass(manager);
    DispatchUpdateTick(manager);
  }
  // Everything that has arrived is read first, then one update sends what it all answered.
  if (ReceiveWhileReady(manager) != 0) DispatchUpdateTick(manager);
}

void PumpTransportOfOwner(uint32_t host) {
  vdk::guest::Enter<"PumpTransportOfOwner">();
  if (const uint32_t manager = At<ServiceHost>(host).manager; manager != 0)
    PumpTransportOnce(manager);
}

void ReceivePass(uint32_t manager) {
  vdk::guest::Enter<"ReceivePass">();
  const connections::MasterLockScope master;
  const uint32_t count = SocketCount(manager);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t socket = SocketAt(manager, i);
    if (socket == 0) continue;
    ReadSocket(manager, socket);
    if (Manager(manager).queued_receive != 0) HandQueued(manager, socket);
    kDispatchReceivedPacketsEntry(manager);
    if (At<PortSocket>(socket).receive.state == kReceiveArrived) {
      PortSocket& port = At<PortSocket>(socket);
      if (const uint32_t buffer = port.receive.buffer; buffer != 0)
        foundation::RefCountedReleaseCall(buffer);
      port.receive.buffer = 0;
      port.receive.state = kReceiveCleared;
      port.receive_pending = 0;
      kFrameworkUpdateEntry(manager);
    }
  }
}

uint32_t ReleaseTransportPort(uint32_t manager, uint32_t port) {
  vdk::guest::Enter<"ReleaseTransportPort">();
  const connections::MasterLockScope master;
  const auto id = static_cast<uint16_t>(port);
  // Whichever way the socket's release ends, the port's address forms leave the host's list.
  const RegistryAddressWithdrawal withdrawal{id};
  const uint32_t socket = connections::FindByShortId(SocketTable(manager), id);
  if (socket == 0) return 0;
  PortSocket& record = At<PortSocket>(socket);
  if (record.users > 1) {
    record.users = record.users - 1;
    return 1;
  }
  connections::EraseSocketEntry(SocketTable(manager), id);
  // The SharedSocket sends through no closed socket.
  SharedSocket& shared = At<ConnectionManager>(manager).shared_socket;
  if (shared.local_socket == socket) {
    shared.local_socket = 0;
    shared.open = 0;
  }
  foundation::SocketClose(socket);
  connections::DestroyPortSocket(socket);
  core_runtime::FrameworkRelease(socket, AllocationCategory::kObject);
  return 1;
}
VDK_GUEST_FUNCTION(kReleaseTransportPortEntry, ReleaseTransportPort);

}  // namespace tavo::online::connection_manager
