// Keyed matrix palettes: one palette per key and period, reset on the period's first look-up of
// the key, and the pool exhausted by 100 other keys.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/parameters/parameters_api.h"
#include "render_parameters_draw_fixture.h"

namespace tavo::render::parameters::test {
namespace {

constexpr uint32_t kStamp = render::test::kPaletteGlobals + 4;
constexpr uint32_t kResetPending = render::test::kPaletteGlobals + 8;

class MatrixPalettesTest : public render::test::DrawRecordTest {
 protected:
  void SetUp() override {
    DrawRecordTest::SetUp();
    pool_ = MatrixPalettePool();
    ASSERT_NE(pool_, 0u);
  }
  uint32_t Palette(uint32_t i) const { return pool_ + i * render::test::kPaletteSize; }
  // Looks a key up and, as the lookup's result requires, begins the palette; a result of 0 means
  // the pool had none to give, so there is nothing to begin.
  uint32_t Take(uint32_t key) {
    const uint32_t p = FindMatrixPalette(8200, pool_, 100, key);
    if (p != 0) BeginMatrixPalette(p, key);
    return p;
  }
  // The 32 slots of 256 bytes follow an 8-byte header. The ones sit 20 bytes apart from offset 8,
  // the diagonal of a 4x4 float matrix; every other float must be zero.
  bool IsReset(uint32_t palette) const {
    for (uint32_t slot = 0; slot < 32; ++slot) {
      for (uint32_t offset = 0; offset < 256; offset += 4) {
        const uint32_t at = palette + 8 + 256 * slot + offset;
        const bool diagonal = offset == 8 || offset == 28 || offset == 48 || offset == 68;
        if (ReadFloat(at) != (diagonal ? 1.0f : 0.0f)) return false;
      }
    }
    return true;
  }
  uint32_t pool_ = 0;
};

TEST_F(MatrixPalettesTest, AFreshPoolBelongsToKeyZeroOfPeriodZero) {
  EXPECT_TRUE(IsReset(Palette(0)));
  EXPECT_TRUE(IsReset(Palette(99)));
  EXPECT_EQ(FindMatrixPalette(8200, pool_, 100, 0), Palette(0));
  EXPECT_EQ(ReadU8(kResetPending), 0u);
  // Unused palettes already count as current in period 0, so key 7 finds neither a match nor a
  // free one, yet the reset flag is still raised.
  EXPECT_EQ(FindMatrixPalette(8200, pool_, 100, 7), 0u);
  EXPECT_EQ(ReadU8(kResetPending), 1u);
  EXPECT_EQ(IsMatrixPaletteCurrent(Palette(0)), 1u);
}

TEST_F(MatrixPalettesTest, AKeyKeepsItsPaletteWithinAPeriodAndIsResetInTheNext) {
  AdvanceMatrixPaletteStamp();
  EXPECT_EQ(ReadU32(kStamp), 1u);
  const uint32_t a = Take(0xA);
  ASSERT_EQ(a, Palette(0));
  EXPECT_EQ(Take(0xB), Palette(1));
  // Offset 12 of slot 0 is off the diagonal, so a reset would turn this 9 back to 0.
  PlantFloat(a + 8 + 12, 9.0f);  // the draw writes its slot
  EXPECT_EQ(Take(0xA), a);        // found again: not reset
  EXPECT_EQ(ReadFloat(a + 8 + 12), 9.0f);
  AdvanceMatrixPaletteStamp();
  EXPECT_EQ(IsMatrixPaletteCurrent(a), 0u);
  EXPECT_EQ(Take(0xA), a);  // the first free palette again, reset
  EXPECT_TRUE(IsReset(a));
}

TEST_F(MatrixPalettesTest, The101stKeyOfAPeriodGetsNothing) {
  // Without this step the fresh palettes would still be current and key 1 would get 0.
  AdvanceMatrixPaletteStamp();
  for (uint32_t key = 1; key <= 100; ++key) EXPECT_EQ(Take(key), Palette(key - 1)) << key;
  EXPECT_EQ(Take(101), 0u);
  // A full pool still serves keys it holds: key 50 took index 49.
  EXPECT_EQ(Take(50), Palette(49));
}

}  // namespace
}  // namespace tavo::render::parameters::test
