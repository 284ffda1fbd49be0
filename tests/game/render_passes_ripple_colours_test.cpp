// The colour a mesh part has under a point: the first triangle holding it (edges and corners
// inside), the weights in it, the colour table and alpha blended and clamped, 0 outside; the
// weights of degenerate triangles.
#include <array>

#include <gtest/gtest.h>

#include "render_passes_ripple_fixture.h"

namespace tavo::test {
namespace {

class RippleColoursTest : public RippleFixture {
 protected:
  static constexpr uint32_t kTable = kWork + 0xE000;
  uint32_t Sample(uint32_t surface, const Mesh& m, float x, float y, uint32_t table) {
    PlantPoint(kPoint, x, y, 0.0f);
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821EE460, surface, kPoint, ReadU32(m.mesh), table);
  }
  std::array<float, 3> Weights(std::array<float, 3> a, std::array<float, 3> b,
                               std::array<float, 3> c, std::array<float, 3> p) {
    const uint32_t at = kWork + 0xE800;
    for (int k = 0; k < 3; ++k) {
      PlantFloat(at + 4 * k, a[k]);
      PlantFloat(at + 16 + 4 * k, b[k]);
      PlantFloat(at + 32 + 4 * k, c[k]);
      PlantFloat(at + 48 + 4 * k, p[k]);
      PlantFloat(kOut + 4 * k, -7.0f);  // marks a weight not written
    }
    vdk::guest::Call<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821EDF88, at, at + 16, at + 32, at + 48, kOut);
    return {ReadFloat(kOut), ReadFloat(kOut + 4), ReadFloat(kOut + 8)};
  }
};

TEST_F(RippleColoursTest, BlendsTheCornersOfTheFirstTriangleHoldingThePoint) {
  // Triangle 0 (0,0) (4,0) (0,4); triangle 1 overlaps it and is never used where 0 holds.
  const Mesh m = PlantMesh(0, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {4, 4, 0}},
                           {{0, 1, 2}, {3, 2, 1}, {0, 1, 3}}, {1.0f, 0.0f, 0.5f, 0.25f});
  const uint32_t s = Create(m);
  const int16_t table[4][3] = {{100, 0, 10}, {200, 50, 20}, {-5, 300, 30}, {7, 8, 9}};
  for (uint32_t v = 0; v < 4; ++v)
    for (uint32_t k = 0; k < 3; ++k)
      PlantU16(kTable + 8 * v + 2 * k, static_cast<uint16_t>(table[v][k]));
  const struct {
    float x, y;
    uint32_t table;
    uint32_t colour;
  } cases[] = {
      // Corner 0: its own colour and alpha.
      {0, 0, kTable, 0xFF64000Au},
      // Midway along edge 0-1: half of each, alpha (255 + 0) / 2 truncated.
      {2, 0, kTable, 0x7F96190Fu},
      // Corner 2: red clamped up to 0, green down to 255; alpha 0.5 x 255 truncated.
      {0, 4, kTable, 0x7F00FF1Eu},
      // Corner 1 without a table: the unit channels.
      {4, 0, 0, 0x00010101u},
      // Outside every triangle.
      {5, 5, kTable, 0u},
      {-0.5f, 1, kTable, 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Sample(s, m, c.x, c.y, c.table), c.colour) << std::hex << c.colour;
  }
}

TEST_F(RippleColoursTest, CornersPastTheMeshNameNoVertex) {
  const Mesh m = PlantMesh(0, {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{0, 1, 7}, {0, 1, 2}});
  const uint32_t s = Create(m);
  EXPECT_EQ(Sample(s, m, 1, 1, 0), 0xFF010101u);
  PlantU16(m.mesh + 36, 2);  // vertex 2 is no longer the mesh's
  EXPECT_EQ(Sample(s, m, 1, 1, 0), 0u);
}

TEST_F(RippleColoursTest, WeightsOfProperAndDegenerateTriangles) {
  const float third = 1.0f / 3.0f;
  const struct {
    const char* name;
    std::array<float, 3> a, b, c, p, w;
  } cases[] = {
      {"corner b", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, 1, 0}},
      {"edge ab", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0.5f, 0.5f, 0}},
      {"all coincide", {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {5, 5, 5}, {third, third, third}},
      // a and b coincide: the point on a-c at a quarter.
      {"segment ac", {0, 0, 0}, {0, 0, 0}, {0, 4, 0}, {0, 1, 0}, {0.75f, 0, 0.25f}},
      // b and c coincide: the segment a-b.
      {"segment ab", {0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {1, 0, 0}, {0.75f, 0.25f, 0}},
      // Only a and c differ (each neighbour within the tolerance of the next): equal weights.
      {"one pair differs", {0, 0, 0}, {0.00006f, 0, 0}, {0.00012f, 0, 0}, {0, 0, 0},
       {third, third, third}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto w = Weights(c.a, c.b, c.c, c.p);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w[k], c.w[k]) << k;
  }
}

TEST_F(RippleColoursTest, NearlyEqualIsBelowTheTolerance) {
  auto near = [](float a, float b) {
    return vdk::guest::Call<uint32_t(float, float)>(0x821EDF60, a, b);
  };
  EXPECT_EQ(near(1.0f, 1.00005f), 1u);
  EXPECT_EQ(near(1.0f, 1.0002f), 0u);
  EXPECT_EQ(near(std::nanf(""), 1.0f), 0u);
}

}  // namespace
}  // namespace tavo::test
