// The IP address object: an empty IPv4 address, count zero, its class's table.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/sockets/ip_address_object.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kRecord = 0x82600000;

class IpAddressObjectTest : public OnlineTest {};

TEST_F(IpAddressObjectTest, AnAddressObjectHoldsAnEmptyIpv4AddressWithCountZero) {
  for (uint32_t offset = 0; offset < 28; offset += 4)
    PlantU32(kRecord + offset, 0xCCCCCCCC);
  EXPECT_EQ(core::IpAddressObjectInit(kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord), core::IpAddressObjectTable());
  EXPECT_NE(ReadU32(kRecord), 0u);
  EXPECT_EQ(ReadU32(kRecord + 4), 0u);
  EXPECT_EQ(ReadU32(kRecord + 8), 0xCCCCCCCCu);  // the word before the address is not set
  EXPECT_EQ(ReadU16(kRecord + 12), 2u);
  for (uint32_t offset = 14; offset < 28; ++offset)
    EXPECT_EQ(ReadU8(kRecord + offset), 0u);
}

}  // namespace
