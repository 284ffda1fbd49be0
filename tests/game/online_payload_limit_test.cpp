// The payload limit of a connection's datagrams, less the header where the connection counts it.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/packets/payload_limit.h"
#include "online/foundation/sockets/net_socket.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kRecord = 0x82600000;

class PayloadLimitTest : public OnlineTest {};

TEST_F(PayloadLimitTest, ThePayloadLimitLosesTheHeaderOnlyWhereTheConnectionCountsIt) {
  constexpr uint32_t kSettings = 0x82600100;
  PlantU32(kSettings, 0xAAAAAAAA);
  PlantU32(kSettings + 4, 0xBBBBBBBB);
  PlantU32(kSettings + 8, 1264);  // the third word: the datagram size limit
  PlantU32(kRecord, kSettings);
  PlantU8(kRecord + 4, 0);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1264u);
  PlantU8(kRecord + 4, 1);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1235u);
  tavo::online::foundation::SetUseVdp(1);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1233u);
  PlantU8(kRecord + 4, 0);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1264u);
  // A limit below the header leaves no room instead of wrapping.
  PlantU8(kRecord + 4, 1);
  PlantU32(kSettings + 8, 30);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 0u);
  tavo::online::foundation::SetUseVdp(0);
  EXPECT_EQ(core::MaxPayloadSize(kRecord), 1u);
}

}  // namespace
