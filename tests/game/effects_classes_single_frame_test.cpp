// Effect kind 3: the set-up's start floats, the draw of the directed geometry (then removal) and
// the empty update.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/kinds/single_frame/single_frame_api.h"
#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace {

namespace classes = tavo::effects::classes;
namespace geometry = tavo::render::geometry;

constexpr uint32_t kInstance = 0x82C08FC0 + 2 * 0xD0;  // record 2 of the instance table
constexpr uint32_t kView = 0x82C08FA0;

// One recorded call of the beam double. Position and direction are guest addresses, not the
// vectors stored there.
struct Beam {
  uint32_t view, position, direction, material;
  float size;
};

class EffectsClassesSingleFrameTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x8200F464, 12.5f);
    PlantFloat(0x8200538C, 2.0f);
    PlantU32(kView, 0x82D00040);
    // The double only records its arguments, so the tests can check what the draw hands over.
    RegisterDouble(geometry::kDrawJaggedBeam, [this](uint32_t view, uint32_t position,
                                                     uint32_t direction, uint32_t material,
                                                     float size) {
      beams_.push_back({view, position, direction, material, size});
    });
    // Fills all 0xD0 bytes, 52 words. As a float 0xFFFFFFF0 is a NaN, which equals nothing, so a
    // start float left unwritten fails its check, even one expected to be 0.
    for (uint32_t o = 0; o < 0xD0; o += 4) PlantU32(kInstance + o, 0xFFFFFFF0);
  }
  std::vector<Beam> beams_;
};

TEST_F(EffectsClassesSingleFrameTest, SetupWritesTheFiveStartFloatsAndAccepts) {
  // The four 9.0f arguments match none of the expected floats, so one copied into a checked field
  // would show.
  EXPECT_EQ(classes::kSetupSingleFrameEffect(3, kInstance, 0, 0, 0, 0, 0, 0, 0, 0, 9.0f, 9.0f,
                                             9.0f, 9.0f, 0, 0),
            1u);
  EXPECT_EQ(ReadFloat(kInstance + 0x58), 255.0f);
  EXPECT_EQ(ReadFloat(kInstance + 0x5C), 0.0f);
  EXPECT_EQ(ReadFloat(kInstance + 0x60), 12.5f);
  EXPECT_EQ(ReadFloat(kInstance + 0x64), 2.0f);
  EXPECT_EQ(ReadFloat(kInstance + 0x68), 0.0f);
  // The five floats cover +0x58 up to +0x6C; the words on either side must keep the fill.
  EXPECT_EQ(ReadU32(kInstance + 0x54), 0xFFFFFFF0u);
  EXPECT_EQ(ReadU32(kInstance + 0x6C), 0xFFFFFFF0u);
  EXPECT_TRUE(beams_.empty());
}

TEST_F(EffectsClassesSingleFrameTest, DrawHandsPositionDirectionMaterialAndSizeThenEnds) {
  // Bit 0 starts clear and 0x40 is set, so the 0x41 below shows that the draw adds the end bit and
  // keeps the other.
  PlantU32(kInstance, 0x40);
  PlantU32(kInstance + 0x0C, 0x82D30000);
  // Differs from the planted 12.5, so the size must come from the record.
  PlantFloat(kInstance + 0x60, 6.0f);
  classes::kDrawSingleFrameEffect(kInstance);
  ASSERT_EQ(beams_.size(), 1u);
  EXPECT_EQ(beams_[0].view, 0x82D00040u);
  EXPECT_EQ(beams_[0].position, kInstance + 0x38);
  EXPECT_EQ(beams_[0].direction, kInstance + 0x48);
  EXPECT_EQ(beams_[0].material, 0x82D30000u);
  EXPECT_EQ(beams_[0].size, 6.0f);
  EXPECT_EQ(ReadU32(kInstance), 0x41u);
  // A second pass before the update draws it again.
  classes::kDrawSingleFrameEffect(kInstance);
  EXPECT_EQ(beams_.size(), 2u);
}

TEST_F(EffectsClassesSingleFrameTest, UpdateDoesNothing) {
  classes::kNoEffectUpdate(kInstance);
  // Word 0 is compared too, so the update must not set the end bit either.
  for (uint32_t o = 0; o < 0xD0; o += 4) EXPECT_EQ(ReadU32(kInstance + o), 0xFFFFFFF0u);
}

}  // namespace
