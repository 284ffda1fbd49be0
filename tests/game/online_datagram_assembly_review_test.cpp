// A packet group whose links loop back: each packet is packed and released once, then the group
// is left empty.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connections/packets/datagram_assembly.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/instances/per_instance_values.h"

namespace {

namespace conn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;

// Packet fields: reference count, next link, destination byte, peer port and IPv4 address.
constexpr uint32_t kCount = 4, kNext = 8, kSourceByte = 16, kDestinationByte = 17;
constexpr uint32_t kPort = 42, kAddress = 44;
// Group fields {first, last, terminator, count}; the settings' packing byte; the buffer's data
// and size fields.
constexpr uint32_t kGroupFirst = 0, kGroupLast = 4, kGroupCount = 12;
constexpr uint32_t kPackingField = 24, kBufferData = 8, kBufferSize = 12;

constexpr uint32_t kPackets = 0x82680000;  // 0x100 bytes each
constexpr uint32_t kGroup = 0x82681000;

uint32_t Packet(uint32_t i) {
  return kPackets + i * 0x100;
}

class OnlineDatagramAssemblyReviewTest : public OnlineTest {
 protected:
  // Packet i of stream type 3 (13 bytes on the wire), the test's reference and the group's.
  void Queue(uint32_t i) {
    for (uint32_t at = 0; at < 240; at += 4) PlantU32(Packet(i) + at, 0);
    cr::NetPacketInit(Packet(i), 0, 3, 0, 0);
    PlantU8(Packet(i) + kSourceByte, 0x31);
    PlantU8(Packet(i) + kDestinationByte, static_cast<uint8_t>(0xA0 + i));
    PlantU16(Packet(i) + kPort, 3074);
    PlantU32(Packet(i) + kAddress, 0x0A000002);
    tavo::online::foundation::RefCountedAddRefCall(Packet(i));
    conn::AppendToOutgoingGroup(kGroup, Packet(i));
  }
};

TEST_F(OnlineDatagramAssemblyReviewTest, AGroupWhoseLinksLoopPacksEachPacketOnce) {
  PlantU8(tavo::online::serialisation::GetPacketKindSettings(3) + kPackingField, 1);
  for (const uint32_t loop_to : {0u, 1u, 2u}) {
    for (uint32_t i = 0; i < 16; i += 4) PlantU32(kGroup + i, 0);
    for (uint32_t i = 0; i < 3; ++i) Queue(i);
    PlantU32(Packet(2) + kNext, Packet(loop_to));  // the last packet names an earlier one
    PlantU32(kGroup + kGroupCount, 1000);
    const uint32_t buffer = conn::BuildGroupDatagram(kGroup, {false, 1000, 0});
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(ReadU32(buffer + kBufferSize), 3u * 13u) << loop_to;
    tavo::online::foundation::RefCountedReleaseCall(buffer);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReadU32(Packet(i) + kCount), 1u) << loop_to << i;
    EXPECT_EQ(ReadU32(kGroup + kGroupFirst), 0u) << loop_to;
    EXPECT_EQ(ReadU32(kGroup + kGroupLast), 0u) << loop_to;
    EXPECT_EQ(ReadU32(kGroup + kGroupCount), 0u) << loop_to;
  }
}

// A group longer than a datagram usually takes, whose last packet names an earlier one: each
// packet is still packed and released once.
TEST_F(OnlineDatagramAssemblyReviewTest, ALongGroupWhoseLinksLoopPacksEachPacketOnce) {
  constexpr uint32_t kLong = 150;
  constexpr uint32_t kLongPackets = 0x82700000, kLongGroup = 0x826F0000;
  const auto packet = [](uint32_t i) { return kLongPackets + i * 0x100; };
  PlantU8(tavo::online::serialisation::GetPacketKindSettings(3) + kPackingField, 1);
  for (uint32_t i = 0; i < 16; i += 4)
    PlantU32(kLongGroup + i, 0);
  for (uint32_t i = 0; i < kLong; ++i) {
    for (uint32_t at = 0; at < 240; at += 4)
      PlantU32(packet(i) + at, 0);
    cr::NetPacketInit(packet(i), 0, 3, 0, 0);
    PlantU8(packet(i) + kSourceByte, 0x31);
    PlantU8(packet(i) + kDestinationByte, 0xA0);
    PlantU16(packet(i) + kPort, 3074);
    PlantU32(packet(i) + kAddress, 0x0A000002);
    tavo::online::foundation::RefCountedAddRefCall(packet(i));
    conn::AppendToOutgoingGroup(kLongGroup, packet(i));
  }
  PlantU32(packet(kLong - 1) + kNext, packet(120));
  PlantU32(kLongGroup + kGroupCount, 1000);
  const uint32_t buffer = conn::BuildGroupDatagram(kLongGroup, {false, 4000, 0});
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(ReadU32(buffer + kBufferSize), kLong * 13u);
  tavo::online::foundation::RefCountedReleaseCall(buffer);
  for (uint32_t i = 0; i < kLong; ++i)
    EXPECT_EQ(ReadU32(packet(i) + kCount), 1u) << i;
  EXPECT_EQ(ReadU32(kLongGroup + kGroupFirst), 0u);
  EXPECT_EQ(ReadU32(kLongGroup + kGroupCount), 0u);
}

// A datagram built in a buffer of the caller's: the buffer emptied first, the same bytes as in a
// new buffer, returned with one more reference.
TEST_F(OnlineDatagramAssemblyReviewTest, ADatagramBuiltInTheCallersBufferHasTheSameBytes) {
  PlantU8(tavo::online::serialisation::GetPacketKindSettings(3) + kPackingField, 1);
  const auto build = [&](uint32_t into) {
    for (uint32_t i = 0; i < 16; i += 4)
      PlantU32(kGroup + i, 0);
    for (uint32_t i = 0; i < 3; ++i)
      Queue(i);
    return conn::BuildGroupDatagram(kGroup, {false, 1000, 0, into});
  };
  const auto bytes = [&](uint32_t buffer) {
    std::vector<uint8_t> out;
    for (uint32_t i = 0; i < ReadU32(buffer + kBufferSize); ++i)
      out.push_back(ReadU8(ReadU32(buffer + kBufferData) + i));
    return out;
  };
  const uint32_t fresh = build(0);
  ASSERT_NE(fresh, 0u);
  const std::vector<uint8_t> expected = bytes(fresh);
  ASSERT_EQ(expected.size(), 3u * 13u);
  // The fresh buffer, still holding its bytes, is the next datagram's.
  EXPECT_EQ(build(fresh), fresh);
  EXPECT_EQ(ReadU32(fresh + kCount), 2u);
  EXPECT_EQ(bytes(fresh), expected);
  tavo::online::foundation::RefCountedReleaseCall(fresh);
  tavo::online::foundation::RefCountedReleaseCall(fresh);
}

}  // namespace
