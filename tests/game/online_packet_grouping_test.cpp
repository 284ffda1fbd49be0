// The stream type's coarse clock on the driven clock, and which queued packets are due and may
// share a datagram.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/connections/packets/packet_grouping.h"
#include "online/connections/payload_filters/stream_type_transforms.h"
#include "online/serialisation/instances/per_instance_values.h"

namespace {

namespace conn = tavo::online::connections;

// A settings entry's packing byte and coarse clock {period, time}.
constexpr uint32_t kPackingField = 24, kPeriodField = 28, kCoarseTimeField = 32;
// Packet fields: source byte, type and flags, peer port and IPv4 address, due time, socket key,
// urgent byte.
constexpr uint32_t kSourceByte = 16, kTypeFlags = 18, kPort = 42, kAddress = 44, kDueTime = 176;
constexpr uint32_t kSocketKey = 188, kUrgent = 232;

constexpr uint32_t kPacketA = 0x82640000;
constexpr uint32_t kPacketB = 0x82640100;

class OnlinePacketGroupingTest : public OnlineTest {
 protected:
  uint32_t Entry(uint32_t type) { return tavo::online::serialisation::GetPacketKindSettings(type); }
  uint32_t Clock(uint32_t type) { return Entry(type) + kPeriodField; }

  void PlantPacket(uint32_t packet, uint8_t type_flags, uint16_t port = 3074,
                   uint32_t address = 0x0A000002, uint16_t key = 1) {
    for (uint32_t i = 0; i < 240; i += 4) PlantU32(packet + i, 0);
    PlantU8(packet + kSourceByte, 0x31);
    PlantU8(packet + kTypeFlags, type_flags);
    PlantU16(packet + kPort, port);
    PlantU32(packet + kAddress, address);
    PlantU16(packet + kSocketKey, key);
  }
};

TEST_F(OnlinePacketGroupingTest, ThePeriodSetsHowFarTheCoarseTimeMayLag) {
  DrivenCounter clock_;  // after the fixture's reset, which removes a counter source
  clock_.SetFrameworkTime(10000);
  // Period 0: every millisecond is taken.
  PlantU32(Entry(3) + kPeriodField, 0);
  const uint64_t first = conn::CoarseClockRead(Clock(3));
  EXPECT_EQ(first, 10000u);
  clock_.Advance(1);
  EXPECT_EQ(conn::CoarseClockRead(Clock(3)), 10001u);

  // Period 100: reads within 100 ms of the last accepted time return it.
  PlantU32(Entry(3) + kPeriodField, 100);
  clock_.Advance(100);  // 10101: a lag of 100, not more than the period
  EXPECT_EQ(conn::CoarseClockRead(Clock(3)), 10001u);
  clock_.Advance(1);  // 10102: a lag of 101
  EXPECT_EQ(conn::CoarseClockRead(Clock(3)), 10102u);
  EXPECT_EQ(ReadU64(Entry(3) + kCoarseTimeField), 10102u);

  // A coarse time ahead of the clock (a clock set back) stays where it is.
  PlantU64(Entry(3) + kCoarseTimeField, 20000);
  EXPECT_EQ(conn::CoarseClockRead(Clock(3)), 20000u);
  // Another type's clock is its own.
  EXPECT_EQ(ReadU64(Entry(2) + kCoarseTimeField), 0u);
}

TEST_F(OnlinePacketGroupingTest, APacketIsDueWhenRawUrgentOrItsCoarseTimeHasCome) {
  DrivenCounter clock_;
  clock_.SetFrameworkTime(5000);
  PlantU32(Entry(3) + kPeriodField, 0);
  const struct {
    const char* name;
    uint8_t type;
    uint8_t urgent;
    uint64_t due;
    bool expected;
  } cases[] = {
      {"raw, due later", 7, 0, 9000, true},
      {"urgent, due later", 2, 1, 9000, true},
      {"due now", 2, 0, 5000, true},
      {"due earlier", 2, 0, 10, true},
      {"due later", 2, 0, 5001, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlantPacket(kPacketA, c.type);
    PlantU8(kPacketA + kUrgent, c.urgent);
    PlantU64(kPacketA + kDueTime, c.due);
    EXPECT_EQ(conn::IsPacketDue(kPacketA), c.expected);
  }
}

// The due test at a time the caller read: the coarse clock taken up to it, never back.
TEST_F(OnlinePacketGroupingTest, ThePacketDueTestAtAGivenTimeMovesTheCoarseClockOnlyForward) {
  DrivenCounter clock_;
  clock_.SetFrameworkTime(5000);
  PlantU32(Entry(3) + kPeriodField, 0);
  PlantPacket(kPacketA, 2);
  PlantU64(kPacketA + kDueTime, 5001);
  EXPECT_FALSE(conn::IsPacketDue(kPacketA));
  EXPECT_TRUE(conn::IsPacketDueAt(kPacketA, 5001));
  EXPECT_EQ(ReadU64(Entry(3) + kCoarseTimeField), 5001u);
  EXPECT_TRUE(conn::IsPacketDueAt(kPacketA, 4000));  // an earlier time leaves it at 5001
  EXPECT_EQ(ReadU64(Entry(3) + kCoarseTimeField), 5001u);
  PlantU64(kPacketA + kDueTime, 5002);
  EXPECT_FALSE(conn::IsPacketDueAt(kPacketA, std::nullopt));  // the clock's own 5000
}

TEST_F(OnlinePacketGroupingTest, OnlyGroupablePacketsForOnePeerAndSocketShareADatagram) {
  PlantU8(Entry(3) + kPackingField, 1);
  PlantU8(Entry(4) + kPackingField, 0);
  const struct {
    const char* name;
    uint8_t source;
    uint8_t type;
    uint16_t port;
    uint32_t address;
    uint16_t key;
    bool groupable;
    bool shares;
  } cases[] = {
      {"same peer and socket", 0x31, 2, 3074, 0x0A000002, 1, true, true},
      {"a raw datagram", 0x31, 7, 3074, 0x0A000002, 1, false, false},
      {"a stream type without packing", 0x41, 2, 3074, 0x0A000002, 1, false, false},
      {"another port", 0x31, 2, 3075, 0x0A000002, 1, true, false},
      {"another address", 0x31, 2, 3074, 0x0A000003, 1, true, false},
      {"another socket", 0x31, 2, 3074, 0x0A000002, 2, true, false},
  };
  PlantPacket(kPacketA, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlantPacket(kPacketB, c.type, c.port, c.address, c.key);
    PlantU8(kPacketB + kSourceByte, c.source);
    EXPECT_EQ(conn::IsPacketGroupable(kPacketB), c.groupable);
    EXPECT_EQ(conn::CanShareDatagram(kPacketA, kPacketB), c.shares);
  }
}

TEST_F(OnlinePacketGroupingTest, QueuedPacketsJoinTheFirstGroupTheyMayShareADatagramWith) {
  PlantU8(Entry(3) + kPackingField, 1);
  // The pending-send list {head node, count}; a node {next, prev, group {first, last, 0, count}}.
  constexpr uint32_t kPending = 0x82650000;
  constexpr uint32_t kNodeGroup = 8, kFirst = 0, kLast = 4, kCount = 12;
  constexpr uint32_t kNext = 8, kPrev = 12;  // a packet's link words
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(kPending));
  constexpr uint32_t kRawA = 0x82660000, kA1 = 0x82660100, kB = 0x82660200, kA2 = 0x82660300;
  constexpr uint32_t kA3 = 0x82660400;
  PlantPacket(kRawA, 7);  // a raw datagram to peer A leads a group no packet may join
  PlantPacket(kA1, 2);
  PlantPacket(kB, 2, 3074, 0x0A000009);
  PlantPacket(kA2, 4);
  PlantPacket(kA3, 3);
  for (const uint32_t p : {kRawA, kA1, kB, kA2, kA3}) ASSERT_TRUE(conn::QueueOutgoingPacket(kPending, p));

  EXPECT_EQ(ReadU32(kPending + 4), 3u);  // three groups
  uint32_t node = ReadU32(ReadU32(kPending));  // the head node's next: the first group's node
  const std::vector<std::vector<uint32_t>> expected = {{kRawA}, {kA1, kA2, kA3}, {kB}};
  for (const auto& group : expected) {
    const uint32_t g = node + kNodeGroup;
    ASSERT_EQ(ReadU32(g + kCount), group.size());
    EXPECT_EQ(ReadU32(g + kFirst), group.front());
    EXPECT_EQ(ReadU32(g + kLast), group.back());
    for (size_t i = 0; i < group.size(); ++i) {
      EXPECT_EQ(ReadU32(group[i] + kNext), i + 1 < group.size() ? group[i + 1] : 0u);
      EXPECT_EQ(ReadU32(group[i] + kPrev), i > 0 ? group[i - 1] : 0u);
    }
    node = ReadU32(node);
  }
  EXPECT_EQ(node, ReadU32(kPending));  // back at the head node
  tavo::online::collections::ContainerListDestroy(kPending);
}

TEST_F(OnlinePacketGroupingTest, OnlyStreamTypesThreeAndTwoReceiveTheHostsTransforms) {
  constexpr uint32_t kTransformField = 4, kCipherField = 8;
  for (uint32_t type = 0; type < 16; ++type) {
    PlantU32(Entry(type) + kTransformField, 0x100 + type);
    PlantU32(Entry(type) + kCipherField, 0x200 + type);
  }
  conn::PublishStreamTypeCipher(0x82670000);
  conn::PublishStreamTypeSecondaryTransform(0x82680000);
  for (uint32_t type = 0; type < 16; ++type) {
    SCOPED_TRACE(type);
    const bool host = type == 2 || type == 3;
    EXPECT_EQ(ReadU32(Entry(type) + kCipherField), host ? 0x82670000u : 0x200 + type);
    EXPECT_EQ(ReadU32(Entry(type) + kTransformField), host ? 0x82680000u : 0x100 + type);
  }
  conn::PublishStreamTypeSecondaryTransform(0);  // a mode without a secondary transform
  EXPECT_EQ(ReadU32(Entry(3) + kTransformField), 0u);
  EXPECT_EQ(ReadU32(Entry(2) + kTransformField), 0u);
}

}  // namespace
