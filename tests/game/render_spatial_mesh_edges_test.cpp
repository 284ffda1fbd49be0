// Mesh topology: the distinct edge count over triangle lists (both kinds) and
// line lists (shared sides counted once, across parts too; one-vertex sides and
// vertices outside the mesh no edge; other kinds nothing), the unique-index add
// (signed comparison), the face-normal look-up.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"

namespace tavo::render::spatial::test {
namespace {

class MeshEdgesTest : public SpatialTest {
protected:
  // An indexed triangle list (kind 1) in slot with the corners.
  uint32_t PlantTriangles(uint32_t mesh, uint32_t slot,
                          const std::vector<uint16_t> &corners) {
    const uint32_t header = PlantPart(mesh, slot, 1, 80);
    const auto count = static_cast<uint32_t>(corners.size() / 3);
    const uint32_t triangles = Take(6 * count + 2);
    for (uint32_t i = 0; i < corners.size(); ++i)
      PlantU16(triangles + 2 * i, corners[i]);
    PlantU32(header + 12, triangles);
    PlantU32(header + 20, Take(12 * count));
    PlantU16(header + 4, static_cast<uint16_t>(count));
    return header;
  }
  // A triangle list with texture records (kind 2): 12-byte triangles.
  uint32_t PlantTexTriangles(uint32_t mesh, uint32_t slot,
                             const std::vector<uint16_t> &corners) {
    const uint32_t header = PlantPart(mesh, slot, 2, 16);
    const auto count = static_cast<uint32_t>(corners.size() / 3);
    const uint32_t triangles = Take(12 * count);
    for (uint32_t i = 0; i < corners.size(); ++i)
      PlantU16(triangles + 12 * (i / 3) + 2 * (i % 3), corners[i]);
    PlantU16(header, static_cast<uint16_t>(count));
    PlantU32(header + 4, triangles);
    PlantU32(header + 8, Take(12 * count));
    return header;
  }
  void PlantLines(uint32_t mesh, uint32_t slot,
                  const std::vector<uint16_t> &ends) {
    const uint32_t header = PlantPart(mesh, slot, 6, 20);
    const uint32_t lines = Take(2 * static_cast<uint32_t>(ends.size()));
    for (uint32_t i = 0; i < ends.size(); ++i)
      PlantU16(lines + 2 * i, ends[i]);
    PlantU32(header + 4, lines);
    PlantU16(header + 16, static_cast<uint16_t>(ends.size() / 2));
  }
  uint16_t Edges(uint32_t mesh) {
    PlantU16(mesh + kEdgeCount, 0xBEEF);
    CountMeshEdges(Mesh(mesh));
    return ReadU16(mesh + kEdgeCount);
  }
};

TEST_F(MeshEdgesTest, CountsEachDistinctEdgeOnce) {
  {
    const uint32_t mesh = PlantMesh(4, 1);
    PlantTriangles(mesh, 0, {0, 1, 2, 0, 2, 3});
    EXPECT_EQ(Edges(mesh), 5);
  }
  { // the same two triangles in two parts, one of each triangle kind
    const uint32_t mesh = PlantMesh(4, 2);
    PlantTriangles(mesh, 0, {0, 1, 2});
    PlantTexTriangles(mesh, 1, {2, 3, 0});
    EXPECT_EQ(Edges(mesh), 5);
  }
  { // lines: (4, 4) is no edge, (1, 0) is a triangle's side, (5, 3) a new one
    const uint32_t mesh = PlantMesh(6, 2);
    PlantTriangles(mesh, 0, {0, 1, 2});
    PlantLines(mesh, 1, {4, 4, 1, 0, 5, 3});
    EXPECT_EQ(Edges(mesh), 4);
  }
  { // degenerate triangles: (1, 1, 2) has the one edge {1, 2}; (3, 3, 3) none
    const uint32_t mesh = PlantMesh(4, 1);
    PlantTriangles(mesh, 0, {1, 1, 2, 3, 3, 3, 2, 1, 2});
    EXPECT_EQ(Edges(mesh), 1);
  }
  { // sides to vertices outside the mesh (9, and 0xFFFF read as -1) are no
    // edges
    const uint32_t mesh = PlantMesh(4, 1);
    PlantTriangles(mesh, 0, {0, 1, 9, 2, 0xFFFF, 3});
    EXPECT_EQ(Edges(mesh), 2);
  }
  { // points, vertex spheres and pairs count nothing
    const uint32_t mesh = PlantMesh(4, 3);
    PlantPart(mesh, 0, 5, 16);
    PlantPart(mesh, 1, 7, 8);
    PlantPart(mesh, 2, 9, 12);
    EXPECT_EQ(Edges(mesh), 0);
  }
  { // a negative triangle count runs no loop
    const uint32_t mesh = PlantMesh(4, 1);
    const uint32_t header = PlantTriangles(mesh, 0, {0, 1, 2});
    PlantU16(header + 4, 0x8000);
    EXPECT_EQ(Edges(mesh), 0);
  }
}

TEST_F(MeshEdgesTest, AddUniqueIndexComparesSigned16BitValues) {
  const uint32_t array = kScratch, count = kScratch + 0x40;
  PlantU16(array, 3);
  PlantU16(array + 2, 0xFFFF);
  PlantU16(array + 4, 7);
  PlantU16(array + 6, 0x5555); // past the count
  PlantU16(count, 3);
  struct Case {
    uint16_t value;
    bool added;
    uint16_t count_after;
  };
  const std::vector<Case> cases = {{7, false, 3},     {0xFFFF, false, 3},
                                   {0x5555, true, 4}, {5, true, 5},
                                   {5, false, 5},     {3, false, 5}};
  for (const Case &c : cases) {
    EXPECT_EQ(AddUniqueIndex(U16Ptr(array), U16Ptr(count), c.value), c.added)
        << c.value;
    EXPECT_EQ(ReadU16(count), c.count_after) << c.value;
  }
  EXPECT_EQ(ReadU16s(array, 5),
            (std::vector<uint16_t>{3, 0xFFFF, 7, 0x5555, 5}));
}

TEST_F(MeshEdgesTest, FaceNormalLookUp) {
  const uint32_t mesh = PlantMesh(3, 3);
  const uint32_t tris = PlantTriangles(mesh, 0, {0, 1, 2, 0, 2, 1});
  const uint32_t tex = PlantTexTriangles(mesh, 1, {0, 1, 2, 0, 2, 1});
  PlantPart(mesh, 2, 3, 16);
  PlantFloat(ReadU32(tris + 20) + 12, 1.5f);
  PlantU32(ReadU32(tris + 20) + 16, 0x7F800001); // moved as its word
  PlantFloat(ReadU32(tris + 20) + 20, -2);
  PlantFloat(ReadU32(tex + 8) + 12, 4);
  PlantFloat(ReadU32(tex + 8) + 16, 5);
  PlantFloat(ReadU32(tex + 8) + 20, 6);
  const uint32_t out = kScratch;
  struct Case {
    int16_t slot;
    std::vector<uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {0, {Bits(1.5f), 0x7F800001, Bits(-2)}},
      {1, {Bits(4), Bits(5), Bits(6)}},
      {2, {0, 0, 0}}, // a sprite list: the zero vector
  };
  for (const Case &c : cases) {
    for (uint32_t k = 0; k < 3; ++k)
      PlantU32(out + 4 * k, 0xDEADBEEF);
    GetTriangleFaceNormal(Mesh(mesh), c.slot, 1, Vec3Ptr(out));
    EXPECT_EQ((std::vector<uint32_t>{ReadU32(out), ReadU32(out + 4),
                                     ReadU32(out + 8)}),
              c.expected)
        << c.slot;
  }
}

// Many slots sharing one large array: a strip of 20,000 triangles (i, i+1, i+2) in 64 slots,
// 3,840,000 sides in all, whose distinct pairs are the 20,001 (i, i+1) and the 20,000 (i, i+2).
TEST_F(MeshEdgesTest, ManySlotsSharingOneLargeArrayCountItsEdgesOnce) {
  constexpr uint32_t kTriangles = 20000;
  constexpr int16_t kSlots = 64;
  const uint32_t mesh = PlantMesh(kTriangles + 2, kSlots);
  std::vector<uint16_t> corners;
  for (uint32_t i = 0; i < kTriangles; ++i)
    for (uint32_t k = 0; k < 3; ++k)
      corners.push_back(static_cast<uint16_t>(i + k));
  const uint32_t first = PlantTriangles(mesh, 0, corners);
  for (uint32_t slot = 1; slot < kSlots; ++slot) {
    const uint32_t header = PlantPart(mesh, slot, 1, 80);
    PlantU32(header + 12, ReadU32(first + 12));
    PlantU16(header + 4, kTriangles);
  }
  EXPECT_EQ(Edges(mesh), 40001);
}

} // namespace
} // namespace tavo::render::spatial::test
