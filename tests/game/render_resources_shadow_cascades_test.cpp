// The cascades fitted to the camera: slice corners and bounds, each cascade's light box over its
// casters, and the test of a box against a slice.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render_resources_shadow_fixture.h"

namespace tavo::render::resources::test {
namespace {

// Cascade offsets: near, far, corners, light matrix, slice bounds, caster bounds.
constexpr uint32_t kCorners = 8;
constexpr uint32_t kLightMatrix = 136;
constexpr uint32_t kSliceBounds = 200;
constexpr uint32_t kCasterBounds = 228;

class ShadowCascadesTest : public ShadowMapTest {
 protected:
  void SetUp() override {
    ShadowMapTest::SetUp();
    // The camera at the origin looking along +z; a projection of x/z and y/z (90 degrees).
    for (uint32_t i = 0; i < 32; ++i)
      PlantFloat(kViewCamera + 4 * i, 0.0f);
    for (uint32_t i = 0; i < 4; ++i)
      PlantFloat(kViewCamera + 20 * i, 1.0f);
    PlantFloat(kViewCamera + 64 + 0, 1.0f);
    PlantFloat(kViewCamera + 64 + 20, 1.0f);
    PlantFloat(kViewCamera + 64 + 40, 1.0f);
    PlantFloat(kViewCamera + 64 + 44, 1.0f);
    PlantFloat(kViewCamera + 64 + 56, -1.0f);
  }

  void PlantCasters(uint32_t c, const float (&lo)[3], const float (&hi)[3]) {
    for (uint32_t a = 0; a < 3; ++a) {
      PlantFloat(Cascade(c) + kCasterBounds + 4 * a, lo[a]);
      PlantFloat(Cascade(c) + kCasterBounds + 12 + 4 * a, hi[a]);
    }
  }

  // A world point through the cascade's light matrix (a row vector, w = 1).
  void Project(uint32_t c, const float (&p)[3], float (&out)[3]) {
    const uint32_t m = Cascade(c) + kLightMatrix;
    for (uint32_t j = 0; j < 3; ++j) {
      out[j] = ReadFloat(m + 48 + 4 * j);
      for (uint32_t i = 0; i < 3; ++i)
        out[j] += p[i] * ReadFloat(m + 16 * i + 4 * j);
    }
  }

  uint32_t Overlap(uint32_t c, const float (&box)[6]) {
    for (uint32_t i = 0; i < 6; ++i)
      PlantFloat(kData + 4 * i, box[i]);
    return BoundsOverlapCascade(vdk::GuestPtr<ShadowCascade>(Cascade(c)),
                                vdk::GuestPtr<vdk::be_f32>(kData));
  }
};

TEST_F(ShadowCascadesTest, BeforeTheFirstUpdateNoBoxOverlapsAnySlice) {
  const float boxes[][6] = {{-1, -1, -1, 1, 1, 1}, {-1e6f, -1e6f, -1e6f, 1e6f, 1e6f, 1e6f}};
  for (uint32_t c = 0; c < 4; ++c)
    for (const auto& box : boxes)
      EXPECT_EQ(Overlap(c, box), 0u) << c;
}

TEST_F(ShadowCascadesTest, EachSliceSpansTheViewVolumeBetweenItsSplitDistances) {
  EXPECT_EQ(UpdateCascadedShadowMap(Map()), 1u);
  const float nears[4] = {1, 10, 30, 80};
  const float fars[4] = {10, 30, 80, 200};
  for (uint32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(ReadFloat(Cascade(c)), nears[c]);
    EXPECT_EQ(ReadFloat(Cascade(c) + 4), fars[c]);
    // Corner k: x low/high by bit 2, y by bit 1, depth near/far by bit 0; w divided out.
    for (uint32_t k = 0; k < 8; ++k) {
      const float z = (k & 1) ? fars[c] : nears[c];
      const float expected[4] = {(k & 4) ? z : -z, (k & 2) ? z : -z, z, 1.0f};
      for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(ReadFloat(Cascade(c) + kCorners + 16 * k + 4 * i), expected[i], 2e-5f * fars[c])
            << c << " " << k << " " << i;
    }
    const float lo[3] = {-fars[c], -fars[c], nears[c]};
    const float hi[3] = {fars[c], fars[c], fars[c]};
    for (uint32_t a = 0; a < 3; ++a) {
      EXPECT_NEAR(ReadFloat(Cascade(c) + kSliceBounds + 4 * a), lo[a], 2e-5f * fars[c]);
      EXPECT_NEAR(ReadFloat(Cascade(c) + kSliceBounds + 12 + 4 * a), hi[a], 2e-5f * fars[c]);
    }
  }
}

TEST_F(ShadowCascadesTest, ANarrowerProjectionMovesEverySliceAndKeepsTheSplits) {
  UpdateCascadedShadowMap(Map());
  // x / 2z and y / 2z: the slices twice as wide.
  PlantFloat(kViewCamera + 64 + 0, 0.5f);
  PlantFloat(kViewCamera + 64 + 20, 0.5f);
  UpdateCascadedShadowMap(Map());
  const float fars[4] = {10, 30, 80, 200};
  for (uint32_t c = 0; c < 4; ++c) {
    EXPECT_EQ(ReadFloat(Cascade(c) + 4), fars[c]);
    EXPECT_NEAR(ReadFloat(Cascade(c) + kSliceBounds + 12), 2 * fars[c], 4e-5f * fars[c]) << c;
    EXPECT_NEAR(ReadFloat(Cascade(c) + kSliceBounds + 16), 2 * fars[c], 4e-5f * fars[c]) << c;
  }
}

TEST_F(ShadowCascadesTest, BoxesThatTouchASliceOverlapAndBoxesBesideItDoNot) {
  UpdateCascadedShadowMap(Map());
  float s[6];
  for (uint32_t i = 0; i < 6; ++i)
    s[i] = ReadFloat(Cascade(0) + kSliceBounds + 4 * i);
  const float mid[3] = {(s[0] + s[3]) / 2, (s[1] + s[4]) / 2, (s[2] + s[5]) / 2};
  for (uint32_t a = 0; a < 3; ++a) {
    float above[6] = {mid[0], mid[1], mid[2], mid[0], mid[1], mid[2]};
    above[a] = s[3 + a];  // touches the maximum face
    above[3 + a] = s[3 + a] + 5;
    EXPECT_EQ(Overlap(0, above), 1u) << a;
    above[a] = std::nextafter(s[3 + a], 1e30f);
    EXPECT_EQ(Overlap(0, above), 0u) << a;
    float below[6] = {mid[0], mid[1], mid[2], mid[0], mid[1], mid[2]};
    below[a] = s[a] - 5;
    below[3 + a] = s[a];  // touches the minimum face
    EXPECT_EQ(Overlap(0, below), 1u) << a;
    below[3 + a] = std::nextafter(s[a], -1e30f);
    EXPECT_EQ(Overlap(0, below), 0u) << a;
  }
}

TEST_F(ShadowCascadesTest, TheLightBoxIsTheSliceCutToTheCastersAndTheCastersWholeDepth) {
  // The light looks along -z with y up: light space is (-x, y, -z). Cascade 0's slice spans
  // x and y -10..10 in light space; the casters x 2..5 (light -5..-2), y -3..4, z 0..50.
  PlantCasters(0, {2, -3, 0}, {5, 4, 50});
  // Cascade 1's casters lie beside its slice (x -30..30): x 40..45, light -45..-40.
  PlantCasters(1, {40, -3, 0}, {45, 4, 50});
  UpdateCascadedShadowMap(Map());
  struct Case {
    uint32_t cascade;
    float world[3];
    float clip[3];
  };
  const Case cases[] = {
      {0, {5, -3, 0}, {-1, -1, 1}},
      {0, {2, 4, 50}, {1, 1, 0}},
      // x: between the slice's edge facing the casters (light -30) and theirs (light -40).
      {1, {40, -3, 0}, {-1, -1, 1}},
      {1, {30, 4, 50}, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    float out[3];
    Project(c.cascade, c.world, out);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_NEAR(out[i], c.clip[i], 1e-4f) << c.cascade << " " << i;
  }
}

}  // namespace
}  // namespace tavo::render::resources::test
