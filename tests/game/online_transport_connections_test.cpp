// The transport's connection record and a stream's connection table: construction from the
// stream type's settings, the Syn packet, session ids, find-or-create by (socket address, peer
// stream byte), users of open and close, the table's bound and incoming connections with and
// without a listener.
#include <array>
#include <cstdint>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace fn = tavo::online::foundation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kStream = 0x82600000;  // 52-byte stream
constexpr uint32_t kAddresses = 0x82600100;  // 76-byte address records, 0x80 apart
constexpr uint32_t kListener = 0x82600800;
constexpr uint32_t kBlock = 0x82600900;   // a 32-byte socket-address block
constexpr uint32_t kPayload = 0x82600A00; // a 20-byte buffer view
constexpr uint32_t kTexts = 0x82601000;

// Stream fields: class, type, manager, stream byte +12, socket key +14, listener +16.
constexpr uint32_t kStreamType = 4, kStreamKey = 14, kStreamListener = 16;
// Connection fields.
constexpr uint32_t kOwner = 4, kUsers = 100, kSocketKey = 104, kReceiveWindow = 108,
                   kSendWindow = 112, kSyn = 120, kInactivity = 128, kKeepAlive = 132,
                   kState = 136, kSmoothed = 148, kVariance = 152, kLastSample = 156,
                   kFlagB = 184, kRemoteSession = 192, kLocalSession = 193;
// Packet fields: type and flags +18, owner connection +216 (the extended packet's).
constexpr uint32_t kPacketTypeFlags = 18;
// Window fields: send window size +8; the receive window's next expected id +8.
constexpr uint32_t kWindowSize = 8, kNextExpected = 8;

constexpr uint32_t kAcceptAddress = MethodRun(50, MethodGroup::kCipherAndStateMachines).Address(63);
constexpr std::array<uint32_t, 2> kListenerSlots{0, kAcceptAddress};
constinit const fn::FrameworkClass kListenerClass{"ListenerDouble", kListenerSlots};

class OnlineTransportConnectionsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kStream, 0);
    PlantU32(kStream + kStreamType, 2);
    cm::InitConnectionTable(kStream, 0);
  }
  void TearDown() override {
    cm::DestroyConnectionTable(kStream);
    for (uint32_t i = 0; i < made_; ++i) cm::DestroyEndpointAddress(Address(i));
    OnlineTest::TearDown();
  }
  static uint32_t Address(uint32_t i) { return kAddresses + 0x80 * i; }
  uint32_t MakeAddress(const std::string& text) {
    const uint32_t at = kTexts + 0x40 * made_;
    PlantString(at, text);
    cm::ConstructEndpointAddressFromText(Address(made_), at);
    return Address(made_++);
  }
  uint32_t made_ = 0;
};

TEST_F(OnlineTransportConnectionsTest, ANewConnectionTakesTheDefaultSettings) {
  const uint32_t c = cm::OpenConnection(kStream, MakeAddress("udp://address=10.0.0.2;port=9"), 7);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(ReadU32(c + kOwner), kStream);
  EXPECT_EQ(ReadU32(c + kUsers), 1u);
  EXPECT_EQ(ReadU16(c + kSocketKey), 7);  // the stream's own key is 0
  EXPECT_EQ(ReadU32(c + kSmoothed), 2000u);
  EXPECT_EQ(ReadU32(c + kVariance), 0u);
  EXPECT_EQ(ReadU32(c + kLastSample), 250u);
  EXPECT_EQ(ReadU32(c + kInactivity), 5000u);
  EXPECT_EQ(ReadU32(c + kKeepAlive), 1000u);
  EXPECT_EQ(ReadU32(c + kState), 0u);
  EXPECT_EQ(ReadU8(c + kFlagB), 1);
  EXPECT_EQ(ReadU8(c + kRemoteSession), 0);
  EXPECT_NE(ReadU8(c + kLocalSession), 0);
  const uint32_t syn = ReadU32(c + kSyn);
  ASSERT_NE(syn, 0u);
  EXPECT_EQ(ReadU8(syn + kPacketTypeFlags), 0x20);  // Syn, NeedAck
  ASSERT_NE(ReadU32(c + kSendWindow), 0u);
  EXPECT_EQ(ReadU16(ReadU32(c + kSendWindow) + kWindowSize), 8);
  ASSERT_NE(ReadU32(c + kReceiveWindow), 0u);
  EXPECT_EQ(ReadU16(ReadU32(c + kReceiveWindow) + kNextExpected), 1);
}

TEST_F(OnlineTransportConnectionsTest, ConnectionsAreKeyedByAddressAndPeerStreamByte) {
  PlantU16(kStream + kStreamKey, 3);
  const uint32_t a = cm::OpenConnection(kStream, MakeAddress("udp://address=10.0.0.2;port=9;stream=1"), 7);
  const uint32_t b = cm::OpenConnection(kStream, MakeAddress("udp://address=10.0.0.2;port=9;stream=1"), 7);
  const uint32_t c = cm::OpenConnection(kStream, MakeAddress("udp://address=10.0.0.2;port=9;stream=2"), 7);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ReadU32(a + kUsers), 2u);
  EXPECT_EQ(ReadU16(a + kSocketKey), 3);  // the stream's own key
  ASSERT_NE(c, 0u);
  EXPECT_NE(c, a);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 2u);
  // Closing keeps a connection that still has a user; the last close removes it.
  cm::CloseConnection(kStream, a);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 2u);
  EXPECT_EQ(ReadU32(a + kUsers), 1u);
  cm::CloseConnection(kStream, a);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 1u);
  // An active connection without users stays.
  PlantU32(c + kState, 2);
  cm::CloseConnection(kStream, c);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 1u);
  // An address that does not parse gives none.
  EXPECT_EQ(cm::OpenConnection(kStream, MakeAddress("nonsense"), 7), 0u);
}

TEST_F(OnlineTransportConnectionsTest, SessionIdsAreNeverZeroAndNotConstant) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    const uint8_t id = cm::NewLocalSessionId();
    ASSERT_NE(id, 0);
    seen.insert(id);
  }
  EXPECT_GT(seen.size(), 100u);
}

TEST_F(OnlineTransportConnectionsTest, TheTableRefusesConnectionsBeyondItsBound) {
  cm::DestroyConnectionTable(kStream);
  cm::InitConnectionTable(kStream, 3);
  std::array<uint32_t, 3> kept{};
  for (uint32_t i = 0; i < 3; ++i) {
    kept[i] = cm::FindOrCreateConnection(
        kStream, MakeAddress("udp://address=10.0.0." + std::to_string(i + 1) + ";port=9"), 1);
    ASSERT_NE(kept[i], 0u);
  }
  EXPECT_EQ(cm::FindOrCreateConnection(kStream, MakeAddress("udp://address=10.0.0.9;port=9"), 1),
            0u);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 3u);
  // A known peer is still found at the bound.
  EXPECT_EQ(cm::FindOrCreateConnection(kStream, MakeAddress("udp://address=10.0.0.2;port=9"), 1),
            kept[1]);
}

TEST_F(OnlineTransportConnectionsTest, ADamagedTableIsWalkedNoFurtherThanItsBound) {
  cm::DestroyConnectionTable(kStream);
  cm::InitConnectionTable(kStream, 2);
  // Table at +36: first, last, end of storage; two empty slots and a last word far past them.
  constexpr uint32_t kSlots = 0x82602000;
  PlantU32(kSlots, 0);
  PlantU32(kSlots + 4, 0);
  PlantU32(kStream + 36, kSlots);
  PlantU32(kStream + 40, kSlots + 0x01000000);
  PlantU32(kStream + 44, kSlots + 8);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 2u);
  for (uint32_t i = 0; i < 32; ++i) PlantU8(kBlock + i, 0);
  EXPECT_EQ(cm::FindStreamConnection(kStream, kBlock, 0), 0u);
  PlantU32(kStream + 36, 0);
  PlantU32(kStream + 40, 0);
  PlantU32(kStream + 44, 0);
}

TEST_F(OnlineTransportConnectionsTest, IncomingConnectionsAskTheListener) {
  // Socket-address block: family 2, port 9, IPv4 10.0.0.5, zero fill.
  for (uint32_t i = 0; i < 32; i += 4) PlantU32(kBlock + i, 0);
  PlantU16(kBlock, 2);
  PlantU16(kBlock + 2, 9);
  PlantU32(kBlock + 4, 0x0A000005);
  // An empty payload view: count, class, data, size 0, capacity 16.
  PlantU32(kPayload, 0);
  PlantU32(kPayload + 4, 1);
  PlantU32(kPayload + 8, kTexts);
  PlantU32(kPayload + 12, 0);
  PlantU32(kPayload + 16, 16);

  // Without a listener the connection is accepted.
  const uint32_t c = cm::AcceptStreamConnection(kStream, kBlock, kPayload, 5, 4);
  ASSERT_NE(c, 0u);
  EXPECT_EQ(ReadU16(c + kSocketKey), 5);
  EXPECT_EQ(cm::FindStreamConnection(kStream, kBlock, 4), c);
  EXPECT_EQ(cm::FindStreamConnection(kStream, kBlock, 3), 0u);

  struct Case {
    uint32_t answer;
    uint32_t size;
    uint32_t payload_seen;
    uint32_t connections_after;
  };
  const Case cases[] = {
      {1, 0, 0, 1},          // accepted, an empty payload reaches it as none
      {1, 4, kPayload, 1},   // accepted with the payload
      {0, 4, kPayload, 0},   // refused: the connection that existed goes too
  };
  PlantU32(kListener, kListenerClass.Table());
  PlantU32(kStream + kStreamListener, kListener);
  for (const Case& item : cases) {
    PlantU32(kPayload + 12, item.size);
    uint32_t seen = 0xFFFFFFFF, stream_seen = 0;
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        kAcceptAddress, [&](uint32_t, uint32_t stream, uint32_t, uint32_t payload, uint32_t) {
          stream_seen = stream;
          seen = payload;
          return item.answer;
        });
    const uint32_t got = cm::AcceptStreamConnection(kStream, kBlock, kPayload, 5, 4);
    EXPECT_EQ(stream_seen, kStream);
    EXPECT_EQ(seen, item.payload_seen);
    EXPECT_EQ(got != 0, item.answer != 0);
    EXPECT_EQ(cm::CountStreamConnections(kStream), item.connections_after);
  }
}

TEST_F(OnlineTransportConnectionsTest, AClosedConnectionWithoutUsersKeepsNoUsersAndLeaves) {
  const uint32_t address = MakeAddress("udp://address=10.0.0.2;port=9");
  const uint32_t c = cm::FindOrCreateConnection(kStream, address, 1);
  ASSERT_NE(c, 0u);
  ASSERT_EQ(ReadU32(c + kUsers), 0u);
  // Connected: the close with no user to take leaves the count at 0 and the connection in place.
  PlantU32(c + kState, 2);
  cm::CloseConnection(kStream, c);
  EXPECT_EQ(ReadU32(c + kUsers), 0u);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 1u);
  // Idle again: the next close removes it.
  PlantU32(c + kState, 0);
  cm::CloseConnection(kStream, c);
  EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
}

TEST_F(OnlineTransportConnectionsTest, RemovingAMiddleConnectionKeepsTheOthersFound) {
  for (uint32_t removed = 0; removed < 3; ++removed) {
    std::array<uint32_t, 3> addresses{}, connections{};
    for (uint32_t i = 0; i < 3; ++i) {
      addresses[i] = MakeAddress("udp://address=10.0.1." + std::to_string(i + 1) + ";port=9");
      connections[i] = cm::OpenConnection(kStream, addresses[i], 1);
      ASSERT_NE(connections[i], 0u);
    }
    cm::CloseConnection(kStream, connections[removed]);
    EXPECT_EQ(cm::CountStreamConnections(kStream), 2u) << removed;
    for (uint32_t i = 0; i < 3; ++i) {
      if (i == removed) continue;
      // Found again, not made anew.
      EXPECT_EQ(cm::FindOrCreateConnection(kStream, addresses[i], 1), connections[i]) << removed;
      EXPECT_EQ(ReadU32(connections[i] + kUsers), 1u);
    }
    EXPECT_EQ(cm::CountStreamConnections(kStream), 2u) << removed;
    for (uint32_t i = 0; i < 3; ++i) {
      if (i != removed) cm::CloseConnection(kStream, connections[i]);
    }
    EXPECT_EQ(cm::CountStreamConnections(kStream), 0u) << removed;
  }
}

}  // namespace
