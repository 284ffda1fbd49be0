// A transport stream's receive side and a connection's packet handling: the stateless answer to a
// probe, the signature check, incoming connections (accepted, refused, bounded), the handshake
// seen from both sides, session ids, acknowledgements, unreliable loss counting, reliable
// in-order delivery (across the 16-bit wrap with loss, duplication and reordering, against a host
// model), the receive window's bound, the round-trip sample of a Ping answer and the peer's
// disconnect. The connection's send, acknowledgement and termination and the manager's packet
// send are doubles at their entries.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connection_manager/connection/connection_packet_handling.h"
#include "online/connection_manager/connection/connection_queries.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kStream = 0x82600000;
constexpr uint32_t kAddresses = 0x82600100;  // address records, 0x80 apart
constexpr uint32_t kListener = 0x82600800;
constexpr uint32_t kTexts = 0x82601000;
constexpr uint32_t kScratch = 0x82602000;
constexpr uint32_t kPeerBlock = 0x82602100;  // the peer's socket-address block

// Packet fields: source byte +16, type and flags +18, session id +19, signature +20, sequence
// +24, handshake signature +28, fragment +32, payload +36, source block +40 (family, port,
// IPv4), time stamp +168, drop marker +184, give-up deadline +208, owner +216.
constexpr uint32_t kTypeFlags = 18, kSession = 19, kSignature = 20, kSequence = 24,
                   kHandshake = 28, kFragment = 32, kPayloadField = 36, kBlock = 40,
                   kStamp = 168, kDrop = 184, kGiveUp = 208, kOwner = 216;
// Connection fields.
constexpr uint32_t kListenerField = 84, kReceiveWindow = 108, kPingField = 116, kSyn = 120,
                   kSynAcked = 124, kState = 136, kPeerFlag = 141, kSmoothed = 148,
                   kVariance = 152, kLastSample = 156, kUnreliableExpected = 178,
                   kRemoteSignature = 188, kRemoteSession = 192, kConnectResponse = 196,
                   kConnectPayload = 200;
// Meter totals: the statistics block at +216, 112 bytes a meter, the total at +72.
constexpr uint32_t kLostTotal = 216 + 4 * 112 + 72;
// The receive window's next expected id +8, refused count +12.
constexpr uint32_t kNextExpected = 8, kRefused = 12;

// The peer 10.0.0.2 port 9, peer stream byte 1, and its signature (address | port << 16).
constexpr uint32_t kPeerIp = 0x0A000002;
constexpr uint16_t kPeerPort = 9;
constexpr uint32_t kPeerSignature = 0x0A000002 | (9u << 16);
constexpr uint8_t kPeerStream = 1;

constexpr uint8_t kSynType = 0, kConnect = 1, kData = 2, kDisconnect = 3, kPing = 4,
                  kUnconnected = 5;
constexpr uint8_t kAck = 0x08, kReliable = 0x10, kNeedAck = 0x20;

constexpr uint32_t kAcceptAddress = MethodRun(50, MethodGroup::kCipherAndStateMachines).Address(62);
constexpr uint32_t kPeerGoneAddress = MethodRun(50, MethodGroup::kCipherAndStateMachines).Address(61);
constexpr std::array<uint32_t, 4> kListenerSlots{0, kAcceptAddress, 0, kPeerGoneAddress};
constinit const fn::FrameworkClass kListenerClass{"ListenerDouble", kListenerSlots};

// What a double saw of a packet.
struct Seen {
  uint8_t type_flags;
  uint16_t sequence;
  uint8_t fragment;
  uint32_t handshake;
  uint32_t payload;
  uint64_t give_up;
};

class OnlineStreamPacketsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    cm::ConstructTransportStream(kStream, 0, 2, 3, bound_);
    RegisterDouble(cm::kSendTransportPacketEntry,
                   [this](uint32_t, uint32_t key, uint32_t, uint32_t, uint32_t peer,
                          uint32_t packet, uint32_t) {
                     stream_sent_.push_back(Look(packet));
                     stream_sent_blocks_.push_back(ReadU32(packet + kBlock + 4));
                     EXPECT_EQ(key, 5u);
                     EXPECT_EQ(peer, kPeerStream);
                     return 1u;
                   });
    RegisterDouble(cm::kHandleUnconnectedPacketEntry,
                   [this](uint32_t, uint32_t, uint32_t payload) { unconnected_.push_back(payload); });
    RegisterDouble(cm::kSendConnectionPacketEntry, [this](uint32_t, uint32_t packet) {
      sent_.push_back(Look(packet));
      return 1u;
    });
    RegisterDouble(cm::kHandleTransportAckEntry,
                   [this](uint32_t, uint32_t packet) { acks_.push_back(Look(packet)); });
    RegisterDouble(cm::kTerminateConnectionEntry,
                   [this](uint32_t, uint32_t reason) { terminations_.push_back(reason); });
    RegisterDouble(cm::kDeliverTransportDataEntry, [this](uint32_t, uint32_t packet, uint64_t) {
      delivered_.push_back(ReadU16(packet + kSequence));
    });
  }
  void TearDown() override {
    cm::DestroyConnectionTable(kStream);
    for (uint32_t i = 0; i < made_; ++i) cm::DestroyEndpointAddress(Address(i));
    OnlineTest::TearDown();
  }

  Seen Look(uint32_t packet) {
    return {ReadU8(packet + kTypeFlags), ReadU16(packet + kSequence), ReadU8(packet + kFragment),
            ReadU32(packet + kHandshake), ReadU32(packet + kPayloadField), ReadU64(packet + kGiveUp)};
  }
  static uint32_t Address(uint32_t i) { return kAddresses + 0x80 * i; }
  uint32_t MakeAddress(const std::string& text) {
    const uint32_t at = kTexts + 0x40 * made_;
    PlantString(at, text);
    cm::ConstructEndpointAddressFromText(Address(made_), at);
    return Address(made_++);
  }
  // The connection of the peer 10.0.0.2:9, stream byte 1, in `state`.
  uint32_t Peer(uint32_t state) {
    const uint32_t c = cm::FindOrCreateConnection(
        kStream, MakeAddress("udp://address=10.0.0.2;port=9;stream=1"), 5);
    EXPECT_NE(c, 0u);
    PlantU32(c + kState, state);
    return c;
  }
  // A packet from `ip`:9 (one reference, the caller's), signed right for that source.
  uint32_t MakePacket(uint8_t type_flags, uint16_t sequence, uint8_t session = 0x44,
                      uint32_t ip = kPeerIp, uint32_t payload = 0) {
    const uint32_t p = cr::FrameworkAllocate(240, cr::AllocationCategory::kObject);
    cr::NetPacketInit(p, 0, type_flags & 7, type_flags & 0xF8, payload);
    PlantU8(p + kSession, session);
    PlantU32(p + kSignature, ip | (uint32_t{kPeerPort} << 16));
    PlantU16(p + kSequence, sequence);
    PlantU16(p + kBlock, 2);
    PlantU16(p + kBlock + 2, kPeerPort);
    PlantU32(p + kBlock + 4, ip);
    PlantU64(p + kStamp, 1000);
    return p;
  }
  // The stream's receive entry on a packet it takes over.
  void Receive(uint32_t packet) { EXPECT_EQ(cm::HandleStreamPacket(kStream, 5, kPeerStream, packet), 1u); }
  // The connection's handler on a packet the test keeps, then let go.
  void Handle(uint32_t c, uint32_t packet) {
    cm::HandleConnectionPacket(c, packet);
    fn::RefCountedReleaseCall(packet);
  }
  uint32_t MakeBuffer(const std::vector<uint8_t>& bytes) {
    namespace so = tavo::online::shared_objects;
    const uint32_t b = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(b, 32);
    for (size_t i = 0; i < bytes.size(); ++i) PlantU8(kScratch + static_cast<uint32_t>(i), bytes[i]);
    if (!bytes.empty()) so::PooledBufferWrite(b, kScratch, static_cast<uint32_t>(bytes.size()), 0);
    return b;
  }
  // The connection's receive window and its next expected id.
  void ExpectNext(uint32_t c, uint16_t next) {
    EXPECT_EQ(ReadU16(ReadU32(c + kReceiveWindow) + kNextExpected), next);
  }
  void SetNext(uint32_t c, uint16_t next) { PlantU16(ReadU32(c + kReceiveWindow) + kNextExpected, next); }

  uint32_t bound_ = 0;
  uint32_t made_ = 0;
  std::vector<Seen> stream_sent_, sent_, acks_;
  std::vector<uint32_t> stream_sent_blocks_, unconnected_, terminations_;
  std::vector<uint16_t> delivered_;
};

TEST_F(OnlineStreamPacketsTest, AProbeIsAnsweredWithoutState) {
  for (int round = 0; round < 2; ++round) Receive(MakePacket(kSynType, 77, 0, 0x0A000007));
  ASSERT_EQ(stream_sent_.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(stream_sent_[i].type_flags, kSynType | kAck);
    EXPECT_EQ(stream_sent_[i].sequence, 77);
    EXPECT_EQ(stream_sent_[i].handshake, 0x0A000007u | (9u << 16));
    EXPECT_EQ(stream_sent_blocks_[i], 0x0A000007u);  // back to the prober
  }
  EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
  // The signature rule: address | port << 16, so a port reaches into the address's high half.
  PlantU16(kScratch + 2, 0x0001);
  PlantU32(kScratch + 4, 0x00000000);
  EXPECT_EQ(cm::AddressSignature(kScratch), 0x00010000u);
}

TEST_F(OnlineStreamPacketsTest, SignaturesAndStatesDecideWhatReachesAConnection) {
  const uint32_t c = Peer(2);
  PlantU8(c + kRemoteSession, 0x44);
  // A Data packet signed wrong is dropped although its connection exists.
  uint32_t p = MakePacket(kData | kNeedAck, 1);
  PlantU32(p + kSignature, 0x12345678);
  Receive(p);
  EXPECT_TRUE(sent_.empty());
  // A set drop marker drops it too.
  p = MakePacket(kData | kNeedAck, 1);
  PlantU32(p + kDrop, 1);
  Receive(p);
  EXPECT_TRUE(sent_.empty());
  // A Connect request signed wrong creates nothing.
  p = MakePacket(kConnect | kReliable | kNeedAck, 1, 0x44, 0x0A000009);
  PlantU32(p + kSignature, 0);
  Receive(p);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 1u);
  // An Unconnected packet is handled whatever its signature.
  const uint32_t payload = MakeBuffer({1, 2});
  p = MakePacket(kUnconnected, 0, 0, kPeerIp, payload);
  PlantU32(p + kSignature, 0);
  Receive(p);
  ASSERT_EQ(unconnected_.size(), 1u);
  EXPECT_EQ(unconnected_[0], payload);
  fn::RefCountedReleaseCall(payload);
  // Right signature, established: acknowledged at once.
  Receive(MakePacket(kData | kNeedAck, 1));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type_flags, kData | kAck);
  // Closing (3), faulted (6): only a Disconnect goes through; dead (4): nothing.
  struct Case {
    uint32_t state;
    uint8_t type;
    bool reaches;
  };
  const Case cases[] = {{3, kData, false}, {3, kDisconnect, true}, {6, kPing, false},
                        {6, kDisconnect, true}, {4, kDisconnect, false}, {5, kData, true}};
  for (const Case& k : cases) {
    sent_.clear();
    PlantU32(c + kState, k.state);
    Receive(MakePacket(k.type | kAck | kNeedAck, 9));
    EXPECT_EQ(sent_.size(), k.reaches ? 1u : 0u) << k.state << " " << int{k.type};
  }
}

TEST_F(OnlineStreamPacketsTest, AnAcceptedConnectEstablishesTheAcceptingSide) {
  const uint32_t payload = MakeBuffer({0xAB, 0xCD});
  Receive(MakePacket(kConnect | kReliable | kNeedAck, 1, 0x5A, kPeerIp, payload));
  ASSERT_EQ(cm::CountStreamConnections(kStream), 1u);
  PlantU16(kPeerBlock, 2);
  PlantU16(kPeerBlock + 2, kPeerPort);
  PlantU32(kPeerBlock + 4, kPeerIp);
  const uint32_t c = cm::FindStreamConnection(kStream, kPeerBlock, kPeerStream);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(ReadU8(c + kRemoteSession), 0x5A);
  EXPECT_EQ(ReadU32(c + kRemoteSignature), 0u);  // the request's handshake signature (0 here)
  EXPECT_EQ(ReadU32(c + kState), 2u);
  EXPECT_NE(ReadU32(c + kPingField), 0u);  // keep-alive started
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type_flags, kConnect | kAck);
  EXPECT_EQ(sent_[0].sequence, 1);
  EXPECT_EQ(sent_[0].payload, payload);  // the payload echoed
  ExpectNext(c, 2);                       // the reliable Connect consumed
  EXPECT_TRUE(delivered_.empty());
  fn::RefCountedReleaseCall(payload);
}

TEST_F(OnlineStreamPacketsTest, ARefusedConnectionGetsNothing) {
  PlantU32(kListener, kListenerClass.Table());
  PlantU32(kStream + 16, kListener);
  uint32_t asked = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      kAcceptAddress, [&](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
        ++asked;
        return 0u;
      });
  Receive(MakePacket(kConnect | kReliable | kNeedAck, 1));
  EXPECT_EQ(asked, 1u);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(stream_sent_.empty());
}

class OnlineStreamBoundTest : public OnlineStreamPacketsTest {
 protected:
  OnlineStreamBoundTest() { bound_ = 2; }
};

TEST_F(OnlineStreamBoundTest, ConnectRequestsBeyondTheStreamsBoundAreRefused) {
  for (uint32_t i = 0; i < 5; ++i) {
    Receive(MakePacket(kConnect | kReliable | kNeedAck, 1, 0x10, 0x0A000010 + i));
  }
  EXPECT_EQ(cm::CountStreamConnections(kStream), 2u);
  EXPECT_EQ(sent_.size(), 2u);  // only the two accepted requests are answered
}

TEST_F(OnlineStreamPacketsTest, TheOpeningSideCompletesTheHandshake) {
  const uint32_t c = Peer(1);
  const uint32_t syn = ReadU32(c + kSyn);
  ASSERT_NE(syn, 0u);
  PlantU64(syn + kGiveUp, 123456);
  const uint32_t request = MakeBuffer({7});
  PlantU32(c + kConnectPayload, request);
  const uint32_t response = MakeBuffer({});
  PlantU32(c + kConnectResponse, response);
  // The Syn's answer: its handshake signature becomes ours; a Connect under the Syn's deadline.
  uint32_t p = MakePacket(kSynType | kAck, 0);
  PlantU32(p + kHandshake, 0xC0A80001);
  Receive(p);
  EXPECT_EQ(ReadU32(c + kRemoteSignature), 0xC0A80001u);
  EXPECT_EQ(ReadU8(c + kSynAcked), 1);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].type_flags, kConnect | kReliable | kNeedAck);
  EXPECT_EQ(sent_[0].handshake, kPeerSignature);
  EXPECT_EQ(sent_[0].payload, request);
  EXPECT_EQ(sent_[0].give_up, 123456u);
  // A second answer sends no second Connect.
  Receive(MakePacket(kSynType | kAck, 0));
  EXPECT_EQ(sent_.size(), 1u);
  // Data before the peer's session id is known: ignored, not even acknowledged.
  Receive(MakePacket(kData | kNeedAck, 4));
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(delivered_.empty());
  // The Connect's answer: established, the session id learned, the payload stored.
  const uint32_t echo = MakeBuffer({1, 2, 3});
  Receive(MakePacket(kConnect | kAck, 1, 0x66, kPeerIp, echo));
  EXPECT_EQ(ReadU32(c + kState), 2u);
  EXPECT_EQ(ReadU8(c + kRemoteSession), 0x66);
  EXPECT_EQ(acks_.size(), 1u);
  EXPECT_EQ(ReadU32(c + kConnectResponse), 0u);
  EXPECT_EQ(tavo::online::foundation::PooledBufferSize(response), 3u);
  // Another session id: ignored; a Connect request under it terminates (reason 0).
  Receive(MakePacket(kData | kNeedAck, 5, 0x67));
  EXPECT_EQ(sent_.size(), 1u);
  Receive(MakePacket(kConnect | kReliable | kNeedAck, 1, 0x67));
  EXPECT_EQ(terminations_, std::vector<uint32_t>{0});
  for (uint32_t b : {request, response, echo}) fn::RefCountedReleaseCall(b);
}

TEST_F(OnlineStreamPacketsTest, UnreliableLossIsCountedAndLatePacketsStillDelivered) {
  const uint32_t c = Peer(2);
  PlantU8(c + kRemoteSession, 0x44);
  struct Step {
    uint16_t sequence;
    uint32_t lost_total;  // the meter's running total (mod 2^32)
    uint16_t expected_after;
  };
  PlantU16(c + kUnreliableExpected, 65535);
  const Step steps[] = {{65535, 0, 0}, {0, 0, 1}, {10, 9, 11}, {14, 12, 15}, {12, 11, 15}};
  for (const Step& s : steps) {
    Handle(c, MakePacket(kData, s.sequence));
    EXPECT_EQ(ReadU32(c + kLostTotal), s.lost_total) << s.sequence;
    EXPECT_EQ(ReadU16(c + kUnreliableExpected), s.expected_after) << s.sequence;
  }
  EXPECT_EQ(delivered_, (std::vector<uint16_t>{65535, 0, 10, 14, 12}));
}

TEST_F(OnlineStreamPacketsTest, ReliableDataIsDeliveredInOrderOnce) {
  const uint32_t c = Peer(2);
  PlantU8(c + kRemoteSession, 0x44);
  SetNext(c, 5);
  Handle(c, MakePacket(kData | kReliable | kNeedAck, 5));
  EXPECT_EQ(delivered_, std::vector<uint16_t>{5});
  Handle(c, MakePacket(kData | kReliable | kNeedAck, 7));
  EXPECT_EQ(delivered_.size(), 1u);
  Handle(c, MakePacket(kData | kReliable | kNeedAck, 6));
  EXPECT_EQ(delivered_, (std::vector<uint16_t>{5, 6, 7}));
  // A duplicate is acknowledged again, not delivered again.
  Handle(c, MakePacket(kData | kReliable | kNeedAck, 6));
  EXPECT_EQ(delivered_.size(), 3u);
  ASSERT_EQ(sent_.size(), 4u);
  EXPECT_EQ(sent_[3].sequence, 6);
  EXPECT_EQ(sent_[3].type_flags, kData | kAck);
}

// The reliable channel from 65,436 across the wrap: 200 packets, each sent one to three times,
// some first copies lost, the copies shuffled within a span of 24, against a host model of
// in-order delivery: every packet once, in sequence order.
TEST_F(OnlineStreamPacketsTest, ReliableDataCrossesTheWrapThroughLossDuplicationAndReordering) {
  const uint32_t c = Peer(2);
  PlantU8(c + kRemoteSession, 0x44);
  constexpr uint16_t kFirst = 65436;
  constexpr uint32_t kCount = 200;
  SetNext(c, kFirst);
  std::mt19937 random(69);
  std::vector<std::pair<uint32_t, uint16_t>> schedule;  // (position, sequence)
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint32_t copies = 1 + random() % 3;
    const bool first_lost = random() % 4 == 0;
    for (uint32_t k = 0; k < copies + (first_lost ? 1 : 0); ++k) {
      if (first_lost && k == 0) continue;
      schedule.emplace_back(i + random() % 24, static_cast<uint16_t>(kFirst + i));
    }
  }
  std::stable_sort(schedule.begin(), schedule.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The host model: a set of what arrived ahead, the next expected, the delivered order.
  std::vector<uint16_t> model;
  std::vector<bool> held(kCount, false);
  uint32_t next = 0;
  for (const auto& [position, sequence] : schedule) {
    const uint32_t index = static_cast<uint16_t>(sequence - kFirst);
    if (index >= next) held[index] = true;
    while (next < kCount && held[next]) model.push_back(static_cast<uint16_t>(kFirst + next++));
    Handle(c, MakePacket(kData | kReliable | kNeedAck, sequence));
  }
  ASSERT_EQ(model.size(), kCount);
  EXPECT_EQ(delivered_, model);
  ExpectNext(c, static_cast<uint16_t>(kFirst + kCount));
  EXPECT_EQ(sent_.size(), schedule.size());  // every copy acknowledged
}

TEST_F(OnlineStreamPacketsTest, TheReceiveWindowKeepsAtMostItsBoundAhead) {
  const uint32_t c = Peer(2);
  PlantU8(c + kRemoteSession, 0x44);
  SetNext(c, 100);
  for (uint16_t s = 101; s <= 700; ++s) Handle(c, MakePacket(kData | kReliable, s));
  EXPECT_EQ(ReadU32(ReadU32(c + kReceiveWindow) + kRefused), 600u - 512u);
  EXPECT_TRUE(delivered_.empty());
  Handle(c, MakePacket(kData | kReliable, 100));
  ASSERT_EQ(delivered_.size(), 513u);
  EXPECT_EQ(delivered_.back(), 612);
  ExpectNext(c, 613);
}

TEST_F(OnlineStreamPacketsTest, APingAnswerSamplesTheRoundTrip) {
  const uint32_t c = Peer(2);
  PlantU8(c + kRemoteSession, 0x44);
  const uint32_t ping = MakePacket(kPing | kNeedAck, 3);
  PlantU64(ping + kStamp, 5000);
  PlantU32(c + kPingField, ping);  // the connection's reference
  // Another sequence id: unchanged.
  uint32_t answer = MakePacket(kPing | kAck, 4);
  PlantU64(answer + kStamp, 5030);
  Handle(c, answer);
  EXPECT_EQ(ReadU32(c + kSmoothed), 2000u);
  // 30 ms against 250: err -220, smoothed 2000 -> 1780, variance 0 -> 220.
  answer = MakePacket(kPing | kAck, 3);
  PlantU64(answer + kStamp, 5030);
  Handle(c, answer);
  EXPECT_EQ(ReadU32(c + kSmoothed), 1780u);
  EXPECT_EQ(ReadU32(c + kLastSample), 30u);
  EXPECT_EQ(ReadU32(c + kVariance), 220u);
  EXPECT_EQ(cm::GetConnectionRoundTrip(c), 222u);
}

TEST_F(OnlineStreamPacketsTest, APeersDisconnectEndsTheConnection) {
  PlantU32(kListener, kListenerClass.Table());
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t, uint32_t)>(kPeerGoneAddress,
                                           [&](uint32_t, uint32_t c) { told.push_back(c); });
  struct Case {
    uint32_t stream_type;
    uint32_t state;
    std::vector<uint8_t> flag;
    uint8_t peer_flag;
    bool told;
    uint32_t connections_after;
  };
  const Case cases[] = {
      {2, 0, {1}, 0, false, 0},  // idle: removed, no notice
      {1, 3, {1}, 1, false, 0},  // stream type 1, flag bit 0: peer flag, 3 -> 0, removed
      {1, 3, {}, 0, false, 1},   // no flag byte: still closing, stays
      {2, 5, {}, 0, true, 1},    // active: the listener told; active connections stay
  };
  for (const Case& k : cases) {
    PlantU32(kStream + 4, k.stream_type);
    const uint32_t c = Peer(k.state);
    PlantU8(c + kRemoteSession, 0x44);
    PlantU32(c + kListenerField, kListener);
    told.clear();
    const uint32_t payload = MakeBuffer(k.flag);
    Handle(c, MakePacket(kDisconnect | kReliable | kNeedAck, 1, 0x44, kPeerIp, payload));
    fn::RefCountedReleaseCall(payload);
    EXPECT_EQ(cm::CountStreamConnections(kStream), k.connections_after) << k.state;
    EXPECT_EQ(told.size(), k.told ? 1u : 0u) << k.state;
    if (k.connections_after != 0) {
      EXPECT_EQ(ReadU8(c + kPeerFlag), k.peer_flag);
      PlantU32(c + kState, 0);
      PlantU32(c + kListenerField, 0);
      cm::RemoveStreamConnection(kStream, c);
    }
  }
}

// Data the peer sent before its Disconnect reaches the user before the close notice, also when
// the Disconnect fills the gap in front of it.
TEST_F(OnlineStreamPacketsTest, DataBeforeAPeersDisconnectIsDeliveredFirst) {
  PlantU32(kListener, kListenerClass.Table());
  std::vector<std::string> events;
  RegisterDouble<void(uint32_t, uint32_t)>(kPeerGoneAddress,
                                           [&](uint32_t, uint32_t) { events.push_back("closed"); });
  RegisterDouble(cm::kDeliverTransportDataEntry, [&](uint32_t, uint32_t packet, uint64_t) {
    events.push_back("data " + std::to_string(ReadU16(packet + kSequence)));
  });
  const uint32_t c = Peer(5);  // active: it stays in the table
  PlantU8(c + kRemoteSession, 0x44);
  PlantU32(c + kListenerField, kListener);
  Handle(c, MakePacket(kData | kReliable, 2));
  EXPECT_TRUE(events.empty());
  Handle(c, MakePacket(kDisconnect | kReliable | kNeedAck, 1));
  EXPECT_EQ(events, (std::vector<std::string>{"data 2", "closed"}));
  PlantU32(c + kState, 0);
  PlantU32(c + kListenerField, 0);
}

}  // namespace
