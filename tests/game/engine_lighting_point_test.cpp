// Point and ambient vertex lighting: the object range tests at their boundaries, the unscaled,
// scaled and no-normal variants (full weight inside the inner range, the falloff, the outer range
// excluded), the channel modes with shadowed vertices, and the accumulator walk.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_lighting_fixture.h"

namespace tavo::engine::transform::lighting::test {
namespace {

class PointLightTest : public LightingTest {
 protected:
  // A point light at the world origin, inner range 2, outer 4 (i2 4, o2 16, falloff 1/12).
  void SetUp() override {
    LightingTest::SetUp();
    LightSetup setup;
    setup.kind = 2;
    PlantLight(kLight, setup);
  }
  void SetMode(uint8_t mode) { PlantU8(kLight + 179, mode); }
  void Light(uint32_t shadow_switch = 0) {
    LightVerticesPoint(L(), Mesh(), Colours(), Context(), shadow_switch);
  }

  const Rgba colour_{0.5f, 0.25f, 0.125f, 1.0f};
};

TEST_F(PointLightTest, RangeClassesAtTheirBoundaries) {
  struct Case {
    Vec centre;
    float radius;
    uint32_t classified, in_range;
  };
  const Case cases[] = {
      {{10, 0, 0}, 0.0f, 15, 1},   // radius 0.0: no sphere test
      {{10, 0, 0}, -0.0f, 15, 1},  // -0.0 is 0.0
      {{10, 0, 0}, 5.0f, 0, 0},    // 10 - 5 > 4: wholly outside; 10 < 4 + 5 fails
      {{10, 0, 0}, 6.0f, 15, 0},   // 10 - 6 = 4 is not beyond; 10 < 4 + 6 is false (equal)
      {{0, 10, 0}, 6.5f, 15, 1},   // 10 < 10.5
      {{1, 0, 0}, 0.5f, 3, 1},     // 1 + 0.5 < 2: wholly inside the inner range
      {{0, 0, 1}, 1.0f, 15, 1},    // 1 + 1 = 2 is not inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.centre[0] << "," << c.centre[1] << " r " << c.radius);
    SetBounds(c.centre, c.radius);
    EXPECT_EQ(ClassifyPointLightRange(L(), Context()), c.classified);
    EXPECT_EQ(IsLightInRangeOfObject(L(), Context()), c.in_range);
  }
}

TEST_F(PointLightTest, UnscaledWeightsByDistanceAndNormal) {
  // Vertices on the X axis, normals towards the light unless said.
  PlantMesh({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 3.9f, 0}},
            {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, -1, 0}});
  Light();
  // Inside the inner range the weight is the cosine (1); on the inner range the falloff gives
  // ((4 - 16) / 2) x -2 x (1/12) = 1; at 3 it gives 7/12 rounded through (-7 x 1/3) x -3 x 1/12,
  // one unit above the nearest float to 7/12.
  EXPECT_TRUE(SameRgba(Colour(0), colour_));
  EXPECT_TRUE(SameRgba(Colour(1), colour_));
  EXPECT_TRUE(SameRgba(Colour(2), {FromBits(0x3E955556), FromBits(0x3E155556), FromBits(0x3D955556),
                                   FromBits(0x3F155556)}));
  EXPECT_TRUE(SameRgba(Colour(3), {0, 0, 0, 0}));  // on the outer range: nothing
  EXPECT_TRUE(SameRgba(Colour(4), {0, 0, 0, 0}));  // at the light: n = 0, nothing
  EXPECT_TRUE(SameRgba(Colour(5), {0, 0, 0, 0}));  // facing away
  // y = 3.9: dist2 = 15.210001 (rounded), (dist2 - 16) x 1/sqrt(dist2) x -3.9 x (1/12).
  EXPECT_TRUE(SameRgba(Colour(6), {FromBits(0x3D06D396), FromBits(0x3C86D396), FromBits(0x3C06D396),
                                   FromBits(0x3D86D396)}));
  // The cached inverse was computed and flagged.
  EXPECT_EQ(ReadU32(kContextFlags), 0x800u);
  EXPECT_EQ(ReadU32(kContextInverse), 1u);  // the inverse of the identity is the identity
}

TEST_F(PointLightTest, ScaledMeasuresInViewSpaceAndCorrectsTheCosine) {
  PlantTransform(kObjectTransform, UniformScaleTransform(2.0f, {0, 0, 0}));
  // Object positions and their view-space images (the view is the identity).
  PlantMesh({{1, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {2, 0, 0}},
            {{-1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}});
  PlantViewVertices({{2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
  Light();
  // On the inner range in view space: ((4 - 16) x 1/2) x -1 x (2/12) = 1.
  EXPECT_TRUE(SameRgba(Colour(0), colour_));
  // At the light: weight 1 without a normal test (this normal faces away).
  EXPECT_TRUE(SameRgba(Colour(1), colour_));
  // Inside: -((-0.5 x 1) x 2) = 1, the cosine restored by the scale.
  EXPECT_TRUE(SameRgba(Colour(2), colour_));
  // View distance 4 is the outer range.
  EXPECT_TRUE(SameRgba(Colour(3), {0, 0, 0, 0}));
}

TEST_F(PointLightTest, ScaleWithinTheToleranceTakesTheUnscaledVariant) {
  // A scale of 1 + 2^-14 (within 1e-4 of 1): distances come from the object positions, so the
  // planted view positions (all far away) are not read.
  PlantTransform(kObjectTransform, UniformScaleTransform(1.00006103515625f, {0, 0, 0}));
  PlantMesh({{1, 0, 0}}, {{-1, 0, 0}});
  PlantViewVertices({{100, 0, 0}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), colour_));
}

TEST_F(PointLightTest, NoNormalVariantUsesTheScaleAndIgnoresNormals) {
  PlantU8(kLight + 178, 1);
  PlantTransform(kObjectTransform, UniformScaleTransform(2.0f, {0, 0, 0}));
  PlantMesh({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
            {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}});
  PlantViewVertices({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 4}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), colour_));                       // at the light: 1
  EXPECT_TRUE(SameRgba(Colour(1), Scaled(colour_, 2.0f, kRgba)));  // inside: the scale
  // On the inner range: ((16 - 4) x 2) x (1/12) = 24 x 0.083333336 = 2.0000000 rounded.
  EXPECT_TRUE(SameRgba(Colour(2), Scaled(colour_, 2.0f, kRgba)));
  EXPECT_TRUE(SameRgba(Colour(3), {0, 0, 0, 0}));  // on the outer range
  EXPECT_EQ(ReadU32(kContextFlags), 0u);           // this variant needs no inverse
}

TEST_F(PointLightTest, OnTheInnerRangeTheFalloffIsRoundedNotTheCosine) {
  // Unscaled, inner 3.5, outer 5 (i2 12.25, o2 25): a vertex at 3.5 facing the light takes the
  // falloff ((12.25 - 25) x 1/3.5) x -3.5 x 1/12.75, which rounds one unit above 1 (the cosine
  // alone would give exactly 1).
  LightSetup setup;
  setup.inner = 3.5f;
  setup.outer = 5.0f;
  setup.colour = {1, 1, 1, 1};
  PlantLight(kLight, setup);
  PlantMesh({{3.5f, 0, 0}}, {{-1, 0, 0}});
  Light();
  const float above_one = FromBits(0x3F800001);
  EXPECT_TRUE(SameRgba(Colour(0), {above_one, above_one, above_one, above_one}));
}

TEST_F(PointLightTest, NoNormalFalloffTakesTheScaleBeforeTheWeight) {
  // Scale 3, inner 2, outer 4: a view-space vertex at 3 gets ((16 - 9) x 3) x 0.083333336 = 1.75
  // exactly; weighting first and scaling after would round one unit above.
  PlantU8(kLight + 178, 1);
  PlantTransform(kObjectTransform, UniformScaleTransform(3.0f, {0, 0, 0}));
  PlantMesh({{0, 0, 0}}, {{1, 0, 0}});
  PlantViewVertices({{3, 0, 0}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), Scaled(colour_, 1.75f, kRgba)));
}

TEST_F(PointLightTest, ChannelModesAndShadowedVertices) {
  struct Case {
    uint8_t mode;
    bool ignore_normals;
    std::array<bool, 4> lit, shadowed;
  };
  const Case cases[] = {
      {0, false, kRgba, kNone},
      {1, false, kAlphaOnly, kAlphaOnly},
      {2, false, kRgb, kNone},
      {3, false, kRgba, kNone},  // 3 to 255 as 0 here
      {255, false, kRgba, kNone},
      {0, true, kRgba, kNone},
      {1, true, kAlphaOnly, kAlphaOnly},
      {2, true, kRgb, kNone},
      {3, true, kRgb, kNone},  // the no-normal variant adds r, g, b only for 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int{c.mode} << " ignore " << c.ignore_normals);
    LightSetup setup;
    setup.mode = c.mode;
    setup.ignore_normals = c.ignore_normals ? 1 : 0;
    PlantLight(kLight, setup);
    PlantLight(kSecondLight, setup);
    // Vertex 0 is lit by the first light (no shadows); vertex 0 of a second pass is shadowed.
    PlantMesh({{1, 0, 0}}, {{-1, 0, 0}});
    PlantViewVertices({{1, 0, 0}});
    PlantU32(kContextFlags, 0);
    Light();
    EXPECT_TRUE(SameRgba(Colour(0), Scaled(colour_, 1.0f, c.lit)));
    ClearColours(1);
    PlantShadowingLevel(kSecondLight, true);
    EnableShadows(kSecondLight);
    segments_.clear();
    LightVerticesPoint(L(kSecondLight), Mesh(), Colours(), Context(), 1);
    EXPECT_TRUE(SameRgba(Colour(0), Scaled(colour_, 1.0f, c.shadowed)));
    EXPECT_EQ(segments_.size(), c.mode == 1 && c.ignore_normals ? 0u : 1u);
  }
}

TEST_F(PointLightTest, EveryVertexMovesTheAccumulatorOnAndNoCountMovesNothing) {
  PlantMesh({{10, 0, 0}, {1, 0, 0}, {0, 10, 0}}, {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), {0, 0, 0, 0}));
  EXPECT_TRUE(SameRgba(Colour(1), colour_));
  EXPECT_EQ(ReadU32(kPointParameters), kColours + 3 * 16);  // after the last vertex
  for (int16_t count : {0, -1, -32768}) {
    SCOPED_TRACE(count);
    SetVertexCount(count);
    Light();
    EXPECT_EQ(ReadU32(kPointParameters), kColours);
    EXPECT_TRUE(SameRgba(Colour(1), colour_));  // untouched
  }
}

TEST_F(PointLightTest, AnObjectBeyondTheRangeIsNotTouched) {
  SetBounds({10, 0, 0}, 5.0f);  // 10 - 5 > 4
  PlantMesh({{1, 0, 0}}, {{-1, 0, 0}});
  PlantU32(kPointParameters, 0x12345678);
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), {0, 0, 0, 0}));
  EXPECT_EQ(ReadU32(kPointParameters), 0x12345678u);  // not even set up
  EXPECT_EQ(ReadU32(kContextFlags), 0u);
}

TEST_F(PointLightTest, AmbientAddsByChannelMode) {
  struct Case {
    uint8_t mode;
    std::array<bool, 4> added;
  };
  const Case cases[] = {{0, kRgba}, {1, kAlphaOnly}, {2, kRgb}, {3, kRgb}, {255, kRgb}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    LightSetup setup;
    setup.kind = 4;
    setup.mode = c.mode;
    PlantLight(kLight, setup);
    for (int i = 0; i < 4; ++i)
      PlantFloat(kAmbient + 4 * i, 1.0f);
    LightVerticesAmbient(L(), Mesh(), ColoursPtr(kAmbient), Context());
    Rgba expected{1, 1, 1, 1};
    for (int i = 0; i < 4; ++i)
      expected[i] += c.added[i] ? colour_[i] : 0.0f;
    EXPECT_TRUE(SameRgba(Ambient(), expected));
  }
}

TEST_F(PointLightTest, AccumulateRoutinesAddTheWeightedColourAtTheWorkRecord) {
  // The work record: accumulator +0, light local +4, routine +16, factor +20, colour +24.
  PlantU32(kPointParameters + 0, kColours + 16);
  PlantFloat(kPointParameters + 20, 2.0f);
  PlantU32(kPointParameters + 24, kLight + 156);
  ClearColours(2);
  AccumulateLightRGBA();
  EXPECT_TRUE(SameRgba(Colour(1), Scaled(colour_, 2.0f, kRgba)));
  AccumulateLightRGB();
  EXPECT_TRUE(SameRgba(Colour(1), {2.0f, 1.0f, 0.5f, 2.0f}));
  AccumulateLightAlpha();
  EXPECT_TRUE(SameRgba(Colour(1), {2.0f, 1.0f, 0.5f, 4.0f}));
  EXPECT_TRUE(SameRgba(Colour(0), {0, 0, 0, 0}));
}

}  // namespace
}  // namespace tavo::engine::transform::lighting::test
