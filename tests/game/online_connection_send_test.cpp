// A connection's packet send: the resend interval from the round-trip estimate, the send count
// and the back-off factors; the Disconnect held back behind queued data; the round-trip estimate
// from acknowledgements of packets sent once; unreliable sequence ids and the stamps of every
// packet; one reliable packet per flush unless the burst option is set.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_connection_fixture.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/core_runtime/packets/net_packet.h"

namespace {

using namespace connection_fixture;

constexpr uint8_t kConnect = 1, kData = 2, kDisconnect = 3;
constexpr uint8_t kAck = 0x08, kReliable = 0x10, kNeedAck = 0x20;

class OnlineConnectionSendTest : public ConnectionFixture {};

TEST_F(OnlineConnectionSendTest, TheResendIntervalFollowsTheRoundTripAndTheSendCount) {
  struct Case {
    const char* name;
    uint8_t scale;
    uint16_t sends_before;
    uint32_t interval;
    uint32_t resent;
  };
  // Smoothed round trip 100 ms (800), variation 25 ms (100): 200 ms a transmission; factor A 1.5
  // below the threshold of 50 sends, factor B 3.0 from it.
  const Case cases[] = {
      {"first transmission", 1, 0, 300, 0},
      {"third transmission", 1, 2, 900, 1},
      {"third, not scaled by the count", 0, 2, 300, 1},
      {"49th, factor A", 1, 48, 14700, 1},
      {"50th, factor B", 1, 49, 30000, 1},
      {"50th not scaled, factor B", 0, 49, 600, 1},
  };
  PlantFloat(Settings() + kFactorA, 1.5f);
  PlantFloat(Settings() + kFactorB, 3.0f);
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PlantU8(Settings() + kScaleSwitch, k.scale);
    const uint32_t c = MakeConnection(++n, 2);
    PlantU32(c + kSmoothed, 800);
    PlantU32(c + kVariance, 100);
    const uint32_t p = Packet(c, kConnect, kNeedAck);
    PlantU16(p + kSendCount, k.sends_before);
    const uint32_t resent_before = MeterTotal(kManager + kManagerMeters, 7);
    sent_.clear();
    cm::TransmitReliablePacket(c, p);
    EXPECT_EQ(ReadU16(p + kSendCount), k.sends_before + 1);
    EXPECT_EQ(ReadU32(p + kInterval), k.interval);
    EXPECT_EQ(ReadU64(p + kNextResend), Now() + k.interval);
    EXPECT_EQ(ResendCount(), 1u);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].packet, p);
    EXPECT_EQ(MeterTotal(kManager + kManagerMeters, 7) - resent_before, k.resent);
    EXPECT_EQ(MeterTotal(c + kConnectionMeters, 7), k.resent);
    EXPECT_EQ(MeterTotal(c + kConnectionMeters, 0), 0u);  // not Data: no bytes counted
    tavo::online::connections::RemovePacketTimer(kStream + kStreamResendList, p);
    Release(p);
  }
}

TEST_F(OnlineConnectionSendTest, APacketWithoutNeedAckKeepsNoIntervalAndDataCountsItsBytes) {
  const uint32_t c = MakeConnection(1, 2);
  const uint32_t p = Packet(c, kData, 0);
  PlantU32(p + kInterval, 77);
  cm::TransmitReliablePacket(c, p);
  EXPECT_EQ(ReadU32(p + kInterval), 77u);
  EXPECT_EQ(ReadU16(p + kSendCount), 1);
  EXPECT_EQ(ResendCount(), 0u);  // no resend timer in use
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(MeterTotal(c + kConnectionMeters, 0),
            tavo::online::core_runtime::NetPacketWireSize(p));
  Release(p);
}

TEST_F(OnlineConnectionSendTest, ADisconnectWaitsBehindQueuedDataUnlessTheStateIsSix) {
  for (const uint32_t state : {2u, 6u}) {
    SCOPED_TRACE(state);
    sent_.clear();
    const uint32_t c = MakeConnection(state, state);
    const uint32_t data = Packet(c, kData, kReliable | kNeedAck);
    ASSERT_TRUE(cm::SendConnectionPacket(c, data));
    ASSERT_EQ(sent_.size(), 1u);
    const uint32_t bye = Packet(c, kDisconnect, kReliable | kNeedAck);
    PlantU32(bye + kInterval, 500);
    cm::TransmitReliablePacket(c, bye);
    if (state == 2) {
      EXPECT_EQ(sent_.size(), 1u);  // nothing sent now
      EXPECT_EQ(ReadU16(bye + kSendCount), 0);
    } else {
      EXPECT_EQ(sent_.size(), 2u);
      EXPECT_EQ(ReadU16(bye + kSendCount), 1);
    }
    EXPECT_EQ(ReadU32(bye + kInterval), 500u);  // a Disconnect keeps its own interval
    EXPECT_EQ(ReadU64(bye + kNextResend), Now() + 500);
    Release(data);
    Release(bye);
  }
  EXPECT_EQ(ResendCount(), 4u);
}

TEST_F(OnlineConnectionSendTest, AcknowledgementsOfPacketsSentOnceMoveTheEstimate) {
  struct Case {
    const char* name;
    uint64_t round_trip;
    uint16_t sends;
    uint32_t smoothed, variance, sample;
  };
  // From the defaults (smoothed x 8 = 2000, variance 0, last sample 250).
  const Case cases[] = {
      {"5 ms gives the sample 30", 5, 1, 1780, 220, 30},
      {"100 ms gives the sample 115", 100, 1, 1865, 135, 115},
      {"a resent packet leaves the estimate", 5, 2, 2000, 0, 250},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    sent_.clear();
    const uint32_t c = MakeConnection(++n, 2);
    const uint32_t p = Packet(c, kData, kReliable | kNeedAck);
    ASSERT_TRUE(cm::SendConnectionPacket(c, p));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(ReadU16(p + kSequence), 1);
    PlantU16(p + kSendCount, k.sends);
    const uint32_t ack = Packet(c, kData, kAck);
    PlantU16(ack + kSequence, 1);
    PlantU64(ack + kTimeStamp, sent_[0].time + k.round_trip);
    cm::HandleTransportAck(c, ack);
    EXPECT_EQ(ReadU32(c + kSmoothed), k.smoothed);
    EXPECT_EQ(ReadU32(c + kVariance), k.variance);
    EXPECT_EQ(ReadU32(c + kLastSample), k.sample);
    // Retired from the window and the resend list either way.
    EXPECT_TRUE(tavo::online::connections::SendWindowAllAcknowledged(ReadU32(c + kSendWindow)));
    EXPECT_EQ(ResendCount(), 0u);
    // A second (stale) acknowledgement changes nothing.
    cm::HandleTransportAck(c, ack);
    EXPECT_EQ(ReadU32(c + kSmoothed), k.smoothed);
    Release(ack);
    Release(p);
  }
}

TEST_F(OnlineConnectionSendTest, UnreliableDataTakesSequenceIdsAndEveryPacketIsStamped) {
  const uint32_t c = MakeConnection(4, 2);
  PlantU32(c + kRemoteSignature, 0x11223344);
  std::vector<uint32_t> packets;
  for (int i = 0; i < 3; ++i) {
    packets.push_back(Packet(c, kData, 0));
    EXPECT_TRUE(cm::SendConnectionPacket(c, packets.back()));
  }
  // An Ack keeps the sequence id it acknowledges and is not counted.
  packets.push_back(Packet(c, kData, kAck));
  PlantU16(packets.back() + kSequence, 7);
  EXPECT_TRUE(cm::SendConnectionPacket(c, packets.back()));
  ASSERT_EQ(sent_.size(), 4u);
  const uint16_t sequences[] = {0, 1, 2, 7};
  for (size_t i = 0; i < sent_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent_[i].sequence, sequences[i]);
    EXPECT_EQ(sent_[i].key, 7);
    EXPECT_EQ(sent_[i].stream_type, 2u);
    EXPECT_EQ(sent_[i].stream_byte, 3);
    EXPECT_EQ(sent_[i].peer_byte, 5);
    EXPECT_EQ(ReadU32(packets[i] + kSignature), 0x11223344u);
    EXPECT_EQ(ReadU8(packets[i] + kSessionId), ReadU8(c + kLocalSession));
    // The peer's socket address: IPv4 10.0.0.4, port 9.
    EXPECT_EQ(ReadU16(packets[i] + kPeerAddress + 2), 9);
    EXPECT_EQ(ReadU32(packets[i] + kPeerAddress + 4), 0x0A000004u);
  }
  EXPECT_EQ(ReadU16(c + kNextUnreliable), 3);
  EXPECT_EQ(MeterTotal(c + kConnectionMeters, 5), 3u);
  EXPECT_EQ(MeterTotal(kManager + kManagerMeters, 5), 3u);
  EXPECT_EQ(MeterTotal(c + kConnectionMeters, 6), 0u);
  for (const uint32_t p : packets) Release(p);
}

TEST_F(OnlineConnectionSendTest, OneReliablePacketLeavesPerFlushUnlessTheBurstOptionIsSet) {
  for (const uint32_t burst : {0u, 1u}) {
    SCOPED_TRACE(burst);
    cm::SetBurstSendOption(0);
    sent_.clear();
    const uint32_t c = MakeConnection(10 + burst, 2);
    std::vector<uint32_t> packets;
    for (int i = 0; i < 10; ++i) {
      packets.push_back(Packet(c, kData, kReliable | kNeedAck));
      EXPECT_TRUE(cm::SendConnectionPacket(c, packets.back()));
      EXPECT_EQ(sent_.size(), i < 8 ? static_cast<size_t>(i + 1) : 8u);  // a window of 8
    }
    EXPECT_EQ(MeterTotal(c + kConnectionMeters, 6), 10u);
    // Two numbers retired, the second by its Ack: its flush sends one, or both with the burst.
    cm::SetBurstSendOption(burst);
    tavo::online::connections::RemoveFromWindow(ReadU32(c + kSendWindow), packets[0] + kSequence);
    const uint32_t ack = Packet(c, kData, kAck);
    PlantU16(ack + kSequence, 2);
    cm::HandleTransportAck(c, ack);
    EXPECT_EQ(sent_.size(), burst != 0 ? 10u : 9u);
    for (size_t i = 0; i < sent_.size(); ++i) EXPECT_EQ(sent_[i].sequence, i + 1);
    Release(ack);
    for (const uint32_t p : packets) Release(p);
  }
}

}  // namespace
