// The connection manager: construction (members at their offsets), FrameworkShutdown (queued
// packets dropped once each, the network layer shut down by its last user, the manager's thread
// joined only when it ran and within the shutdown join setting, the root reference released) and
// the transport ports (open, the same port twice, close all through the manager's release slot).
#include <atomic>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/net/exports.h>

#include "game/online_driven_clock.h"
#include "game/online_net_fixture.h"
#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/manager/connection_manager.h"
#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/service_host/platform_hooks.h"
#include "online/connection_manager/streams/stream_port_bindings.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connections/service_objects/lifecycle_service_object.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connections/network_host/transport_ports.h"
#include "online/connections/stream_tables/type_eight_stream.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/sockets/network_startup.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/online_methods.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/strings/text/framework_string.h"
#include "support/test_gate.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace coll = tavo::online::collections;
namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kManager = 0x82780000;  // 2,344 bytes
constexpr uint32_t kOther = 0x82781000;
constexpr uint32_t kPackets = 0x82782000;  // 240 bytes each
constexpr uint32_t kOut = 0x82784000;
constexpr uint32_t kName = 0x82784100;
constexpr uint32_t kNameText = 0x82784110;
constexpr uint32_t kHandler = 0x82784200;
constexpr uint32_t kOtherHandler = 0x82784204;
constexpr uint32_t kHost = 0x82785000;  // a service host's registration (+12) and addresses (+32)
constexpr uint32_t kHooks = 0x82785100;
constexpr uint32_t kHooksTable = 0x82785110;
constexpr uint32_t kList = 0x82785200;
constexpr uint32_t kProvider = 0x82785210;
constexpr uint32_t kText = 0x82785300;
constexpr uint32_t kResult = 0x82785400;
constexpr uint32_t kTitle = 0x82785500;
constexpr uint32_t kBlock = 0x82785600;
constexpr uint32_t kServiceObject = 0x82785700;  // 88 bytes
constexpr uint32_t kStream = 0x82785800;         // a transport stream, 112 bytes

// The manager's members as the test reads them.
constexpr uint32_t kMaxDatagram = 4;
constexpr uint32_t kThread = 1652;
constexpr uint32_t kStop = 1667;
constexpr uint32_t kFirstMeter = 1720;
constexpr uint32_t kSecondValue = 1692;
constexpr uint32_t kSocketTable = 1944;
constexpr uint32_t kShuttingDown = 1964;
constexpr uint32_t kDropList = 1976;
constexpr uint32_t kPending = 1992;
constexpr uint32_t kThirdValue = 2008;
constexpr uint32_t kShared = 2032;
constexpr uint32_t kInstance = 2336;
constexpr uint32_t kNamedValue = 12;  // a named object's value word
// A packet's reference count and drop marker.
constexpr uint32_t kPacketCount = 4;
constexpr uint32_t kDropMarker = 184;
// A PortSocket's user count and bound port.
constexpr uint32_t kUsers = 300;
constexpr uint32_t kBoundPort = 304;

// Doubles at the end of the sockets run of subsystem 50: a thread body and the platform's local
// addresses.
constexpr uint32_t kBody =
    tavo::online::MethodRun(50, tavo::online::MethodGroup::kSockets).Address(63);
constexpr uint32_t kCollect =
    tavo::online::MethodRun(50, tavo::online::MethodGroup::kSockets).Address(62);

class OnlineConnectionManagerTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    // The shared socket member's construction (counted) and destruction (its type-8 stream).
    RegisterDouble(cm::kConstructSharedSocketMemberEntry, [this](uint32_t member) {
      ++constructed_;
      constructed_at_ = member;
      return cm::ConstructSharedSocketMember(member);
    });
    RegisterDouble(cm::kDestroySharedSocketMemberEntry, [this](uint32_t member) {
      ++destroyed_;
      conn::DeleteTypeEightStream(member + 16, 0);
    });
    // The manager's release of a port: the last user closes the socket.
    RegisterDouble(cm::kReleaseTransportPortEntry, [this](uint32_t manager, uint32_t port) {
      releases_.push_back(port);
      const uint32_t table = manager + kSocketTable;
      const uint32_t socket = conn::FindByShortId(table, static_cast<uint16_t>(port));
      if (socket == 0) return 1u;
      if (ReadU32(socket + kUsers) > 1) {
        PlantU32(socket + kUsers, ReadU32(socket + kUsers) - 1);
        return 1u;
      }
      conn::EraseSocketEntry(table, static_cast<uint16_t>(port));
      conn::DestroyPortSocket(socket);
      core::FrameworkRelease(socket, core::AllocationCategory::kObject);
      return 1u;
    });
  }

  // Packet i (planted, its constructor's reference the test's), queued with one for the list.
  uint32_t Packet(uint32_t i) const { return kPackets + i * 240; }
  void QueuePacket(uint32_t manager, uint32_t i, uint8_t type) {
    for (uint32_t at = 0; at < 240; at += 4)
      PlantU32(Packet(i) + at, 0);
    core::NetPacketInit(Packet(i), 0, type, 0, 0);
    PlantU8(Packet(i) + 16, 0x31);
    PlantU8(Packet(i) + 17, static_cast<uint8_t>(0x31 + i));
    fnd::RefCountedAddRefCall(Packet(i));
    ASSERT_TRUE(conn::QueueOutgoingPacket(manager + kPending, Packet(i)));
  }
  // The manager at `manager` with a function thread of its own (category 3) whose body waits for
  // the gate, then ends its turn as the network thread does: it counts in the manager's traffic
  // meter and reads the stop byte. Started when `start` is set.
  uint32_t NewManagerThread(bool start, uint32_t manager = kManager) {
    PlantString(kNameText, "network");
    tavo::online::strings::StringFromCString(kName, kNameText);
    named_ = true;
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kBody, [this, manager](uint32_t, uint32_t) {
      gate_.WaitOpen();
      core::RateMeterAdd(manager + kFirstMeter, tavo::online::strings::CurrentTime(), 1);
      stop_seen_ = ReadU8(manager + kStop);
      turn_ended_.Open();
      return 0u;
    });
    cm::ConstructConnectionManager(manager);
    const uint32_t thread = core::FrameworkAllocate(44, core::AllocationCategory::kObject);
    so::FunctionThreadInit(thread, kName, 0);
    PlantU32(thread + 28, kBody);
    if (start) { EXPECT_TRUE(so::ThreadObjectStart(thread)); }
    PlantU32(manager + kThread, thread);
    return thread;
  }
  void TearDown() override {
    if (named_) tavo::online::strings::StringDestroy(kName);
    OnlineNetTest::TearDown();
  }
  uint32_t SocketCount(uint32_t manager) const {
    return (ReadU32(manager + kSocketTable + 4) - ReadU32(manager + kSocketTable)) / 8;
  }

  TestGate gate_;
  TestGate turn_ended_;
  std::atomic<uint32_t> stop_seen_{0xFF};
  bool named_ = false;
  int constructed_ = 0;
  int destroyed_ = 0;
  uint32_t constructed_at_ = 0;
  std::vector<uint32_t> releases_;
};

TEST_F(OnlineConnectionManagerTest, ConstructionLeavesEachMemberAtItsPlace) {
  EXPECT_EQ(cm::ConstructConnectionManager(kManager), kManager);
  EXPECT_EQ(ReadU32(kManager), cm::ConnectionManagerTable());
  EXPECT_EQ(ReadU32(kManager + kMaxDatagram), 1000u);
  EXPECT_EQ(ReadU32(kManager + kThread), 0u);
  EXPECT_EQ(ReadU8(kManager + kStop), 0u);
  EXPECT_EQ(ReadU32(kManager + 1668 + kNamedValue), 0u);
  EXPECT_EQ(ReadU32(kManager + kSecondValue + kNamedValue), 0u);
  EXPECT_EQ(ReadU32(kManager + kThirdValue + kNamedValue), 1000u);
  // An empty socket table with room for two 8-byte entries.
  const uint32_t first = ReadU32(kManager + kSocketTable);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(ReadU32(kManager + kSocketTable + 4), first);
  EXPECT_EQ(ReadU32(kManager + kSocketTable + 8) - first, 16u);
  EXPECT_EQ(ReadU8(kManager + kShuttingDown), 0u);
  EXPECT_EQ(ReadU32(kManager + kDropList + 12), 0u);
  EXPECT_EQ(ReadU32(kManager + kPending + 4), 0u);
  // The shared socket: built once, bound to the manager, closed, limited to 1000 bytes.
  EXPECT_EQ(constructed_, 1);
  EXPECT_EQ(constructed_at_, kManager + kShared);
  EXPECT_EQ(ReadU32(kManager + kShared + 56), kManager);
  EXPECT_EQ(ReadU8(kManager + kShared + 62), 0u);
  EXPECT_EQ(ReadU32(kManager + kShared + 72), 1000u);
  EXPECT_EQ(cm::kManagerSharedSocketEntry(kManager), kManager + kShared);
  EXPECT_EQ(ReadU32(kManager + kInstance), 0u);
  EXPECT_EQ(ReadU16(kManager + 2340), 0u);
  EXPECT_EQ(ReadU16(kManager + 2342), 0u);  // published port
  // The manager holds a reference on the root until its shutdown.
  EXPECT_NE(rc::GetLiveFrameworkRoot(), 0u);

  cm::FrameworkShutdown(kManager);
  EXPECT_EQ(ReadU8(kManager + kShuttingDown), 1u);
  EXPECT_EQ(ReadU8(kManager + kStop), 1u);
  EXPECT_EQ(destroyed_, 1);
  EXPECT_EQ(ReadU32(kManager + kSocketTable), 0u);
  EXPECT_EQ(rc::GetLiveFrameworkRoot(), 0u);
}

TEST_F(OnlineConnectionManagerTest, QueuedPacketsAreNotifiedAndReleasedOnceAtShutdown) {
  cm::ConstructConnectionManager(kManager);
  // Two groups (a raw type-7 packet takes a group of its own) and a packet on the drop list.
  QueuePacket(kManager, 0, 2);
  QueuePacket(kManager, 1, 7);
  QueuePacket(kManager, 2, 2);
  ASSERT_GE(ReadU32(kManager + kPending + 4), 2u);
  for (uint32_t at = 0; at < 240; at += 4)
    PlantU32(Packet(3) + at, 0);
  core::NetPacketInit(Packet(3), 0, 2, 0, 0);
  fnd::RefCountedAddRefCall(Packet(3));
  conn::AppendToOutgoingGroup(kManager + kDropList, Packet(3));
  for (uint32_t i = 0; i < 4; ++i)
    ASSERT_EQ(ReadU32(Packet(i) + kPacketCount), 2u);

  cm::FrameworkShutdown(kManager);
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadU32(Packet(i) + kPacketCount), 1u);  // the test's reference alone
    EXPECT_EQ(ReadU32(Packet(i) + kDropMarker), 1u);
    EXPECT_EQ(ReadU32(Packet(i) + 8), 0u);  // link words cleared
    EXPECT_EQ(ReadU32(Packet(i) + 12), 0u);
  }
}

TEST_F(OnlineConnectionManagerTest, OnlyTheLastNetworkUserShutsTheNetworkLayerDown) {
  // Two instances that both started the network layer.
  ASSERT_TRUE(core::NetworkStartup());
  ASSERT_TRUE(core::NetworkStartup());
  cm::ConstructConnectionManager(kManager);
  cm::ConstructConnectionManager(kOther);

  cm::FrameworkShutdown(kManager);
  EXPECT_EQ(fnd::IsNetworkStarted(), 1u);
  EXPECT_EQ(fnd::NetworkState().start_count, 1u);

  cm::FrameworkShutdown(kOther);
  EXPECT_EQ(fnd::IsNetworkStarted(), 0u);
  // The layer's own start-up (the fixture's) still holds Winsock: one more clean-up succeeds and
  // the next one, without a start-up behind it, fails.
  EXPECT_EQ(vdk::net::NetDll_WSACleanup(1), 0);
  EXPECT_NE(vdk::net::NetDll_WSACleanup(1), 0);
  ASSERT_EQ(vdk::net::NetDll_WSAStartup(1, 0x0202, 0), 0u);
}

TEST_F(OnlineConnectionManagerTest, AThreadObjectThatNeverRanIsNeitherJoinedNorDeleted) {
  const uint32_t thread = NewManagerThread(false);
  PlantU8(thread + 26, 0);  // Run never entered

  cm::FrameworkShutdown(kManager);
  EXPECT_EQ(ReadU32(thread), so::FunctionThreadTable());  // still a live thread object
  EXPECT_EQ(ReadU8(thread + 26), 0u);
  so::DeleteFunctionThread(thread, 1);  // a second delete would be reported by the heap
}

TEST_F(OnlineConnectionManagerTest, TheShutdownJoinOfAThreadThatDoesNotEndIsBounded) {
  EXPECT_EQ(cm::ManagerShutdownJoinMs(), cm::kDefaultShutdownJoinMs);
  const uint32_t manager = core::FrameworkAllocate(2344, core::AllocationCategory::kObject);
  ASSERT_NE(manager, 0u);
  const auto live = [manager] {
    return vdk::heap::ProcessHeap()->IsLive(core::BlockFromUserPointer(manager));
  };
  const uint32_t thread = NewManagerThread(true, manager);
  cm::SetManagerShutdownJoinMs(50);
  ser::ReportSystemError(0, 0);
  // The deleting destructor (slot 0) gives up on the join: the thread still uses the manager, so
  // nothing of it is torn down or freed; only the stop byte (with shutting-down) is set.
  constexpr vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> kDelete;
  EXPECT_EQ(kDelete(manager, 1), manager);
  EXPECT_EQ(ser::GetLastSystemError(), 0xE000000Cu);
  EXPECT_TRUE(live());
  EXPECT_EQ(ReadU32(manager + kThread), thread);
  EXPECT_EQ(ReadU32(thread), so::FunctionThreadTable());
  EXPECT_EQ(ReadU8(manager + kStop), 1u);
  EXPECT_EQ(ReadU8(manager + kShuttingDown), 1u);
  EXPECT_NE(ReadU32(manager + kSocketTable), 0u);
  EXPECT_EQ(destroyed_, 0);
  EXPECT_NE(rc::GetLiveFrameworkRoot(), 0u);

  // The thread ends its turn on the manager (a freed block would be reported by the heap), sees
  // the stop byte and ends.
  gate_.Open();
  ASSERT_TRUE(turn_ended_.WaitOpen());
  EXPECT_EQ(stop_seen_.load(), 1u);
  EXPECT_EQ(core::RateMeterTotal(manager + kFirstMeter, tavo::online::strings::CurrentTime()), 1u);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());

  // Once it has ended, a second delete joins it and completes the shutdown.
  ASSERT_TRUE(live());
  cm::SetManagerShutdownJoinMs(cm::kDefaultShutdownJoinMs);
  EXPECT_EQ(kDelete(manager, 1), manager);
  EXPECT_FALSE(live());
  EXPECT_EQ(destroyed_, 1);
  EXPECT_EQ(rc::GetLiveFrameworkRoot(), 0u);
}

TEST_F(OnlineConnectionManagerTest, AJoinedThreadIsDeletedAtShutdown) {
  NewManagerThread(true);
  gate_.Open();
  cm::FrameworkShutdown(kManager);
  EXPECT_EQ(ReadU32(kManager + kThread), 0u);
}

TEST_F(OnlineConnectionManagerTest, PortsOpenOnceAndCloseThroughTheManagersRelease) {
  cm::ConstructConnectionManager(kManager);
  // An empty table closes without a release.
  EXPECT_TRUE(conn::CloseAllTransportPorts(kManager));
  EXPECT_TRUE(releases_.empty());

  // Port 0: the port the network layer chose, never 0, in the table and in `out`.
  PlantU16(kOut, 0xAAAA);
  ASSERT_TRUE(conn::OpenTransportPort(kManager, 0, kOut, kHandler));
  const uint16_t chosen = ReadU16(kOut);
  EXPECT_NE(chosen, 0u);
  ASSERT_EQ(SocketCount(kManager), 1u);
  const uint32_t entry = ReadU32(kManager + kSocketTable);
  EXPECT_EQ(ReadU16(entry), chosen);
  const uint32_t socket = ReadU32(entry + 4);
  EXPECT_EQ(ReadU16(socket + kBoundPort), chosen);
  EXPECT_EQ(ReadU32(socket + kUsers), 1u);
  EXPECT_EQ(ReadU32(socket + 288), kHandler);
  EXPECT_EQ(ReadU32(socket + 296), 1000u);  // receive size: the maximum datagram size

  // The same port again: the bind fails, `out` = 0, the table keeps one entry.
  PlantU16(kOut, 0xAAAA);
  EXPECT_FALSE(conn::OpenTransportPort(kManager, chosen, kOut, kOtherHandler));
  EXPECT_EQ(ReadU16(kOut), 0u);
  EXPECT_EQ(SocketCount(kManager), 1u);

  // A second port; the socket of the table's second entry gets two users: released twice.
  ASSERT_TRUE(conn::OpenTransportPort(kManager, 0, 0, kOtherHandler));
  ASSERT_EQ(SocketCount(kManager), 2u);
  const uint32_t entries = ReadU32(kManager + kSocketTable);
  const uint16_t first_port = ReadU16(entries);
  const uint16_t second_port = ReadU16(entries + 8);
  EXPECT_LT(first_port, second_port);
  PlantU32(ReadU32(entries + 12) + kUsers, 2);

  EXPECT_TRUE(conn::CloseAllTransportPorts(kManager));
  EXPECT_EQ(SocketCount(kManager), 0u);
  const std::vector<uint32_t> expected{first_port, second_port, second_port};
  EXPECT_EQ(releases_, expected);
  cm::FrameworkShutdown(kManager);
}

TEST_F(OnlineConnectionManagerTest, CloseAllStopsAtTheFirstReleaseThatFails) {
  cm::ConstructConnectionManager(kManager);
  ASSERT_TRUE(conn::OpenTransportPort(kManager, 0, 0, kHandler));
  int calls = 0;
  RegisterDouble(cm::kReleaseTransportPortEntry, [&](uint32_t, uint32_t) {
    ++calls;
    return 0u;
  });
  EXPECT_FALSE(conn::CloseAllTransportPorts(kManager));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(SocketCount(kManager), 1u);
  // Left to the test: the socket closed and freed by hand, then the manager shut down.
  const uint32_t entry = ReadU32(kManager + kSocketTable);
  const uint32_t socket = ReadU32(entry + 4);
  conn::EraseSocketEntry(kManager + kSocketTable, ReadU16(entry));
  conn::DestroyPortSocket(socket);
  core::FrameworkRelease(socket, core::AllocationCategory::kObject);
  cm::FrameworkShutdown(kManager);
}

TEST_F(OnlineConnectionManagerTest, DeleteConnectionManagerShutsDownAndFreesTheBlock) {
  const uint32_t manager = core::FrameworkAllocate(2344, core::AllocationCategory::kObject);
  ASSERT_NE(manager, 0u);
  cm::ConstructConnectionManager(manager);
  QueuePacket(manager, 0, 2);
  // The deleting destructor through slot 0 of the manager's class.
  constexpr vdk::guest::Method<0, uint32_t(uint32_t, uint32_t)> kDelete;
  EXPECT_EQ(kDelete(manager, 1), manager);
  EXPECT_EQ(ReadU32(Packet(0) + kPacketCount), 1u);
}

TEST_F(OnlineConnectionManagerTest, AcquiringPortZeroWithOneHandlerSharesItsSocket) {
  cm::ConstructConnectionManager(kManager);
  ASSERT_TRUE(cm::AcquireTransportPort(kManager, 0, kOut, 0, kHandler));
  const uint16_t port = ReadU16(kOut);
  EXPECT_NE(port, 0u);
  ASSERT_TRUE(cm::AcquireTransportPort(kManager, 0, kOut + 2, 0, kHandler));
  EXPECT_EQ(ReadU16(kOut + 2), port);
  ASSERT_EQ(SocketCount(kManager), 1u);
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(kManager + kSocketTable) + 4) + kUsers), 2u);
  // Another handler: a socket of its own.
  ASSERT_TRUE(cm::AcquireTransportPort(kManager, 0, kOut + 4, 0, kOtherHandler));
  EXPECT_NE(ReadU16(kOut + 4), port);
  EXPECT_EQ(SocketCount(kManager), 2u);
  EXPECT_EQ(ReadU16(kManager + 2342), 0u);  // nothing published
  cm::FrameworkShutdown(kManager);
  EXPECT_EQ(releases_.size(), 3u);
}

TEST_F(OnlineConnectionManagerTest, PublishingListsEachLocalAddressOnceWithTheBoundPort) {
  // A service host in slot 1 whose address list holds a stale entry.
  PlantU32(kHost + 24, kHost);
  ASSERT_TRUE(ser::RegisterSlot(core::GlobalSlotTableAddress(), kHost + 12, 1));
  cm::ConstructLockedAddressList(kHost + 32);
  PlantString(kText, "udp://address=10.0.0.9;port=7");
  cm::ConstructEndpointAddressFromText(kBlock, kText);
  cm::AppendLockedAddress(kHost + 32, kBlock);
  cm::DestroyEndpointAddress(kBlock);
  // The platform gives two addresses that differ in their port only.
  int collections = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kCollect, [&](uint32_t, uint32_t list) {
    ++collections;
    for (const char* text :
         {"udp://address=10.0.0.5;port=1000", "udp://address=10.0.0.5;port=2000"}) {
      PlantString(kText, text);
      cm::ConstructEndpointAddressFromText(kBlock, kText);
      cm::AppendAddressCopy(list, kBlock);
      cm::DestroyEndpointAddress(kBlock);
    }
    return 0u;
  });
  PlantU32(kHooks, kHooksTable);
  PlantU32(kHooksTable + 12, kCollect);
  cm::SetPlatformHooks(kHooks);
  cm::ConstructConnectionManager(kManager);

  ASSERT_TRUE(cm::AcquireTransportPort(kManager, 0, kOut, 1, kHandler));
  const uint16_t port = ReadU16(kOut);
  EXPECT_EQ(collections, 1);
  EXPECT_EQ(ReadU16(kManager + 2342), port);
  const uint32_t list = kHost + 32 + 4;
  ASSERT_EQ(cm::AddressListCount(list), 1u);
  const uint32_t listed = ReadU32(ReadU32(list)) + 8;  // the first node's address
  EXPECT_EQ(cm::GetAddressPort(listed), port);
  EXPECT_EQ(ReadU32(cm::GetAddressSocketBlock(listed) + 4), 0x0A000005u);

  // A port already open publishes nothing, even when asked to.
  ASSERT_TRUE(cm::AcquireTransportPort(kManager, port, 0, 1, kOtherHandler));
  EXPECT_EQ(collections, 1);
  EXPECT_EQ(cm::AddressListCount(list), 1u);

  cm::FrameworkShutdown(kManager);
  cm::SetPlatformHooks(0);
  cm::DestroyLockedAddressList(kHost + 32);
  ser::ClearSlot(core::GlobalSlotTableAddress(), kHost + 12, 1);
}

TEST_F(OnlineConnectionManagerTest, StartNetworkingStartsTheThreadTheShutdownJoins) {
  cm::ConstructConnectionManager(kManager);
  cm::kStartNetworkingEntry(kResult, kManager);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  const uint32_t thread = ReadU32(kManager + kThread);
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(fnd::IsNetworkStarted(), 1u);
  cm::FrameworkShutdown(kManager);
  EXPECT_EQ(ReadU32(kManager + kThread), 0u);
  EXPECT_EQ(fnd::IsNetworkStarted(), 0u);
}

// With the wake-event setting on, the shutdown wakes a network thread that waits on its socket
// for a minute: the join ends within its bound, the thread is deleted and the event closed.
TEST_F(OnlineConnectionManagerTest, TheShutdownWakesANetworkThreadWaitingOnItsSocket) {
  constexpr uint32_t kWakeEvent = kManager + 1648;
  cm::SetNetworkThreadWaitMs(60000);
  cm::SetNetworkThreadWakeEvent(true);
  cm::SetManagerShutdownJoinMs(20000);
  cm::ConstructConnectionManager(kManager);
  ASSERT_TRUE(cm::AcquireTransportPort(kManager, 0, kOut, 0, kHandler));
  cm::kStartNetworkingEntry(kResult, kManager);
  ASSERT_NE(ReadU32(kManager + kThread), 0u);
  ASSERT_NE(ReadU32(kWakeEvent), 0u);
  cm::FrameworkShutdown(kManager);
  EXPECT_EQ(ReadU32(kManager + kThread), 0u);
  EXPECT_EQ(ReadU32(kWakeEvent), 0u);
  cm::SetManagerShutdownJoinMs(cm::kDefaultShutdownJoinMs);
  cm::SetNetworkThreadWakeEvent(cm::kDefaultNetworkThreadWakeEvent);
  cm::SetNetworkThreadWaitMs(cm::kDefaultNetworkThreadWaitMs);
}

TEST_F(OnlineConnectionManagerTest, TheLocalSecureAddressCarriesTheTitleAddress) {
  ASSERT_NE(vdk::net::NetDll_XNetGetTitleXnAddr(1, vdk::GuestPtr<vdk::net::TitleAddress>(kTitle)),
            0u);
  PlantU32(kProvider, cm::LocalSecureAddressProviderTable());
  constexpr vdk::guest::Method<cm::kProviderAppendSlot, uint32_t(uint32_t, uint32_t)> kAppend;
  struct Case {
    bool secure;
    uint32_t host;
  };
  for (const Case c : {Case{false, ReadU32(kTitle)}, Case{true, 0u}}) {
    SCOPED_TRACE(c.secure);
    cm::SetSecureNetworkingMode(c.secure);
    ASSERT_TRUE(cm::ConstructAddressList(kList));
    EXPECT_EQ(kAppend(kProvider, kList), 1u);
    ASSERT_EQ(cm::AddressListCount(kList), 1u);
    const uint32_t address = ReadU32(ReadU32(kList)) + 8;
    EXPECT_TRUE(cm::DecodeSecureAddress(address, kBlock));
    EXPECT_EQ(ReadBytes(kBlock, 36), ReadBytes(kTitle, 36));
    EXPECT_EQ(ReadU32(cm::GetAddressSocketBlock(address) + 4), c.host);
    cm::DestroyAddressList(kList);
  }
  // The provider without an address appends nothing.
  PlantU32(kProvider, cm::NoLocalAddressProviderTable());
  ASSERT_TRUE(cm::ConstructAddressList(kList));
  EXPECT_EQ(kAppend(kProvider, kList), 0u);
  EXPECT_EQ(cm::AddressListCount(kList), 0u);
  cm::DestroyAddressList(kList);
  EXPECT_FALSE(cm::SecureNetworkingMode() && (cm::SetSecureNetworkingMode(false), false));
}

TEST_F(OnlineConnectionManagerTest, TheStreamsResendListIsScannedAtMostEvery26Ms) {
  DrivenCounter counter;
  for (uint32_t at = 0; at < 112; at += 4)
    PlantU32(kStream + at, 0);
  std::vector<uint32_t> scans;
  RegisterDouble(cm::kScanResendListEntry, [&](uint32_t list) { scans.push_back(list); });
  struct Step {
    uint64_t now;
    size_t scans;
    uint64_t recorded;
  };
  // The first tick records the time; 25 ms later nothing; 26 ms after the recorded time a scan.
  for (const Step step : {Step{1000, 0, 1000}, Step{1025, 0, 1000}, Step{1026, 1, 1026},
                          Step{1030, 1, 1026}, Step{1060, 2, 1060}}) {
    SCOPED_TRACE(step.now);
    counter.SetFrameworkTime(step.now);
    cm::kTickTransportStreamEntry(kStream);  // the stream's update operation
    EXPECT_EQ(scans.size(), step.scans);
    EXPECT_EQ(ReadU64(kStream + 56), step.recorded);
  }
  EXPECT_EQ(scans, (std::vector<uint32_t>{kStream + 20, kStream + 20}));
}

class OnlineLifecycleServiceObjectTest : public OnlineConnectionManagerTest {
 protected:
  void TearDown() override {
    tavo::online::strings::StringDestroy(kServiceObject + 32);
    coll::ContainerTreeDestroy(kServiceObject + 60);
    OnlineConnectionManagerTest::TearDown();
  }
};

TEST_F(OnlineLifecycleServiceObjectTest, TheObjectIsStartedAtOnceAndRegistersNothingByDefault) {
  cm::ConstructConnectionManager(kManager);
  PlantU32(kHost + 24, kHost);
  PlantU32(kHost + 44, kManager);
  ASSERT_TRUE(ser::RegisterSlot(core::GlobalSlotTableAddress(), kHost + 12, 1));
  // The client-proxy layer's values (value, 2, 1, 0).
  EXPECT_EQ(conn::ConstructLifecycleServiceObject(kServiceObject, 0x1234, 2, 1, 0), kServiceObject);
  EXPECT_EQ(ReadU32(kServiceObject), conn::LifecycleServiceObjectTable());
  EXPECT_EQ(ReadU32(kServiceObject + 4), 0u);
  EXPECT_EQ(ReadU32(kServiceObject + 8), conn::ServiceObjectLifecycleTable());
  EXPECT_EQ(ReadU32(kServiceObject + 20), 4u);  // Running
  EXPECT_EQ(ReadString(ReadU32(kServiceObject + 32)), "lifecycle service");
  EXPECT_EQ(ReadU16(kServiceObject + 44), 2u);
  EXPECT_EQ(ReadU32(kServiceObject + 60 + 4), 0u);  // empty container
  EXPECT_EQ(ReadU32(kServiceObject + 68), 0x1234u);
  EXPECT_EQ(ReadU32(kServiceObject + 72), 2u);
  EXPECT_EQ(ReadU8(kServiceObject + 76), 1u);
  EXPECT_EQ(ReadU8(kServiceObject + 77), 0u);
  // No registration: the type-8 stream's key 0x81 is not in the manager's table.
  EXPECT_EQ(conn::FindStreamByPort(kManager + 1528, 0x81), 0u);
  EXPECT_EQ(ReadU8(kManager + kShared + 60), 0u);
  ser::ClearSlot(core::GlobalSlotTableAddress(), kHost + 12, 1);
  cm::FrameworkShutdown(kManager);
}

TEST_F(OnlineLifecycleServiceObjectTest, TheSwitchRegistersTheSharedSocketsStreamOnPortOne) {
  cm::ConstructConnectionManager(kManager);
  PlantU32(kHost + 24, kHost);
  PlantU32(kHost + 44, kManager);
  ASSERT_TRUE(ser::RegisterSlot(core::GlobalSlotTableAddress(), kHost + 12, 1));
  conn::ConstructLifecycleServiceObject(kServiceObject, 7, 2, 1, 1);
  EXPECT_EQ(conn::FindStreamByPort(kManager + 1528, 0x81), kManager + kShared + 16);
  EXPECT_EQ(ReadU8(kManager + kShared + 60), 1u);  // wants registration
  EXPECT_EQ(ReadU8(kManager + kShared + 61), 1u);  // registered
  EXPECT_EQ(ReadU8(kManager + 2341), 1u);          // the manager's socket-registered flag
  // Switched off: the stream leaves the table.
  conn::SetSharedSocketRegistration(kManager + kShared, 0);
  EXPECT_EQ(ReadU8(kManager + kShared + 60), 0u);
  EXPECT_EQ(ReadU8(kManager + kShared + 61), 0u);
  EXPECT_EQ(conn::FindStreamByPort(kManager + 1528, 0x81), 0u);
  ser::ClearSlot(core::GlobalSlotTableAddress(), kHost + 12, 1);
  cm::FrameworkShutdown(kManager);
}

TEST_F(OnlineLifecycleServiceObjectTest, InMultiInstanceModeTheCreatorsInstanceIsRecorded) {
  ser::SetFrameworkInstanceCount(3);
  ser::SetCurrentInstance(2);
  conn::ConstructLifecycleServiceObject(kServiceObject, 0, 2, 1,
                                        1);  // no host: nothing to register
  EXPECT_EQ(ReadU32(kServiceObject + 4), 2u);
  ser::SetCurrentInstance(0);
  ser::LeaveMultiInstanceMode();
}

}  // namespace
