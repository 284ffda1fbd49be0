// Mesh merge: positions and normals end to end, vertex spheres, segments and
// pairs appended with their indices moved by the vertices before them, point
// lists' values and counts, sources without vertices passed over, the
// destination's earlier contents replaced; a destination of another layout and
// counts past 16 bits refused with a log line.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"
#include "support/log_capture.h"

namespace tavo::render::spatial::test {
namespace {

// Meshes are planted field by field in emulated memory, merged through MergeMeshes and read back
// at literal offsets, so the layout is checked along with the values. PlantDestination builds a
// target whose counts are deliberately stale, while PlantSource and the element planters build
// inputs whose numbers tell where they came from. Merge writes the source addresses as a list of
// 32-bit words at kSources and passes that list on. The tests then look at vertices, element
// indices and counts, and on the refusal paths at the captured log as well.
constexpr uint32_t kSources = kScratch;

class MeshMergeTest : public SpatialTest {
protected:
  // The destination: slots 0 to 3 spheres, segments, pairs, points, with room
  // for room elements each and room vertices; its counts preset to show they
  // are replaced.
  uint32_t PlantDestination(int16_t room) {
    // The room is also planted as the vertex count, so a refused merge can be told from a finished
    // one: the count stays at room.
    const uint32_t mesh = PlantMesh(room, 4);
    const auto n = static_cast<uint32_t>(room);
    const uint32_t sizes[3] = {12, 8, 12};
    const uint16_t kinds[3] = {7, 8, 9};
    for (uint32_t slot = 0; slot < 3; ++slot) {
      const uint32_t header =
          PlantPart(mesh, slot, kinds[slot], slot == 2 ? 12 : 8);
      PlantU32(header, Take(sizes[slot] * n));
      // 99 is more than any room used here, so a count that is left alone or added to shows up at
      // once.
      PlantU16(header + 4, 99);
    }
    const uint32_t points = PlantPart(mesh, 3, 5, 16);
    PlantU16(points + 12, 99);
    return mesh;
  }
  // The mesh holds the address of a table of 4-byte header addresses, hence the two reads; slot 3
  // is the word at +12 of that table.
  uint32_t Part(uint32_t mesh, uint32_t slot) const {
    return ReadU32(ReadU32(mesh + kParts) + 4 * slot);
  }
  // A part of kind with the elements' 16-bit fields (at the given offsets) set
  // from values.
  void PlantElements(uint32_t mesh, uint32_t slot, uint16_t kind, uint32_t size,
                     const std::vector<std::vector<uint16_t>> &fields,
                     const std::vector<uint32_t> &offsets) {
    // Pairs have a 12-byte header and the other kinds planted here an 8-byte one, but both keep
    // the elements' address at +0 and the count at +4.
    const uint32_t header = PlantPart(mesh, slot, kind, kind == 9 ? 12 : 8);
    const uint32_t elements = Take(size * static_cast<uint32_t>(fields.size()));
    for (uint32_t e = 0; e < fields.size(); ++e) {
      for (uint32_t k = 0; k < offsets.size(); ++k)
        PlantU16(elements + size * e + offsets[k], fields[e][k]);
      // Written after the 16-bit fields, so an offset in +4 to +7 would be overwritten; callers
      // use 0, 2 and 8. The element's number in the low bits shows which element a copied word
      // came from.
      PlantU32(elements + size * e + 4,
               0xA0000000u + e); // the material or float word
    }
    PlantU32(header, elements);
    PlantU16(header + 4, static_cast<uint16_t>(fields.size()));
  }
  void PlantSpheres(uint32_t mesh, uint32_t slot,
                    const std::vector<uint16_t> &vertices) {
    std::vector<std::vector<uint16_t>> f;
    for (uint16_t v : vertices)
      f.push_back({v});
    PlantElements(mesh, slot, 7, 12, f, {8});
  }
  // Vertex v gets x = tag + v and the negated value as its normal's x, so tag 200 gives 200, 201,
  // 202 and swapped arrays or sources are noticed.
  uint32_t PlantSource(int16_t vertices, int16_t slots, float tag) {
    const uint32_t mesh = PlantMesh(vertices, slots);
    for (int16_t v = 0; v < vertices; ++v) {
      PlantVertex(mesh, static_cast<uint32_t>(v), tag + v, 0, 0);
      PlantFloat(ReadU32(mesh + kNormals) + 12 * static_cast<uint32_t>(v),
                 -(tag + v));
    }
    return mesh;
  }
  MeshPtr Merge(uint32_t destination, const std::vector<uint32_t> &sources) {
    for (uint32_t i = 0; i < sources.size(); ++i)
      PlantU32(kSources + 4 * i, sources[i]);
    return MergeMeshes(Mesh(destination), kSources,
                       static_cast<int16_t>(sources.size()));
  }
  // Takes the part header, not the element array, and relies on the count being at +4. That fits
  // spheres, segments and pairs but not points, whose count is at +12. As the length comes from
  // the merged count, comparing the vector checks count and values together.
  std::vector<uint16_t> Field16(uint32_t slot_part, uint32_t size,
                                uint32_t offset) const {
    std::vector<uint16_t> out;
    const uint32_t elements = ReadU32(slot_part);
    for (uint32_t e = 0; e < ReadU16(slot_part + 4); ++e)
      out.push_back(ReadU16(elements + size * e + offset));
    return out;
  }
};

TEST_F(MeshMergeTest, VerticesEndToEndAndElementsMoved) {
  const uint32_t destination = PlantDestination(16);
  const uint32_t first = PlantSource(4, 1, 100);
  PlantSpheres(first, 0, {1});
  const uint32_t empty =
      PlantSource(0, 1, 0); // parts without vertices add nothing
  PlantSpheres(empty, 0, {3});
  // Four vertices come before this source, the empty one adding none, so its indices move up by 4:
  // sphere 1 becomes 5 and segment {2, 1} becomes {6, 5}.
  const uint32_t second = PlantSource(3, 6, 200);
  PlantSpheres(second, 0, {1});
  PlantElements(second, 1, 8, 8, {{0, 2}, {2, 1}}, {0, 2});
  PlantElements(second, 2, 9, 12, {{1, 0}}, {0, 2});
  const uint32_t points = PlantPart(second, 3, 5, 16);
  PlantFloat(points, 2.5f);
  PlantU32(points + 8, 0x1234);
  PlantU16(points + 12, 6);
  PlantPart(second, 4, 1, 80); // triangles and lines are not merged
  PlantPart(second, 5, 6, 20);
  EXPECT_EQ(Merge(destination, {first, empty, second}).address(), destination);

  EXPECT_EQ(static_cast<int16_t>(ReadU16(destination + kVertexCount)), 7);
  const uint32_t positions = ReadU32(destination + kPositions);
  const uint32_t normals = ReadU32(destination + kNormals);
  const std::vector<float> xs = {100, 101, 102, 103, 200, 201, 202};
  for (uint32_t v = 0; v < 7; ++v) {
    EXPECT_EQ(ReadFloat(positions + 12 * v), xs[v]) << v;
    EXPECT_EQ(ReadFloat(normals + 12 * v), -xs[v]) << v;
  }
  // Index 1 of the first source is unmoved, and the empty source's sphere on vertex 3 is absent.
  EXPECT_EQ(Field16(Part(destination, 0), 12, 8),
            (std::vector<uint16_t>{1, 5}));
  EXPECT_EQ(Field16(Part(destination, 1), 8, 0), (std::vector<uint16_t>{4, 6}));
  EXPECT_EQ(Field16(Part(destination, 1), 8, 2), (std::vector<uint16_t>{6, 5}));
  EXPECT_EQ(Field16(Part(destination, 2), 12, 0), (std::vector<uint16_t>{5}));
  EXPECT_EQ(Field16(Part(destination, 2), 12, 2), (std::vector<uint16_t>{4}));
  // The elements' other words come along.
  EXPECT_EQ(ReadU32(ReadU32(Part(destination, 1)) + 12), 0xA0000001u);
  const uint32_t collected = Part(destination, 3);
  EXPECT_EQ(ReadFloat(collected), 2.5f);
  EXPECT_EQ(ReadU32(collected + 8), 0x1234u);
  EXPECT_EQ(ReadU16(collected + 12), 6);
}

TEST_F(MeshMergeTest, NoSourcesEmptiesTheDestination) {
  const uint32_t destination = PlantDestination(4);
  // A negative count must act like zero; read as unsigned, -3 would become a huge number of
  // sources.
  for (const int16_t count : {int16_t{0}, int16_t{-3}}) {
    MergeMeshes(Mesh(destination), kSources, count);
    EXPECT_EQ(ReadU16(destination + kVertexCount), 0);
    for (uint32_t slot = 0; slot < 3; ++slot)
      EXPECT_EQ(ReadU16(Part(destination, slot) + 4), 0) << slot;
    EXPECT_EQ(ReadU16(Part(destination, 3) + 12), 0);
  }
}

TEST_F(MeshMergeTest, TriangleOnlySourceGivesVerticesAlone) {
  const uint32_t destination = PlantDestination(4);
  const uint32_t source = PlantSource(2, 1, 7);
  PlantPart(source, 0, 1, 80);
  Merge(destination, {source});
  EXPECT_EQ(ReadU16(destination + kVertexCount), 2);
  EXPECT_EQ(ReadU16(Part(destination, 0) + 4), 0);
  // Offset 12 is vertex 1's x, 7 + 1 = 8.
  EXPECT_EQ(ReadFloat(ReadU32(destination + kPositions) + 12), 8);
}

TEST_F(MeshMergeTest, AnotherLayoutMergesNothing) {
  tavo::test::LogCapture log;
  const uint32_t destination = PlantDestination(4);
  PlantU16(ReadU32(destination + kKinds) + 2, 9); // slot 1 holds pairs
  const uint32_t source = PlantSource(2, 1, 7);
  PlantSpheres(source, 0, {0});
  Merge(destination, {source});
  // Vertex count and sphere count keep their planted values, so the layout has to be checked
  // before anything is reset.
  EXPECT_EQ(ReadU16(destination + kVertexCount), 4);
  EXPECT_EQ(ReadU16(Part(destination, 0) + 4), 99);
  EXPECT_TRUE(log.Contains("nothing merged"));
}

TEST_F(MeshMergeTest, CountsPast16BitsEndTheMerge) {
  tavo::test::LogCapture log;
  const uint32_t destination = PlantDestination(8);
  const uint32_t first = PlantSource(2, 1, 1);
  PlantSpheres(first, 0, {0});
  const uint32_t huge = PlantSource(1, 0, 50);
  // Only the count is raised; one vertex is really planted, so the sum must be refused before any
  // vertex is copied. 2 + 32766 = 32768 is one more than a signed 16-bit count holds.
  PlantU16(huge + kVertexCount, 0x7FFE); // 2 + 32,766 vertices would not fit
  const uint32_t last = PlantSource(1, 0, 60);
  // The null entry is passed over, the huge one ends the merge. Log lines number sources by their
  // place in this list, the null included.
  Merge(destination, {first, 0, huge, last});
  // Had the merge gone on to the last source, this would be 3.
  EXPECT_EQ(ReadU16(destination + kVertexCount), 2);
  EXPECT_EQ(Field16(Part(destination, 0), 12, 8), (std::vector<uint16_t>{0}));
  EXPECT_TRUE(log.Contains("source 1 is null"));
  EXPECT_TRUE(log.Contains("source 2 would take a count past 32767"));
}

} // namespace
} // namespace tavo::render::spatial::test
