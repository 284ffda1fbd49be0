// The helper library's matrix inverse and transpose at their guest entries, called through the
// function table as the game's code calls them.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>

#include "support/guest_test.h"

namespace {

// Plants a 4 x 4 matrix in guest memory, calls the inverse or transpose by guest address, and
// checks the returned address and the words written. The matrix and the output are 0x40 bytes
// apart, exactly 16 floats.
class GraphicsHelperBindingsTest : public GuestTest {
 protected:
  static constexpr uint32_t kInverse = 0x82357500;
  static constexpr uint32_t kTranspose = 0x82357298;
  static constexpr uint32_t kMatrix = 0x82600000;
  static constexpr uint32_t kOut = 0x82600040;
  static constexpr uint32_t kDet = 0x82600080;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  // Element (r, c) lands at byte 4 * (4 * r + c), so the diagonal is at 0, 20, 40 and 60 and the
  // last row starts at 48.
  void PlantRows(uint32_t address, const float (&e)[16]) {
    for (uint32_t k = 0; k < 16; ++k)
      PlantFloat(address + 4 * k, e[k]);
  }
};

TEST_F(GraphicsHelperBindingsTest, InverseThroughTheTable) {
  // Scale 2, 4, 8 and translation (2, 4, 8): the inverse scales by 1/2, 1/4, 1/8 and moves by -1.
  PlantRows(kMatrix, {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 2, 4, 8, 1});
  EXPECT_EQ(
      (vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(kInverse, kOut, kDet, kMatrix)),
      kOut);
  // The determinant is the product of the scales, 2 * 4 * 8.
  EXPECT_EQ(ReadFloat(kDet), 64.0f);
  EXPECT_EQ(ReadFloat(kOut + 0), 0.5f);
  EXPECT_EQ(ReadFloat(kOut + 20), 0.25f);
  EXPECT_EQ(ReadFloat(kOut + 40), 0.125f);
  EXPECT_EQ(ReadFloat(kOut + 48), -1.0f);
  EXPECT_EQ(ReadFloat(kOut + 52), -1.0f);
  EXPECT_EQ(ReadFloat(kOut + 56), -1.0f);
  EXPECT_EQ(ReadFloat(kOut + 60), 1.0f);
  // Singular: 0, the output untouched.
  PlantRows(kMatrix, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  // A marker in the first output word shows whether a refused inverse writes there. This call also
  // passes 0 for the determinant's address.
  PlantU32(kOut, 0x11223344);
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(kInverse, kOut, 0, kMatrix)),
            0u);
  EXPECT_EQ(ReadU32(kOut), 0x11223344u);
}

TEST_F(GraphicsHelperBindingsTest, TransposeThroughTheTable) {
  // Consecutive bit patterns make each element recognisable by its index.
  for (uint32_t k = 0; k < 16; ++k)
    PlantU32(kMatrix + 4 * k, 0x3F800000 + k);
  // Source and output are the same matrix, so an element overwritten before it was read would be
  // lost.
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(kTranspose, kMatrix, kMatrix)),
            kMatrix);
  EXPECT_EQ(ReadU32(kMatrix + 4), 0x3F800004u);   // (0, 1) from (1, 0)
  EXPECT_EQ(ReadU32(kMatrix + 16), 0x3F800001u);  // (1, 0) from (0, 1)
  EXPECT_EQ(ReadU32(kMatrix + 60), 0x3F80000Fu);
}

}  // namespace
