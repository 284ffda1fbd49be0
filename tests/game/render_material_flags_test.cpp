// The material flag setters, called through their guest entries on a planted material.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace {

namespace geometry = tavo::render::geometry;

class MaterialFlagsTest : public GuestTest {
 protected:
  static constexpr uint32_t kMaterial = 0x82600000;

  // The base fixture is set up first, since planting the material and calling the setters both
  // work on guest memory.
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(MaterialFlagsTest, FrameBitIsSetForFrameZeroAndClearedOtherwise) {
  struct Case {
    uint32_t before;
    int32_t n;
    uint32_t after;
  };
  // The bit is 0x00400000, and n is compared with zero, not by sign, so -1 clears like 1.
  // 0x12345678 has the bit clear already and must come back unchanged; 0x80000001 becomes
  // 0x80400001, its other bits kept.
  for (const Case c :
       {Case{0x00000000, 0, 0x00400000}, Case{0xFFFFFFFF, 1, 0xFFBFFFFF},
        Case{0x12345678, -1, 0x12345678 & ~0x00400000u}, Case{0x80000001, 0, 0x80400001}}) {
    PlantU32(kMaterial, c.before);
    geometry::kSetMaterialFrameBit(kMaterial, c.n);
    EXPECT_EQ(ReadU32(kMaterial), c.after) << std::hex << c.before << " n " << c.n;
  }
}

TEST_F(MaterialFlagsTest, FlagOneIsBitZeroOfTheHalfWordAtNinety) {
  PlantU16(kMaterial + 90, 0xABCE);
  // The half words on either side are planted so that a write wider than 16 bits, or one at the
  // wrong offset, shows up below.
  PlantU16(kMaterial + 88, 0x1111);
  PlantU16(kMaterial + 92, 0x2222);
  geometry::kSetMaterialFlag1(kMaterial);
  EXPECT_EQ(ReadU16(kMaterial + 90), 0xABCFu);
  geometry::kClearMaterialFlag1(kMaterial);
  EXPECT_EQ(ReadU16(kMaterial + 90), 0xABCEu);
  EXPECT_EQ(ReadU16(kMaterial + 88), 0x1111u);
  EXPECT_EQ(ReadU16(kMaterial + 92), 0x2222u);
}

}  // namespace
