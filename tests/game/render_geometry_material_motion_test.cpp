// The texture-coordinate motion of a material's first stage: the two scroll speeds of stage 0
// (material +124, +128) and a mode from its animation flag byte (material +111).
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace {

constexpr uint32_t kMaterial = 0x82600000;
constexpr uint32_t kMode = 0x82600200;
constexpr uint32_t kU = 0x82600204;
constexpr uint32_t kV = 0x82600208;

class MaterialUvMotionTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(MaterialUvMotionTest, SpeedsOfStageZeroAndTheModeOfItsFlags) {
  struct Case {
    uint8_t flags;
    uint32_t mode;
  };
  // Scrolling (0x02, 0x04) wins over coordinate motion (0x10); rotation (0x08) and the chain bit
  // (0x40) give no mode.
  const Case cases[] = {{0x00, 0}, {0x02, 1}, {0x04, 1}, {0x06, 1}, {0x10, 2},
                        {0x12, 1}, {0x14, 1}, {0x08, 0}, {0x40, 0}, {0x58, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    PlantU8(kMaterial + 111, c.flags);
    PlantFloat(kMaterial + 124, 0.25f);
    PlantFloat(kMaterial + 128, -1.5f);
    PlantU32(kMode, 0xCDCDCDCD);
    tavo::render::geometry::kGetMaterialUvMotion(kMaterial, 3, kMode, kU, kV);
    EXPECT_EQ(ReadU32(kMode), c.mode);
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(kU)), std::bit_cast<uint32_t>(0.25f));
    EXPECT_EQ(std::bit_cast<uint32_t>(ReadFloat(kV)), std::bit_cast<uint32_t>(-1.5f));
  }
}

}  // namespace
