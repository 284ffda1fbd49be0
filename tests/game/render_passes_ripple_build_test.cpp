// Ripple surfaces built from small generated meshes: the grid, the strip indices, the vertices and
// their colours, the height buffers, the surfaces left without buffers, and a rebuild over a
// grown rectangle.
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>

#include "render_passes_ripple_fixture.h"

namespace tavo::test {
namespace {

class RippleBuildTest : public RippleFixture {};

struct GridCase {
  const char* name;
  std::vector<std::array<float, 3>> vertices;
  float density;
  int32_t across, down, columns, rows, vertex_count, primitives;
  float cell_width, cell_height, working_max_y, base_max_y;
  bool buffers;
};

TEST_F(RippleBuildTest, GridsOfSmallMeshes) {
  const float nan = std::nanf("");
  const GridCase cases[] = {
      // 17 cells across round up to 32; 3 down stay 3.
      {"seventeen across", {{0, 0, 0.5f}, {17, 0, 0.5f}, {17, 3, 0.5f}, {0, 3, 0.5f}}, 1.0f, 32,
       3, 33, 4, 132, 2 * 3 * 34 - 4, 17.0f / 32.0f, 1.0f, 3.0f, 3.0f, true},
      // One vertex: no width, and a flat y range made one unit tall.
      {"one vertex", {{2, 5, 1}}, 1.0f, 0, 1, 1, 2, 2, 0, nan, 1.0f, 6.0f, 5.0f, true},
      // A single grid row has no strip: neither buffer is made.
      {"one row", {{0, 0, 0}, {40, 0, 0}, {10, 0, 0}}, 0.5f, 32, 0, 33, 1, 33, -4, 40.0f / 32.0f,
       std::numeric_limits<float>::infinity(), 1.0f, 0.0f, false},
  };
  uint32_t slot = 0;
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    Constants k;
    k.density = c.density;
    PlantConstants(k);
    const Mesh m = PlantMesh(slot++, c.vertices, {});
    const uint32_t s = Create(m);
    ASSERT_NE(s, 0u);
    EXPECT_EQ(ReadU32(s + kPart), m.part);
    EXPECT_EQ(ReadU32(s + kMeshWord), m.mesh);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(s + kAcross)), c.across);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(s + kDown)), c.down);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(s + kCols)), c.columns);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(s + kRows)), c.rows);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(s + kVertexCount)), c.vertex_count);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(s + kPrimitives)), c.primitives);
    // A width of 0 over 0 cells is a NaN (whose sign is the host's).
    if (std::isnan(c.cell_width))
      EXPECT_TRUE(std::isnan(ReadFloat(s + kCellW)));
    else
      EXPECT_EQ(Bits(ReadFloat(s + kCellW)), Bits(c.cell_width));
    EXPECT_EQ(Bits(ReadFloat(s + kCellH)), Bits(c.cell_height));
    EXPECT_EQ(ReadFloat(s + kWorkMax + 4), c.working_max_y);
    EXPECT_EQ(ReadFloat(s + kBaseMax + 4), c.base_max_y);
    EXPECT_EQ(ReadFloat(s + kWorkMin + 12), 1.0f);
    EXPECT_EQ(ReadU32(s + kVertexBuffer) != 0, c.buffers);
    EXPECT_EQ(ReadU32(s + kIndexBuffer) != 0, c.buffers);
    // Both height buffers hold rows x columns floats and eight bytes more; a build that made
    // its buffers leaves every height zero.
    for (uint32_t b = 0; b < 2; ++b) {
      EXPECT_EQ(static_cast<int32_t>(ReadU32(s + kHeights0 + 8 * b + 4)), 4 * c.vertex_count + 8);
      if (c.buffers) {
        for (float h : Heights(s, b)) EXPECT_EQ(Bits(h), 0u);
      }
    }
    EXPECT_EQ(ReadU32(s + kActive), 0u);
  }
}

TEST_F(RippleBuildTest, StripIndicesAndVertices) {
  const Mesh m = PlantMesh(0, {{0, 0, 0.5f}, {17, 0, 0.5f}, {17, 3, 0.5f}}, {{0, 1, 2}});
  const uint32_t s = Create(m);
  // N = 2 x 3 x 34 - 2 indices: the columns top then bottom, a repeated pair between rows.
  EXPECT_EQ(ReadU32(s + kIndexCounter), 202u);
  const uint32_t ib = ReadU32(s + kIndexBuffer);
  EXPECT_GE(vdk::guest::At<vdk::graphics::IndexBufferHeader>(ib).size.get(), 404u);
  const uint32_t indices = vdk::guest::At<vdk::graphics::IndexBufferHeader>(ib).data;
  const struct {
    uint32_t at;
    uint16_t value;
  } expected[] = {{0, 0},   {1, 33},  {2, 1},   {3, 34},  {64, 32}, {65, 65},
                  {66, 65}, {67, 33}, {68, 33}, {69, 66}, {200, 98}, {201, 131}};
  for (const auto& e : expected) EXPECT_EQ(ReadU16(indices + 2 * e.at), e.value) << e.at;

  const uint32_t v = VertexData(s);
  EXPECT_EQ(ReadU32(s + kCursor), v);
  auto vertex = [&](uint32_t row, uint32_t col) { return v + 24 * (row * 33 + col); };
  // Row 1, column 2: x from two cell widths, y one cell height, z and slopes zero.
  EXPECT_EQ(ReadFloat(vertex(1, 2)), 2 * (17.0f / 32.0f));
  EXPECT_EQ(ReadFloat(vertex(1, 2) + 4), 1.0f);
  EXPECT_EQ(ReadU32(vertex(1, 2) + 8), 0u);
  EXPECT_EQ(ReadU32(vertex(1, 2) + 16), 0u);
  EXPECT_EQ(ReadU32(vertex(1, 2) + 20), 0u);
  // The triangle's corners: weight one, the unit colour channels and full alpha.
  EXPECT_EQ(ReadU32(vertex(0, 0) + 12), 0xFF010101u);
  EXPECT_EQ(ReadU32(vertex(0, 32) + 12), 0xFF010101u);
  EXPECT_EQ(ReadU32(vertex(3, 32) + 12), 0xFF010101u);
  // Above the diagonal: outside the part, colour 0.
  EXPECT_EQ(ReadU32(vertex(3, 0) + 12), 0u);
  EXPECT_EQ(ReadU32(vertex(2, 1) + 12), 0u);
}

TEST_F(RippleBuildTest, CreatingTwiceForOnePartAndFindingByMesh) {
  const Mesh m = PlantRectangle(0, 0, 0, 3, 1);
  const uint32_t first = Create(m);
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x821F0B58, m.mesh + 4, m.part, 0x1234);
  EXPECT_EQ(ReadU32(ReadU32(kSurfaces) + 4), 0u) << "one node";
  EXPECT_EQ(ReadU32(first + kMeshWord), m.mesh);
  // A second part of the same mesh: the mesh look-up finds the first surface.
  vdk::guest::Call<void(uint32_t, uint32_t, uint32_t)>(0x821F0B58, m.mesh, m.mesh + 0x60, 0);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x821EEC18, kSurfaces, m.mesh), first);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x821EEC18, kSurfaces, 0x1234u), 0u);
}

TEST_F(RippleBuildTest, ExitRoutinesDeleteEachSurfaceOnce) {
  const Mesh m = PlantRectangle(0, 0, 0, 3, 1);
  const uint32_t s = Create(m);
  vdk::guest::Call<void(uint32_t)>(0x821EEC90, m.part);
  // The queue's exit routine frees its node only; the surface list's deletes the surface.
  vdk::guest::Call<void(uint32_t)>(0x821F0C50, kQueue);
  EXPECT_EQ(ReadU32(kQueue), 0u);
  EXPECT_NE(ReadU32(s + kVertexBuffer), 0u);
  vdk::guest::Call<void(uint32_t)>(0x821F0C50, kSurfaces);
  EXPECT_EQ(ReadU32(kSurfaces), 0u);
  EXPECT_TRUE(blocks_.empty());
  // A record deleted without the free bit is only destructed.
  const uint32_t record = kWork + 0xC000;
  vdk::guest::Call<uint32_t(uint32_t)>(0x821EFD00, record);
  EXPECT_EQ(ReadFloat(record + kWorld), 1.0f);
  EXPECT_EQ(ReadFloat(record + kWorld + 4), 0.0f);
  EXPECT_EQ(ReadFloat(record + kDropAmp), constants_.drop_amplitude);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(0x821F0A50, record, 0), record);
  EXPECT_EQ(ReadU32(record + kHeights0), 0u);
}

TEST_F(RippleBuildTest, RebuildOverAGrownRectangleMakesBuffersThatHoldTheGrid) {
  Mesh m = PlantRectangle(0, 0, 0, 3, 1);
  const uint32_t s = Create(m);
  ASSERT_EQ(ReadU32(s + kVertexCount), 34u);
  PlantRectangle(0, 0, 0, 40, 2);  // 48 x 2 cells: 49 x 3 points
  vdk::guest::Call<void(uint32_t)>(0x821EFB50, m.mesh);
  ASSERT_EQ(ReadU32(s + kVertexCount), 147u);
  const uint32_t vb = ReadU32(s + kVertexBuffer), ib = ReadU32(s + kIndexBuffer);
  ASSERT_NE(vb, 0u);
  ASSERT_NE(ib, 0u);
  EXPECT_GE(vdk::guest::At<vdk::graphics::VertexBufferHeader>(vb).size.get(), 147u * 24);
  EXPECT_GE(vdk::guest::At<vdk::graphics::IndexBufferHeader>(ib).size.get(),
            2u * (ReadU32(s + kPrimitives) + 2));
  // The strip of the new grid, and the last vertex at the new corner.
  const uint32_t indices = vdk::guest::At<vdk::graphics::IndexBufferHeader>(ib).data;
  EXPECT_EQ(ReadU16(indices + 2), 49u);
  // x grows by the cell width column after column.
  float x = 0;
  for (int c = 0; c < 48; ++c) x = x + ReadFloat(s + kCellW);
  EXPECT_EQ(ReadFloat(VertexData(s) + 24 * 146), x);
  EXPECT_EQ(ReadFloat(VertexData(s) + 24 * 146 + 4), 2.0f);
}

TEST_F(RippleBuildTest, RebuildsThatChangeOneSideOfTheGridMakeBuffersForIt) {
  const struct {
    const char* name;
    float x1, y1;  // the rectangle of the rebuild, from (0, 0)
    uint32_t columns, rows;
  } cases[] = {{"more columns", 40, 1, 49, 2},
               {"more rows", 17, 5, 33, 6},
               {"fewer columns, more rows", 3, 40, 17, 41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh m = PlantRectangle(0, 0, 0, 17, 1);  // 33 x 2 points
    const uint32_t s = Create(m);
    ASSERT_EQ(ReadU32(s + kCols), 33u);
    PlantRectangle(0, 0, 0, c.x1, c.y1);
    vdk::guest::Call<void(uint32_t)>(0x821EFB50, m.mesh);
    ASSERT_EQ(ReadU32(s + kCols), c.columns);
    ASSERT_EQ(ReadU32(s + kRows), c.rows);
    const uint32_t vb = ReadU32(s + kVertexBuffer), ib = ReadU32(s + kIndexBuffer);
    ASSERT_NE(vb, 0u);
    ASSERT_NE(ib, 0u);
    EXPECT_GE(vdk::guest::At<vdk::graphics::VertexBufferHeader>(vb).size.get(),
              c.columns * c.rows * 24);
    // The strip of the new grid: the first pair, then the repeated pair after the first rows.
    const uint32_t indices = vdk::guest::At<vdk::graphics::IndexBufferHeader>(ib).data;
    EXPECT_EQ(ReadU16(indices + 2), c.columns);
    if (c.rows > 2) {
      EXPECT_EQ(ReadU16(indices + 4 * c.columns), 2 * c.columns - 1);
      EXPECT_EQ(ReadU16(indices + 4 * c.columns + 2), c.columns);
    }
    EXPECT_EQ(ReadU32(s + kIndexCounter), 2 * (c.rows - 1) * (c.columns + 1) - 2);
    CallVoid(0x821F0C40);
  }
}

TEST_F(RippleBuildTest, GridsAtTheSixteenBitCap) {
  // One column: rows = cells down + 1. 65,536 points are the most the strip indexes.
  const struct {
    float height;
    bool built;
  } cases[] = {{65535.0f, true}, {65536.0f, false}};
  uint32_t slot = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    const Mesh m = PlantMesh(slot++, {{0, 0, 0}, {0, c.height, 0}}, {});
    LogCapture log;
    const uint32_t s = Create(m);
    EXPECT_EQ(ReadU32(s + kCols), 1u);
    EXPECT_EQ(ReadU32(s + kRows), static_cast<uint32_t>(c.height) + 1);
    ASSERT_EQ(ReadU32(s + kVertexBuffer) != 0, c.built);
    ASSERT_EQ(ReadU32(s + kIndexBuffer) != 0, c.built);
    EXPECT_EQ(Traps(log), c.built ? 0u : 1u);
    if (!c.built) continue;
    EXPECT_EQ(ReadU32(s + kVertexCount), 65536u);
    const uint32_t ib = ReadU32(s + kIndexBuffer);
    const uint32_t indices = vdk::guest::At<vdk::graphics::IndexBufferHeader>(ib).data;
    const uint32_t n = ReadU32(s + kIndexCounter);
    EXPECT_EQ(n, 2u * 65535u * 2u - 2u);
    EXPECT_EQ(ReadU16(indices + 2 * (n - 1)), 65535u);
    // Stepped and drawn whole.
    StepSurface(s);
    StepSurface(s);
    vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EE990, s, kMatrix);
    EXPECT_EQ(Traps(log), 0u);
    CallVoid(0x821F0C40);
  }
}

TEST_F(RippleBuildTest, RebuildOfTheSameGridKeepsItsBuffers) {
  const Mesh m = PlantRectangle(0, 0, 0, 3, 1);
  const uint32_t s = Create(m);
  const uint32_t vb = ReadU32(s + kVertexBuffer), ib = ReadU32(s + kIndexBuffer);
  PlantU32(s + kCurrent, 1);
  vdk::guest::Call<void(uint32_t)>(0x821EFB50, m.mesh);
  EXPECT_EQ(ReadU32(s + kVertexBuffer), vb);
  EXPECT_EQ(ReadU32(s + kIndexBuffer), ib);
  EXPECT_EQ(ReadU32(s + kCurrent), 1u);
}

TEST_F(RippleBuildTest, RippleMaterialTestByTextureName) {
  const uint32_t material = kWork + 0xE000, texture = kWork + 0xE400, part = kWork + 0xE800;
  for (uint32_t i = 0; i < 0x400; i += 4) PlantU32(material + i, 0);
  PlantU32(part, material);
  const struct {
    const char* name;
    uint32_t stage;
    uint32_t expected;
  } cases[] = {{"lake_ripple_a", 0, 1}, {"rippled", 3, 1}, {"water", 1, 0}, {"", 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t k = 0; k < 4; ++k) PlantU32(material + 104 + 72 * k, 0);
    PlantString(texture + 74, c.name);
    PlantU32(material + 104 + 72 * c.stage, texture);
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x821EED68, part), c.expected);
  }
  PlantU32(part, 0);
  EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(0x821EED68, part), 0u);
}

TEST_F(RippleBuildTest, SizedBufferElementsStayInsideTheirBuffer) {
  const uint32_t buffer = kOut;
  vdk::guest::Call<void(uint32_t, int32_t)>(0x821EEE50, buffer, 16);  // four elements
  const uint32_t data = ReadU32(buffer);
  ASSERT_NE(data, 0u);
  const struct {
    int32_t index;
    uint32_t offset;
    size_t traps;
  } cases[] = {{0, 0, 0}, {3, 12, 0}, {4, 12, 1}, {15, 12, 1}, {-1, 0, 1}, {-100000, 0, 1}};
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, int32_t)>(0x821EEE08, buffer, c.index),
              data + c.offset)
        << c.index;
    EXPECT_EQ(Traps(log), c.traps) << c.index;
  }
  {
    LogCapture log;
    vdk::guest::Call<void(uint32_t)>(0x821EEEA8, buffer);
    vdk::guest::Call<void(uint32_t, int32_t)>(0x821EEE50, buffer, 0);
    EXPECT_EQ(Traps(log), 1u);
    EXPECT_EQ(ReadU32(buffer), 0u);
    EXPECT_EQ(ReadU32(buffer + 4), 0u);
  }
}

}  // namespace
}  // namespace tavo::test
