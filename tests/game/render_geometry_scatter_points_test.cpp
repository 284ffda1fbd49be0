// The points of a scatter mesh part: each triangle of the part scattered on a grid in texture
// space (spacings from the material's second colour x and y, floored), kept in a cache on the
// part (+44) unless the material's texture scrolls, then in the scratch store; at most 8191
// points whatever the part holds; the thinning by eye distance; the passes by frame count.
//
// Records as planted: render context (+4 its current mesh, +0x5A6CC render alpha); mesh (+0 the
// vertex array, +8 the per-pass table); part (+0 material, +4 triangle count, +12 position
// triples, +16 texture-coordinate triples, +24 texture coordinates, +44 the cache word);
// material (+4 first colour, +20 second colour, +80 frame count, +90 option flags, +124 and +128
// the first stage's motion). 52-byte points; a cache holds its count at +40 and points from +48.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/scatter/scatter_internal.h"
#include "render/geometry/scatter/scatter_records.h"
#include "support/guest_test.h"

namespace {

namespace geometry = tavo::render::geometry;

constexpr uint32_t kContext = 0x38080000;
constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kMesh = 0x82610000;
constexpr uint32_t kVertices = 0x82610100;
constexpr uint32_t kPassTable = 0x82610800;
constexpr uint32_t kWeights = 0x82610900;
constexpr uint32_t kPart = 0x82611000;
constexpr uint32_t kTriangles = 0x82611100;
constexpr uint32_t kUvTriangles = 0x82611800;
constexpr uint32_t kUvs = 0x82612000;
constexpr uint32_t kMaterial = 0x82613000;
constexpr uint32_t kDrawNode = 0x82B91FAC;
constexpr uint32_t kNode = 0x82614000;
constexpr uint32_t kOwner = 0x82614100;
constexpr uint32_t kOwnerRecord = 0x82614200;
constexpr uint32_t kColours = 0x82614300;
constexpr uint32_t kEngineAlloc = 0x82189610;
constexpr uint32_t kPointBytes = 52;

class ScatterPointsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    Commit(kContext, 0x60000);
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kContextPointer, kContext);
    PlantU32(kContext + 4, kMesh);
    PlantU32(kMesh, kVertices);
    PlantU32(kPart, kMaterial);
    PlantU32(kPart + 12, kTriangles);
    PlantU32(kPart + 16, kUvTriangles);
    PlantU32(kPart + 24, kUvs);
    PlantU16(kMaterial + 90, 0x0006);
    PlantFloat(kMaterial + 20, 1.0f);  // the grid spacings
    PlantFloat(kMaterial + 24, 1.0f);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAlloc, [this](uint32_t size, uint32_t second) {
      allocations_.push_back({size, second});
      return vdk::crt::Malloc(size);  // exactly the size: the heap check sees an overrun
    });
  }
  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // Triangles whose texture coordinates are their vertices' x and y: each copy is the right
  // triangle (0, 0), (4, 0), (0, 4) (vertices 0 to 2, coordinates 0 to 2).
  void PlantRightTriangles(uint32_t copies) {
    const float corners[3][2] = {{0, 0}, {4, 0}, {0, 4}};
    for (uint32_t k = 0; k < 3; ++k) {
      PlantFloat(kVertices + 12 * k, corners[k][0]);
      PlantFloat(kVertices + 12 * k + 4, corners[k][1]);
      PlantFloat(kVertices + 12 * k + 8, 0.0f);
      PlantFloat(kUvs + 8 * k, corners[k][0]);
      PlantFloat(kUvs + 8 * k + 4, corners[k][1]);
    }
    for (uint32_t t = 0; t < copies; ++t) {
      for (uint32_t k = 0; k < 3; ++k) {
        PlantU16(kTriangles + 6 * t + 2 * k, k);
        PlantU16(kUvTriangles + 6 * t + 2 * k, k);
      }
    }
    PlantU16(kPart + 4, copies);
    PlantU16(kMesh + 36, 3);  // the vertex count
    PlantU16(kPart + 6, 3);   // the texture-coordinate count
  }
  float PointFloat(uint32_t points, uint32_t i, uint32_t offset) const {
    return ReadFloat(points + kPointBytes * i + offset);
  }

  struct Allocation {
    uint32_t size;
    uint32_t second;
  };
  std::vector<Allocation> allocations_;
};

TEST_F(ScatterPointsTest, AStillMaterialBuildsItsGridIntoANewCacheOnThePart) {
  PlantRightTriangles(1);
  PlantU32(kPart + 44, 0);
  const geometry::ScatterPointSet set = geometry::ObtainScatterPoints(kPart, kMaterial);
  ASSERT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(allocations_[0].second, 1u);
  const uint32_t cache = ReadU32(kPart + 44);
  ASSERT_NE(cache, 0u);
  EXPECT_EQ(ReadU8(cache), 3);
  for (uint32_t b = 1; b < 40; ++b) EXPECT_EQ(ReadU8(cache + b), 0) << b;
  EXPECT_EQ(ReadU32(cache + 40), 15u);
  EXPECT_EQ(set.points, cache + 48);
  EXPECT_EQ(set.count, 15u);
  // Columns u = 0..4, each from v = 0 up to 4 - u; no colour set: white with the spacing floor's
  // alpha.
  const float expected[15][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}, {1, 1}, {1, 2},
                                 {1, 3}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {4, 0}};
  for (uint32_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(PointFloat(set.points, i, 0), expected[i][0], 1e-6f);
    EXPECT_NEAR(PointFloat(set.points, i, 4), expected[i][1], 1e-6f);
    EXPECT_FLOAT_EQ(PointFloat(set.points, i, 16), 1.0f);
    EXPECT_FLOAT_EQ(PointFloat(set.points, i, 28), geometry::kScatterMinSpacing);
  }
}

TEST_F(ScatterPointsTest, ACachedPartIsNotScatteredAgain) {
  PlantRightTriangles(1);
  PlantU32(kPart + 44, 0);
  const geometry::ScatterPointSet first = geometry::ObtainScatterPoints(kPart, kMaterial);
  PlantFloat(kVertices + 12, 40.0f);  // the mesh changes: the cached points stay
  const geometry::ScatterPointSet second = geometry::ObtainScatterPoints(kPart, kMaterial);
  EXPECT_EQ(allocations_.size(), 1u);
  EXPECT_EQ(second.points, first.points);
  EXPECT_EQ(second.count, 15u);
  EXPECT_NEAR(PointFloat(second.points, 14, 0), 4.0f, 1e-6f);
}

TEST_F(ScatterPointsTest, AScrollingTextureRebuildsIntoTheScratchStoreEveryDraw) {
  // Clock 1, u speed 0.5: the coordinates move by 0.5, so the columns lie at x = 0.5 .. 3.5.
  PlantRightTriangles(1);
  PlantU32(kPart + 44, 0);
  PlantFloat(kMaterial + 124, 0.5f);
  geometry::kScatter->animation_clock = 1.0f;
  const geometry::ScatterPointSet set = geometry::ObtainScatterPoints(kPart, kMaterial);
  EXPECT_TRUE(allocations_.empty());
  EXPECT_EQ(ReadU32(kPart + 44), 0u);
  EXPECT_EQ(set.points, geometry::kScatter->scratch_points);
  ASSERT_EQ(set.count, 10u);
  // Texture level u = L sits at x = L - 0.5 on the triangle and runs up to v = 4.5 - L.
  const float expected[10][2] = {{0.5f, 0}, {0.5f, 1}, {0.5f, 2}, {0.5f, 3}, {1.5f, 0},
                                 {1.5f, 1}, {1.5f, 2}, {2.5f, 0}, {2.5f, 1}, {3.5f, 0}};
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(PointFloat(set.points, i, 0), expected[i][0], 1e-5f);
    EXPECT_NEAR(PointFloat(set.points, i, 4), expected[i][1], 1e-5f);
  }
}

TEST_F(ScatterPointsTest, SpacingsBelowTheFloorAreRaisedToIt) {
  PlantRightTriangles(1);
  PlantFloat(kMaterial + 124, 0.5f);  // scrolling, clock 0: no offset, no cache
  geometry::kScatter->animation_clock = 0.0f;
  PlantFloat(kMaterial + 20, geometry::kScatterMinSpacing);
  PlantFloat(kMaterial + 24, geometry::kScatterMinSpacing);
  const uint32_t at_floor = geometry::ObtainScatterPoints(kPart, kMaterial).count;
  PlantFloat(kMaterial + 20, 0.001f);
  PlantFloat(kMaterial + 24, -3.0f);
  EXPECT_EQ(geometry::ObtainScatterPoints(kPart, kMaterial).count, at_floor);
  EXPECT_GT(at_floor, 15u);
}

TEST_F(ScatterPointsTest, TheStoresNeverTakeMoreThan8191Points) {
  // Six copies of the triangle at the floor's spacing make far more points than the store holds.
  for (bool scrolling : {false, true}) {
    SCOPED_TRACE(scrolling);
    PlantRightTriangles(6);
    PlantU32(kPart + 44, 0);
    PlantFloat(kMaterial + 124, scrolling ? 0.5f : 0.0f);
    geometry::kScatter->animation_clock = 0.0f;
    PlantFloat(kMaterial + 20, geometry::kScatterMinSpacing);
    PlantFloat(kMaterial + 24, geometry::kScatterMinSpacing);
    const geometry::ScatterPointSet set = geometry::ObtainScatterPoints(kPart, kMaterial);
    EXPECT_EQ(set.count, 8191u);
    if (!scrolling) {
      EXPECT_EQ(ReadU32(ReadU32(kPart + 44) + 40), 8191u);
    }
  }
  // StopCheckingHeaps finds no block overrun (the cache and the scratch store are exact).
}

TEST_F(ScatterPointsTest, TrianglesNamingEntriesPastTheirArraysAreSkipped) {
  PlantRightTriangles(4);
  // Past the counts lie copies of corner 2: a triangle taking them would scatter as the others.
  PlantFloat(kVertices + 36, 0.0f);
  PlantFloat(kVertices + 40, 4.0f);
  PlantFloat(kVertices + 44, 0.0f);
  PlantFloat(kUvs + 24, 0.0f);
  PlantFloat(kUvs + 28, 4.0f);
  PlantU16(kTriangles + 6 + 4, 3);       // the second triangle names vertex 3 of 3
  PlantU16(kUvTriangles + 12 + 4, 900);  // the third names coordinate 900 of 3
  PlantU16(kUvTriangles + 18 + 4, 3);    // the fourth names coordinate 3 of 3
  PlantFloat(kMaterial + 124, 0.5f);
  geometry::kScatter->animation_clock = 0.0f;
  EXPECT_EQ(geometry::ObtainScatterPoints(kPart, kMaterial).count, 15u);
  PlantU32(kPart + 16, 0);  // no texture-coordinate triples: nothing
  EXPECT_EQ(geometry::ObtainScatterPoints(kPart, kMaterial).count, 0u);
}

TEST_F(ScatterPointsTest, ABuildsTrianglesShareOneBoundOnTheLevelsTheyWalk) {
  // 256 slivers whose u spans 4096 spacings (4097 levels each) and whose levels hold no point of
  // v, then a triangle of as many levels with a point on each. The build's bound of 2^20 levels
  // takes 255 slivers: the 256th and the last triangle are skipped.
  const float vertices[6][2] = {{0, 0.25f}, {4096, 0.25f}, {0, 0.75f},
                                {0, 0},     {4096, 0},     {4096, 1}};
  for (uint32_t k = 0; k < 6; ++k) {
    PlantFloat(kVertices + 12 * k, vertices[k][0]);
    PlantFloat(kVertices + 12 * k + 4, vertices[k][1]);
    PlantFloat(kVertices + 12 * k + 8, 0.0f);
    PlantFloat(kUvs + 8 * k, vertices[k][0]);
    PlantFloat(kUvs + 8 * k + 4, vertices[k][1]);
  }
  constexpr uint32_t kSlivers = 256;
  for (uint32_t t = 0; t <= kSlivers; ++t) {
    for (uint32_t k = 0; k < 3; ++k) {
      const uint16_t vertex = static_cast<uint16_t>(t < kSlivers ? k : 3 + k);
      PlantU16(kTriangles + 6 * t + 2 * k, vertex);
      PlantU16(kUvTriangles + 6 * t + 2 * k, vertex);
    }
  }
  PlantU16(kPart + 4, kSlivers + 1);
  PlantU16(kMesh + 36, 6);
  PlantU16(kPart + 6, 6);
  PlantFloat(kMaterial + 124, 0.5f);  // scrolling, by nothing at clock 0
  geometry::kScatter->animation_clock = 0.0f;
  EXPECT_EQ(geometry::ObtainScatterPoints(kPart, kMaterial).count, 0u);
  // Alone, the last triangle gives one point on each of its levels and two on the last.
  PlantU16(kTriangles, 3);
  PlantU16(kTriangles + 2, 4);
  PlantU16(kTriangles + 4, 5);
  PlantU16(kUvTriangles, 3);
  PlantU16(kUvTriangles + 2, 4);
  PlantU16(kUvTriangles + 4, 5);
  EXPECT_EQ(geometry::ObtainScatterPoints(kPart, kMaterial).count, 4098u);
}

TEST_F(ScatterPointsTest, ACachedCountIsHeldToTheStore) {
  PlantRightTriangles(1);
  const uint32_t cache = vdk::crt::Malloc(48 + 8192 * kPointBytes);
  PlantU32(cache + 40, 0xFFFFFFFF);
  PlantU32(kPart + 44, cache);
  EXPECT_EQ(geometry::ObtainScatterPoints(kPart, kMaterial).count, 8191u);
}

TEST_F(ScatterPointsTest, VertexColoursAreScaledWeightedAndClamped) {
  // Corner 0's colour is point 0's: red -10 (clamped to 0), green 510 (clamped to 1), blue 51,
  // alpha component 0 raised by one and weighted by 0.5.
  PlantRightTriangles(1);
  PlantU32(kPart + 44, 0);
  PlantU32(kDrawNode, kNode);
  PlantU32(kNode + 4, kOwner);
  PlantU32(kOwner + 4, kOwnerRecord);
  PlantU32(kOwnerRecord + 4, kColours);
  const int16_t colours[3][4] = {{-10, 510, 51, 0}, {0, 0, 0, 0}, {0, 0, 0, -250}};
  for (uint32_t v = 0; v < 3; ++v) {
    for (uint32_t c = 0; c < 4; ++c) PlantU16(kColours + 8 * v + 2 * c, colours[v][c]);
  }
  PlantU32(kMesh + 8, kPassTable);
  PlantU32(kPassTable, kWeights);
  PlantFloat(kWeights, 0.5f);
  PlantFloat(kWeights + 4, 1.0f);
  PlantFloat(kWeights + 8, 1.0f);
  const geometry::ScatterPointSet set = geometry::ObtainScatterPoints(kPart, kMaterial);
  ASSERT_EQ(set.count, 15u);
  EXPECT_EQ(PointFloat(set.points, 0, 16), 0.0f);
  EXPECT_EQ(PointFloat(set.points, 0, 20), 1.0f);
  EXPECT_FLOAT_EQ(PointFloat(set.points, 0, 24), 51.0f * geometry::kVertexColourScale);
  EXPECT_FLOAT_EQ(PointFloat(set.points, 0, 28), 0.5f);
  // Point 4 is corner 2: its alpha component times the scale, plus one, each rounded (no fused
  // multiply-add), weighted by 1.
  const float scaled = static_cast<float>(-250) * geometry::kVertexColourScale;
  EXPECT_EQ(PointFloat(set.points, 4, 28), scaled + 1.0f);
  // Point 14 is corner 1: black, alpha 1.
  EXPECT_FLOAT_EQ(PointFloat(set.points, 14, 16), 0.0f);
  EXPECT_FLOAT_EQ(PointFloat(set.points, 14, 28), 1.0f);
  PlantU32(kDrawNode, 0);
}

TEST_F(ScatterPointsTest, ThinningByEyeDistance) {
  struct Case {
    float distance;
    uint32_t drawn;
  };
  const float fade = geometry::kScatterFadeStart;
  const float max = geometry::kScatterMaxDistance;
  const float middle = fade + (max - fade) / 2;
  const Case cases[] = {{0.0f, 1000}, {fade, 1000}, {middle, 500}, {max, 0}, {max + 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(geometry::ThinScatterPoints(1000, c.distance), c.drawn);
  }
}

TEST_F(ScatterPointsTest, PassesFollowTheFrameCountAndEndWithTheDrawingFlagClear) {
  // A part of no triangles keeps an empty cache and draws nothing: the passes stop after the
  // first, whatever the frame count (any word); sheet materials (0x8) set full alpha.
  PlantRightTriangles(0);
  PlantU32(kPart + 44, 0);
  struct Case {
    uint32_t frames;
    uint16_t flags;
    uint32_t passes;
    float alpha;
  };
  const Case cases[] = {{0, 0x6, 1, 0.25f},
                        {3, 0x6, 3, 0.25f},
                        {0xFFFFFFFF, 0x6, 0xFFFFFFFF, 0.25f},
                        {2, 0xE, 2, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    PlantU32(kMaterial + 80, c.frames);
    PlantU16(kMaterial + 90, c.flags);
    PlantFloat(kContext + 0x5A6CC, 0.25f);
    geometry::kScatter->pass_index = 99;
    geometry::DrawScatterSpritesAt(kPart, 1.0f);
    EXPECT_EQ(geometry::kScatter->pass_count, c.passes);
    EXPECT_EQ(geometry::kScatter->pass_index, 0u);
    EXPECT_EQ(geometry::kScatter->drawing, 0);
    EXPECT_EQ(ReadFloat(kContext + 0x5A6CC), c.alpha);
    const uint32_t cache = ReadU32(kPart + 44);
    ASSERT_NE(cache, 0u);
    EXPECT_EQ(ReadU32(cache + 40), 0u);
  }
}

TEST_F(ScatterPointsTest, APartBeyondTheMaximumDistanceIsSkipped) {
  PlantRightTriangles(0);
  PlantU32(kPart + 44, 0);
  PlantU32(kMaterial + 80, 3);
  geometry::kScatter->pass_count = 7;
  geometry::DrawScatterSpritesAt(kPart, geometry::kScatterMaxDistance + 1.0f);
  EXPECT_EQ(geometry::kScatter->pass_count, 0u);
  EXPECT_EQ(ReadU32(kPart + 44), 0u);
  geometry::DrawScatterSpritesAt(kPart, geometry::kScatterMaxDistance);  // still drawn
  EXPECT_EQ(geometry::kScatter->pass_count, 3u);
  EXPECT_NE(ReadU32(kPart + 44), 0u);
}

TEST_F(ScatterPointsTest, VariantFlagsNeedTheScatterFlag) {
  struct Case {
    uint16_t flags;
    uint32_t sheet;
    uint32_t aligned;
  };
  const Case cases[] = {{0x0004, 0, 0}, {0x000C, 1, 0}, {0x0014, 0, 1}, {0x001C, 1, 1},
                        {0x0018, 0, 0}, {0x0008, 0, 0}, {0xFFFF, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    PlantU16(kMaterial + 90, c.flags);
    EXPECT_EQ(geometry::IsScatterSheetMaterial(kMaterial), c.sheet);
    EXPECT_EQ(geometry::IsScatterAlignedMaterial(kMaterial), c.aligned);
  }
  EXPECT_EQ(geometry::IsScatterSheetMaterial(0), 0u);
  EXPECT_EQ(geometry::IsScatterAlignedMaterial(0), 0u);
}

}  // namespace
