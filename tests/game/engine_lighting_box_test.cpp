// Box lights: the trapezoid falloff, the box factor with its side test and level blend, the box
// light's object and range tests, the surface factor and its channels; and the built-in lights.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_lighting_fixture.h"

namespace tavo::engine::transform::lighting::test {
namespace {

class BoxLightTest : public LightingTest {
 protected:
  static constexpr uint32_t kPoint = 0x82290000;
  static constexpr uint32_t kDirection = 0x82290010;

  // A box light at the origin: outer box -4..4, inner box -2..2 on every axis, edge level 0.5,
  // full level 1, reach 5 around the centre.
  LightSetup MakeLight() const {
    LightSetup setup;
    setup.kind = 5;
    setup.box_outer_min = {-4, -4, -4};
    setup.box_inner_min = {-2, -2, -2};
    setup.box_inner_max = {2, 2, 2};
    setup.box_outer_max = {4, 4, 4};
    setup.box_range = 5.0f;
    setup.edge_level = 0.5f;
    setup.full_level = 1.0f;
    return setup;
  }
  float Factor(Vec point, Vec direction) {
    PlantVector(kPoint, point);
    PlantVector(kDirection, direction);
    return BoxLightFactor(L(), Vector3Ptr(kPoint), Vector3Ptr(kDirection));
  }
  void PlantVertices(const std::vector<Vec>& positions, const std::vector<Vec>& normals) {
    PlantMesh(positions, normals);
    PlantViewVertices(positions);
  }
  void Light(uint32_t shadow_switch = 0) {
    LightVerticesBox(L(), Mesh(), Colours(), Context(), shadow_switch);
  }

  const Rgba colour_{0.5f, 0.25f, 0.125f, 1.0f};
};

TEST_F(BoxLightTest, TrapezoidFalloff) {
  struct Case {
    float x, a, b, c, d;
    uint32_t expected;  // bits
  };
  const Case cases[] = {
      {-1, 0, 1, 2, 3, Bits(0.0f)},   {0.5f, 0, 1, 2, 3, Bits(0.5f)},
      {1.5f, 0, 1, 2, 3, Bits(1.0f)}, {2.5f, 0, 1, 2, 3, Bits(0.5f)},
      {4, 0, 1, 2, 3, Bits(0.0f)},    {0, 0, 1, 2, 3, Bits(0.0f)},  // the ramp starts at a
      {3, 0, 1, 2, 3, Bits(-0.0f)},                                 // (3 - 3) / (2 - 3)
      {1, 1, 1, 2, 3, Bits(1.0f)},                                  // a = b: 1 at a
      {3, 0, 1, 3, 3, Bits(1.0f)},                                  // c = d: 1 at d
      {1, 0, 1, 2, 3, Bits(1.0f)},    {2, 0, 1, 2, 3, Bits(1.0f)},
      {NAN, 0, 1, 2, 3, 0},  // every comparison fails, "x <= c" too: (x - d) / (c - d)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const float got = TrapezoidFalloff(c.x, c.a, c.b, c.c, c.d);
    if (std::isnan(c.x)) {
      EXPECT_TRUE(std::isnan(got));
      continue;
    }
    EXPECT_EQ(Bits(got), c.expected);
  }
}

TEST_F(BoxLightTest, BoxFactorSideTestAndBlend) {
  LightSetup setup = MakeLight();
  PlantLight(kLight, setup);
  EXPECT_EQ(Factor({0, 0, 1}, {0, 0, 1}), 0.0f);  // same side of the plane z = 0
  EXPECT_EQ(Factor({0, 0, -1}, {0, 0, -1}), 0.0f);
  EXPECT_EQ(Factor({0, 0, 0}, {0, 0, -0.0f}), 0.0f);  // both in the plane
  EXPECT_EQ(Factor({0, 0, 1}, {0, 0, -1}), 1.0f);     // inside the inner box: the full level
  EXPECT_EQ(Factor({0, 0, -1}, {0, 0, 0}), 1.0f);     // -1 against 0: different
  EXPECT_EQ(Factor({0, 0, 3}, {0, 0, -1}), 0.75f);    // wz 0.5: 0.5 + 0.5 x 1 x 0.5
  EXPECT_EQ(Factor({0, 4, 1}, {0, 0, -1}), 0.0f);     // on the outer box: wy 0
  EXPECT_EQ(Factor({5, 0, 1}, {0, 0, -1}), 0.0f);     // outside
  // m is the larger of wx and wy; with edge 0 and full 2, wx 0.5, wy 1, wz 1 give 2.
  setup.edge_level = 0.0f;
  setup.full_level = 2.0f;
  PlantLight(kLight, setup);
  EXPECT_EQ(Factor({-3, 0, 1}, {0, 0, -1}), 2.0f);
  EXPECT_EQ(Factor({0, -3, 1}, {0, 0, -1}), 2.0f);
  // edge 1, full 3, all weights 0.5: 1 + 0.5 x 0.5 x 2 = 1.5.
  setup.edge_level = 1.0f;
  setup.full_level = 3.0f;
  PlantLight(kLight, setup);
  EXPECT_EQ(Factor({3, 3, 3}, {0, 0, -1}), 1.5f);
  // Ignoring normals drops the side test.
  setup.ignore_normals = 1;
  PlantLight(kLight, setup);
  EXPECT_EQ(Factor({3, 3, 3}, {0, 0, 1}), 1.5f);
}

TEST_F(BoxLightTest, VerticesWithinReachGetTheFactorTimesTheNormal) {
  PlantLight(kLight, MakeLight());
  PlantVertices({{0, 0, 1}, {0, 0, 3}, {0, 0, 5}, {0, 0, 1}, {0, 0, 1}, {3, 4, 0.5f}},
                {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {0, -0.6f, -0.8f}, {0, 0, -1}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), colour_));
  EXPECT_TRUE(SameRgba(Colour(1), Scaled(colour_, 0.75f, kRgba)));
  EXPECT_TRUE(SameRgba(Colour(2), {0, 0, 0, 0}));              // exactly the reach from the centre
  EXPECT_TRUE(SameRgba(Colour(3), {0, 0, 0, 0}));              // facing away from the light's plane
  EXPECT_TRUE(SameRgba(Colour(4), {0.4f, 0.2f, 0.1f, 0.8f}));  // |m.z| = 0.8
  EXPECT_TRUE(SameRgba(Colour(5), {0, 0, 0, 0}));              // 3^2 + 4^2 = 25: on the reach
}

TEST_F(BoxLightTest, TheLightIsPlacedByItsTransformAndTheView) {
  LightSetup setup = MakeLight();
  setup.transform = TranslationTransform({10, 0, 0});
  setup.box_centre = {0, 0, 1};
  PlantLight(kLight, setup);
  PlantTransform(kViewTransform, TranslationTransform({0, 0, 100}));
  // Object vertices at the light's position and beside it; their view images 100 further on z.
  PlantMesh({{10, 0, 1}, {10, 0, 7}}, {{0, 0, -1}, {0, 0, -1}});
  PlantViewVertices({{10, 0, 101}, {10, 0, 107}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), colour_));       // in the light's space (0, 0, 1)
  EXPECT_TRUE(SameRgba(Colour(1), {0, 0, 0, 0}));  // 6 from the box centre
}

TEST_F(BoxLightTest, ObjectOutOfReachIsNotExamined) {
  PlantLight(kLight, MakeLight());
  PlantVertices({{0, 0, 1}}, {{0, 0, -1}});
  PlantShadowingLevel(kLight, false);
  EnableShadows(kLight);
  struct Case {
    Vec centre;
    float radius;
    bool lit;
  };
  const Case cases[] = {{{0, 0, 8}, 3.0f, false},  // 8 is not below 3 + 5
                        {{0, 0, 8}, 3.5f, true},
                        {{0, 0, 100}, 0.0f, true},  // radius 0: no object test
                        {{0, 0, 100}, -0.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    SetBounds(c.centre, c.radius);
    ClearColours(1);
    segments_.clear();
    Light(1);
    EXPECT_TRUE(SameRgba(Colour(0), c.lit ? colour_ : Rgba{0, 0, 0, 0}));
    EXPECT_EQ(segments_.size(), c.lit ? 1u : 0u);  // no vertex examined
  }
}

TEST_F(BoxLightTest, ChannelModesOnlyDecideTheShadowTest) {
  for (uint8_t mode : {0, 1, 2, 9}) {
    SCOPED_TRACE(int{mode});
    LightSetup setup = MakeLight();
    setup.mode = mode;
    PlantLight(kLight, setup);
    PlantVertices({{0, 0, 1}}, {{0, 0, -1}});
    Light();
    EXPECT_TRUE(SameRgba(Colour(0), colour_));  // all four components whatever the mode
    ClearColours(1);
    PlantShadowingLevel(kLight, true);
    EnableShadows(kLight);
    segments_.clear();
    Light(1);
    EXPECT_TRUE(SameRgba(Colour(0), mode == 1 ? colour_ : Rgba{0, 0, 0, 0}));
    EXPECT_EQ(segments_.size(), mode == 1 ? 0u : 1u);
  }
}

TEST_F(BoxLightTest, NegativeFactorsFlipOnlyWhenNormalsAreIgnored) {
  LightSetup setup = MakeLight();
  setup.edge_level = -1.0f;
  setup.full_level = -1.0f;
  PlantLight(kLight, setup);
  PlantVertices({{0, 0, 1}}, {{0, 0, -1}});
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), {0, 0, 0, 0}));  // |m.z| x -1 is not above 0
  setup.ignore_normals = 1;
  PlantLight(kLight, setup);
  Light();
  EXPECT_TRUE(SameRgba(Colour(0), colour_));  // -1 flipped
}

class DefaultLightsTest : public LightingTest {
 protected:
  static constexpr uint32_t kAmbientLight = 0x82B7E100;
  static constexpr uint32_t kDirectionalLight = 0x82B7E210;
  static constexpr uint32_t kAmbientColour = 0x82290000;
  static constexpr uint32_t kDirection = 0x82290010;
  static constexpr uint32_t kDirectionalColour = 0x82290020;

  void Install() {
    PlantVector(kAmbientColour, {0.1f, 0.2f, 0.3f});
    PlantVector(kDirection, {0.6f, 0, -0.8f});
    PlantVector(kDirectionalColour, {1, 0.5f, 0.25f});
    InstallDefaultLights(0xDEAD, Vector3Ptr(kAmbientColour), Vector3Ptr(kDirection),
                         Vector3Ptr(kDirectionalColour));
  }
  void ExpectLight(uint32_t light, uint16_t kind, Vec colour) {
    EXPECT_EQ(ReadU8(light + 0), 1u);
    EXPECT_EQ(ReadU16(light + 8), kind);
    EXPECT_EQ(ReadU32(light + 48), 1u);  // identity kind
    EXPECT_EQ(ReadU32(light + 152), 0u);
    EXPECT_EQ(ReadVector(light + 156), colour);
    EXPECT_EQ(ReadU32(light + 168), Bits(0.0f));
    EXPECT_EQ(ReadU8(light + 176), 1u);
    EXPECT_EQ(ReadU8(light + 177), 2u);
    EXPECT_EQ(ReadU8(light + 178), 0u);
    EXPECT_EQ(ReadU32(light + 268), 0u);
  }
};

TEST_F(DefaultLightsTest, SetsUpBothLightsAndPushesThem) {
  PlantBytes(kAmbientLight, std::vector<uint8_t>(0x220, 0xA5));  // both records scribbled
  PlantU32(kLightStackDepth, 3);
  Install();
  ExpectLight(kAmbientLight, 4, {0.1f, 0.2f, 0.3f});
  ExpectLight(kDirectionalLight, 1, {1, 0.5f, 0.25f});
  // The direction is row 2 of the directional light's matrix (+48 + 4 + 32); row 0 stays (1, 0,
  // 0) and the ambient light's row 2 is the identity's.
  EXPECT_EQ(ReadVector(kDirectionalLight + 84), (Vec{0.6f, 0, -0.8f}));
  EXPECT_EQ(ReadVector(kDirectionalLight + 52), (Vec{1, 0, 0}));
  EXPECT_EQ(ReadVector(kAmbientLight + 84), (Vec{0, 0, 1}));
  EXPECT_EQ(ReadU32(kLightStackDepth), 5u);
  EXPECT_EQ(ReadU32(kLightStack + 12), kAmbientLight);
  EXPECT_EQ(ReadU32(kLightStack + 16), kDirectionalLight);
}

TEST_F(DefaultLightsTest, ANearlyFullStackTakesOnlyTheAmbientLight) {
  struct Case {
    int32_t depth, after;
    uint32_t slot_49;
  };
  const Case cases[] = {{49, 50, kAmbientLight},
                        {50, 50, 0x11111111},
                        {-1, -1, 0x11111111},
                        {1000, 1000, 0x11111111}};  // a depth outside 0 to 49 pushes nothing
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    PlantU32(kLightStack + 4 * 49, 0x11111111);
    PlantU32(kLightStack - 4, 0x22222222);
    PlantU32(kLightStackDepth, static_cast<uint32_t>(c.depth));
    Install();
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kLightStackDepth)), c.after);
    EXPECT_EQ(ReadU32(kLightStack + 4 * 49), c.slot_49);
    EXPECT_EQ(ReadU32(kLightStack - 4), 0x22222222u);
  }
}

}  // namespace
}  // namespace tavo::engine::transform::lighting::test
