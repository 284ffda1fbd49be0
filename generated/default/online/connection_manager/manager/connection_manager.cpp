// The connection manager's class, construction and shutdown.
#include "online/connection_manager/manager/connection_manager.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/collections/named_objects.h"
#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/manager/host_address_mapping.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connections/network_host/transport_ports.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, kManagerSlotCount> kManagerSlots{
    kDeleteConnectionManagerEntry.kAddress,
    0,
    0,
    0,
    0,
    0,
    0,
    kSendTransportPacketEntry.kAddress,
    kManagerDeliverEntry.kAddress,
    kManagerAddressMappingEntry.kAddress,
    kStartNetworkingEntry.kAddress,
    kReleaseTransportPortEntry.kAddress,
    kManagerRegisterStreamPortEntry.kAddress,
    kManagerSharedSocketEntry.kAddress};
constexpr std::array<uint32_t, 1> kNoSlots{0};
constinit const foundation::FrameworkClass kManagerClass{"ConnectionManager", kManagerSlots};
constinit const foundation::FrameworkClass kContainerClass{"ManagerContainer", kNoSlots};
constinit const foundation::FrameworkClass kContainerBaseClass{"ManagerContainerBase", kNoSlots};

constinit const foundation::FrameworkConstantText kFirstValueName{"manager value"};
constinit const foundation::FrameworkConstantText kSecondValueName{"manager mode"};
constinit const foundation::FrameworkConstantText kThirdValueName{"manager limit"};
constinit const foundation::FrameworkConstantText kFirstMeterName{"manager traffic"};
constinit const foundation::FrameworkConstantText kFlushMeterName{"datagram flushes"};
constinit const foundation::FrameworkConstantText kPacketsSentName{"shared packets sent"};
constinit const foundation::FrameworkConstantText kBitsSentName{"shared bits sent"};

// The most groups and packets a shutdown drops from one list: the list's own limit and the
// packets a group's 32-bit count can name are far above what guest memory holds.
constexpr uint32_t kDropBound = 1u << 20;

std::atomic<uint32_t> g_shutdown_join_ms{kDefaultShutdownJoinMs};
void ResetShutdownJoin() {
  g_shutdown_join_ms.store(kDefaultShutdownJoinMs);
}
[[maybe_unused]] const bool g_join_registered = foundation::OnFrameworkReset(&ResetShutdownJoin);

#define MANAGER_FIELD(manager, name) \
  ((manager) + static_cast<uint32_t>(offsetof(ConnectionManager, name)))

// A named value: its name a copy of the constant text, its value `value`.
void InitNamedValue(uint32_t object, const foundation::FrameworkConstantText& name,
                    uint32_t value) {
  vdk::guest::StackLocal<vdk::be_u32> text;
  strings::StringFromCString(text.address(), name.Address());
  collections::NamedObjectInit(object, text.address());
  strings::StringDestroy(text.address());
  At<collections::NamedObjectRecord>(object).value = value;
}

uint32_t SharedOf(uint32_t manager) {
  return MANAGER_FIELD(manager, shared_socket);
}

// Takes every packet out of the group (first to last), each notified and released once.
void DropGroupPackets(uint32_t group) {
  for (uint32_t round = 0; round < kDropBound; ++round) {
    if (!connections::DropFirstFromGroup(group)) return;
  }
  VDK_LOG_WARN(foundation::OnlineLog(),
               "connection manager: a queued group still holds packets "
               "after {} drops",
               kDropBound);
}

// Step 2: the manager thread, joined only when it ran, then deleted. The join waits at most the
// ManagerShutdownJoinMs setting. A thread still running then is logged (the join records the
// failed wait, 0xE000000C) and false returned: the thread still reads and writes the manager
// (its stop byte, socket table, wait set, queues and lists) and its own object, so neither may be
// torn down or freed under it. The stop byte stays set, so it ends on its next turn.
bool StopManagerThread(uint32_t manager) {
  ConnectionManager& record = At<ConnectionManager>(manager);
  const uint32_t thread = record.thread;
  if (thread == 0) return true;
  const uint32_t running = thread + offsetof(shared_objects::ThreadObject, running);
  if (shared_objects::LoadThreadByte(running) == 0) return true;
  const uint32_t limit = g_shutdown_join_ms.load();
  if (!shared_objects::JoinThread(thread, limit)) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "connection manager {:#010x}: its thread did not end within {} ms; the manager "
                 "and the thread object are left to it, neither torn down nor freed",
                 manager, limit);
    return false;
  }
  record.thread = 0;
  constexpr vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> kDeleteThread;
  kDeleteThread(thread, 1);
  return true;
}

// Step 7: the network layer's user count lowered; its last user shuts it down (Winsock through
// both wrapper layers, then the secure network layer).
void ReleaseNetworkLayer() {
  if (foundation::IsNetworkStarted() != 0) foundation::ReleaseNetwork();
}

}  // namespace

uint32_t ConnectionManagerTable() {
  return kManagerClass.Table();
}

uint32_t ConstructConnectionManager(uint32_t manager) {
  vdk::guest::Enter(kConstructConnectionManagerEntry);
  connections::ConstructNetworkHost(manager);
  ConnectionManager& record = At<ConnectionManager>(manager);
  record.interface_a = 0;
  record.interface_b = 0;
  record.transport_member = 0;
  core_runtime::SocketOperationSetInit(MANAGER_FIELD(manager, wait_set));
  record.container.table = kContainerClass.Table();
  collections::ContainerTreeInit(MANAGER_FIELD(manager, container.tree));
  record.address_translator = 0;
  record.wake_event = 0;
  record.default_max_payload = kDefaultMaxPayload;
  record.flush_at_once = 0;
  record.forced_receive = 0;
  record.queued_receive = 0;
  record.stop = 0;
  record.base.table = ConnectionManagerTable();
  record.address_mapping = CreateHostAddressMapping();

  InitNamedValue(MANAGER_FIELD(manager, first_value), kFirstValueName, 0);
  InitNamedValue(MANAGER_FIELD(manager, second_value), kSecondValueName, 0);
  const uint64_t now = strings::CurrentTime();
  shared_objects::RateMeterInit(MANAGER_FIELD(manager, first_meter), kFirstMeterName.Address(), now,
                                false, false);
  shared_objects::RateMeterInit(MANAGER_FIELD(manager, flush_meter), kFlushMeterName.Address(), now,
                                false, false);

  record.socket_table.first = 0;
  record.socket_table.last = 0;
  record.socket_table.storage_end = 0;
  containers::ContainerVectorReserve(MANAGER_FIELD(manager, socket_table), kSocketTableReserve,
                                     sizeof(SocketTableEntry));
  collections::ContainerTreeInit(MANAGER_FIELD(manager, socket_index));

  record.string_record_count = 0;
  record.string_records = 0;
  record.drop_list = connections::OutgoingPacketGroup{};
  collections::ContainerListInit(MANAGER_FIELD(manager, pending));
  collections::ContainerListInit(MANAGER_FIELD(manager, work));
  InitNamedValue(MANAGER_FIELD(manager, third_value), kThirdValueName, kThirdNamedValue);

  const uint32_t shared = SharedOf(manager);
  kConstructSharedSocketMemberEntry(shared);
  SharedSocket& member = At<SharedSocket>(shared);
  member.open = 0;
  member.local_socket = 0;
  member.limits.max_datagram_size = uint32_t{record.base.setting_word};
  shared_objects::RateMeterInit(shared + offsetof(SharedSocket, limits.packets_sent),
                                kPacketsSentName.Address(), now, false, false);
  shared_objects::RateMeterInit(shared + offsetof(SharedSocket, limits.bits_sent),
                                kBitsSentName.Address(), now, false, false);

  record.flag_a = 0;
  record.socket_registered = 0;
  (void)AcquireFrameworkRoot();
  record.shutting_down = 0;
  record.thread = 0;
  record.core_registration = 0;
  record.published_port = 0;

  record.instance = serialisation::GetCurrentInstanceNumber();
  member.manager = manager;
  return manager;
}

VDK_GUEST_FUNCTION(kConstructConnectionManagerEntry, ConstructConnectionManager);

namespace {

// The shutdown proper; false, with only the shutting-down and stop bytes set, when the manager's
// thread is still running after the join's bound (the manager stays whole for it).
bool ShutDownManager(uint32_t manager) {
  ConnectionManager& record = At<ConnectionManager>(manager);
  record.shutting_down = 1;
  record.stop = 1;
  record.base.table = ConnectionManagerTable();
  WakeNetworkThread(manager);

  if (!StopManagerThread(manager)) return false;
  CloseNetworkThreadWakeEvent(manager);

  if (record.core_registration != 0) {
    // The core keeps no item list here: the registration's reference is the manager's own.
    foundation::RefCountedReleaseCall(record.core_registration);
    record.core_registration = 0;
  }
  // Detaching the translator: the manager no longer consults it.
  record.address_translator = 0;

  (void)connections::CloseAllTransportPorts(manager);

  const uint32_t pending = MANAGER_FIELD(manager, pending);
  strings::FindNodeInList(pending, [](uint32_t node) {
    DropGroupPackets(node + strings::kListElement);
    return false;
  });
  DropGroupPackets(MANAGER_FIELD(manager, drop_list));

  ReleaseNetworkLayer();
  serialisation::ReleaseFrameworkRoot();

  const uint32_t shared = SharedOf(manager);
  SharedSocket& member = At<SharedSocket>(shared);
  if (record.socket_registered != 0 && member.manager != 0) {
    const uint32_t table = uint32_t{member.manager} + kManagerStreamPortTableOffset;
    const uint8_t key = (connections::kTypeEightStreamType << 4) | kSharedSocketStreamPort;
    member.registered = connections::FindStreamByPort(table, key) != 0 ? 1 : 0;
  }
  shared_objects::RateMeterDestroy(shared + offsetof(SharedSocket, limits.bits_sent));
  shared_objects::RateMeterDestroy(shared + offsetof(SharedSocket, limits.packets_sent));
  collections::ContainerTreeDestroy(shared + offsetof(SharedSocket, map));
  collections::ContainerListDestroy(shared + offsetof(SharedSocket, second));
  kDestroySharedSocketMemberEntry(shared);

  collections::NamedObjectDestroy(MANAGER_FIELD(manager, third_value));
  collections::ContainerListDestroy(MANAGER_FIELD(manager, work));
  collections::ContainerListDestroy(pending);

  record.drop_list = connections::OutgoingPacketGroup{};
  record.string_record_count = 0;
  if (record.string_records != 0) {
    strings::FreeCountedArray(record.string_records);
    record.string_records = 0;
  }

  collections::ContainerTreeDestroy(MANAGER_FIELD(manager, socket_index));
  containers::ContainerVectorRelease(MANAGER_FIELD(manager, socket_table));
  record.socket_table.first = 0;
  record.socket_table.last = 0;
  record.socket_table.storage_end = 0;

  shared_objects::RateMeterDestroy(MANAGER_FIELD(manager, flush_meter));
  shared_objects::RateMeterDestroy(MANAGER_FIELD(manager, first_meter));
  collections::NamedObjectDestroy(MANAGER_FIELD(manager, second_value));
  collections::NamedObjectDestroy(MANAGER_FIELD(manager, first_value));

  record.container.table = kContainerBaseClass.Table();
  collections::ContainerTreeDestroy(MANAGER_FIELD(manager, container.tree));
  core_runtime::SocketOperationSetDestroy(MANAGER_FIELD(manager, wait_set));

  DeleteHostAddressMapping(record.address_mapping);
  record.address_mapping = 0;
  record.interface_a = 0;
  record.interface_b = 0;
  connections::DestroyNetworkHost(manager);
  return true;
}

}  // namespace

void FrameworkShutdown(uint32_t manager) {
  vdk::guest::Enter<"FrameworkShutdown">();
  (void)ShutDownManager(manager);
}

uint32_t DeleteConnectionManager(uint32_t manager, uint32_t flags) {
  vdk::guest::Enter(kDeleteConnectionManagerEntry);
  // A manager its thread still uses keeps its block (left, logged by the shutdown).
  if (!ShutDownManager(manager)) return manager;
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(manager, core_runtime::AllocationCategory::kObject);
  return manager;
}
VDK_GUEST_FUNCTION(kDeleteConnectionManagerEntry, DeleteConnectionManager);

uint32_t GetManagerSharedSocket(uint32_t manager) {
  vdk::guest::Enter(kManagerSharedSocketEntry);
  return SharedOf(manager);
}
VDK_GUEST_FUNCTION(kManagerSharedSocketEntry, GetManagerSharedSocket);

void SetManagerShutdownJoinMs(uint32_t milliseconds) {
  g_shutdown_join_ms.store(milliseconds);
}
uint32_t ManagerShutdownJoinMs() {
  return g_shutdown_join_ms.load();
}

}  // namespace tavo::online::connection_manager
