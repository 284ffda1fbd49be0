// The draw-state set-ups of submitted mesh parts: the effective flags and the animation step of
// the draw material, and the deferral of scatter and shaded parts by texture, mode and alpha.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "render_geometry_state_fixture.h"

namespace {

namespace geometry = tavo::render::geometry;
using geometry::test::GeometryStateTest;

constexpr uint32_t kOpaqueAlpha = 0x82009C4C;
constexpr uint32_t kDeferred = 0x8000;

class PartDrawStatesTest : public GeometryStateTest {
 protected:
  void SetUp() override {
    GeometryStateTest::SetUp();
    PlantFloat(kOpaqueAlpha, 0.99f);
    RegisterDouble(geometry::kUpdateMaterialAnimation,
                   [this](uint32_t material) { animated_ = material; });
    RegisterDouble(geometry::kComputeMaterialDrawParams, [this] { ++draw_params_; });
    PlantU32(kMaterial, 0x00FF00F8);       // render flags
    PlantU32(kContext + 8, 0x0F0F0F0F);    // the draw flags (mask)
    PlantU32(kContext + 12, 0);
    PlantU32(kContext + 0x14, 0);
  }

  uint32_t animated_ = 0;
  int draw_params_ = 0;
};

TEST_F(PartDrawStatesTest, OwnStatePartsDeferByTextureModeAndAlpha) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    bool texture, loaded;
    uint8_t mode;
    float alpha;
    uint32_t mask;  // the context's draw flags
    bool deferred;
  };
  const Case cases[] = {
      {true, true, 0, 1.0f, 0x0F0F0F07, true},    // modes that always blend
      {true, true, 1, 1.0f, 0x0F0F0F07, true},
      {true, true, 3, 1.0f, 0x0F0F0F07, true},
      {true, true, 5, 1.0f, 0x0F0F0F07, true},
      {true, true, 2, 1.0f, 0x0F0F0F07, false},   // opaque mode
      {true, false, 0, 1.0f, 0x0F0F0F07, false},  // the texture is not ready
      {false, false, 1, 1.0f, 0x0F0F0F07, false},
      {true, true, 2, 0.99f, 0x0F0F0F07, false},  // at the opaque alpha
      {true, true, 2, 0.5f, 0x0F0F0F07, true},    // below it
      {true, true, 2, 0.5f, 0x0F0F0F0F, false},   // the effective flags keep bit 0x8: opaque
      {true, true, 2, nan, 0x0F0F0F07, false},    // a NaN alpha does not count
  };
  for (const Case& c : cases) {
    for (void (*set_up)() : {&geometry::SetUpScatterDrawState, &geometry::SetUpShadedDrawState}) {
      PlantU32(Stage(0), 0);
      if (c.texture) PlantStageTexture(0, 0);
      PlantU8(TextureRecord(0) + 4, c.loaded ? 1 : 0);
      PlantU8(Stage(0) + 4, c.mode);
      PlantFloat(kContext + 0x5A6CC, c.alpha);
      PlantU32(kContext + 8, c.mask);
      PlantU32(kContext + 0x14, 0x10);
      animated_ = 0;
      draw_params_ = 0;
      set_up();
      EXPECT_EQ(ReadU32(kContext + 12), 0x00FF00F8u & c.mask);
      EXPECT_EQ(animated_, kMaterial);
      EXPECT_EQ(ReadU32(kContext + 0x14), c.deferred ? 0x10 | kDeferred : 0x10u)
          << int{c.mode} << " " << c.alpha << " " << c.texture << c.loaded;
      EXPECT_EQ(draw_params_, c.deferred ? 0 : 1);
      EXPECT_EQ(ReadU32(kCurrentStage), Stage(0));
    }
  }
}

TEST_F(PartDrawStatesTest, APlainPartGoesThroughTheImmediateStates) {
  PlantStageTexture(0, 0);
  PlantU8(Stage(0) + 4, 1);  // always blends: deferred, nothing applied
  PlantFloat(kContext + 0x5A6CC, 1.0f);
  geometry::SetUpPartDrawState();
  EXPECT_EQ(animated_, kMaterial);
  EXPECT_EQ(ReadU32(kContext + 0x14) & kDeferred, kDeferred);
  EXPECT_EQ(draw_params_, 0);
}

TEST_F(PartDrawStatesTest, NothingWithoutADrawMaterial) {
  PlantU32(kContext + 0x5A644, 0);
  PlantU32(kContext + 12, 0x77);
  geometry::SetUpPartDrawState();
  geometry::SetUpScatterDrawState();
  geometry::SetUpShadedDrawState();
  EXPECT_EQ(animated_, 0u);
  EXPECT_EQ(ReadU32(kContext + 12), 0x77u);
  EXPECT_EQ(ReadU32(kContext + 0x14), 0u);
}

}  // namespace
