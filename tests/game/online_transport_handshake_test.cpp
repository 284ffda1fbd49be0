// Two transport streams talking through a loopback double of the manager's packet send (each
// sent packet becomes a received packet of the other stream, its source the sender's address):
// the stateless Syn echo, the Connect, the session ids and both sides established; then reliable
// messages across the 16-bit wrap with loss, duplication and reordering on the way, delivered
// once each and in order (what the host model of in-order delivery expects: the sent order).
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection/connection_data_send.h"
#include "online/connection_manager/connection/connection_send.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kStreamA = 0x82600000, kStreamB = 0x82600080;  // stream bytes 1 and 2
constexpr uint32_t kAddresses = 0x82600100;
constexpr uint32_t kTexts = 0x82601000;
constexpr uint32_t kResult = 0x82602000;
constexpr uint32_t kScratch = 0x82602100;
constexpr uint32_t kCompletion = 0x82602200;  // the connects' completion object (a call context)
constexpr uint32_t kManager = 0x82610000;  // a manager record of which the send reads the size
// The two ends: 10.0.0.1:1000 (A) and 10.0.0.2:2000 (B).
constexpr uint32_t kIpA = 0x0A000001, kIpB = 0x0A000002;
constexpr uint16_t kPortA = 1000, kPortB = 2000;
// Connection fields: state +136, remote signature +188, remote session +192, local session +193.
constexpr uint32_t kState = 136, kRemoteSignature = 188, kRemoteSession = 192,
                   kLocalSession = 193;
// Packet fields as the codec reads them.
constexpr uint32_t kSourceByte = 16, kTypeFlags = 18, kSession = 19, kSignature = 20,
                   kSequence = 24, kHandshake = 28, kFragment = 32, kPayload = 36, kBlock = 40,
                   kStamp = 168;

struct InFlight {
  uint32_t stream;  // the receiving stream
  uint32_t peer;    // the sender's stream byte
  uint32_t packet;  // the received copy (one reference)
};

class OnlineTransportHandshakeTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    Commit(kManager, 0x1000);
    PlantU32(kManager + 4, 1000);  // the network host part's maximum datagram size
    tavo::online::connections::ConstructCallContext(kCompletion);
    cm::ConstructTransportStream(kStreamA, kManager, 2, 1, 0);
    cm::ConstructTransportStream(kStreamB, kManager, 2, 2, 0);
    RegisterDouble(cm::kSendTransportPacketEntry,
                   [this](uint32_t, uint32_t, uint32_t type, uint32_t byte, uint32_t peer,
                          uint32_t packet, uint32_t) {
                     ++sent_;
                     if (drop_ && drop_(packet)) return 1u;
                     Carry(type, byte, peer, packet);
                     return 1u;
                   });
    RegisterDouble(cm::kDeliverTransportDataEntry, [this](uint32_t, uint32_t packet, uint64_t) {
      const uint32_t payload = ReadU32(packet + kPayload);
      delivered_.push_back(payload != 0 ? ReadU32(ReadU32(payload + 8)) : 0);
    });
  }
  void TearDown() override {
    for (const InFlight& f : wire_) fn::RefCountedReleaseCall(f.packet);
    cm::DestroyConnectionTable(kStreamA);
    cm::DestroyConnectionTable(kStreamB);
    for (uint32_t i = 0; i < made_; ++i) cm::DestroyEndpointAddress(kAddresses + 0x80 * i);
    OnlineTest::TearDown();
  }
  uint32_t MakeAddress(const std::string& text) {
    const uint32_t at = kTexts + 0x40 * made_;
    PlantString(at, text);
    const uint32_t address = kAddresses + 0x80 * made_++;
    cm::ConstructEndpointAddressFromText(address, at);
    return address;
  }
  // The packet as the other stream receives it: its header fields, payload and the sender's
  // address as its source.
  void Carry(uint32_t type, uint32_t byte, uint32_t peer, uint32_t packet) {
    const bool from_a = byte == 1;
    const uint32_t copy = cr::FrameworkAllocate(240, cr::AllocationCategory::kObject);
    cr::NetPacketInit(copy, 0, ReadU8(packet + kTypeFlags) & 7, ReadU8(packet + kTypeFlags) & 0xF8,
                      ReadU32(packet + kPayload));
    PlantU8(copy + kSourceByte, static_cast<uint8_t>(type << 4 | byte));
    PlantU8(copy + kSession, ReadU8(packet + kSession));
    PlantU32(copy + kSignature, ReadU32(packet + kSignature));
    PlantU16(copy + kSequence, ReadU16(packet + kSequence));
    PlantU32(copy + kHandshake, ReadU32(packet + kHandshake));
    PlantU8(copy + kFragment, ReadU8(packet + kFragment));
    PlantU16(copy + kBlock, 2);
    PlantU16(copy + kBlock + 2, from_a ? kPortA : kPortB);
    PlantU32(copy + kBlock + 4, from_a ? kIpA : kIpB);
    PlantU64(copy + kStamp, tavo::online::strings::CurrentTime());
    EXPECT_EQ(peer, from_a ? 2u : 1u);
    wire_.push_back({from_a ? kStreamB : kStreamA, byte, copy});
  }
  // Delivers what is on the wire (and what the deliveries send) until nothing is left, in an
  // order `shuffle` may change.
  void Pump(std::mt19937* shuffle = nullptr) {
    for (int guard = 0; guard < 100000 && !wire_.empty(); ++guard) {
      size_t pick = 0;
      if (shuffle != nullptr) pick = (*shuffle)() % std::min<size_t>(wire_.size(), 4);
      const InFlight f = wire_[pick];
      wire_.erase(wire_.begin() + static_cast<std::ptrdiff_t>(pick));
      cm::HandleStreamPacket(f.stream, 5, f.peer, f.packet);
    }
    EXPECT_TRUE(wire_.empty());
  }
  uint32_t Message(uint32_t word) {
    const uint32_t b = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(b, 16);
    PlantU32(kScratch, word);
    so::PooledBufferWrite(b, kScratch, 4, 0);
    return b;
  }
  // A connects to B; returns A's connection.
  uint32_t Connect() {
    const uint32_t a = cm::OpenConnection(
        kStreamA, MakeAddress("udp://address=10.0.0.2;port=2000;stream=2"), 5);
    EXPECT_NE(a, 0u);
    cm::ConnectTransportConnection(kResult, a, 0, 0, kCompletion, 0, 5000);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u);
    Pump();
    return a;
  }

  uint32_t made_ = 0;
  uint32_t sent_ = 0;
  std::deque<InFlight> wire_;
  std::function<bool(uint32_t)> drop_;
  std::vector<uint32_t> delivered_;
};

TEST_F(OnlineTransportHandshakeTest, TwoStreamsConnectThroughTheHandshake) {
  const uint32_t a = Connect();
  ASSERT_EQ(cm::CountStreamConnections(kStreamB), 1u);
  const uint32_t b = ReadU32(ReadU32(kStreamB + 36));  // the first of B's table
  EXPECT_EQ(ReadU32(a + kState), 2u);
  EXPECT_EQ(ReadU32(b + kState), 2u);
  // Each side knows the other's session id and signs with its own address as the other sees it.
  EXPECT_EQ(ReadU8(a + kRemoteSession), ReadU8(b + kLocalSession));
  EXPECT_EQ(ReadU8(b + kRemoteSession), ReadU8(a + kLocalSession));
  EXPECT_EQ(ReadU32(a + kRemoteSignature), kIpA | uint32_t{kPortA} << 16);
  EXPECT_EQ(ReadU32(b + kRemoteSignature), kIpB | uint32_t{kPortB} << 16);
  // Syn, Syn+Ack, Connect, Connect+Ack.
  EXPECT_EQ(sent_, 4u);
}

TEST_F(OnlineTransportHandshakeTest, ReliableMessagesArriveOnceAndInOrderThroughLossAndReordering) {
  const uint32_t a = Connect();
  const uint32_t b = ReadU32(ReadU32(kStreamB + 36));
  // Both ends moved to just before the 16-bit wrap: A's send window (next number +10, send
  // cursor +12, oldest +14) and B's receive window (next expected +8).
  const uint32_t send = ReadU32(a + 112);
  ASSERT_EQ(ReadU16(send + 10), ReadU16(send + 14));  // nothing outstanding
  for (const uint32_t field : {10u, 12u, 14u}) PlantU16(send + field, 65520);
  PlantU16(ReadU32(b + 108) + 8, 65520);
  uint32_t lost = 0, doubled = 0;
  std::mt19937 random(70);
  // A third of A's first sends of each Data packet are lost; every packet may be duplicated.
  std::vector<uint32_t> seen_sequences;
  drop_ = [&](uint32_t packet) {
    if ((ReadU8(packet + kTypeFlags) & 7) != 2 || (ReadU8(packet + kTypeFlags) & 0x08) != 0)
      return false;
    const uint16_t sequence = ReadU16(packet + kSequence);
    const bool first = std::find(seen_sequences.begin(), seen_sequences.end(), sequence) ==
                       seen_sequences.end();
    seen_sequences.push_back(sequence);
    if (first && random() % 3 == 0) {
      ++lost;
      return true;
    }
    if (random() % 4 == 0) {  // a duplicate on the wire
      ++doubled;
      Carry(2, 1, 2, packet);
    }
    return false;
  };
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 40; ++i) {
    const uint32_t m = Message(0xC0DE0000 + i);
    cm::SendConnectionData(kResult, a, m, cm::kSendReliable);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u) << i;
    fn::RefCountedReleaseCall(m);
    expected.push_back(0xC0DE0000 + i);
    Pump(&random);
    // What was lost goes again: every outstanding packet is sent once more.
    for (int round = 0; round < 8; ++round) {
      const uint32_t window = ReadU32(a + 112);
      for (uint16_t s = 65500; s != 100; ++s) {
        PlantU16(kScratch + 8, s);
        const uint32_t p = tavo::online::connections::FindInWindow(window, kScratch + 8);
        if (p != 0) cm::TransmitReliablePacket(a, p);
      }
      Pump(&random);
    }
  }
  EXPECT_EQ(delivered_, expected);
  EXPECT_GT(lost, 5u);
  EXPECT_GT(doubled, 5u);
  EXPECT_EQ(ReadU16(ReadU32(b + 108) + 8), static_cast<uint16_t>(65520 + 40));  // past the wrap
}

}  // namespace
