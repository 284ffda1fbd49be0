// The game's half-float widening against a host model over every 16-bit input, and the one-line
// field accessors and empty routine the image's tables point at.
#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "frontend/menus/half_float_api.h"
#include "frontend/menus/table_accessors_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace menus = frontend::menus;

// The widening as its rule reads, on values: a nonzero exponent e gives 2^(e - 15) x (1 + m / 1024)
// whatever e is (31 included); exponent 0 puts the mantissa under the float's exponent 0, where a
// float is M x 2^-149 with M its 23 mantissa bits, so m lands as m x 2^13 there.
uint32_t ModelBits(uint16_t half) {
  const bool negative = (half & 0x8000) != 0;
  const int exponent = (half >> 10) & 0x1F;
  const uint32_t mantissa = half & 0x3FF;
  const uint32_t sign = negative ? 0x80000000u : 0u;
  if (exponent == 0) return sign | (mantissa * 8192u);
  const double value = std::ldexp(1024.0 + mantissa, exponent - 15 - 10);
  return sign | std::bit_cast<uint32_t>(static_cast<float>(value));
}

class HalfToFloatTest : public GuestTest {};

TEST_F(HalfToFloatTest, EveryInputMatchesTheModel) {
  uint32_t mismatches = 0;
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    const uint32_t got = std::bit_cast<uint32_t>(menus::HalfToFloat(static_cast<uint16_t>(h)));
    const uint32_t want = ModelBits(static_cast<uint16_t>(h));
    if (got != want && ++mismatches <= 10)
      ADD_FAILURE() << std::hex << "half " << h << ": " << got << " want " << want;
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(HalfToFloatTest, ZerosSubnormalsInfinitiesAndNaNsAsTheRuleMovesThem) {
  struct Case {
    uint16_t half;
    uint32_t bits;
  };
  const Case cases[] = {
      {0x3C00, 0x3F800000},  // 1.0
      {0xC000, 0xC0000000},  // -2.0
      {0x0000, 0x00000000},  // +0.0
      {0x8000, 0x80000000},  // -0.0
      {0x0001, 0x00002000},  // a half subnormal stays under exponent 0: a float subnormal
      {0x83FF, 0x807FE000}, {0x0400, 0x38800000},  // the smallest normal half: 2^-14
      {0x7C00, 0x47800000},                        // the half infinity: 65536.0
      {0xFC00, 0xC7800000},                        // -65536.0
      {0x7E00, 0x47C00000},                        // a half NaN: 98304.0
      {0x7FFF, 0x47FFE000},                        // 131008.0
      {0x7BFF, 0x477FE000},                        // 65504.0
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::bit_cast<uint32_t>(menus::HalfToFloat(c.half)), c.bits) << std::hex << c.half;
}

class TableAccessorsTest : public GuestTest {};

constexpr uint32_t kRecord = 0x82B5A900;

TEST_F(TableAccessorsTest, TheFlagSetterChangesOnlyBitTwo) {
  struct Case {
    uint8_t before;
    uint32_t on;
    uint8_t after;
  };
  const Case cases[] = {
      {0x00, 1, 0x02},     {0xFD, 1, 0xFF}, {0xFF, 0, 0xFD},          {0x02, 0, 0x00},
      {0x5A, 0x100, 0x5A}, {0xA5, 0, 0xA5}, {0x40, 0x80000000, 0x42},
  };
  for (const Case& c : cases) {
    PlantU32(kRecord + 4, 0x11223344);
    PlantU8(kRecord + 5, c.before);
    EXPECT_EQ(menus::SetRecordFlag2<5>(kRecord, c.on), c.after) << int{c.before} << " " << c.on;
    EXPECT_EQ(ReadU8(kRecord + 5), c.after);
    EXPECT_EQ(ReadU8(kRecord + 4), 0x11);
    EXPECT_EQ(ReadU16(kRecord + 6), 0x3344);
  }
}

TEST_F(TableAccessorsTest, TheWordAccessorsStoreAndLoadTheirField) {
  PlantU32(kRecord + 8, 0);
  PlantU32(kRecord + 12, 0x99999999);
  menus::SetRecordWord<8>(kRecord, 0xDEADBEEF);
  EXPECT_EQ(ReadU32(kRecord + 8), 0xDEADBEEFu);
  EXPECT_EQ(ReadU32(kRecord + 12), 0x99999999u);
  EXPECT_EQ(menus::GetRecordWord<8>(kRecord), 0xDEADBEEFu);
  EXPECT_EQ(menus::GetRecordWord<12>(kRecord), 0x99999999u);
}

TEST_F(TableAccessorsTest, TheTableEntryWordIsZeroForANullTable) {
  for (uint32_t i = 0; i < 8; ++i)
    PlantU32(kRecord + 8 * i, 0x100 + i);
  EXPECT_EQ(menus::GetTableEntryWord<8>(kRecord, 0), 0x100u);
  EXPECT_EQ(menus::GetTableEntryWord<8>(kRecord, 3), 0x103u);
  EXPECT_EQ(menus::GetTableEntryWord<4>(kRecord, 2), 0x101u);
  for (uint32_t index : {0u, 1u, 0xFFFFFFFFu})
    EXPECT_EQ(menus::GetTableEntryWord<8>(0, index), 0u);
}

TEST_F(TableAccessorsTest, TheEmptyRoutineDoesNothing) {
  PlantU32(kRecord, 0x12345678);
  menus::EmptyRoutine(kRecord);
  EXPECT_EQ(ReadU32(kRecord), 0x12345678u);
}

}  // namespace
}  // namespace tavo::test
