// Points scattered over a triangle (120-byte triangle: three positions of four floats at +0,
// three colours at +48, three (u, v) pairs at +96) into 52-byte points (position +0, colour +16,
// edge byte +32, first-point byte +33, normal +36): the lattice levels of u and v, interpolation
// along the cut edges, the edge flag, the capacity bound, the first-point byte, and a jitter that
// depends only on the lattice point.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>

#include "resource/level/surface_scatter_api.h"
#include "support/guest_test.h"

namespace {

using tavo::resource::level::ScatterTrianglePoints;

constexpr uint32_t kTriangle = 0x82600000;
constexpr uint32_t kPoints = 0x82601000;
constexpr uint32_t kPointBytes = 52;

struct Corner {
  float x, y, z;
  float r, g, b, a;
  float u, v;
};

struct Scattered {
  float x, y, z;
  float r, g, b, a;
  uint8_t edge;
  uint8_t first;
  float nx, ny, nz;
};

class SurfaceScatterTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(4);
  }
  void TearDown() override {
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  void PlantTriangle(const Corner (&corners)[3]) {
    for (uint32_t k = 0; k < 3; ++k) {
      const Corner& c = corners[k];
      PlantFloat(kTriangle + 16 * k, c.x);
      PlantFloat(kTriangle + 16 * k + 4, c.y);
      PlantFloat(kTriangle + 16 * k + 8, c.z);
      PlantFloat(kTriangle + 16 * k + 12, 0.0f);
      PlantFloat(kTriangle + 48 + 16 * k, c.r);
      PlantFloat(kTriangle + 48 + 16 * k + 4, c.g);
      PlantFloat(kTriangle + 48 + 16 * k + 8, c.b);
      PlantFloat(kTriangle + 48 + 16 * k + 12, c.a);
      PlantFloat(kTriangle + 96 + 8 * k, c.u);
      PlantFloat(kTriangle + 100 + 8 * k, c.v);
    }
  }
  Scattered Point(uint32_t i) const {
    const uint32_t at = kPoints + kPointBytes * i;
    return {ReadFloat(at),      ReadFloat(at + 4),  ReadFloat(at + 8),  ReadFloat(at + 16),
            ReadFloat(at + 20), ReadFloat(at + 24), ReadFloat(at + 28), ReadU8(at + 32),
            ReadU8(at + 33),    ReadFloat(at + 36), ReadFloat(at + 40), ReadFloat(at + 44)};
  }
};

// A right triangle whose surface coordinates are its x and y: corners (0, 0), (4, 0), (0, 4),
// red, green and blue.
constexpr Corner kRightTriangle[3] = {{0, 0, 0, 1, 0, 0, 1, 0, 0},
                                      {4, 0, 0, 0, 1, 0, 1, 4, 0},
                                      {0, 4, 0, 0, 0, 1, 1, 0, 4}};

TEST_F(SurfaceScatterTest, AUnitGridOverARightTriangle) {
  PlantTriangle(kRightTriangle);
  const uint32_t n = ScatterTrianglePoints(kPoints, 100, kTriangle, 1.0f, 1.0f, 0.0f, 0.0f);
  // Level u = L cuts the triangle from v = 0 to v = 4 - L; the points lie at whole v in that run.
  // Level 4 cuts it in one point, whose two cuts have the same v (the later edge's is the low).
  struct Expected {
    float x, y;
    uint8_t edge;
  };
  const std::vector<Expected> expected = {
      {0, 0, 1}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 1}, {1, 0, 1}, {1, 1, 0}, {1, 2, 0},
      {1, 3, 1}, {2, 0, 1}, {2, 1, 0}, {2, 2, 1}, {3, 0, 1}, {3, 1, 1}, {4, 0, 1}};
  ASSERT_EQ(n, expected.size());
  for (uint32_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const Scattered p = Point(i);
    const float x = expected[i].x;
    const float y = expected[i].y;
    EXPECT_NEAR(p.x, x, 1e-6f);
    EXPECT_NEAR(p.y, y, 1e-6f);
    EXPECT_EQ(p.z, 0.0f);
    // The colour is the barycentric blend of the corners: red (1 - x/4 - y/4), green x/4, blue y/4.
    EXPECT_NEAR(p.r, 1.0f - x / 4 - y / 4, 1e-6f);
    EXPECT_NEAR(p.g, x / 4, 1e-6f);
    EXPECT_NEAR(p.b, y / 4, 1e-6f);
    EXPECT_NEAR(p.a, 1.0f, 1e-6f);
    EXPECT_EQ(p.edge, expected[i].edge);
    EXPECT_EQ(p.first, i == 0 ? 1 : 0);
    EXPECT_EQ(p.nx, 0.0f);
    EXPECT_EQ(p.ny, 0.0f);
    EXPECT_EQ(p.nz, 1.0f);
  }
}

TEST_F(SurfaceScatterTest, TheCapacityBoundsThePointsWritten) {
  PlantTriangle(kRightTriangle);
  for (uint32_t capacity : {0u, 1u, 3u, 7u}) {
    SCOPED_TRACE(capacity);
    for (uint32_t i = 0; i < 16; ++i) PlantU8(kPoints + kPointBytes * i + 33, 0xEE);
    const uint32_t n =
        ScatterTrianglePoints(kPoints, capacity, kTriangle, 1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(n, capacity);
    for (uint32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(ReadU8(kPoints + kPointBytes * i + 33), i < n ? (i == 0 ? 1 : 0) : 0xEE) << i;
    }
  }
}

TEST_F(SurfaceScatterTest, AFlatTriangleGivesNoPointsAndKeepsTheAmplitudes) {
  constexpr Corner kLine[3] = {
      {0, 0, 0, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 0}, {2, 2, 2, 1, 1, 1, 1, 0, 1}};
  PlantTriangle(kRightTriangle);
  ScatterTrianglePoints(kPoints, 100, kTriangle, 1.0f, 1.0f, 0.5f, 0.25f);
  PlantTriangle(kLine);
  EXPECT_EQ(ScatterTrianglePoints(kPoints, 100, kTriangle, 1.0f, 1.0f, 3.0f, 4.0f), 0u);
  EXPECT_EQ(tavo::resource::level::kSurfaceScatter->amplitude_a, 0.5f);
  EXPECT_EQ(tavo::resource::level::kSurfaceScatter->amplitude_b, 0.25f);
}

TEST_F(SurfaceScatterTest, APointOnASharedEdgeGetsTheSameJitterFromBothTriangles) {
  // Two triangles of a square share the diagonal from (0, 4) to (4, 0); its lattice points are
  // scattered by both with the same displacement.
  constexpr Corner kUpper[3] = {{4, 0, 0, 1, 1, 1, 1, 4, 0},
                                {4, 4, 0, 1, 1, 1, 1, 4, 4},
                                {0, 4, 0, 1, 1, 1, 1, 0, 4}};
  auto collect = [&](const Corner (&corners)[3]) {
    PlantTriangle(corners);
    const uint32_t n = ScatterTrianglePoints(kPoints, 100, kTriangle, 1.0f, 1.0f, 0.125f, 0.0625f);
    std::vector<Scattered> points;
    for (uint32_t i = 0; i < n; ++i) points.push_back(Point(i));
    return points;
  };
  const std::vector<Scattered> lower = collect(kRightTriangle);
  const std::vector<Scattered> upper = collect(kUpper);
  int shared = 0;
  bool any_moved = false;
  for (const Scattered& a : lower) {
    for (const Scattered& b : upper) {
      // A lattice point of the diagonal (x + y = 4 before a jitter of at most 0.125) made by both.
      if (std::abs(a.x - b.x) < 0.3f && std::abs(a.y - b.y) < 0.3f &&
          std::round(a.x) + std::round(a.y) == 4.0f) {
        ++shared;
        EXPECT_NEAR(a.x, b.x, 1e-6f);
        EXPECT_NEAR(a.y, b.y, 1e-6f);
        EXPECT_EQ(a.z, b.z);
        if (a.z != 0.0f) any_moved = true;
      }
    }
  }
  EXPECT_EQ(shared, 5);  // (0, 4), (1, 3), (2, 2), (3, 1), (4, 0)
  EXPECT_TRUE(any_moved);
}

TEST_F(SurfaceScatterTest, AWalkWhoseStepNoLongerMovesItsValueEnds) {
  // At 1e8 a step of one is below the float spacing: the walk of u levels stops there.
  constexpr Corner kFar[3] = {{0, 0, 0, 1, 1, 1, 1, 1e8f, 0},
                              {4, 0, 0, 1, 1, 1, 1, 1e8f + 64.0f, 0},
                              {0, 4, 0, 1, 1, 1, 1, 1e8f, 4}};
  PlantTriangle(kFar);
  const uint32_t n = ScatterTrianglePoints(kPoints, 100, kTriangle, 1.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_LE(n, 100u);
}

TEST_F(SurfaceScatterTest, TheWalkOfULevelsEndsAfterItsBound) {
  // Every level of u from 0 to 10000 cuts the lower edge at v = 0: one point each. The walk
  // steps over kMaxScatterLevelSteps levels at most: levels 0 to 4096.
  constexpr Corner kLong[3] = {{0, 0, 0, 1, 1, 1, 1, 0, 0},
                               {10000, 0, 0, 1, 1, 1, 1, 10000, 0},
                               {10000, 1, 0, 1, 1, 1, 1, 10000, 1}};
  PlantTriangle(kLong);
  const uint32_t n = ScatterTrianglePoints(kPoints, 20000, kTriangle, 1.0f, 1.0f, 0.0f, 0.0f);
  ASSERT_EQ(n, tavo::resource::level::kMaxScatterLevelSteps + 1);
  EXPECT_EQ(Point(n - 1).x, 4096.0f);
  EXPECT_EQ(Point(n - 1).y, 0.0f);
}

TEST_F(SurfaceScatterTest, EachComponentTakesItsJitterEntryTimesItsAmplitude) {
  // Point 1 of the right triangle is the lattice point (0, 1): a quarter of the way from (0, 0)
  // to (0, 4). Its table entry is the low 11 bits of (0 x 73 + 1 x 179) x 16 = 2864: 816, and
  // components x, y, z, w add entries 816 to 819 times the amplitudes A, A, B, A.
  namespace level = tavo::resource::level;
  PlantTriangle(kRightTriangle);
  const float a = 0.5f;
  const float b = 0.25f;
  ASSERT_GE(ScatterTrianglePoints(kPoints, 100, kTriangle, 1.0f, 1.0f, a, b), 2u);
  const uint32_t index = static_cast<uint32_t>(
      (0.0f * level::kHashWeightU + 1.0f * level::kHashWeightV) * level::kHashScale) & 2047;
  ASSERT_EQ(index, 816u);
  EXPECT_EQ(level::HashLatticePoint(0.0f, 1.0f), index);
  const uint32_t table = level::kSurfaceScatter->jitter_table;
  ASSERT_NE(table, 0u);
  float jitter[4];
  for (uint32_t i = 0; i < 4; ++i) jitter[i] = ReadFloat(table + 4 * (index + i));
  const uint32_t at = kPoints + kPointBytes;
  EXPECT_EQ(ReadFloat(at), jitter[0] * a);
  EXPECT_EQ(ReadFloat(at + 4), 1.0f + jitter[1] * a);
  EXPECT_EQ(ReadFloat(at + 8), jitter[2] * b);
  EXPECT_EQ(ReadFloat(at + 12), jitter[3] * a);
}

TEST_F(SurfaceScatterTest, CutsOfTheSameVTakeTheEarlierEdgesPointAsTheHighOne) {
  // All v are 0, so each level's two cuts have the same v: the later edge's cut is the low point
  // and the point at v = 0 takes the high one, the earlier edge's, with the edge flag. Edge
  // (0, 1) lies on y = 0; at levels 0.5 and 1.5 the later cut edge lies above it.
  constexpr Corner kFlatV[3] = {{0, 0, 0, 1, 1, 1, 1, 0, 0},
                                {2, 0, 0, 1, 1, 1, 1, 2, 0},
                                {1, 1, 0, 1, 1, 1, 1, 1, 0}};
  PlantTriangle(kFlatV);
  const uint32_t n = ScatterTrianglePoints(kPoints, 100, kTriangle, 0.5f, 1.0f, 0.0f, 0.0f);
  // Levels 0, 0.5, 1.5 and 2 (level 1 passes through corner 2: three edges cross it).
  const float xs[] = {0.0f, 0.5f, 1.5f, 2.0f};
  ASSERT_EQ(n, 4u);
  for (uint32_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Point(i).x, xs[i]);
    EXPECT_EQ(Point(i).y, 0.0f);
    EXPECT_EQ(Point(i).edge, 1);
  }
}

TEST_F(SurfaceScatterTest, HostileSpacingsAndCoordinatesStayWithinTheCapacity) {
  // Spacings and coordinates that are not numbers, infinite, zero, negative or huge: the call
  // ends, returns no more than the capacity and writes nothing past it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float du, dv, u_far, v_far, amplitude;
  };
  const Case cases[] = {{nan, 1, 4, 4, 0},      {1, nan, 4, 4, 0},     {0, 0, 4, 4, 0},
                        {-1, -1, 4, 4, 0},      {inf, inf, 4, 4, 0},   {1e-30f, 1e-30f, 4, 4, 0},
                        {1, 1, nan, 4, 0},      {1, 1, 4, nan, 0},     {1, 1, inf, 4, 0},
                        {1, 1, -inf, inf, 0},   {0.0625f, 0.0625f, 1e7f, 1e7f, 0},
                        {1, 1, 4, 4, nan},      {1e-6f, 1e-6f, 1e6f, -1e6f, inf}};
  constexpr uint32_t kCapacity = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.du);
    SCOPED_TRACE(c.u_far);
    const Corner corners[3] = {{0, 0, 0, 1, 1, 1, 1, 0, 0},
                               {4, 0, 0, 1, 1, 1, 1, c.u_far, 0},
                               {0, 4, 0, 1, 1, 1, 1, 0, c.v_far}};
    PlantTriangle(corners);
    PlantU8(kPoints + kPointBytes * kCapacity, 0xEE);
    const uint32_t n = ScatterTrianglePoints(kPoints, kCapacity, kTriangle, c.du, c.dv,
                                             c.amplitude, c.amplitude);
    EXPECT_LE(n, kCapacity);
    EXPECT_EQ(ReadU8(kPoints + kPointBytes * kCapacity), 0xEE);
  }
}

// The jitter table: 2052 entries, each the generator's next value r (state x 214013 + 2531011,
// bits 16 to 30) as r x kJitterScale - kJitterOffset in one fused step.
TEST_F(SurfaceScatterTest, TheJitterTableTakesTheGeneratorsValuesInOrder) {
  namespace level = tavo::resource::level;
  vdk::crt::Srand(11);
  level::CreateJitterTable();
  const uint32_t table = level::kSurfaceScatter->jitter_table;
  ASSERT_NE(table, 0u);
  uint32_t state = 11;
  for (uint32_t i = 0; i < 2052; ++i) {
    state = state * 214013u + 2531011u;
    const float r = static_cast<float>((state >> 16) & 0x7FFF);
    const float want = std::fma(r, level::kJitterScale, -level::kJitterOffset);
    ASSERT_EQ(ReadFloat(table + 4 * i), want) << i;
  }
}

// Edge cuts: index 0 cuts edge (0, 1) and 1 edge (1, 2); any other index (5, -1) cuts (0, 1).
// On the right triangle level 1 lies a quarter along (0, 1) and three quarters along (1, 2);
// each cut keeps the level and the interpolated v.
TEST_F(SurfaceScatterTest, AnEdgeIndexPastTwoCutsTheFirstEdge) {
  namespace level = tavo::resource::level;
  PlantTriangle(kRightTriangle);
  constexpr uint32_t kCut = 0x82602000;
  struct Case {
    int32_t edge;
    float level;
    float x, y, v;
  };
  // Corners (u, v): (0, 0), (4, 0), (0, 4); u is x and v is y.
  const Case cases[] = {{0, 1, 1, 0, 0}, {1, 1, 1, 3, 3}, {5, 1, 1, 0, 0}, {-1, 3, 3, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    using tavo::render::geometry::ScatterTriangle;
    level::InterpolateTriangleEdge(vdk::GuestPtr<ScatterTriangle>(kTriangle),
                                   vdk::GuestPtr<level::ScatterEdgePoint>(kCut), c.edge, c.level);
    EXPECT_EQ(ReadFloat(kCut), c.x);
    EXPECT_EQ(ReadFloat(kCut + 4), c.y);
    EXPECT_EQ(ReadFloat(kCut + 32), c.level);
    EXPECT_EQ(ReadFloat(kCut + 36), c.v);
  }
}

// Two cuts of the same v: the point takes t = 1, the high cut's position and colour, and the
// edge flag; the marker byte and the normal are left as they were.
TEST_F(SurfaceScatterTest, CutsOfOneVGiveTheHighCut) {
  namespace level = tavo::resource::level;
  constexpr uint32_t kLow = 0x82602000, kHigh = 0x82602100, kOut = 0x82602200;
  for (uint32_t i = 0; i < 8; ++i) {
    PlantFloat(kLow + 4 * i, 1.0f);
    PlantFloat(kHigh + 4 * i, 2.0f + static_cast<float>(i));
  }
  PlantFloat(kLow + 32, 0.0f);
  PlantFloat(kHigh + 32, 0.0f);
  PlantFloat(kLow + 36, 3.0f);
  PlantFloat(kHigh + 36, 3.0f);
  PlantU8(kOut + 33, 0xAB);
  PlantFloat(kOut + 36, 9.0f);
  level::CreateJitterTable();
  level::kSurfaceScatter->amplitude_a = 0.0f;
  level::kSurfaceScatter->amplitude_b = 0.0f;
  level::InterpolateScatterPoint(vdk::GuestPtr<tavo::render::geometry::ScatterPoint>(kOut),
                                 vdk::GuestPtr<level::ScatterEdgePoint>(kLow),
                                 vdk::GuestPtr<level::ScatterEdgePoint>(kHigh), 3.0f);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(ReadFloat(kOut + 4 * i), 2.0f + i) << i;
  EXPECT_EQ(ReadU8(kOut + 32), 1u);
  EXPECT_EQ(ReadU8(kOut + 33), 0xABu);
  EXPECT_EQ(ReadFloat(kOut + 36), 9.0f);
}

// An edge whose two u values both equal the level does not cross it: a triangle with the edge
// (0, 1) at u = 0 and corner 2 at u = 2 gives no points at level 0 but those of levels 1 and 2.
TEST_F(SurfaceScatterTest, AnEdgeLyingOnTheLevelDoesNotCrossIt) {
  constexpr Corner kEdgeOnLevel[3] = {{0, 0, 0, 1, 1, 1, 1, 0, 0},
                                      {0, 2, 0, 1, 1, 1, 1, 0, 2},
                                      {2, 0, 0, 1, 1, 1, 1, 2, 0}};
  PlantTriangle(kEdgeOnLevel);
  const uint32_t n = ScatterTrianglePoints(kPoints, 100, kTriangle, 1.0f, 1.0f, 0.0f, 0.0f);
  // Level 0 passes through corners 0 and 1 (edges (1, 2) and (2, 0) cross there, (0, 1) not):
  // its cuts span v 0..2. Level 1 cuts v 0..1, level 2 the corner alone.
  ASSERT_EQ(n, 3u + 2u + 1u);
  EXPECT_EQ(Point(0).x, 0.0f);
  EXPECT_EQ(Point(3).x, 1.0f);
  EXPECT_EQ(Point(5).x, 2.0f);
}

// The odd-numbered records reversed by swaps through a copy (record 1 with count - 1, 3 with
// count - 3 ...); counts below 4 change nothing.
TEST_F(SurfaceScatterTest, ReversingTheOddRecords) {
  namespace level = tavo::resource::level;
  struct Case {
    uint32_t count;
    std::vector<uint32_t> order;
  };
  const Case cases[] = {{0, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                        {3, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {4, {0, 3, 2, 1, 4, 5, 6, 7, 8}},
                        {5, {0, 4, 2, 3, 1, 5, 6, 7, 8}}, {8, {0, 7, 2, 5, 4, 3, 6, 1, 8}},
                        {9, {0, 8, 2, 6, 4, 5, 3, 7, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    for (uint32_t i = 0; i < 9; ++i)
      for (uint32_t w = 0; w < 13; ++w) PlantU32(kPoints + kPointBytes * i + 4 * w, 100 * i + w);
    level::ReverseOddScatterPoints(kPoints, c.count);
    for (uint32_t i = 0; i < 9; ++i)
      for (uint32_t w = 0; w < 13; ++w)
        ASSERT_EQ(ReadU32(kPoints + kPointBytes * i + 4 * w), 100 * c.order[i] + w) << i;
  }
}

TEST_F(SurfaceScatterTest, TheThirdAndFourthSettersOfAFourFloatRecord) {
  namespace level = tavo::resource::level;
  for (uint32_t i = 0; i < 4; ++i) PlantFloat(kPoints + 4 * i, 1.0f);
  level::SetVec4Z(kPoints, 3.5f);
  level::SetVec4W(kPoints, -2.25f);
  EXPECT_EQ(ReadFloat(kPoints), 1.0f);
  EXPECT_EQ(ReadFloat(kPoints + 4), 1.0f);
  EXPECT_EQ(ReadFloat(kPoints + 8), 3.5f);
  EXPECT_EQ(ReadFloat(kPoints + 12), -2.25f);
}

}  // namespace
