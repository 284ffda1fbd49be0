// Spot light vertex lighting: the beam distance, the box around the beam, the cone at its limits,
// the distance and cone falloffs, the normal and distance terms, equal ranges and limits, and the
// channel modes with shadowed vertices.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_lighting_fixture.h"

namespace tavo::engine::transform::lighting::test {
namespace {

class SpotLightTest : public LightingTest {
 protected:
  // A spot light at (10, 0, 0) shining along -X: inner range 2, outer 4, cone limits 0.25 and 1
  // (squared tangents: the full cone to 26.6 degrees off the axis, the end at 45). The view and
  // object transforms are the identity, so view positions equal object positions.
  LightSetup MakeLight() const {
    LightSetup setup;
    setup.kind = 3;
    setup.inner = 2.0f;
    setup.outer = 4.0f;
    setup.inner_cone = 0.25f;
    setup.outer_cone = 1.0f;
    setup.transform = TranslationTransform({10, 0, 0});
    return setup;
  }
  void PlantVertices(const std::vector<Vec>& positions, const std::vector<Vec>& normals) {
    PlantMesh(positions, normals);
    PlantViewVertices(positions);
  }
  void Light(uint32_t shadow_switch = 0) {
    LightVerticesSpot(L(), Mesh(), Colours(), Context(), shadow_switch);
  }

  const Rgba colour_{0.5f, 0.25f, 0.125f, 1.0f};
  const Rgba seven_twelfths_{FromBits(0x3E955556), FromBits(0x3E155556), FromBits(0x3D955556),
                             FromBits(0x3F155556)};
};

TEST_F(SpotLightTest, WeightsByBeamDistanceConeAndNormal) {
  PlantLight(kLight, MakeLight());
  const Vec toward{1, 0, 0};  // a normal along the light's X axis: (1 + 1) x 0.5 = 1
  PlantVertices(
      {{9, 0, 0},
       {7, 0, 0},
       {6, 0, 0},
       {11, 0, 0},
       {8, 1, 0},
       {8, 2, 0},
       {9, 0.75f, 0},
       {9, 0, 0},
       {9, 0, 5},
       {8, 0, -0.5f}},
      {toward, toward, toward, toward, toward, toward, toward, {-1, 0, 0}, toward, {0, 1, 0}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), colour_));          // 1 along the beam: full weight
  EXPECT_TRUE(SameRgba(Colour(1), seven_twelfths_));  // 3: (16 - 9) / 12, on the axis
  EXPECT_TRUE(SameRgba(Colour(2), {0, 0, 0, 0}));     // 4: x = outer range
  EXPECT_TRUE(SameRgba(Colour(3), {0, 0, 0, 0}));     // behind the light
  // tan2 = 1/4 = the inner limit: the whole cone factor; d2 = 5: (16 - 5) / 12 = 0.9166667.
  EXPECT_TRUE(SameRgba(Colour(4), {FromBits(0x3EEAAAAB), FromBits(0x3E6AAAAB), FromBits(0x3DEAAAAB),
                                   FromBits(0x3F6AAAAB)}));
  EXPECT_TRUE(SameRgba(Colour(5), {0, 0, 0, 0}));  // tan2 = 1 = the outer limit
  // tan2 = 0.5625: -((0.5625 - 1) x 1 x (1 / 0.75)) = 0.58333337.
  EXPECT_TRUE(SameRgba(Colour(6), seven_twelfths_));
  EXPECT_TRUE(SameRgba(Colour(7), {0, 0, 0, 0}));  // a normal against the axis: g = 0
  EXPECT_TRUE(SameRgba(Colour(8), {0, 0, 0, 0}));  // z beyond the box around the beam
  // A normal across the axis: g = (0 + 1) x 0.5; tan2 = 0.0625, d2 = 4.25 (the falloff):
  // -((4.25 - 16) x (1/12)) = 0.9791667 rounded, then x 0.5.
  EXPECT_TRUE(SameRgba(Colour(9), {FromBits(0x3E7AAAAB), FromBits(0x3DFAAAAB), FromBits(0x3D7AAAAB),
                                   FromBits(0x3EFAAAAB)}));
  EXPECT_EQ(ReadU32(kContextFlags), 0x800u);
}

TEST_F(SpotLightTest, OnTheInnerConeLimitTheConeFalloffIsNotApplied) {
  // Inner cone limit 0.5625: a vertex at x = 2, y = 1.5 has tan2 = 0.5625 exactly and keeps the
  // distance falloff (16 - 6.25) / 12 = 0.8125; the cone step, were it applied, would round to
  // -((0.5625 - 1) x 0.8125 x (1 / 0.4375)) = 0.81250006.
  LightSetup setup = MakeLight();
  setup.inner_cone = 0.5625f;
  PlantLight(kLight, setup);
  PlantVertices({{8, 1.5f, 0}}, {{1, 0, 0}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), {0.40625f, 0.203125f, 0.1015625f, 0.8125f}));
}

TEST_F(SpotLightTest, IgnoringNormalsWeightsByAxisLengthAndSquaredDistance) {
  LightSetup setup = MakeLight();
  setup.ignore_normals = 1;
  PlantLight(kLight, setup);
  PlantVertices({{9, 0, 0}, {7, 0, 0}}, {{-1, 0, 0}, {-1, 0, 0}});  // normals not read
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), colour_));  // g = 1 x 1
  // fd = 0.58333337, g = 1 x 9: 5.2500005.
  EXPECT_TRUE(SameRgba(Colour(1), {FromBits(0x40280001), FromBits(0x3FA80001), FromBits(0x3F280001),
                                   FromBits(0x40A80001)}));
}

TEST_F(SpotLightTest, EqualRangesAndEqualLimitsScaleByOne) {
  LightSetup setup = MakeLight();
  setup.inner = 4.0f;
  setup.outer = 4.0f;
  setup.inner_cone = 1.0f;
  setup.outer_cone = 1.0f;
  PlantLight(kLight, setup);
  PlantVertices({{7, 0, 0}, {8, 1.9f, 0}, {6.1f, 0, 0}}, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), colour_));  // d2 = 9 < 16: fd = 1
  EXPECT_TRUE(SameRgba(Colour(1), colour_));  // tan2 = 0.9025 is not above the inner limit 1
  EXPECT_TRUE(SameRgba(Colour(2), colour_));  // x = 3.9
}

TEST_F(SpotLightTest, ChannelModesAndShadowedVertices) {
  struct Case {
    uint8_t mode;
    std::array<bool, 4> lit, shadowed;
  };
  const Case cases[] = {
      {0, kRgba, kNone}, {1, kAlphaOnly, kAlphaOnly}, {2, kRgb, kNone}, {7, kRgb, kNone}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    LightSetup setup = MakeLight();
    setup.mode = c.mode;
    PlantLight(kLight, setup);
    PlantVertices({{9, 0, 0}}, {{1, 0, 0}});
    Light();
    EXPECT_TRUE(SameRgba(Colour(0), Scaled(colour_, 1.0f, c.lit)));
    ClearColours(1);
    PlantShadowingLevel(kLight, true);
    EnableShadows(kLight);
    segments_.clear();
    Light(1);
    EXPECT_TRUE(SameRgba(Colour(0), Scaled(colour_, 1.0f, c.shadowed)));
    EXPECT_EQ(segments_.size(), c.mode == 1 ? 0u : 1u);
  }
}

TEST_F(SpotLightTest, NoVerticesWritesNothing) {
  PlantLight(kLight, MakeLight());
  PlantVertices({{9, 0, 0}}, {{1, 0, 0}});
  for (int16_t count : {0, -5}) {
    SetVertexCount(count);
    Light();
    EXPECT_TRUE(SameRgba(Colour(0), {0, 0, 0, 0}));
  }
}

}  // namespace
}  // namespace tavo::engine::transform::lighting::test
