// The byte array's data address.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/numbers/byte_array.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kRecord = 0x82600000;

class ByteArrayTest : public OnlineTest {};

TEST_F(ByteArrayTest, ByteArrayDataIsNullForAnEmptyArrayEvenWithStorage) {
  PlantU32(kRecord + 8, 0x82610000);
  PlantU32(kRecord + 12, 0x82610000);
  PlantU32(kRecord + 16, 0x82610040);
  EXPECT_EQ(core::ByteArrayData(kRecord), 0u);
  PlantU32(kRecord + 12, 0x82610003);
  EXPECT_EQ(core::ByteArrayData(kRecord), 0x82610000u);
}

}  // namespace
