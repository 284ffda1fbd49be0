// The one-frame kinds (3, 17, 18) through the instance table itself: drawn by every draw pass
// between their creation and the update pass after the one that marks them, then removed.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/instances/instances_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace {

namespace classes = tavo::effects::classes;
namespace geometry = tavo::render::geometry;
namespace particles = tavo::effects::particles;
namespace passes = tavo::render::passes;

constexpr uint32_t kCount = 0x8288D6B0;
constexpr uint32_t kVectors = 0x82C50000;

class EffectsClassesOneFrameLifeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DB8, 255.0f);
    PlantFloat(0x8200FEF4, 7.0f);  // one tube quad and the closing one
    PlantFloat(0x820093C0, 6.0f);
    RegisterDouble(passes::kGetRenderAlpha, [] { return 255.0f; });
    RegisterDouble(passes::kSetRenderAlpha, [](double) {});
    RegisterDouble(passes::kFlushImmediateBatch, [] {});
    RegisterDouble(geometry::kDrawJaggedBeam,
                   [this](uint32_t, uint32_t, uint32_t, uint32_t, float) { ++beams_; });
    RegisterDouble(particles::kPerpendicularVector, [this](uint32_t, uint32_t a, uint32_t b) {
      PlantFloat(a, 1.0f), PlantFloat(a + 4, 0.0f), PlantFloat(a + 8, 0.0f);
      PlantFloat(b, 0.0f), PlantFloat(b + 4, 1.0f), PlantFloat(b + 8, 0.0f);
    });
    RegisterDouble(passes::kAddMaterialQuad,
                   [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float, float,
                          float, uint32_t) { ++tube_quads_; });
    classes::kRegisterEffectKinds();
    for (uint32_t i = 0; i < 8; ++i) PlantFloat(kVectors + 4 * i, i == 6 ? 5.0f : 0.0f);
  }
  uint32_t Create(uint32_t kind) {
    return classes::kCreateEffectInstance(kind, kVectors, kVectors + 16, 0, 0, 0, 0, 0x82D80000,
                                          0, 1.0f, 0.0f, 0.0f, 0.0f, 0, 0);
  }
  void Frame() {
    classes::kUpdateEffectInstances();
    classes::kDrawEffectInstances(0x82D00000);
  }

  int beams_ = 0;
  int tube_quads_ = 0;
};

TEST_F(EffectsClassesOneFrameLifeTest, ASingleFrameInstanceIsDrawnInEveryPassUntilTheNextUpdate) {
  classes::kUpdateEffectInstances();  // this frame's update has run
  ASSERT_NE(Create(3), 0u);
  classes::kDrawEffectInstances(0x82D00000);
  classes::kDrawEffectInstances(0x82D00040);  // a second view: drawn again
  EXPECT_EQ(beams_, 2);
  EXPECT_EQ(ReadU32(kCount), 1u);
  Frame();  // removed at the start of the next update pass
  EXPECT_EQ(beams_, 2);
  EXPECT_EQ(ReadU32(kCount), 0u);
}

TEST_F(EffectsClassesOneFrameLifeTest, ATubeCreatedBeforeTheUpdateIsDrawnOnceThenRemoved) {
  ASSERT_NE(Create(17), 0u);
  EXPECT_EQ(ReadU32(kCount), 1u);  // the set-up always accepts
  Frame();                          // marked by this update, drawn by this frame's pass
  EXPECT_EQ(tube_quads_, 2);
  EXPECT_EQ(ReadU32(kCount), 1u);
  Frame();
  EXPECT_EQ(tube_quads_, 2);
  EXPECT_EQ(ReadU32(kCount), 0u);
}

TEST_F(EffectsClassesOneFrameLifeTest, ATubeCreatedAfterTheUpdateIsDrawnInTwoFrames) {
  classes::kUpdateEffectInstances();
  ASSERT_NE(Create(17), 0u);
  classes::kDrawEffectInstances(0x82D00000);
  EXPECT_EQ(tube_quads_, 2);
  Frame();  // marked, drawn again
  EXPECT_EQ(tube_quads_, 4);
  Frame();  // removed
  EXPECT_EQ(tube_quads_, 4);
  EXPECT_EQ(ReadU32(kCount), 0u);
}

}  // namespace
