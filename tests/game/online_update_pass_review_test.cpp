// The manager's update pass started again while one is flushing (another thread's pump, or a hook
// called from the flush): the second pass must not take over the lists the first one is walking.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_manager_packet_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/collections/container_lists.h"
#include "online/collections/id_tables.h"
#include "online/connection_manager/traffic/manager_update.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/traffic/packet_dispatch.h"
#include "online/connections/packets/datagram_assembly.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/links/datagram_socket.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kManager = 0x82680000;  // 2,344 bytes
constexpr uint32_t kSocket = 0x82681000;   // 320 bytes
constexpr uint32_t kStream = 0x82682000;
constexpr uint32_t kTranslator = 0x82682100;
constexpr uint32_t kPackets = 0x82683000;   // 240-byte packets, 0x100 apart
constexpr uint32_t kPayloads = 0x82684000;  // {buffer 0x20, data}, 0x400 apart
constexpr uint32_t kEntry = 0x82686000;
constexpr uint32_t kSource = 0x82686100;          // a 32-byte socket-address block
constexpr uint32_t kRecordingTable = 0x82686200;  // a datagram class of three slots

// Manager: port table +1528, translator +1644, default payload +1660, the dispatched and flush
// meters +1720 / +1832, socket table +1944, pending and work lists +1992 / +2000.
constexpr uint32_t kPortTable = 1528, kTranslatorField = 1644, kDefaultPayload = 1660,
                   kDispatchedMeter = 1720, kFlushMeter = 1832, kSocketTable = 1944,
                   kPending = 1992, kWork = 2000;
// PortSocket: bound port +6, IPv4 +8, manager +292, receive-pending +306, the receive record
// {state +308, buffer +312}.
constexpr uint32_t kBoundPort = 6, kBoundAddress = 8, kSocketManager = 292, kReceivePending = 306,
                   kReceiveState = 308, kReceiveBuffer = 312;
// Packet: count +4, next link +8, payload +36, destination port +42 and IPv4 +44.
constexpr uint32_t kCount = 4, kNext = 8, kPacketPayload = 36, kPacketPort = 42,
                   kPacketAddress = 44;

constexpr vdk::own::Block kDoubles = MethodRun(50, MethodGroup::kPacketsAndMeters);
constexpr uint32_t kStreamReceive = kDoubles.Address(60);
constexpr uint32_t kTranslate = kDoubles.Address(61);
constexpr uint32_t kRecordAddRef = kDoubles.Address(62);
constexpr uint32_t kRecordRelease = kDoubles.Address(63);
constexpr std::array<uint32_t, 3> kStreamSlots{0, kStreamReceive, 0};
constinit const fn::FrameworkClass kStreamClass{"ReviewStreamDouble", kStreamSlots};
constexpr std::array<uint32_t, 2> kTranslatorSlots{0, kTranslate};
constinit const fn::FrameworkClass kTranslatorClass{"ReviewTranslatorDouble", kTranslatorSlots};

constexpr uint16_t kKey = 3074;
constexpr uint32_t kSelf = 0x7F000001;

class OnlineUpdatePassReviewTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantPacketPathManager(kManager);
    if (HasFatalFailure()) return;
    // The manager's own socket under kKey, bound to 127.0.0.1:kKey.
    for (uint32_t at = 0; at < 320; at += 4)
      PlantU32(kSocket + at, 0);
    tavo::online::serialisation::ConstructDatagramSocket(kSocket, 0, kManager, kManager);
    PlantU16(kSocket + kBoundPort, kKey);
    PlantU32(kSocket + kBoundAddress, kSelf);
    PlantU32(kSocket + kSocketManager, kManager);
    PlantU16(kEntry, kKey);
    PlantU32(kEntry + 4, kSocket);
    ASSERT_TRUE(tavo::online::collections::ShortIdTableInsertUnique(kManager + kSocketTable, kEntry)
                    .second);
    // The stream of destination byte 0x25 takes every packet.
    PlantU32(kStream, kStreamClass.Table());
    PlantU32(kStream + 4, 2);
    ASSERT_TRUE(cn::RegisterStreamPort(kManager + kPortTable, kStream, 5, 0));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kStreamReceive, [this](uint32_t, uint32_t, uint32_t, uint32_t packet) {
          const uint32_t payload = ReadU32(packet + kPacketPayload);
          std::string text;
          for (uint32_t i = 0; i < ReadU32(payload + kPooledBufferSize); ++i)
            text.push_back(static_cast<char>(ReadU8(ReadU32(payload + kPooledBufferData) + i)));
          seen_.push_back(text);
          locked_.push_back(cn::InsideMasterLockScope());
          fn::RefCountedReleaseCall(packet);
          return 1u;
        });
  }
  void TearDown() override {
    tavo::online::serialisation::DestroyDatagramSocket(kSocket);
    cn::DestroyNetworkHost(kManager);
    OnlineTest::TearDown();
  }
  uint32_t MakePacket(uint32_t i, const std::string& text, uint32_t address, uint16_t port) {
    const uint32_t packet = kPackets + 0x100 * i;
    const uint32_t payload = kPayloads + 0x400 * i;
    PlantPooledBuffer(payload, payload + 0x20, static_cast<uint32_t>(text.size()), 0x3E0,
                      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    for (uint32_t at = 0; at < 240; at += 4)
      PlantU32(packet + at, 0);
    cr::NetPacketInit(packet, 0, 2, 0, payload);
    PlantU16(packet + kPacketPort, port);
    PlantU32(packet + kPacketAddress, address);
    return packet;
  }
  // The packet counts of a list's groups, front to back, and the first packet of its first group.
  std::vector<uint32_t> GroupCounts(uint32_t list) {
    std::vector<uint32_t> counts;
    const uint32_t head = ReadU32(kManager + list);
    for (uint32_t node = ReadU32(head); node != head && counts.size() < 16; node = ReadU32(node))
      counts.push_back(ReadU32(node + 8 + 12));
    return counts;
  }
  uint32_t FirstOfFirstGroup(uint32_t list) {
    return ReadU32(ReadU32(ReadU32(kManager + list)) + 8);
  }
  uint64_t FlushMeter() {
    return cr::RateMeterTotal(kManager + kFlushMeter, tavo::online::strings::CurrentTime());
  }

  std::vector<std::string> seen_;
  std::vector<bool> locked_;  // whether each hand-over ran inside a master lock scope
};

TEST_F(OnlineUpdatePassReviewTest, APassStartedDuringTheFlushLeavesTheRunningPassItsLists) {
  // Two groups for the manager's own socket (two destinations): the first datagram is shown to
  // the translator, which starts another pass while the first one is flushing.
  const uint32_t first = MakePacket(0, "first", 0x0A000001, 1);
  const uint32_t second = MakePacket(1, "second", 0x0A000002, 2);
  EXPECT_EQ(cm::SendTransportPacket(kManager, kKey, 2, 3, 5, first, 0), 1u);
  EXPECT_EQ(cm::SendTransportPacket(kManager, kKey, 2, 3, 5, second, 0), 1u);
  ASSERT_EQ(GroupCounts(kPending), (std::vector<uint32_t>{1, 1}));
  PlantU32(kTranslator, kTranslatorClass.Table());
  PlantU32(kManager + kTranslatorField, kTranslator);
  uint32_t translated = 0;
  uint64_t flushes_in_nested_pass = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kTranslate, [&](uint32_t, uint32_t) {
    if (translated++ == 0) {
      const uint64_t before = FlushMeter();
      cm::FrameworkUpdate(kManager);
      flushes_in_nested_pass = FlushMeter() - before;
    }
    return 0u;
  });
  cm::FrameworkUpdate(kManager);
  // The nested pass flushed nothing; the running one delivered the first datagram and stopped at
  // the second group (the socket's receive-pending byte), which is back in the pending list once.
  EXPECT_EQ(flushes_in_nested_pass, 0u);
  EXPECT_EQ(translated, 1u);
  EXPECT_EQ(FlushMeter(), 2u);
  EXPECT_EQ(ReadU8(kSocket + kReceivePending), 1);
  EXPECT_EQ(GroupCounts(kPending), (std::vector<uint32_t>{1}));
  EXPECT_EQ(FirstOfFirstGroup(kPending), second);
  EXPECT_EQ(ReadU32(second + kNext), 0u);
  EXPECT_EQ(ReadU32(second + kCount), 2u);  // the test's and the queue's
  EXPECT_EQ(ReadU32(first + kCount), 1u);   // the test's only
  EXPECT_EQ(GroupCounts(kWork), (std::vector<uint32_t>{}));
  cm::DispatchReceivedPackets(kManager);
  EXPECT_EQ(seen_, (std::vector<std::string>{"first"}));
  // The next pass, once the receive pass has taken the datagram, sends the second group.
  fn::RefCountedReleaseCall(ReadU32(kSocket + kReceiveBuffer));
  PlantU32(kSocket + kReceiveBuffer, 0);
  PlantU8(kSocket + kReceivePending, 0);
  PlantU32(kManager + kTranslatorField, 0);
  cm::FrameworkUpdate(kManager);
  cm::DispatchReceivedPackets(kManager);
  EXPECT_EQ(seen_, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ReadU32(second + kCount), 1u);
  fn::RefCountedReleaseCall(ReadU32(kSocket + kReceiveBuffer));
}

// The dispatch is also run straight from the network thread's cycle, outside the receive pass: the
// streams' receive entries change connection state that senders change under the master lock,
// so the dispatch holds it itself.
TEST_F(OnlineUpdatePassReviewTest, ReceivedPacketsReachTheirStreamUnderTheMasterLock) {
  const uint32_t packet = MakePacket(0, "held", kSelf, kKey);
  EXPECT_EQ(cm::SendTransportPacket(kManager, kKey, 2, 3, 5, packet, 0), 1u);
  cm::FrameworkUpdate(kManager);
  ASSERT_FALSE(cn::InsideMasterLockScope());
  cm::DispatchReceivedPackets(kManager);
  EXPECT_EQ(seen_, (std::vector<std::string>{"held"}));
  EXPECT_EQ(locked_, (std::vector<bool>{true}));
  EXPECT_FALSE(cn::InsideMasterLockScope());
  EXPECT_EQ(ReadU32(packet + kCount), 1u);
  fn::RefCountedReleaseCall(ReadU32(kSocket + kReceiveBuffer));
}

// With flush-at-once clear the update pass delivers a self-addressed datagram without the master
// lock; the intake decodes it into the manager's received-packet queue, which another thread's
// receive pass and dispatch use under the lock, so the intake holds it itself. The datagram's
// class records, at each reference change of the decode, whether the lock is held.
TEST_F(OnlineUpdatePassReviewTest, ALocallyDeliveredDatagramIsQueuedUnderTheMasterLock) {
  const uint32_t packet = MakePacket(0, "local", kSelf, kKey);
  EXPECT_EQ(cm::SendTransportPacket(kManager, kKey, 2, 3, 5, packet, 0), 1u);
  const uint32_t group = ReadU32(ReadU32(kManager + kPending)) + 8;
  const uint32_t datagram = cn::BuildGroupDatagram(group, {false, 969, 0});
  ASSERT_NE(datagram, 0u);
  // Slot 0 stays the buffer's deleting destructor; AddRef and Release record, then forward.
  PlantU32(kRecordingTable, ReadU32(ReadU32(datagram)));
  PlantU32(kRecordingTable + 4, kRecordAddRef);
  PlantU32(kRecordingTable + 8, kRecordRelease);
  PlantU32(datagram, kRecordingTable);
  std::vector<bool> locked;
  RegisterDouble<uint32_t(uint32_t)>(kRecordAddRef, [&](uint32_t object) {
    locked.push_back(cn::InsideMasterLockScope());
    return fn::RefCountedAddRef(object);
  });
  RegisterDouble<void(uint32_t)>(kRecordRelease, [&](uint32_t object) {
    locked.push_back(cn::InsideMasterLockScope());
    fn::RefCountedRelease(object);
  });
  // The source block: 127.0.0.1, the socket's own port.
  for (uint32_t at = 0; at < 32; at += 4)
    PlantU32(kSource + at, 0);
  PlantU16(kSource, 2);
  PlantU16(kSource + 2, kKey);
  PlantU32(kSource + 4, kSelf);

  ASSERT_FALSE(cn::InsideMasterLockScope());
  EXPECT_TRUE(cm::HandleSocketDatagram(kSocket, datagram, kSource));
  EXPECT_FALSE(cn::InsideMasterLockScope());
  ASSERT_FALSE(locked.empty());
  EXPECT_EQ(locked, std::vector<bool>(locked.size(), true));
  cm::DispatchReceivedPackets(kManager);
  EXPECT_EQ(seen_, (std::vector<std::string>{"local"}));
  fn::RefCountedReleaseCall(datagram);
}

// A self-addressed datagram is handled when the update delivers it into the socket's receive
// record; the receive pass then only clears that record and the receive-pending byte (and runs
// the update again): it does not hand the same datagram over a second time.
TEST_F(OnlineUpdatePassReviewTest, TheReceivePassClearsALocallyDeliveredDatagramWithoutHandlingItAgain) {
  const uint32_t packet = MakePacket(0, "once", kSelf, kKey);
  const uint32_t later = MakePacket(1, "later", kSelf, kKey);
  EXPECT_EQ(cm::SendTransportPacket(kManager, kKey, 2, 3, 5, packet, 0), 1u);
  cm::FrameworkUpdate(kManager);
  ASSERT_EQ(ReadU8(kSocket + kReceivePending), 1);
  ASSERT_EQ(ReadU8(kSocket + kReceiveState), 2);
  const uint32_t held = ReadU32(kSocket + kReceiveBuffer);
  ASSERT_NE(held, 0u);
  fn::RefCountedAddRefCall(held);  // the test watches the datagram's count
  const uint32_t count = ReadU32(held + kCount);
  // Queued meanwhile: flushed by the pass's own update once the socket is free again.
  EXPECT_EQ(cm::SendTransportPacket(kManager, kKey, 2, 3, 5, later, 0), 1u);
  cm::ReceivePass(kManager);
  EXPECT_EQ(seen_, (std::vector<std::string>{"once"}));
  EXPECT_EQ(ReadU32(held + kCount), count - 1);  // the record's reference released once
  fn::RefCountedReleaseCall(held);
  // The later packet went out in the pass's update: delivered, pending again until the next pass.
  EXPECT_EQ(GroupCounts(kPending), (std::vector<uint32_t>{}));
  EXPECT_EQ(ReadU8(kSocket + kReceivePending), 1);
  cm::ReceivePass(kManager);
  EXPECT_EQ(seen_, (std::vector<std::string>{"once", "later"}));
  EXPECT_EQ(ReadU8(kSocket + kReceivePending), 0);
  EXPECT_EQ(ReadU8(kSocket + kReceiveState), 0);
  EXPECT_EQ(ReadU32(kSocket + kReceiveBuffer), 0u);
}

}  // namespace
