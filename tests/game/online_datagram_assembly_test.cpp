// Outgoing datagram assembly from a packet group (length header, trailing packets, budget, sent
// meters), the may-follow test, the send throttle's hysteresis and a connection's keep-alive Ping.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/connections/packets/datagram_assembly.h"
#include "online/connections/keep_alive/keep_alive_packet.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace conn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;

using Bytes = std::vector<uint8_t>;

// Packet fields: reference count, link words (next, previous), source and destination bytes,
// type and flags, payload, peer port and IPv4 address, due time, interval, fire time, owner.
constexpr uint32_t kCount = 4, kNext = 8, kSourceByte = 16, kDestinationByte = 17, kTypeFlags = 18;
// The port is planted as 16 bits and the address as 32, while the due time is a 64-bit value.
constexpr uint32_t kPort = 42, kAddress = 44, kDueTime = 176;
constexpr uint32_t kInterval = 192, kFireTime = 200, kOwner = 216;
// Group fields {first, last, terminator, count}; settings: packing byte, coarse time, marks.
constexpr uint32_t kGroupFirst = 0, kGroupLast = 4, kGroupCount = 12;
// These offsets count from the address GetPacketKindSettings returns for a stream type. The coarse
// time is 64 bits wide, the two marks 32 bits.
constexpr uint32_t kPackingField = 24, kCoarseTimeField = 32, kHighMark = 80, kLowMark = 84;
// A buffer's data and size fields.
constexpr uint32_t kBufferData = 8, kBufferSize = 12;

// Sixteen packets fit before the group's record: 0x82680000 + 16 x 0x100 is 0x82681000.
constexpr uint32_t kPackets = 0x82680000;  // 0x100 bytes each
constexpr uint32_t kGroup = 0x82681000;
constexpr uint32_t kMeters = 0x82682000;
constexpr uint32_t kPayload = 0x82683000;
constexpr uint32_t kPayloadData = 0x82683100;
constexpr uint32_t kFlag = 0x82684000;
constexpr uint32_t kPingSlot = 0x82684010;
// Four words, zeroed before a list is started; the word at offset 4 counts its entries.
constexpr uint32_t kResendList = 0x82684020;
constexpr uint32_t kConnection = 0x82685000;

uint32_t Packet(uint32_t i) {
  return kPackets + i * 0x100;
}

class OnlineDatagramAssemblyTest : public OnlineTest {
 protected:
  // Every test starts with an empty group and 13 meters that have counted nothing, so a total read
  // later comes from that test's own datagrams.
  void SetUp() override {
    OnlineTest::SetUp();
    for (uint32_t i = 0; i < 16; i += 4) PlantU32(kGroup + i, 0);
    for (uint32_t i = 0; i < 13 * 0x80; i += 4) PlantU32(kMeters + i, 0);
    // One reading of the clock serves all the meters, so their windows begin together.
    const uint64_t now = tavo::online::strings::CurrentTime();
    for (uint32_t i = 0; i < 13; ++i) cr::RateMeterRestart(Meter(i), now, 1000);
  }

  uint32_t Settings(uint32_t type) {
    return tavo::online::serialisation::GetPacketKindSettings(type);
  }
  uint32_t Meter(uint32_t i) { return kMeters + i * static_cast<uint32_t>(sizeof(cr::RateMeterRecord)); }
  uint64_t MeterTotal(uint32_t i) { return cr::RateMeterTotal(Meter(i), tavo::online::strings::CurrentTime()); }

  // Packet i (the test's reference and the group's) of stream type 3 to 10.0.0.2:3074, appended
  // to the group; `destination` tells the packets apart on the wire.
  void Queue(uint32_t i, uint8_t type, uint8_t flags, uint8_t destination, uint32_t payload = 0) {
    // The slots are used again, in a loop or by a second Queue, so links and a due time left by
    // the last use must go before the packet is set up.
    for (uint32_t at = 0; at < 240; at += 4) PlantU32(Packet(i) + at, 0);
    cr::NetPacketInit(Packet(i), 0, type, flags, payload);
    // The high four bits carry the stream type: 0x31 goes by Settings(3), 0x41 by Settings(4).
    PlantU8(Packet(i) + kSourceByte, 0x31);
    PlantU8(Packet(i) + kDestinationByte, destination);
    PlantU16(Packet(i) + kPort, 3074);
    PlantU32(Packet(i) + kAddress, 0x0A000002);
    // The count reads 2 once the packet is queued and 1 after the group lets go. The reference
    // that stays keeps the packet's fields readable for the checks after a build.
    tavo::online::foundation::RefCountedAddRefCall(Packet(i));
    conn::AppendToOutgoingGroup(kGroup, Packet(i));
  }

  uint32_t Build(bool header, uint32_t budget) {
    return conn::BuildGroupDatagram(kGroup, {header, budget, kMeters});
  }
  Bytes Wire(uint32_t buffer) {
    return ReadBytes(ReadU32(buffer + kBufferData), ReadU32(buffer + kBufferSize));
  }
  // Builds a datagram, copies its bytes out and gives the buffer back. The copy has to come before
  // the release, which drops the one reference there is. A missing buffer is an EXPECT and an
  // empty result, because gtest's ASSERT macros can't be used in a function that returns a value.
  Bytes BuildWire(bool header, uint32_t budget) {
    const uint32_t buffer = Build(header, budget);
    EXPECT_NE(buffer, 0u);
    if (buffer == 0) return {};
    Bytes bytes = Wire(buffer);
    EXPECT_EQ(ReadU32(buffer + kCount), 1u);  // the caller's one reference
    tavo::online::foundation::RefCountedReleaseCall(buffer);
    return bytes;
  }
};

// The header is two bytes, low byte first, and doesn't count itself: 10 payload bytes give 0x0A
// 0x00 and 12 bytes in all.
TEST_F(OnlineDatagramAssemblyTest, ALengthHeaderCountsTheRestAndTheMetersCountTheIpAndUdpHeaders) {
  const Bytes payload{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  PlantPooledBuffer(kPayload, kPayloadData, 10, 0x40, payload);
  Queue(0, 7, 0, 0, kPayload);  // a raw packet: its 10 payload bytes alone
  const Bytes wire = BuildWire(true, 1000);
  ASSERT_EQ(wire.size(), 12u);
  EXPECT_EQ(wire[0], 0x0A);
  EXPECT_EQ(wire[1], 0x00);
  EXPECT_EQ(Bytes(wire.begin() + 2, wire.end()), payload);
  // The 28 are 20 bytes of IPv4 header and 8 of UDP header.
  EXPECT_EQ(MeterTotal(conn::kSentBitsMeter), 320u);  // (12 + 28) x 8
  EXPECT_EQ(MeterTotal(conn::kSentDatagramsMeter), 1u);
  EXPECT_EQ(ReadU32(kGroup + kGroupFirst), 0u);
  EXPECT_EQ(ReadU32(kGroup + kGroupLast), 0u);
  EXPECT_EQ(ReadU32(kGroup + kGroupCount), 0u);
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 1u);  // the group's reference released
}

// A packet that doesn't fit ends the packing and keeps its place, its links and both references.
TEST_F(OnlineDatagramAssemblyTest, APacketAboveTheBudgetStaysFirstAndTheHeaderAloneIsSent) {
  PlantU8(Settings(3) + kPackingField, 1);
  Queue(0, 3, 0, 0xA0);  // a Disconnect with its length: 13 bytes
  Queue(1, 3, 0, 0xA1);
  // 13 bytes don't fit in 12, so the header says that zero bytes follow. The datagram is still
  // built and metered.
  const Bytes wire = BuildWire(true, 12);
  EXPECT_EQ(wire, (Bytes{0, 0}));
  EXPECT_EQ(MeterTotal(conn::kSentBitsMeter), 240u);  // (2 + 28) x 8
  EXPECT_EQ(ReadU32(kGroup + kGroupFirst), Packet(0));
  EXPECT_EQ(ReadU32(kGroup + kGroupCount), 2u);
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 2u);

  // A budget for two of them: the third waits, first in the group.
  Queue(2, 3, 0, 0xA2);
  // The budget is inclusive: 2 x 13 is exactly 26, so packets 0 and 1 go and packet 2 stays.
  const Bytes two = BuildWire(false, 26);
  ASSERT_EQ(two.size(), 26u);
  EXPECT_EQ(two[1], 0xA0);
  EXPECT_EQ(two[13 + 1], 0xA1);
  EXPECT_EQ(ReadU32(kGroup + kGroupFirst), Packet(2));
  EXPECT_EQ(ReadU32(kGroup + kGroupCount), 1u);
  // The previous link is the word after the next link. Packet 2 is now first, so a link back to
  // packet 1 would name a packet that has left the group.
  EXPECT_EQ(ReadU32(Packet(2) + kNext + 4), 0u);  // no previous link left
  EXPECT_EQ(BuildWire(false, 26).size(), 13u);
}

// Flag 0x80 marks a trailing packet. Behind a header such packets move to the end in their own
// order, and the header's length leaves them out, which tells where they begin. With no header
// there is nothing to mark that place, so the queue order stays.
TEST_F(OnlineDatagramAssemblyTest, TrailingPacketsFollowTheOthersOnlyBehindALengthHeader) {
  PlantU8(Settings(3) + kPackingField, 1);
  struct Case {
    bool header;
    Bytes destinations;  // the wire order
    uint32_t size;
  };
  for (const Case& c : {Case{true, {0xA0, 0xA3, 0xA1, 0xA2}, 2 + 4 * 13},
                        Case{false, {0xA0, 0xA1, 0xA2, 0xA3}, 4 * 13}}) {
    Queue(0, 3, 0, 0xA0);
    Queue(1, 3, 0x80, 0xA1);  // trailing
    Queue(2, 3, 0x80, 0xA2);  // trailing
    Queue(3, 3, 0, 0xA3);
    const Bytes wire = BuildWire(c.header, 1000);
    ASSERT_EQ(wire.size(), c.size) << c.header;
    const uint32_t start = c.header ? 2 : 0;
    if (c.header) {  // the length of the two packets before the trailing ones
      EXPECT_EQ(wire[0], 2 * 13);
      EXPECT_EQ(wire[1], 0);
    }
    // A packet takes 13 bytes here and its destination is the second of them, so with a header the
    // third packet's is at 2 + 2 x 13 + 1 = 29.
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(wire[start + i * 13 + 1], c.destinations[i]) << i;
    EXPECT_EQ(ReadU32(kGroup + kGroupCount), 0u);
  }
}

// The packet leaves the group and loses the group's reference as if it had been sent, and the next
// one is packed in its place. The header's 13 shows that no partial bytes were left behind.
TEST_F(OnlineDatagramAssemblyTest, APacketThatCannotBeEncodedIsDroppedAndNothingOfItIsSent) {
  PlantU8(Settings(3) + kPackingField, 1);
  // 64 KiB placed at kPayloadData would run over the flag, ping slot, list and connection cells,
  // so the long payload has an area of its own.
  constexpr uint32_t kLongData = 0x82700000;
  PlantPooledBuffer(kPayload, kLongData, 0x10000, 0x10000);  // too long for its 16-bit length
  Queue(0, 2, 0, 0xA0, kPayload);
  Queue(1, 3, 0, 0xA1);
  // The budget is above 0x10000, so it is the length field, whose largest value is 0xFFFF, that
  // stops the packet.
  const Bytes wire = BuildWire(true, 0x20000);
  ASSERT_EQ(wire.size(), 2u + 13u);
  EXPECT_EQ(wire[0], 13);
  EXPECT_EQ(wire[2 + 1], 0xA1);
  EXPECT_EQ(ReadU32(kGroup + kGroupCount), 0u);
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 1u);  // the group's reference released
}

TEST_F(OnlineDatagramAssemblyTest, AGroupWhoseFirstPacketIsNotDueYieldsNothing) {
  PlantU8(Settings(3) + kPackingField, 1);
  // The due time is held against the stream type's coarse time, not the clock: 501 is one past
  // 500, so the packet must wait.
  PlantU64(Settings(3) + kCoarseTimeField, 500);
  Queue(0, 2, 0, 0xA0);
  PlantU64(Packet(0) + kDueTime, 501);
  EXPECT_EQ(Build(true, 1000), 0u);
  EXPECT_EQ(ReadU32(kGroup + kGroupFirst), Packet(0));
  EXPECT_EQ(ReadU32(kGroup + kGroupCount), 1u);
  EXPECT_EQ(ReadU32(Packet(0) + kCount), 2u);
  EXPECT_EQ(MeterTotal(conn::kSentDatagramsMeter), 0u);
  // An empty group yields nothing too.
  for (uint32_t i = 0; i < 16; i += 4) PlantU32(kGroup + i, 0);
  // Zero even with a header asked for, unlike a group whose first packet is due but too big, which
  // yields the header alone.
  EXPECT_EQ(Build(true, 1000), 0u);
}

// Packet 0 is the candidate and packet 1 the one before it. Both must go to the same peer, and
// they must agree on packing: two that pack may share, and so may two that don't, but a mixed pair
// may not.
TEST_F(OnlineDatagramAssemblyTest, APacketFollowsAnotherWhenBothMayShareOrNeitherPacks) {
  PlantU8(Settings(3) + kPackingField, 1);
  PlantU8(Settings(4) + kPackingField, 0);
  struct Case {
    uint8_t type, source;         // the packet
    uint8_t previous_type, previous_source;
    uint32_t previous_address;
    bool follows;
  };
  for (const Case& c : {Case{2, 0x31, 2, 0x31, 0x0A000002, true},
                        Case{2, 0x31, 2, 0x31, 0x0A000009, false},  // another peer
                        Case{7, 0x31, 2, 0x31, 0x0A000002, false},  // raw after a groupable one
                        Case{7, 0x31, 7, 0x31, 0x0A000002, true},
                        Case{2, 0x41, 2, 0x31, 0x0A000002, false},  // type 4 does not pack
                        Case{2, 0x41, 2, 0x41, 0x0A000002, true}}) {
    // The test reads plain fields, so the packets are planted by hand and never queued; 0x200
    // bytes cover both.
    for (uint32_t at = 0; at < 0x200; at += 4) PlantU32(kPackets + at, 0);
    PlantU8(Packet(0) + kSourceByte, c.source);
    PlantU8(Packet(0) + kTypeFlags, c.type);
    PlantU16(Packet(0) + kPort, 3074);
    PlantU32(Packet(0) + kAddress, 0x0A000002);
    PlantU8(Packet(1) + kSourceByte, c.previous_source);
    PlantU8(Packet(1) + kTypeFlags, c.previous_type);
    PlantU16(Packet(1) + kPort, 3074);
    PlantU32(Packet(1) + kAddress, c.previous_address);
    EXPECT_EQ(conn::MayFollowInDatagram(Packet(0), Packet(1)), c.follows)
        << int{c.type} << " " << int{c.source} << " after " << int{c.previous_type};
  }
}

// The flag goes up when the queue reaches the high mark and down when it falls to the low mark; in
// between it keeps its value. So 80 queued gives 1 after 120 but 0 after 50. A high mark of 0
// turns the throttle off, even with 120 queued.
TEST_F(OnlineDatagramAssemblyTest, TheThrottleFollowsTheQueueWithHysteresis) {
  struct Step {
    uint32_t high, low, queued;
    uint8_t flag;
  };
  // Planted once, outside the loop: the steps depend on the flag the step before them left, so
  // their order matters.
  PlantU8(kFlag, 0);
  for (const Step& s : {Step{100, 50, 120, 1}, Step{100, 50, 80, 1}, Step{100, 50, 50, 0},
                        Step{100, 50, 80, 0}, Step{100, 50, 100, 1}, Step{0, 50, 120, 0},
                        Step{0, 0, 0, 0}}) {
    PlantU32(Settings(3) + kHighMark, s.high);
    PlantU32(Settings(3) + kLowMark, s.low);
    conn::UpdateSendThrottle(3, s.queued, kFlag);
    EXPECT_EQ(ReadU8(kFlag), s.flag) << s.high << " " << s.queued;
  }
}

TEST_F(OnlineDatagramAssemblyTest, AConnectionGetsOnePingArmedAtItsKeepAliveInterval) {
  struct Case {
    uint32_t keep_alive, interval;
  };
  // With the framework's time set by hand, fire times can be compared exactly.
  DrivenCounter clock;
  uint64_t now = 20000;
  // Both 0 and 0xFFFFFFFF give the 1000 default; other values, such as 30000, are taken as they
  // are. The first case starts at 30000 and fires at 31000, the last starts at 50000 and fires at
  // 80000.
  for (const Case& c : {Case{0, 1000}, Case{0xFFFFFFFF, 1000}, Case{30000, 30000}}) {
    now += 10000;
    clock.SetFrameworkTime(now);
    for (uint32_t at = 0; at < 16; at += 4) PlantU32(kResendList + at, 0);
    // The slot must be empty for a new Ping to be made; it still names the last round's packet,
    // which has been released.
    PlantU32(kPingSlot, 0);
    const uint32_t ping = conn::StartKeepAlive(kPingSlot, kConnection, kResendList, c.keep_alive);
    ASSERT_NE(ping, 0u);
    EXPECT_EQ(ReadU32(kPingSlot), ping);
    EXPECT_EQ(ReadU8(ping + kTypeFlags), 0x24);  // Ping, NeedAck
    EXPECT_EQ(ReadU32(ping + 36), 0u);           // no payload
    EXPECT_EQ(ReadU32(ping + kOwner), kConnection);
    EXPECT_EQ(ReadU32(ping + kInterval), c.interval);
    EXPECT_EQ(ReadU64(ping + kFireTime), now + c.interval);
    EXPECT_EQ(ReadU32(ping + kCount), 2u);  // the slot's and the list's
    EXPECT_EQ(ReadU32(kResendList + 4), 1u);

    // A second start changes nothing: no second packet, no re-arming.
    clock.SetFrameworkTime(now + 500);
    // A filled slot is answered with the Ping it holds, and the new interval of 5 is ignored.
    // Re-arming would have moved the fire time to now + 505.
    EXPECT_EQ(conn::StartKeepAlive(kPingSlot, kConnection, kResendList, 5), ping);
    EXPECT_EQ(ReadU64(ping + kFireTime), now + c.interval);
    EXPECT_EQ(ReadU32(ping + kInterval), c.interval);
    EXPECT_EQ(ReadU32(kResendList + 4), 1u);
    EXPECT_EQ(ReadU32(ping + kCount), 2u);

    // Taking the Ping off the list drops the list's reference. The slot's is left, and the release
    // below gives it up.
    conn::RemovePacketTimer(kResendList, ping);
    conn::DestroyPacketTimerIndex(kResendList);
    EXPECT_EQ(ReadU32(ping + kCount), 1u);
    tavo::online::foundation::RefCountedReleaseCall(ping);
  }
}

}  // namespace
