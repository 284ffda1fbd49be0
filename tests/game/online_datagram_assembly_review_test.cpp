// A packet group whose links loop back: each packet is packed and released once, then the group
// is left empty.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connections/datagram_assembly.h"
#include "online/connections/outgoing_groups.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/per_instance_values.h"

namespace {

namespace conn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;

// Packet fields: reference count, next link, destination byte, peer port and IPv4 address.
constexpr uint32_t kCount = 4, kNext = 8, kSourceByte = 16, kDestinationByte = 17;
constexpr uint32_t kPort = 42, kAddress = 44;
// Group fields {first, last, terminator, count}; the settings' packing byte; buffer size field.
constexpr uint32_t kGroupFirst = 0, kGroupLast = 4, kGroupCount = 12;
constexpr uint32_t kPackingField = 24, kBufferSize = 12;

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

}  // namespace
