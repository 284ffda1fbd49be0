// A transport connection's own queries and setters (through its class's slots) and the teardown
// of connections and streams: packets leave the stream's resend list before the connection goes,
// and a stream terminates each connection it holds before its table goes.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/connection_manager/connection/connection_queries.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/containers/container_allocator.h"
#include "online/connections/stream_tables/type_eight_stream.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/objects/ref_counted.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;

constexpr uint32_t kAddresses = 0x82600100;
constexpr uint32_t kTexts = 0x82601000;

// Stream: the resend list's member set at +20 (its count at +24). Connection: ping +116, Syn
// +120, state +136, flag byte +140, send window +112. Packet: resend interval +192.
constexpr uint32_t kResendCount = 24;
constexpr uint32_t kPing = 116, kSyn = 120, kState = 136, kSendWindow = 112;
constexpr uint32_t kInterval = 192;

class OnlineConnectionTeardownTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    stream_ = cr::FrameworkAllocate(112, cr::AllocationCategory::kObject);  // the stream record
    cm::ConstructTransportStream(stream_, 0, 2, 1, 0);
    RegisterDouble(cm::kTerminateConnectionEntry, [](uint32_t, uint32_t) {});
  }
  void TearDown() override {
    if (stream_ != 0) cm::DeleteTransportStream(stream_, 1);
    for (uint32_t i = 0; i < made_; ++i) cm::DestroyEndpointAddress(kAddresses + 0x80 * i);
    OnlineTest::TearDown();
  }
  uint32_t Open(uint32_t last_octet) {
    const uint32_t text = kTexts + 0x40 * made_;
    PlantString(text, "udp://address=10.0.0." + std::to_string(last_octet) + ";port=9");
    const uint32_t address = kAddresses + 0x80 * made_++;
    cm::ConstructEndpointAddressFromText(address, text);
    const uint32_t c = cm::FindOrCreateConnection(stream_, address, 1);
    EXPECT_NE(c, 0u);
    return c;
  }
  // A NeedAck packet of the connection's armed in the stream's resend list (the list's reference).
  uint32_t Timed(uint32_t c, uint8_t type) {
    const uint32_t p = cr::FrameworkAllocate(240, cr::AllocationCategory::kObject);
    cr::NetPacketInit(p, c, type, 0x20, 0);
    PlantU32(p + kInterval, 300);
    cn::AddPacketTimer(stream_ + 20, p);
    return p;
  }
  uint32_t ResendCount() const { return ReadU32(stream_ + kResendCount); }
  uint32_t stream_ = 0;
  uint32_t made_ = 0;
};

TEST_F(OnlineConnectionTeardownTest, TheStateQueriesAnswerByTheStateField) {
  const uint32_t c = Open(1);
  // Slot -> the state it answers for (idle 0, opening 1, established 2, closing 3, dead 4,
  // disconnecting 5, faulted 6; active is 5 and disconnect-done 0).
  const std::vector<std::pair<uint32_t, uint32_t>> queries = {
      {cm::kConnectionIsIdleSlot, 0},        {cm::kConnectionIsDisconnectDoneSlot, 0},
      {cm::kConnectionIsOpeningSlot, 1},     {cm::kConnectionIsEstablishedSlot, 2},
      {cm::kConnectionIsClosingSlot, 3},     {cm::kConnectionIsDeadSlot, 4},
      {cm::kConnectionIsDisconnectingSlot, 5}, {cm::kConnectionIsActiveSlot, 5},
      {cm::kConnectionIsFaultedSlot, 6}};
  for (uint32_t state = 0; state <= 6; ++state) {
    vdk::guest::Method<cm::kSetConnectionStateSlot, void(uint32_t, uint32_t)>{}(c, state);
    EXPECT_EQ(ReadU32(c + kState), state);
    EXPECT_EQ((vdk::guest::Method<cm::kGetConnectionStateSlot, uint32_t(uint32_t)>{}(c)), state);
    for (const auto& [slot, answers] : queries) {
      const uint32_t got = vdk::guest::CallMethod<uint32_t(uint32_t)>(slot, c);
      EXPECT_EQ(got, state == answers ? 1u : 0u) << "slot " << slot << " state " << state;
    }
  }
}

TEST_F(OnlineConnectionTeardownTest, TheSettersAndFiguresOfANewConnection) {
  const uint32_t c = Open(1);
  EXPECT_EQ(cm::GetConnectionRoundTrip(c), 250u);
  EXPECT_EQ(cm::GetConnectionLastRoundTrip(c), 250u);
  EXPECT_EQ(cm::ConnectionKeepAliveInterval(c), 1000u);
  EXPECT_EQ(cm::ConnectionInactivityTimeout(c), 5000u);
  cm::SetConnectionInactivityTimeout(c, 777);
  EXPECT_EQ(cm::ConnectionInactivityTimeout(c), 777u);
  EXPECT_EQ(cm::IsConnectionFlagClear(c), 1u);
  cm::SetConnectionFlag(c);
  EXPECT_EQ(cm::IsConnectionFlagClear(c), 0u);
  EXPECT_EQ(cm::GetConnectionFlag(c), 1u);
  EXPECT_EQ(cm::GetConnectionPeerFlag(c), 0u);
  EXPECT_EQ(cm::GetConnectionLastReceiveTime(c), c + 168);
  EXPECT_EQ(cm::GetConnectionPeerSocketBlock(c), ReadU32(c + 8));
  EXPECT_EQ(ReadU32(ReadU32(c + 8) + 4), 0x0A000001u);
}

TEST_F(OnlineConnectionTeardownTest, AConnectionsPacketsLeaveTheResendListFirst) {
  // Only the Syn in the list: its removal is all the list sees.
  uint32_t c = Open(1);
  PlantU32(ReadU32(c + kSyn) + kInterval, 300);
  cn::AddPacketTimer(stream_ + 20, ReadU32(c + kSyn));
  EXPECT_EQ(ResendCount(), 1u);
  const uint32_t other = Open(2);
  const uint32_t kept = Timed(other, 2);
  EXPECT_EQ(ResendCount(), 2u);
  cm::RemoveStreamConnection(stream_, c);  // idle, no users: out of the table and deleted
  EXPECT_EQ(ResendCount(), 1u);  // the other connection's packet stays
  // A ping and two packets of the reliable send window in the list: all leave it.
  c = Open(3);
  PlantU32(c + kPing, Timed(c, 4));  // the creator's reference becomes the connection's
  for (int i = 0; i < 2; ++i) {
    const uint32_t p = Timed(c, 2);
    ASSERT_TRUE(cn::AddToWindow(ReadU32(c + kSendWindow), p));
    fn::RefCountedReleaseCall(p);  // the window's and the list's references remain
  }
  EXPECT_EQ(ResendCount(), 4u);
  cm::RemoveStreamConnection(stream_, c);
  EXPECT_EQ(ResendCount(), 1u);
  EXPECT_EQ(cm::CountStreamConnections(stream_), 1u);
  cn::RemovePacketTimer(stream_ + 20, kept);
  fn::RefCountedReleaseCall(kept);
  EXPECT_EQ(ResendCount(), 0u);
}

TEST_F(OnlineConnectionTeardownTest, AStreamTerminatesEachConnectionBeforeItsTableGoes) {
  const uint32_t a = Open(1);
  const uint32_t b = Open(2);
  std::vector<std::pair<uint32_t, uint32_t>> terminated;
  std::vector<uint32_t> held_then;
  RegisterDouble(cm::kTerminateConnectionEntry, [&](uint32_t c, uint32_t reason) {
    terminated.emplace_back(c, reason);
    held_then.push_back(cm::CountStreamConnections(stream_));
  });
  cm::DeleteTransportStream(stream_, 1);
  stream_ = 0;
  EXPECT_EQ(terminated, (std::vector<std::pair<uint32_t, uint32_t>>{{a, 1}, {b, 1}}));
  EXPECT_EQ(held_then, (std::vector<uint32_t>{2, 2}));
}

}  // namespace

namespace {

// The SharedSocket member (304 bytes: type-8 stream at +16, manager +56, registered +61) of a
// manager whose stream port table (+1528) holds the stream under 0x81 or not.
TEST_F(OnlineConnectionTeardownTest, TheSharedSocketMemberReadsItsRegistrationBack) {
  constexpr uint32_t kMember = 0x82620000, kManager = 0x82621000, kEntries = 0x82623000;
  Commit(kMember, 0x4000);
  for (const bool listed : {true, false}) {
    tavo::online::connections::ConstructTypeEightStream(kMember + 16);
    PlantU32(kMember + 56, kManager);
    PlantU8(kMember + 61, 1);
    PlantU8(kEntries, 0x81);
    PlantU32(kEntries + 4, kMember + 16);
    PlantU32(kManager + 1528, kEntries);
    PlantU32(kManager + 1532, kEntries + (listed ? 8 : 0));
    PlantU32(kManager + 1536, kEntries + 8);
    cm::DestroySharedSocketMember(kMember);
    EXPECT_EQ(ReadU8(kMember + 61), listed ? 0 : 1);
    EXPECT_EQ(ReadU32(kMember + 16), tavo::online::connections::StreamBaseTable());
  }
}

}  // namespace

namespace {

// A stream registered in its manager's stream port table under (2 << 4) | 5 leaves it when it
// goes; its connections are terminated while still in their state (an established one ends to
// its listener) and only then marked dead.
TEST_F(OnlineConnectionTeardownTest, AStreamThatGoesLeavesItsManagersPortTable) {
  constexpr uint32_t kManager = 0x82630000;
  Commit(kManager, 0x1000);
  const uint32_t table = kManager + 1528;
  cm::DeleteTransportStream(stream_, 1);
  stream_ = cr::FrameworkAllocate(112, cr::AllocationCategory::kObject);
  cm::ConstructTransportStream(stream_, kManager, 2, 5, 0);
  ASSERT_TRUE(cn::RegisterStreamPort(table, stream_, 5, 0));
  ASSERT_EQ(cn::FindStreamByPort(table, 0x25), stream_);
  const uint32_t c = Open(1);
  PlantU32(c + kState, 2);
  std::vector<uint32_t> states;
  RegisterDouble(cm::kTerminateConnectionEntry,
                 [&](uint32_t connection, uint32_t) { states.push_back(ReadU32(connection + kState)); });
  cm::DeleteTransportStream(stream_, 1);
  stream_ = 0;
  EXPECT_EQ(cn::FindStreamByPort(table, 0x25), 0u);
  EXPECT_EQ(cn::CountStreamPorts(table), 0u);
  EXPECT_EQ(states, std::vector<uint32_t>{2});
  tavo::online::containers::ContainerVectorRelease(table);
}

}  // namespace
