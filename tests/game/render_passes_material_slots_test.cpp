// The material slot tables: cleared whole, set through the slot with its top two bits dropped,
// slots of 200 and above refused with the debug break and nothing written, and the apply to the
// current material's stage 0 and vertex constants c10..c13 with its two branches.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"
#include "support/log_capture.h"

namespace {

namespace passes = tavo::render::passes;

class MaterialSlotTest : public tavo::test::ScreenDrawFixture {
 protected:
  static constexpr uint32_t kA = 0x82B28638;
  static constexpr uint32_t kB = 0x82B37CB0;
  static constexpr uint32_t kC = 0x82B37990;
  static constexpr uint32_t kD = 0x82B37FE8;

  static int Traps(const tavo::test::LogCapture& log) {
    int count = 0;
    for (const std::string& line : log.Lines())
      count += line.find("tw/td trap hit (type 22)") != std::string::npos;
    return count;
  }
  // Register r of the device's vertex constants, component k.
  float Constant(uint32_t r, uint32_t k) const {
    return ReadFloat(device_ + 1920 + 16 * r + 4 * k);
  }
  uint64_t Pending() const { return uint64_t{ReadU32(device_)} << 32 | ReadU32(device_ + 4); }
};

TEST_F(MaterialSlotTest, ClearingZeroesEveryEntryOfTheFourTables) {
  for (const uint32_t table : {kA, kB, kC, kD})
    for (uint32_t i = 0; i < 200; ++i)
      PlantU32(table + 4 * i, 0xA5A5A5A5);
  passes::kClearMaterialSlotTables();
  for (const uint32_t table : {kA, kB, kC, kD})
    for (uint32_t i = 0; i < 200; ++i)
      ASSERT_EQ(ReadU32(table + 4 * i), 0u) << table << " " << i;
}

// Slot 0x40000001 is entry 1; 199 the last; 200, 0x3FFFFFFF and -1 lie past the tables: the
// debug break, and the words after each table keep their values.
TEST_F(MaterialSlotTest, TheSettersStoreInsideTheTablesOnly) {
  passes::kSetMaterialSlotA(0x40000001, 1.5f);
  passes::kSetMaterialSlotBC(0x40000001, 2.5f, 3.5f);
  passes::kSetMaterialSlotD(0x40000001, 0xCAFEF00D);
  EXPECT_EQ(ReadFloat(kA + 4), 1.5f);
  EXPECT_EQ(ReadFloat(kB + 4), 2.5f);
  EXPECT_EQ(ReadFloat(kC + 4), 3.5f);
  EXPECT_EQ(ReadU32(kD + 4), 0xCAFEF00Du);
  passes::kSetMaterialSlotD(199, 7);
  EXPECT_EQ(ReadU32(kD + 4 * 199), 7u);
  for (const uint32_t table : {kA, kB, kC, kD})
    PlantU32(table + 800, 0x11223344);
  for (const int32_t slot : {200, 0x3FFFFFFF, -1}) {
    SCOPED_TRACE(slot);
    tavo::test::LogCapture log;
    passes::kSetMaterialSlotA(slot, 9.0f);
    passes::kSetMaterialSlotBC(slot, 9.0f, 9.0f);
    passes::kSetMaterialSlotD(slot, 9);
    passes::kApplyMaterialSlot(slot);
    EXPECT_EQ(Traps(log), 4);
    for (const uint32_t table : {kA, kB, kC, kD})
      EXPECT_EQ(ReadU32(table + 800), 0x11223344u);
  }
}

// Stage 0's word +12 takes A's word unchanged, +60 and +64 B and C; c10 = the stage's offsets
// (+44, +48) and two zeros, c11 zeros; c12 and c13 = (B, C, 1, 1) and the stage's flags gain
// 0x3 unless B and C both equal 0.0 (then (1, 1, 1, 1)); a not-a-number entry is not equal.
TEST_F(MaterialSlotTest, TheApplyWritesTheStageAndTheConstants) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float b, c;
    bool scaled;
  };
  const Case cases[] = {{"both zero", 0, 0, false},
                        {"B zero, C not", 0, 0.5f, true},
                        {"both set", 2, 4, true},
                        {"not a number", nan, 0, true}};
  PlantU32(kContext + 0x5A644, kMaterial);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kMaterial + 0x70, 0x100);
    PlantFloat(kMaterial + 0x94, 0.25f);
    PlantFloat(kMaterial + 0x98, 0.75f);
    PlantU32(kA + 12, 0x7F800001);  // a signalling NaN's word, copied as it is
    PlantFloat(kB + 12, c.b);
    PlantFloat(kC + 12, c.c);
    PlantU32(device_, 0);
    PlantU32(device_ + 4, 0);
    passes::kApplyMaterialSlot(3);
    EXPECT_EQ(ReadU32(kMaterial + 0x74), 0x7F800001u);
    EXPECT_EQ(ReadU32(kMaterial + 0xA4), ReadU32(kB + 12));
    EXPECT_EQ(ReadU32(kMaterial + 0xA8), ReadU32(kC + 12));
    EXPECT_EQ(ReadU32(kMaterial + 0x70), c.scaled ? 0x103u : 0x100u);
    EXPECT_EQ(Constant(10, 0), 0.25f);
    EXPECT_EQ(Constant(10, 1), 0.75f);
    EXPECT_EQ(Constant(10, 2), 0.0f);
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(Constant(11, k), 0.0f);
    for (const uint32_t r : {12u, 13u}) {
      if (c.scaled) {
        EXPECT_EQ(ReadU32(device_ + 1920 + 16 * r), ReadU32(kB + 12));
        EXPECT_EQ(Constant(r, 1), c.c);
      } else {
        EXPECT_EQ(Constant(r, 0), 1.0f);
        EXPECT_EQ(Constant(r, 1), 1.0f);
      }
      EXPECT_EQ(Constant(r, 2), 1.0f);
      EXPECT_EQ(Constant(r, 3), 1.0f);
    }
    // One pending bit for c8..c11 and one for c12..c15, counted from the top.
    EXPECT_EQ(Pending(), (uint64_t{1} << 61) | (uint64_t{1} << 60));
  }
}

TEST_F(MaterialSlotTest, WithoutACurrentMaterialTheApplyWritesNothing) {
  PlantU32(kContext + 0x5A644, 0);
  PlantU32(device_, 0);
  passes::kApplyMaterialSlot(3);
  EXPECT_EQ(ReadU32(device_), 0u);
}

}  // namespace
