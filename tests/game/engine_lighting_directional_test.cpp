// Directional and beam vertex lighting: the axis carried into object space and normalised, the
// sign-bit test of the directional weight, the beam's distance falloff at its boundaries, the
// channel modes and the shadow test's calls.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_lighting_fixture.h"

namespace tavo::engine::transform::lighting::test {
namespace {

class DirectionalLightTest : public LightingTest {
 protected:
  const Rgba colour_{0.5f, 0.25f, 0.125f, 1.0f};
};

TEST_F(DirectionalLightTest, FacingNormalsGetTheCosineAndOthersNothing) {
  LightSetup setup;
  setup.kind = 1;  // identity transform: the axis is (0, 0, 1)
  PlantLight(kLight, setup);
  PlantMesh({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
            {{0, 0, -1}, {0, 0, 1}, {0, -0.6f, -0.8f}, {1, 0, 0}, {-0.0f, -0.0f, -0.0f}});
  LightVerticesDirectional(L(), Mesh(), Colours(), Context(), 0);
  EXPECT_TRUE(SameRgba(Colour(0), colour_));       // s = -1: weight 1
  EXPECT_TRUE(SameRgba(Colour(1), {0, 0, 0, 0}));  // s = 1
  // s = -0.8 (0 x 0, then -0.6 x 0 and -0.8 x 1 fused): c = 0 - colour x -0.8.
  EXPECT_TRUE(SameRgba(Colour(2), {0.4f, 0.2f, 0.1f, 0.8f}));
  EXPECT_EQ(ReadU32(kContextFlags), 0u);  // no inverse needed

  // s = +0.0 for vertex 3 (sign bit clear: not lit) and -0.0 for vertex 4 (sign bit set: lit with
  // weight 0): an infinite colour shows which, as infinity x 0 is a NaN.
  setup.colour = {INFINITY, 0, 0, 0};
  PlantLight(kLight, setup);
  ClearColours(5);
  LightVerticesDirectional(L(), Mesh(), Colours(), Context(), 0);
  EXPECT_TRUE(SameRgba(Colour(3), {0, 0, 0, 0}));
  EXPECT_TRUE(std::isnan(Colour(4)[0]));
}

TEST_F(DirectionalLightTest, TheAxisIsCarriedByTheObjectTransformAndNormalised) {
  LightSetup setup;
  setup.kind = 1;
  PlantLight(kLight, setup);
  // A uniform scale 4 and a translation: the carried axis (0, 0, 4) normalises to (0, 0, 1),
  // 1 / sqrt(16) exact.
  PlantTransform(kObjectTransform, UniformScaleTransform(4.0f, {7, 8, 9}));
  PlantMesh({{0, 0, 0}}, {{0, 0, -1}});
  LightVerticesDirectional(L(), Mesh(), Colours(), Context(), 0);
  EXPECT_TRUE(SameRgba(Colour(0), colour_));
  // A light turned 90 degrees about X: its Z axis is (0, -1, 0).
  setup.transform = MakeTransform(5, {1, 0, 0, 0, 0, 1, 0, -1, 0}, {0, 0, 0}, {1, 1, 1, 1});
  PlantLight(kLight, setup);
  PlantMesh({{0, 0, 0}, {0, 0, 0}}, {{0, 1, 0}, {0, 0, -1}});
  LightVerticesDirectional(L(), Mesh(), Colours(), Context(), 0);
  EXPECT_TRUE(SameRgba(Colour(0), colour_));
  EXPECT_TRUE(SameRgba(Colour(1), {0, 0, 0, 0}));
}

TEST_F(DirectionalLightTest, TheAxisIsScaledByTheReciprocalOfItsLength) {
  // A light whose Z axis is (0.8, 0.6, 0), carried by a uniform scale 3 to (2.4, 1.8, 0) rounded:
  // x times 1 / sqrt(len2) gives 0.8000001 (0x3F4CCCCD), where dividing by the length would give
  // 0x3F4CCCCC. A normal along -X takes that x as its weight.
  LightSetup setup;
  setup.kind = 1;
  setup.colour = {1, 1, 1, 1};
  setup.transform =
      MakeTransform(5, {0.6f, -0.8f, 0, 0, 0, -1, 0.8f, 0.6f, 0}, {0, 0, 0}, {1, 1, 1, 1});
  PlantLight(kLight, setup);
  PlantTransform(kObjectTransform, UniformScaleTransform(3.0f, {0, 0, 0}));
  PlantMesh({{0, 0, 0}}, {{-1, 0, 0}});
  LightVerticesDirectional(L(), Mesh(), Colours(), Context(), 0);
  const float x = FromBits(0x3F4CCCCD);
  EXPECT_TRUE(SameRgba(Colour(0), {x, x, x, x}));
}

TEST_F(DirectionalLightTest, ChannelModesAndTheShadowTest) {
  struct Case {
    uint8_t mode;
    std::array<bool, 4> lit, shadowed;
    size_t queries;  // one per vertex, lit or not, unless the mode ignores shadows
  };
  const Case cases[] = {{0, kRgba, kNone, 2},
                        {1, kAlphaOnly, kAlphaOnly, 0},
                        {2, kRgb, kNone, 2},
                        {3, kRgb, kNone, 2},
                        {200, kRgb, kNone, 2}};
  for (bool beam : {false, true}) {
    const auto run = [&](uint32_t shadow_switch) {
      if (beam) {
        LightVerticesBeam(L(), Mesh(), Colours(), Context(), shadow_switch);
      } else {
        LightVerticesDirectional(L(), Mesh(), Colours(), Context(), shadow_switch);
      }
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << (beam ? "beam" : "directional") << " mode " << int{c.mode});
      LightSetup setup;
      setup.kind = beam ? 7 : 1;
      setup.mode = c.mode;
      setup.transform = TranslationTransform({0, 0, -1});
      PlantLight(kLight, setup);
      // Both vertices sqrt(2) from the light, off the beam's axis; vertex 1 faces away.
      PlantMesh({{1, 0, 0}, {1, 0, 0}}, {{0, 0, -1}, {0, 0, 1}});
      PlantU32(kContextFlags, 0);
      run(0);
      EXPECT_TRUE(SameRgba(Colour(0), Scaled(colour_, 1.0f, c.lit)));
      EXPECT_TRUE(SameRgba(Colour(1), {0, 0, 0, 0}));

      ClearColours(2);
      PlantShadowingLevel(kLight, true);
      EnableShadows(kLight);
      segments_.clear();
      run(1);
      EXPECT_TRUE(SameRgba(Colour(0), Scaled(colour_, 1.0f, c.shadowed)));
      EXPECT_TRUE(SameRgba(Colour(1), {0, 0, 0, 0}));
      EXPECT_EQ(segments_.size(), c.queries);
    }
  }
}

TEST_F(DirectionalLightTest, BeamFallsOffBetweenItsRanges) {
  LightSetup setup;
  setup.kind = 7;
  setup.inner = 2.0f;
  setup.outer = 4.0f;
  setup.transform = TranslationTransform({1, 1, 1});
  PlantLight(kLight, setup);
  // Normals against the axis (0, 0, 1); positions by their offset from the light.
  PlantMesh({{2, 1, 1}, {1, 4, 1}, {1, 1, 5}, {1, 1, -4}, {5, 1, 1}, {4.5f, 3, 1}, {3, 3, 3}},
            {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  LightVerticesBeam(L(), Mesh(), Colours(), Context(), 0);
  EXPECT_TRUE(SameRgba(Colour(0), colour_));  // 1 from the light: full weight
  // 3 from the light: (16 - 9) x (1/12) = 0.58333337.
  const Rgba seven_twelfths{FromBits(0x3E955556), FromBits(0x3E155556), FromBits(0x3D955556),
                            FromBits(0x3F155556)};
  EXPECT_TRUE(SameRgba(Colour(1), seven_twelfths));
  EXPECT_TRUE(SameRgba(Colour(2), {0, 0, 0, 0}));  // 4: on the outer range
  EXPECT_TRUE(SameRgba(Colour(3), {0, 0, 0, 0}));  // 5
  EXPECT_TRUE(SameRgba(Colour(4), {0, 0, 0, 0}));  // x distance alone reaches the range
  EXPECT_TRUE(SameRgba(Colour(5), {0, 0, 0, 0}));  // 3.5^2 < 16, but 3.5^2 + 2^2 is not
  // 2^2 + 2^2 + 2^2 = 12: (16 - 12) x (1/12 rounded, 0x3DAAAAAB).
  EXPECT_TRUE(SameRgba(Colour(6), Scaled(colour_, 4.0f * FromBits(0x3DAAAAAB), kRgba)));
  // The light's position in object space is left in the work record (+4).
  EXPECT_EQ(ReadVector(kPointParameters + 4), (Vec{1, 1, 1}));
  EXPECT_EQ(ReadU32(kContextFlags), 0x800u);
}

TEST_F(DirectionalLightTest, BeamWithEqualRangesGivesTheCosineInside) {
  LightSetup setup;
  setup.kind = 7;
  setup.inner = 3.0f;
  setup.outer = 3.0f;
  PlantLight(kLight, setup);
  PlantMesh({{0, 0, 2.9f}, {0, 0, 3}, {0, 2, 0}}, {{0, -0.6f, -0.8f}, {0, 0, -1}, {0, 0, -1}});
  LightVerticesBeam(L(), Mesh(), Colours(), Context(), 0);
  EXPECT_TRUE(SameRgba(Colour(0), {0.4f, 0.2f, 0.1f, 0.8f}));  // weight -s = 0.8
  EXPECT_TRUE(SameRgba(Colour(1), {0, 0, 0, 0}));              // at the range
  EXPECT_TRUE(SameRgba(Colour(2), colour_));
}

TEST_F(DirectionalLightTest, BeamShadowsOnTheAxisAndOutsideTheBeam) {
  LightSetup setup;
  setup.kind = 7;
  setup.inner = 10.0f;
  setup.outer = 10.0f;  // the beam's radius too
  setup.casts_shadows = 1;
  PlantLight(kLight, setup);
  // On the axis (h2 = 0: no source point, so the shadow test fails whatever the segments would
  // say) and 3 from the axis (a source point; the segment hits nothing that blocks).
  PlantMesh({{0, 0, 5}, {3, 0, 5}}, {{0, 0, -1}, {0, 0, -1}}, 1);
  PlantShadowingLevel(kLight, false);
  LightVerticesBeam(L(), Mesh(), Colours(), Context(), 1);
  EXPECT_TRUE(SameRgba(Colour(0), {0, 0, 0, 0}));
  EXPECT_TRUE(SameRgba(Colour(1), colour_));
  ASSERT_EQ(segments_.size(), 1u);  // only vertex 1 had a source point
  EXPECT_EQ(segments_[0].mode, 1);
}

}  // namespace
}  // namespace tavo::engine::transform::lighting::test
