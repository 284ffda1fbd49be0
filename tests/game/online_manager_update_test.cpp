// The manager's packet path on one manager: packets stamped and queued by the send, the update
// pass delivering self-addressed datagrams into the manager's own PortSocket (directly or through
// its receive queue in forced-receive mode), the unsent groups put back in front of later ones,
// packets without a socket dropped, the remote payload limit; received datagrams decoded (unless
// their sender is blocked) and dispatched to the stream of their destination byte or offered to
// the raw-datagram listeners.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>

#include "game/online_fixture.h"
#include "game/online_manager_packet_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/collections/container_lists.h"
#include "online/collections/id_tables.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/traffic/manager_update.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/traffic/packet_dispatch.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/links/datagram_socket.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kManager = 0x82600000;  // 2,344 bytes
constexpr uint32_t kSockets = 0x82610000;  // 320-byte PortSockets, 0x200 apart
constexpr uint32_t kStreams = 0x82620000;  // stream doubles {class, type}, 0x40 apart
constexpr uint32_t kTranslator = 0x82621000;
constexpr uint32_t kPackets = 0x82630000;   // 240-byte packets, 0x100 apart
constexpr uint32_t kPayloads = 0x82640000;  // {buffer 0x20, data}, 0x400 apart
constexpr uint32_t kAddresses = 0x82650000;
constexpr uint32_t kEntry = 0x82651000;

// Manager fields: maximum datagram size +4, the traffic meters +16, the port table +1528, the
// address translator +1644, default payload +1660, flush-at-once +1664, forced-receive +1665,
// the dispatched and flush meters +1720 and +1832, the socket table +1944, the received-packet
// queue +1976, the pending and work lists +1992 and +2000, the SharedSocket +2032 (its open byte
// +62, its local socket +64, its maximum datagram size +72).
constexpr uint32_t kPortTable = 1528, kTranslatorField = 1644, kDefaultPayload = 1660,
                   kFlushAtOnce = 1664, kForcedReceive = 1665, kDispatchedMeter = 1720,
                   kFlushMeter = 1832, kSocketTable = 1944, kReceivedQueue = 1976, kPending = 1992,
                   kWork = 2000, kShared = 2032;
constexpr uint32_t kSharedOpen = 62, kSharedLocal = 64, kSharedMaxSize = 72;
// PortSocket fields: its bound address block +4 (port +6, IPv4 +8), manager +292,
// receive-pending +306, the receive record {state, buffer} +308.
constexpr uint32_t kBoundPort = 6, kBoundAddress = 8, kSocketManager = 292, kReceivePending = 306,
                   kReceiveState = 308, kReceiveBuffer = 312;
// Packet fields: count +4, links +8/+12, source, destination, type bytes +16..18, payload +36,
// destination port +42 and IPv4 +44, time stamp +168, drop marker +184, socket key +188.
constexpr uint32_t kCount = 4, kNext = 8, kSourceByte = 16, kDestinationByte = 17,
                   kPacketPayload = 36, kPacketPort = 42, kPacketAddress = 44, kTimeStamp = 168,
                   kDropMarker = 184, kSocketKey = 188;
// List {head node, count}; group {first, last, terminator, count}.
constexpr uint32_t kListSize = 4, kGroupFirst = 0, kGroupCount = 12;
// The packing byte of a stream type's settings entry.
constexpr uint32_t kPackingField = 24;

constexpr vdk::own::Block kDoubles = MethodRun(50, MethodGroup::kPacketsAndMeters);
constexpr uint32_t kStreamReceive = kDoubles.Address(60);
constexpr uint32_t kTranslate = kDoubles.Address(61);
constexpr std::array<uint32_t, 3> kStreamSlots{0, kStreamReceive, 0};
constinit const fn::FrameworkClass kStreamClass{"StreamDouble", kStreamSlots};
constexpr uint32_t kRawTake = kDoubles.Address(62);
constexpr std::array<uint32_t, 2> kTranslatorSlots{0, kTranslate};
constexpr std::array<uint32_t, 2> kListenerSlots{0, kRawTake};
constinit const fn::FrameworkClass kListenerClass{"RawListenerDouble", kListenerSlots};
constexpr uint32_t kListener = 0x82621100;
constinit const fn::FrameworkClass kTranslatorClass{"TranslatorDouble", kTranslatorSlots};

constexpr uint16_t kKey = 3074;
constexpr uint32_t kSelf = 0x7F000001;

uint32_t Socket(uint32_t i) {
  return kSockets + 0x200 * i;
}
uint32_t Stream(uint32_t i) {
  return kStreams + 0x40 * i;
}
uint32_t Packet(uint32_t i) {
  return kPackets + 0x100 * i;
}
uint32_t Payload(uint32_t i) {
  return kPayloads + 0x400 * i;
}

// What a stream double saw of a packet handed to it.
struct Seen {
  uint32_t stream;
  uint32_t key;
  uint32_t peer;
  std::string payload;
};

class OnlineManagerUpdateTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantPacketPathManager(kManager);
    if (HasFatalFailure()) return;
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kStreamReceive, [this](uint32_t stream, uint32_t key, uint32_t peer, uint32_t packet) {
          const uint32_t payload = ReadU32(packet + kPacketPayload);
          seen_.push_back({stream, key, peer,
                           ReadBytesText(ReadU32(payload + kPooledBufferData),
                                         ReadU32(payload + kPooledBufferSize))});
          if (!take_) return 0u;
          fn::RefCountedReleaseCall(packet);
          return 1u;
        });
    // One raw-datagram listener: it sees the datagram and a default address holding the block.
    PlantU32(kListener, kListenerClass.Table());
    ASSERT_TRUE(cn::AddNetworkHostListItem(kManager, kListener));
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kRawTake, [this](uint32_t listener, uint32_t datagram, uint32_t address) {
          EXPECT_EQ(listener, kListener);
          offered_.push_back({datagram, ReadU32(cm::GetAddressSocketBlock(address) + 4)});
          return raw_taken_ ? 1u : 0u;
        });
  }
  void TearDown() override {
    for (uint32_t i = 0; i < sockets_; ++i)
      tavo::online::serialisation::DestroyDatagramSocket(Socket(i));
    cn::DestroyNetworkHost(kManager);
    OnlineTest::TearDown();
  }
  std::string ReadBytesText(uint32_t data, uint32_t size) {
    std::string text;
    for (uint32_t i = 0; i < size; ++i)
      text.push_back(static_cast<char>(ReadU8(data + i)));
    return text;
  }
  // PortSocket i of the manager under `key`, bound to 127.0.0.1:key.
  uint32_t AddSocket(uint16_t key) {
    const uint32_t socket = Socket(sockets_++);
    for (uint32_t at = 0; at < 320; at += 4)
      PlantU32(socket + at, 0);
    tavo::online::serialisation::ConstructDatagramSocket(socket, 0, kManager, kManager);
    PlantU16(socket + kBoundPort, key);
    PlantU32(socket + kBoundAddress, kSelf);
    PlantU32(socket + kSocketManager, kManager);
    PlantU16(kEntry, key);
    PlantU32(kEntry + 4, socket);
    EXPECT_TRUE(tavo::online::collections::ShortIdTableInsertUnique(kManager + kSocketTable, kEntry)
                    .second);
    return socket;
  }
  // A stream double of `type` registered on `port`.
  uint32_t AddStream(uint32_t i, uint32_t type, uint8_t port) {
    PlantU32(Stream(i), kStreamClass.Table());
    PlantU32(Stream(i) + 4, type);
    EXPECT_TRUE(cn::RegisterStreamPort(kManager + kPortTable, Stream(i), port, 0));
    return Stream(i);
  }
  // Data packet i with `text` as its payload, to `address`:`port` (the test keeps a reference).
  uint32_t MakePacket(uint32_t i, const std::string& text, uint32_t address = kSelf,
                      uint16_t port = kKey) {
    const uint32_t payload = Payload(i);
    PlantPooledBuffer(payload, payload + 0x20, static_cast<uint32_t>(text.size()), 0x3E0,
                      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    for (uint32_t at = 0; at < 240; at += 4)
      PlantU32(Packet(i) + at, 0);
    cr::NetPacketInit(Packet(i), 0, 2, 0, payload);
    PlantU16(Packet(i) + kPacketPort, port);
    PlantU32(Packet(i) + kPacketAddress, address);
    return Packet(i);
  }
  uint32_t Send(uint32_t packet, uint16_t key = kKey, uint32_t no_flush = 0) {
    return cm::SendTransportPacket(kManager, key, 2, 3, 5, packet, no_flush);
  }
  uint32_t Groups(uint32_t list) { return ReadU32(kManager + list + kListSize); }
  // The packet counts of the list's groups, front to back.
  std::vector<uint32_t> GroupCounts(uint32_t list) {
    std::vector<uint32_t> counts;
    const uint32_t head = ReadU32(kManager + list);
    for (uint32_t node = ReadU32(head); node != head && counts.size() < 16; node = ReadU32(node))
      counts.push_back(ReadU32(node + 8 + kGroupCount));
    return counts;
  }
  uint32_t FirstOfGroup(uint32_t list, uint32_t index) {
    uint32_t node = ReadU32(ReadU32(kManager + list));
    for (uint32_t i = 0; i < index; ++i)
      node = ReadU32(node);
    return ReadU32(node + 8 + kGroupFirst);
  }
  uint64_t Meter(uint32_t field) {
    return cr::RateMeterTotal(kManager + field, tavo::online::strings::CurrentTime());
  }

  std::vector<Seen> seen_;
  struct Offer {
    uint32_t datagram;
    uint32_t address;
  };
  std::vector<Offer> offered_;
  bool take_ = true;
  bool raw_taken_ = false;
  uint32_t sockets_ = 0;
};

TEST_F(OnlineManagerUpdateTest, ASendStampsTheHeaderBytesAndQueuesAPacketOnce) {
  const uint32_t packet = MakePacket(0, "abc");
  // Stream type 0x13: only its low nibble reaches the bytes.
  EXPECT_EQ(cm::SendTransportPacket(kManager, 7, 0x13, 4, 6, packet, 0), 1u);
  EXPECT_EQ(ReadU8(packet + kSourceByte), 0x34);
  EXPECT_EQ(ReadU8(packet + kDestinationByte), 0x36);
  EXPECT_EQ(ReadU16(packet + kSocketKey), 7);
  EXPECT_NE(ReadU64(packet + kTimeStamp), 0u);
  EXPECT_EQ(ReadU32(packet + kCount), 2u);  // the test's and the queue's
  EXPECT_EQ(Groups(kPending), 1u);
  // Sent again while it waits: stamped again, queued once.
  EXPECT_EQ(cm::SendTransportPacket(kManager, 7, 0x13, 4, 6, packet, 0), 1u);
  EXPECT_EQ(ReadU32(packet + kCount), 2u);
  EXPECT_EQ(GroupCounts(kPending), (std::vector<uint32_t>{1}));
}

TEST_F(OnlineManagerUpdateTest, ASelfAddressedDatagramIsDeliveredToTheManagersOwnSocket) {
  const uint32_t socket = AddSocket(kKey);
  AddStream(0, 2, 5);
  const uint32_t packet = MakePacket(0, "hello");
  Send(packet);
  cm::FrameworkUpdate(kManager);
  // The packet went into a datagram (its queue reference released) and the datagram into the
  // socket: its receive record holds it and the receive-pending byte is set.
  EXPECT_EQ(ReadU32(packet + kCount), 1u);
  EXPECT_EQ(Groups(kPending), 0u);
  EXPECT_EQ(Groups(kWork), 0u);
  EXPECT_EQ(Meter(kFlushMeter), 1u);
  EXPECT_EQ(ReadU8(socket + kReceivePending), 1);
  EXPECT_EQ(ReadU8(socket + kReceiveState), 2);
  EXPECT_NE(ReadU32(socket + kReceiveBuffer), 0u);
  // Decoded into the received-packet queue, dispatched to the stream of destination byte 0x25
  // with the peer stream byte 3 and the socket's key.
  EXPECT_EQ(ReadU32(kManager + kReceivedQueue + 12), 1u);
  cm::DispatchReceivedPackets(kManager);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].stream, Stream(0));
  EXPECT_EQ(seen_[0].key, kKey);
  EXPECT_EQ(seen_[0].peer, 3u);
  EXPECT_EQ(seen_[0].payload, "hello");
  EXPECT_EQ(ReadU32(kManager + kReceivedQueue + 12), 0u);
  EXPECT_EQ(ReadU32(kManager + kReceivedQueue), 0u);
  EXPECT_EQ(Meter(kDispatchedMeter), 1u);
  fn::RefCountedReleaseCall(ReadU32(socket + kReceiveBuffer));
}

TEST_F(OnlineManagerUpdateTest, APacketWithoutASocketIsDroppedAndTheOthersStillGo) {
  const uint32_t socket = AddSocket(kKey);
  AddStream(0, 2, 5);
  const uint32_t lost = MakePacket(0, "lost", 0x0A000001, 1);
  const uint32_t kept = MakePacket(1, "kept", kSelf, kKey);
  Send(lost, 99);  // no socket has key 99
  Send(kept);
  ASSERT_EQ(Groups(kPending), 2u);
  cm::FrameworkUpdate(kManager);
  EXPECT_EQ(ReadU32(lost + kCount), 1u);  // released by the pass, the test's reference left
  EXPECT_EQ(ReadU32(lost + kNext), 0u);
  EXPECT_EQ(ReadU32(lost + kDropMarker), 1u);  // its removal notification
  EXPECT_EQ(ReadU32(kept + kDropMarker), 0u);
  EXPECT_EQ(ReadU32(kept + kCount), 1u);
  EXPECT_EQ(ReadU8(socket + kReceivePending), 1);
  EXPECT_EQ(Groups(kPending), 0u);
  EXPECT_EQ(Meter(kFlushMeter), 2u);
  cm::DispatchReceivedPackets(kManager);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].payload, "kept");
  fn::RefCountedReleaseCall(ReadU32(socket + kReceiveBuffer));
}

TEST_F(OnlineManagerUpdateTest, UnsentGroupsGoBackAheadOfPacketsQueuedDuringThePass) {
  const uint32_t socket = AddSocket(kKey);
  AddStream(0, 2, 5);
  const uint32_t first = MakePacket(0, "first", 0x0A000001, 1);
  const uint32_t second = MakePacket(1, "second", 0x0A000002, 2);
  const uint32_t joins = MakePacket(2, "joins", 0x0A000002, 2);
  const uint32_t apart = MakePacket(3, "apart", 0x0A000003, 3);
  // Stream type 2 packs its packets, so a later packet may join an earlier group.
  PlantU8(tavo::online::serialisation::GetPacketKindSettings(2) + kPackingField, 1);
  Send(first);
  Send(second);
  // The translator sees the first datagram (and takes nothing): meanwhile two packets are
  // queued, one that may share a datagram with the unsent second group and one that may not.
  PlantU32(kTranslator, kTranslatorClass.Table());
  PlantU32(kManager + kTranslatorField, kTranslator);
  uint32_t translated = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kTranslate, [&](uint32_t, uint32_t) {
    if (translated++ == 0) {
      Send(joins);
      Send(apart);
    }
    return 0u;
  });
  cm::FrameworkUpdate(kManager);
  // The first datagram only: the second group stops at the socket's receive-pending byte.
  EXPECT_EQ(translated, 1u);
  EXPECT_EQ(ReadU8(socket + kReceivePending), 1);
  // Pending: the second group, now with the packet that joined it, then the other one.
  EXPECT_EQ(GroupCounts(kPending), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(FirstOfGroup(kPending, 0), second);
  EXPECT_EQ(ReadU32(second + kNext), joins);
  EXPECT_EQ(FirstOfGroup(kPending, 1), apart);
  EXPECT_EQ(Groups(kWork), 0u);
  // Once the receive pass has taken the datagram, the next pass sends the rest in order.
  cm::DispatchReceivedPackets(kManager);
  fn::RefCountedReleaseCall(ReadU32(socket + kReceiveBuffer));
  PlantU32(socket + kReceiveBuffer, 0);
  PlantU8(socket + kReceivePending, 0);
  cm::FrameworkUpdate(kManager);
  cm::DispatchReceivedPackets(kManager);
  PlantU8(socket + kReceivePending, 0);
  cm::FrameworkUpdate(kManager);
  cm::DispatchReceivedPackets(kManager);
  std::vector<std::string> order;
  for (const Seen& s : seen_)
    order.push_back(s.payload);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "joins", "apart"}));
  fn::RefCountedReleaseCall(ReadU32(socket + kReceiveBuffer));
}

TEST_F(OnlineManagerUpdateTest, ForcedReceiveHandsOverOneQueuedDatagramPerSocketAndPass) {
  const uint32_t socket = AddSocket(kKey);
  AddStream(0, 2, 5);
  PlantU8(kManager + kForcedReceive, 1);
  // An empty pass builds nothing and counts nothing.
  cm::FrameworkUpdate(kManager);
  EXPECT_EQ(Meter(kFlushMeter), 0u);
  Send(MakePacket(0, "one", 0x0A000001, 1));
  Send(MakePacket(1, "two", 0x0A000002, 2));
  cm::FrameworkUpdate(kManager);
  // Both datagrams went to the receive queue; the drain handed over the first only.
  EXPECT_EQ(Meter(kFlushMeter), 2u);
  EXPECT_EQ(ReadU8(socket + kReceivePending), 1);
  cm::DispatchReceivedPackets(kManager);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].payload, "one");
  cm::FrameworkUpdate(kManager);  // still pending: nothing more
  cm::DispatchReceivedPackets(kManager);
  EXPECT_EQ(seen_.size(), 1u);
  PlantU8(socket + kReceivePending, 0);
  cm::FrameworkUpdate(kManager);
  cm::DispatchReceivedPackets(kManager);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[1].payload, "two");
  fn::RefCountedReleaseCall(ReadU32(socket + kReceiveBuffer));
}

TEST_F(OnlineManagerUpdateTest, TheRemotePayloadLimitLeavesTheHeaderAllowance) {
  const uint32_t socket = AddSocket(kKey);
  const uint32_t shared = kManager + kShared;
  PlantU32(shared + kSharedMaxSize, 500);
  // Closed, or without a local socket: never remote.
  PlantU32(kAddresses + 4, 0x0A000009);
  PlantU16(kAddresses + 2, kKey);
  EXPECT_FALSE(cm::IsRemoteDestination(shared, kAddresses));
  PlantU8(shared + kSharedOpen, 1);
  EXPECT_FALSE(cm::IsRemoteDestination(shared, kAddresses));
  PlantU32(shared + kSharedLocal, socket);
  EXPECT_TRUE(cm::IsRemoteDestination(shared, kAddresses));
  PlantU32(kAddresses + 4, kSelf);
  EXPECT_FALSE(cm::IsRemoteDestination(shared, kAddresses));
  PlantU16(kAddresses + 2, kKey + 1);
  EXPECT_TRUE(cm::IsRemoteDestination(shared, kAddresses));
  EXPECT_FALSE(cm::AlternativeHeaderSetting());
  EXPECT_EQ(cm::RemoteDatagramPayload(shared), 469u);
  cm::SetAlternativeHeaderSetting(true);
  EXPECT_EQ(cm::RemoteDatagramPayload(shared), 471u);
  fn::ResetFrameworkState();
  EXPECT_FALSE(cm::AlternativeHeaderSetting());
}

TEST_F(OnlineManagerUpdateTest, APacketLargerThanTheDatagramLimitIsDroppedInsteadOfRetried) {
  const uint32_t socket = AddSocket(kKey);
  AddStream(0, 2, 5);
  PlantU32(kManager + kDefaultPayload, 40);
  const uint32_t big = MakePacket(0, std::string(100, 'x'));
  const uint32_t small = MakePacket(1, "fits", 0x0A000001, 1);
  Send(big);
  Send(small);
  cm::FrameworkUpdate(kManager);
  EXPECT_EQ(ReadU32(big + kCount), 1u);
  EXPECT_EQ(Groups(kPending), 0u);
  cm::DispatchReceivedPackets(kManager);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].payload, "fits");
  fn::RefCountedReleaseCall(ReadU32(socket + kReceiveBuffer));
}

TEST_F(OnlineManagerUpdateTest, ReceivedPacketsGoToTheirStreamOrToTheRawListeners) {
  const uint32_t socket = AddSocket(kKey);
  AddStream(0, 2, 5);
  struct Case {
    const char* name;
    uint8_t peer;  // the destination byte's port
    bool stream_takes;
    size_t seen;
    size_t offered;
  };
  const Case cases[] = {
      {"taken by its stream", 5, true, 1, 0},
      {"refused by its stream", 5, false, 1, 1},
      {"no stream for its byte", 6, true, 0, 0},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.name);
    seen_.clear();
    offered_.clear();
    take_ = item.stream_takes;
    const uint32_t packet = MakePacket(0, "data");
    cm::SendTransportPacket(kManager, kKey, 2, 3, item.peer, packet, 0);
    PlantU8(socket + kReceivePending, 0);
    cm::FrameworkUpdate(kManager);
    cm::DispatchReceivedPackets(kManager);
    EXPECT_EQ(seen_.size(), item.seen);
    ASSERT_EQ(offered_.size(), item.offered);
    if (item.offered != 0) { EXPECT_EQ(offered_[0].address, kSelf); }  // the peer address
    EXPECT_EQ(ReadU32(kManager + kReceivedQueue + 12), 0u);
    EXPECT_EQ(ReadU32(packet + kCount), 1u);
  }
  fn::RefCountedReleaseCall(ReadU32(socket + kReceiveBuffer));
}

TEST_F(OnlineManagerUpdateTest, DatagramsFromBlockedSendersAreNotDecoded) {
  const uint32_t socket = AddSocket(kKey);
  PlantU32(kAddresses, 0x0A000007);
  PlantU32(kAddresses + 4, 0x0A000008);
  cm::AddBlockedAddresses(kAddresses, 2);
  EXPECT_TRUE(cm::IsBlockedAddress(0x0A000008));
  EXPECT_FALSE(cm::IsBlockedAddress(kSelf));
  // A blocked sender's datagram: dropped, not decoded, not offered.
  const uint32_t block = kAddresses + 0x80;
  for (uint32_t at = 0; at < 32; at += 4)
    PlantU32(block + at, 0);
  PlantU16(block, 2);
  PlantU32(block + 4, 0x0A000008);
  const uint32_t raw = Payload(5);
  const std::string bytes = "not a packet";
  PlantPooledBuffer(raw, raw + 0x20, static_cast<uint32_t>(bytes.size()), 0x3E0,
                    std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  offered_.clear();
  EXPECT_FALSE(cm::HandleReceivedDatagram(kManager, socket, raw, block));
  EXPECT_TRUE(offered_.empty());
  // From anyone else the undecodable datagram is offered to the raw listeners.
  PlantU32(block + 4, 0x0A000009);
  raw_taken_ = true;
  EXPECT_TRUE(cm::HandleReceivedDatagram(kManager, socket, raw, block));
  ASSERT_EQ(offered_.size(), 1u);
  EXPECT_EQ(offered_[0].address, 0x0A000009u);
  EXPECT_FALSE(cm::DeliverDatagramToSocket(kManager, 99, raw, block));
  fn::ResetFrameworkState();
  EXPECT_FALSE(cm::IsBlockedAddress(0x0A000008));
}

TEST_F(OnlineManagerUpdateTest, ADamagedReceivedQueueEndsTheDispatchPass) {
  AddStream(0, 2, 5);
  // A queued packet whose next link names memory the guest does not hold: it cannot be taken
  // off, so the pass hands it on once and ends instead of meeting it again and again.
  const uint32_t packet = MakePacket(0, "stuck");
  PlantU8(packet + kDestinationByte, 0x25);
  PlantU32(packet + kNext, 0x9F000000);
  PlantU32(kManager + kReceivedQueue, packet);
  PlantU32(kManager + kReceivedQueue + 4, 0x9F000000);
  PlantU32(kManager + kReceivedQueue + 12, 2);
  take_ = false;
  raw_taken_ = true;
  cm::DispatchReceivedPackets(kManager);
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(offered_.size(), 1u);
  EXPECT_EQ(ReadU32(kManager + kReceivedQueue), packet);
  EXPECT_EQ(ReadU32(packet + kCount), 1u);  // as before the pass: the stream's reference went
}

// Datagrams are built in one buffer per pass only while no one else holds it: a datagram still
// held by the socket it was delivered to keeps its own bytes when the next one is built.
TEST_F(OnlineManagerUpdateTest, ADatagramHeldByItsSocketKeepsItsBytesWhenTheNextIsBuilt) {
  const uint16_t other_key = kKey + 1;
  const uint32_t first_socket = AddSocket(kKey);
  const uint32_t second_socket = AddSocket(other_key);
  AddStream(0, 2, 5);
  Send(MakePacket(0, "aaaa"));
  Send(MakePacket(1, "bbbbbb", kSelf, other_key), other_key);
  cm::FrameworkUpdate(kManager);
  const uint32_t first = ReadU32(first_socket + kReceiveBuffer);
  const uint32_t second = ReadU32(second_socket + kReceiveBuffer);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second);
  // Both were decoded into the received-packet queue, each from its own bytes.
  cm::DispatchReceivedPackets(kManager);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].payload, "aaaa");
  EXPECT_EQ(seen_[1].payload, "bbbbbb");
  // Each held by its socket alone once the pass is over.
  EXPECT_EQ(ReadU32(first + kCount), 1u);
  EXPECT_EQ(ReadU32(second + kCount), 1u);
  fn::RefCountedReleaseCall(first);
  fn::RefCountedReleaseCall(second);
}

// Every datagram shows the translator a default address holding its destination, whatever the
// translator did to the address it was shown before.
TEST_F(OnlineManagerUpdateTest, EveryDatagramShowsTheTranslatorADefaultAddress) {
  AddSocket(kKey);
  for (uint32_t i = 0; i < 3; ++i)
    Send(MakePacket(i, "x", 0x0A000001 + i, static_cast<uint16_t>(1 + i)));
  PlantU32(kTranslator, kTranslatorClass.Table());
  PlantU32(kManager + kTranslatorField, kTranslator);
  struct Shown {
    int32_t kind;
    uint32_t port, address, past_copied;
  };
  std::vector<Shown> shown;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kTranslate, [&](uint32_t, uint32_t address) {
    const uint32_t block = cm::GetAddressSocketBlock(address);
    uint32_t past = 0;
    for (uint32_t at = 32; at < 128; at += 4)
      past |= ReadU32(block + at);
    shown.push_back(
        {cm::GetAddressSchemeKind(address), ReadU16(block + 2), ReadU32(block + 4), past});
    if (shown.size() == 1) PlantU32(block + 40, 0xABABABAB);  // past the copied 32 bytes
    if (shown.size() == 2) cm::SetAddressSchemeKind(address, 3);
    return 1u;  // taken: nothing is delivered
  });
  cm::FrameworkUpdate(kManager);
  ASSERT_EQ(shown.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(shown[i].kind, 1) << i;
    EXPECT_EQ(shown[i].port, 1 + i) << i;
    EXPECT_EQ(shown[i].address, 0x0A000001 + i) << i;
    EXPECT_EQ(shown[i].past_copied, 0u) << i;
  }
  EXPECT_EQ(Meter(kFlushMeter), 3u);
  EXPECT_EQ(Groups(kPending), 0u);
}

// A packet newly queued for sending sets the manager's wake event (+1648), so a waiting network
// thread flushes it at once; one that already waits in a group queues nothing and wakes nobody.
TEST_F(OnlineManagerUpdateTest, AQueuedSendSetsTheWakeEventOnce) {
  constexpr uint32_t kWakeField = kManager + 1648, kHandle = kEntry + 0x100;
  const uint32_t event = vdk::net::NetDll_WSACreateEvent(1);
  ASSERT_NE(event, 0u);
  PlantU32(kWakeField, event);
  const auto set = [&] {
    PlantU32(kHandle, event);
    return vdk::net::NetDll_WSAWaitForMultipleEvents(1, 1, vdk::GuestPtr<vdk::be_u32>(kHandle), 0,
                                                     0, 0) == vdk::net::kWsaWaitEvent0;
  };
  PlantU8(kManager + kFlushAtOnce, 0);  // no flush at once: the packet stays queued
  const uint32_t packet = MakePacket(0, "wake");
  EXPECT_FALSE(set());
  EXPECT_EQ(Send(packet), 1u);
  EXPECT_TRUE(set());
  vdk::net::NetDll_WSAResetEvent(1, event);
  EXPECT_EQ(Send(packet), 1u);  // waits already
  EXPECT_FALSE(set());
  cm::CloseNetworkThreadWakeEvent(kManager);
  EXPECT_EQ(ReadU32(kWakeField), 0u);
}

}  // namespace

// Every flush attempt counts once in the flush meter, whether it builds a datagram, drops a packet
// without a socket or stops at a socket still holding a datagram; a built datagram also counts its
// (size + 28) x 8 bits and one datagram in the manager's traffic meters, at the attempt's reading.
TEST_F(OnlineManagerUpdateTest, EachFlushAttemptCountsOnceAndEachDatagramItsBitsAndOneDatagram) {
  constexpr uint32_t kSentBits = 16, kSentDatagrams = 16 + 2 * 112;
  const uint32_t socket = AddSocket(kKey);
  AddStream(0, 2, 5);
  Send(MakePacket(0, "lost", 0x0A000001, 1), 99);  // no socket has key 99
  Send(MakePacket(1, "kept"));
  cm::FrameworkUpdate(kManager);
  EXPECT_EQ(Meter(kFlushMeter), 2u);
  const uint32_t datagram = ReadU32(socket + kReceiveBuffer);
  ASSERT_NE(datagram, 0u);
  // One Data packet: 11 header bytes (with its fragment byte), 4 payload bytes, the check byte.
  constexpr uint32_t size = 11 + 4 + 1;
  EXPECT_EQ(Meter(kSentBits), (size + 28) * 8);
  EXPECT_EQ(Meter(kSentDatagrams), 1u);
  // The socket still holds that datagram: the next attempt stops there, counted, nothing sent.
  Send(MakePacket(2, "held"));
  cm::FrameworkUpdate(kManager);
  EXPECT_EQ(Meter(kFlushMeter), 3u);
  EXPECT_EQ(Meter(kSentBits), (size + 28) * 8);
  EXPECT_EQ(Meter(kSentDatagrams), 1u);
  EXPECT_EQ(Groups(kPending), 1u);
  fn::RefCountedReleaseCall(datagram);
}
