// Collision meshes built at run time: the mesh and part constructors, free slots, bulk vertices,
// part sections, the merge of spheres and boxes, and the field accessors.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"
#include "support/log_capture.h"

namespace {

namespace collision = tavo::render::collision;

// Shared fixture for the run-time build, merge and accessor tests. kCell is the word where
// kCreateCollisionMesh leaves the new mesh's address. kOut is scratch space that takes part
// indices, vertices and surfaces. Tests plant a known value there first when they need to tell an
// unwritten output from a written one.
class CollisionMeshBuildTest : public CollisionMeshTest {
 protected:
  static constexpr uint32_t kCell = 0x82200000;
  static constexpr uint32_t kOut = 0x82200100;
};

TEST_F(CollisionMeshBuildTest, CreateAllocatesTheMeshAndItsArraysAndEmptiesIt) {
  // Negative zero has the word 0x80000000, so the last check of this test can tell fields copied
  // from the constant apart from fields cleared with an integer 0.
  PlantFloat(kZeroAddress, -0.0f);  // the constant's word is what lands in the fields
  collision::kCreateCollisionMesh(kCell, 30, 4);
  ASSERT_EQ(allocations_.size(), 4u);
  // The sizes follow from 30 vertices and 4 part slots: 2 bytes per kind gives 8, 4 bytes per
  // pointer gives 16, and 12 bytes per vertex gives 360. The 44-byte mesh record comes first, and
  // the other tests index allocations_ in this same order.
  EXPECT_EQ(allocations_[0].size, 44u);
  EXPECT_EQ(allocations_[1].size, 8u);    // part kinds
  EXPECT_EQ(allocations_[2].size, 16u);   // part pointers
  EXPECT_EQ(allocations_[3].size, 360u);  // vertices
  for (const auto& a : allocations_)
    EXPECT_EQ(a.channel, 0u);
  const uint32_t mesh = ReadU32(kCell);
  EXPECT_EQ(mesh, allocations_[0].address);
  // The counts lie at +0 (vertices) and +2 (part slots). The three array addresses follow at +8,
  // +12 and +16, in a different order from the allocations: vertices are allocated last but stored
  // first.
  EXPECT_EQ(ReadU16(mesh + 0), 30);
  EXPECT_EQ(ReadU16(mesh + 2), 4);
  EXPECT_EQ(ReadU32(mesh + 8), allocations_[3].address);
  EXPECT_EQ(ReadU32(mesh + 12), allocations_[1].address);
  EXPECT_EQ(ReadU32(mesh + 16), allocations_[2].address);
  EXPECT_EQ(ReadU32(mesh + 20), 0u);
  EXPECT_EQ(ReadU32(mesh + 24), 0u);
  EXPECT_EQ(ReadWords(mesh + 28, 4), (std::vector<uint32_t>(4, 0x80000000u)));
}

// An array the allocator could not give counts no records, so nothing is written through its
// null address: not by the mesh's initialisation, not by a part added to it, not by the
// accessors.
TEST_F(CollisionMeshBuildTest, AnArrayThatCouldNotBeHadHoldsNoRecords) {
  // Each row names one failing allocation and the counts expected afterwards. If allocation 4 (the
  // vertices) fails, the mesh has 0 vertices but still 2 usable slots, so a part of 2 triangles
  // can be added. If 2 or 3 fails there are no slots, so the triangle count reads 0 as well. Row 0
  // is the control in which nothing fails.
  struct Case {
    uint32_t failing;  // the allocation that gets no block, counted from 1
    uint16_t vertices, parts, triangles;
  };
  // Allocations: the mesh, part kinds, part pointers, vertices; then the triangle part, its
  // triangles, its face normals.
  const Case cases[] = {
      {2, 3, 0, 0}, {3, 3, 0, 0}, {4, 0, 2, 2}, {6, 3, 2, 0}, {7, 3, 2, 0}, {0, 3, 2, 2},
  };
  for (const Case& c : cases) {
    uint32_t calls = 0;
    // The counter is raised before the comparison, so the first request is number 1 and a failing
    // value of 0 never matches. The lambda holds references to this pass's calls and c, so it has
    // to be registered again for each case.
    RegisterDouble(tavo::engine::memory::kEngineAlloc,
                   [&](uint32_t size, uint32_t) { return ++calls == c.failing ? 0u : Take(size); });
    tavo::test::LogCapture log;
    collision::kCreateCollisionMesh(kCell, 3, 2);
    const uint32_t mesh = ReadU32(kCell);
    ASSERT_NE(mesh, 0u);
    EXPECT_EQ(ReadU16(mesh + 0), c.vertices) << c.failing;
    EXPECT_EQ(ReadU16(mesh + 2), c.parts) << c.failing;
    // 0xFFFF marks the output as unwritten. Slot 0 is a valid answer, so a zero left there
    // beforehand would hide a call that wrote nothing.
    PlantU16(kOut, 0xFFFF);
    // These three calls run whatever failed. Each one would write through a null array address if
    // a count still promised records: triangle 1 of part 0, then vertex 2 of the mesh.
    collision::kAddTrianglePart(mesh, kOut, 2);
    collision::kSetTriangle(mesh, 0, 1, 0, 1, 2);
    collision::kSetCollisionVertex(mesh, kOut + 4, 2);
    EXPECT_EQ(collision::kGetTriangleCount(mesh, 0), c.triangles) << c.failing;
    // The part still takes slot 0 when its own triangles or normals could not be had (cases 6 and
    // 7). The index stays unwritten only when the mesh has no slots at all.
    EXPECT_EQ(ReadU16(kOut), c.parts == 0 ? 0xFFFF : 0) << c.failing;
    EXPECT_EQ(log.Contains("could not be had"), c.failing != 0) << c.failing;
  }
}

TEST_F(CollisionMeshBuildTest, InitEmptiesKindsAndDerivedFields) {
  // The mesh is filled with stale values first, so each zero checked below must come from the
  // initialisation. Kind 0 is what marks a slot as free.
  const PlantedMesh m = PlantMesh({{1, 2, 3}}, 3, 2);
  for (uint32_t i = 0; i < 3; ++i)
    PlantU16(m.kinds + 2 * i, 7);
  PlantU32(m.mesh + 20, 0x82212340);
  PlantU32(m.mesh + 24, 0x82212350);
  PlantFloat(m.mesh + 28, 9.0f);
  collision::kInitCollisionMesh(m.mesh);
  EXPECT_EQ(ReadHalves(m.kinds, 3), (std::vector<uint16_t>{0, 0, 0}));
  EXPECT_EQ(ReadU16(m.mesh + 4), 0);
  EXPECT_EQ(ReadU32(m.mesh + 20), 0u);
  EXPECT_EQ(ReadU32(m.mesh + 24), 0u);
  EXPECT_EQ(ReadWords(m.mesh + 28, 4), (std::vector<uint32_t>(4, 0u)));
}

TEST_F(CollisionMeshBuildTest, NegativeCountsAllocateEmptyArrays) {
  // This constructor returns the mesh address, where kCreateCollisionMesh stores it in a cell. All
  // four allocations are still requested, but the array sizes are held at 0: -2 slots times 4
  // bytes would otherwise be 0xFFFFFFF8 as an unsigned size.
  const uint32_t mesh = collision::kNewCollisionMesh(-1, -2);
  ASSERT_EQ(allocations_.size(), 4u);
  EXPECT_EQ(allocations_[1].size, 0u);
  EXPECT_EQ(allocations_[2].size, 0u);
  EXPECT_EQ(allocations_[3].size, 0u);
  EXPECT_EQ(ReadU16(mesh + 0), 0xFFFF);  // kept as given: a negative count runs no loop
  EXPECT_EQ(ReadU16(mesh + 2), 0xFFFE);
}

TEST_F(CollisionMeshBuildTest, PartsTakeFreeSlotsInTurnAndAFullMeshTakesNone) {
  collision::kCreateCollisionMesh(kCell, 4, 4);
  const uint32_t mesh = ReadU32(kCell);
  allocations_.clear();
  // The sizes are for three elements, with the part record first. Triangles take a 36-byte record,
  // 3 x 6 bytes of corners and 3 x 12 bytes of normals. Spheres take an 8-byte record and 3 x 12
  // bytes, boxes an 8-byte record and 3 x 8 bytes.
  struct Case {
    int kind;
    uint16_t index;
    std::vector<uint32_t> sizes;
  };
  const Case cases[] = {
      {1, 0, {36, 18, 36}}, {7, 1, {8, 36}}, {8, 2, {8, 24}}, {1, 3, {36, 18, 36}}};
  for (const Case& c : cases) {
    // Clearing the list for each case makes allocations_[0] the record of the part just added,
    // which the checks below rely on.
    allocations_.clear();
    PlantU16(kOut, 0xBEEF);
    if (c.kind == 1) collision::kAddTrianglePart(mesh, kOut, 3);
    if (c.kind == 7) collision::kAddSpherePart(mesh, kOut, 3);
    if (c.kind == 8) collision::kAddBoxPart(mesh, kOut, 3);
    EXPECT_EQ(ReadU16(kOut), c.index);
    const uint32_t kinds = ReadU32(mesh + 12);
    EXPECT_EQ(ReadU16(kinds + 2u * c.index), c.kind);
    std::vector<uint32_t> sizes;
    for (const auto& a : allocations_)
      sizes.push_back(a.size);
    EXPECT_EQ(sizes, c.sizes) << c.kind;
    const uint32_t part = ReadU32(ReadU32(mesh + 16) + 4u * c.index);
    EXPECT_EQ(part, allocations_[0].address);
    // The two record layouts differ. A triangle part keeps its arrays at +4 and +8, its count at
    // +12 and its section at +14. Sphere and box parts share one layout with the array at +0, the
    // count at +4 and the section at +6. A new part's section starts as 0xFFFF.
    if (c.kind == 1) {
      EXPECT_EQ(ReadU32(part + 4), allocations_[1].address);
      EXPECT_EQ(ReadU32(part + 8), allocations_[2].address);
      EXPECT_EQ(ReadU16(part + 12), 3);
      EXPECT_EQ(ReadU16(part + 14), 0xFFFF);
    } else {
      EXPECT_EQ(ReadU32(part + 0), allocations_[1].address);
      EXPECT_EQ(ReadU16(part + 4), 3);
      EXPECT_EQ(ReadU16(part + 6), 0xFFFF);
    }
  }
  // All four slots are taken now. A fifth part is refused before anything is allocated, and the
  // output index is left as it was, so a caller learns of the refusal only from a value it put
  // there itself.
  allocations_.clear();
  PlantU16(kOut, 0xBEEF);
  collision::kAddSpherePart(mesh, kOut, 1);
  EXPECT_EQ(ReadU16(kOut), 0xBEEF);
  EXPECT_TRUE(allocations_.empty());

  const PlantedMesh no_slots = PlantMesh({{0, 0, 0}}, 0);
  collision::kAddBoxPart(no_slots.mesh, kOut, 1);
  PlantU16(no_slots.mesh + 2, 0x8000);  // a negative slot count: no slot either
  collision::kAddTrianglePart(no_slots.mesh, kOut, 1);
  EXPECT_EQ(ReadU16(kOut), 0xBEEF);
  EXPECT_TRUE(allocations_.empty());
}

TEST_F(CollisionMeshBuildTest, SetPartSectionWritesTheFieldOfTheKind) {
  const PlantedMesh m = PlantMesh({{0, 0, 0}}, 4);
  const uint32_t triangles = PlantTrianglePart(m, 0, {}, {}, 5);
  const uint32_t spheres = PlantSpherePart(m, 1, {}, 5);
  const uint32_t boxes = PlantBoxPart(m, 2, {}, 5);
  // Slot 3 keeps kind 0 but gets a record with 5 at both possible section offsets, +6 and +14. A
  // setter that looked at the record pointer and ignored the kind would change one of them.
  const uint32_t free_slot = Take(16);
  PlantU32(m.parts + 12, free_slot);
  PlantU16(free_slot + 6, 5);
  PlantU16(free_slot + 14, 5);
  // The section is stored as 16 bits, so 0x12340009 lands as 9.
  for (int16_t part = 0; part < 6; ++part)  // slots 4 and 5 lie past the mesh's parts
    collision::kSetPartSection(m.mesh, part, 0x12340009);
  EXPECT_EQ(ReadU16(triangles + 14), 9);
  EXPECT_EQ(ReadU16(spheres + 6), 9);
  EXPECT_EQ(ReadU16(boxes + 6), 9);
  EXPECT_EQ(ReadU16(free_slot + 6), 5);
  EXPECT_EQ(ReadU16(free_slot + 14), 5);
  // A negative part index must be refused too, since it would address memory before the kinds and
  // pointers arrays.
  collision::kSetPartSection(m.mesh, -1, 3);
  EXPECT_EQ(ReadU16(triangles + 14), 9);
}

TEST_F(CollisionMeshBuildTest, SetCollisionVerticesCopiesOnlyIntoTheMeshsVertices) {
  const PlantedMesh m = PlantMesh({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1);
  const uint32_t source = Take(36);
  PlantVertices(source, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  PlantU32(m.vertices + 36, 0xA5A5A5A5);  // the word past the last vertex
  // Three vertices are copied starting at vertex 1 of a three-vertex mesh. The first two land in
  // vertices 1 and 2. The third, (7, 8, 9), would go to byte 36, where the guard word stands, and
  // is dropped.
  collision::kSetCollisionVertices(m.mesh, source, 3, 1);
  EXPECT_EQ(ReadWords(m.vertices, 9),
            (std::vector<uint32_t>{0, 0, 0, Bits(1), Bits(2), Bits(3), Bits(4), Bits(5), Bits(6)}));
  EXPECT_EQ(ReadU32(m.vertices + 36), 0xA5A5A5A5u);
  collision::kSetCollisionVertices(m.mesh, source, 1, -1);  // before vertex 0: nothing
  EXPECT_EQ(ReadU32(m.vertices), 0u);
}

// Adds a merge destination whose capacity is known. The merge expects spheres in slot 0 and boxes
// in slot 1, and parts take free slots in turn, so the sphere part has to be added before the box
// part.
class CollisionMergeTest : public CollisionMeshBuildTest {
 protected:
  // A destination of 30 vertices with a sphere part in slot 0 and a box part in slot 1.
  uint32_t Destination() {
    collision::kCreateCollisionMesh(kCell, 30, 4);
    const uint32_t mesh = ReadU32(kCell);
    collision::kAddSpherePart(mesh, kOut, 10);
    collision::kAddBoxPart(mesh, kOut, 10);
    return mesh;
  }
  uint32_t Part(uint32_t mesh, uint32_t slot) { return ReadU32(ReadU32(mesh + 16) + 4 * slot); }
};

// Vertex numbers are moved by the count of vertices already merged. The first source brings 3 and
// the empty one 0, so the last source starts at 3: its sphere on vertex 4 becomes 7, and its box
// {1, 3} becomes {4, 6}.
TEST_F(CollisionMergeTest, SourcesFollowEachOtherWithTheirVertexNumbersMoved) {
  const uint32_t destination = Destination();
  const PlantedMesh a = PlantMesh({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, 2);
  PlantSpherePart(a, 0, {{0, 1.5f}, {2, 2.5f}});
  PlantBoxPart(a, 1, {{0, 1}});
  const PlantedMesh empty = PlantMesh({}, 1);
  // This sphere names vertex 0 of a mesh that has no vertices, so it is dropped and the expected
  // sphere count is 3, not 4.
  PlantSpherePart(empty, 0, {{0, 9.0f}});
  const PlantedMesh b = PlantMesh({{4, 4, 4}, {5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}}, 3);
  // The last source has triangles in slot 0, with spheres and boxes one slot later than in the
  // first source. Source parts are therefore found by kind, not by slot, and triangles are not
  // merged.
  PlantTrianglePart(b, 0, {{0, 1, 2}}, {{0, 0, 1}});
  PlantSpherePart(b, 1, {{4, 4.5f}});
  PlantBoxPart(b, 2, {{1, 3}, {0, 4}});
  const uint32_t list = Take(12);
  PlantU32(list, a.mesh);
  PlantU32(list + 4, empty.mesh);
  PlantU32(list + 8, b.mesh);

  collision::kMergeCollisionMeshes(destination, list, 3);

  EXPECT_EQ(ReadU16(destination), 8);
  const uint32_t vertices = ReadU32(destination + 8);
  // The planted vertices have equal coordinates running from 1 to 8 across the sources, so one
  // component at +4 is enough to show both the order and that none was skipped.
  for (uint32_t v = 0; v < 8; ++v)
    EXPECT_EQ(ReadFloat(vertices + 12 * v + 4), static_cast<float>(v + 1)) << v;
  const uint32_t spheres = Part(destination, 0);
  ASSERT_EQ(ReadU16(spheres + 4), 3);
  // A sphere element is 12 bytes with the radius at +0 and the centre's vertex number at +8. The
  // centres of elements 0, 1 and 2 are therefore at 8, 20 and 32, and the radius of element 2 is
  // at 24.
  const uint32_t se = ReadU32(spheres);
  EXPECT_EQ(ReadU16(se + 8), 0);
  EXPECT_EQ(ReadU16(se + 20), 2);
  EXPECT_EQ(ReadU16(se + 32), 7);  // vertex 4 of the second source
  EXPECT_EQ(ReadFloat(se + 24), 4.5f);
  const uint32_t boxes = Part(destination, 1);
  ASSERT_EQ(ReadU16(boxes + 4), 3);
  const uint32_t be = ReadU32(boxes);
  EXPECT_EQ(ReadHalves(be, 2), (std::vector<uint16_t>{0, 1}));
  EXPECT_EQ(ReadHalves(be + 8, 2), (std::vector<uint16_t>{4, 6}));
  EXPECT_EQ(ReadHalves(be + 16, 2), (std::vector<uint16_t>{3, 7}));
}

TEST_F(CollisionMergeTest, NoSourcesEmptiesTheTargets) {
  const uint32_t destination = Destination();
  // A nonzero count is planted so that the zero below shows the merge resets the targets even when
  // it has no source to read.
  PlantU16(Part(destination, 0) + 4, 6);
  collision::kMergeCollisionMeshes(destination, Take(4), 0);
  EXPECT_EQ(ReadU16(destination), 0);
  EXPECT_EQ(ReadU16(Part(destination, 0) + 4), 0);
  EXPECT_EQ(ReadU16(Part(destination, 1) + 4), 0);
}

TEST_F(CollisionMergeTest, ElementsNamingVerticesOutsideTheirSourceAreLeftOut) {
  const uint32_t destination = Destination();
  const PlantedMesh a = PlantMesh({{1, 1, 1}, {2, 2, 2}}, 2);
  // The source has 2 vertices, so centre 2 is the first number outside it, and 0xFFFF is outside
  // whether read as signed or unsigned. A box is dropped when either end is outside: {0, 5} goes,
  // and {1, 0} moves up to element 0 with its ends in the same order.
  PlantSpherePart(a, 0, {{0, 1.0f}, {2, 2.0f}, {0xFFFF, 3.0f}});
  PlantBoxPart(a, 1, {{0, 5}, {1, 0}});
  const uint32_t list = Take(4);
  PlantU32(list, a.mesh);
  collision::kMergeCollisionMeshes(destination, list, 1);
  EXPECT_EQ(ReadU16(Part(destination, 0) + 4), 1);
  EXPECT_EQ(ReadU16(Part(destination, 1) + 4), 1);
  EXPECT_EQ(ReadHalves(ReadU32(Part(destination, 1)), 2), (std::vector<uint16_t>{1, 0}));
}

TEST_F(CollisionMergeTest, ADestinationWithoutItsSphereAndBoxPartsIsLeftAlone) {
  tavo::test::LogCapture log;
  const PlantedMesh source = PlantMesh({{1, 1, 1}}, 1);
  PlantSpherePart(source, 0, {{0, 1.0f}});
  const uint32_t list = Take(4);
  PlantU32(list, source.mesh);
  // Slot 1 does hold a box part, so the wrong kind in slot 0 alone is enough for the merge to
  // refuse.
  const PlantedMesh wrong = PlantMesh({{0, 0, 0}}, 2);
  const uint32_t triangles = PlantTrianglePart(wrong, 0, {{0, 0, 0}}, {{0, 0, 1}});
  PlantBoxPart(wrong, 1, {});
  collision::kMergeCollisionMeshes(wrong.mesh, list, 1);
  EXPECT_EQ(ReadU16(triangles + 12), 1);  // the triangle count, where a sphere count would go
  EXPECT_EQ(ReadU16(wrong.mesh), 1);
  EXPECT_TRUE(log.Contains("no sphere part in slot 0 and box part in slot 1"));
}

// The destination holds 30 vertices, ten spheres and ten boxes: a source that does not fit in what
// is left is left out whole (logged), later ones that fit are still taken, and nothing is written
// past the destination's arrays (a guard word right after each).
TEST_F(CollisionMergeTest, ASourceThatDoesNotFitTheDestinationIsLeftOut) {
  struct Source {
    uint16_t vertices, spheres, boxes;
  };
  struct Case {
    const char* name;
    std::vector<Source> sources;
    uint16_t vertices, spheres, boxes;  // the destination's counts after the merge
    bool refused;
  };
  // In "vertices run out", 20 + 11 would be 31, so the second source is left out with its sphere
  // and box. The third then fits exactly, giving 30 vertices and 1 + 2 = 3 spheres and boxes. In
  // "spheres run out", 6 + 6 is over 10 but 6 + 4 is not, so two one-vertex sources remain.
  const Case cases[] = {
      {"exactly full", {{20, 4, 6}, {10, 6, 4}}, 30, 10, 10, false},
      {"one vertex too many", {{31, 0, 0}}, 0, 0, 0, true},
      {"vertices run out", {{20, 1, 1}, {11, 1, 1}, {10, 2, 2}}, 30, 3, 3, true},
      {"spheres run out", {{1, 6, 0}, {1, 6, 0}, {1, 4, 0}}, 2, 10, 0, true},
      {"boxes run out", {{1, 0, 9}, {1, 0, 2}, {1, 0, 1}}, 2, 0, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each case keeps a refusal logged by one case from satisfying the check
    // of the next.
    tavo::test::LogCapture log;
    const uint32_t destination = Destination();
    // Each guard sits at capacity times element size past its array: 12 bytes for a vertex or a
    // sphere, 8 for a box.
    const uint32_t vertex_guard = ReadU32(destination + 8) + 30 * 12;
    const uint32_t sphere_guard = ReadU32(Part(destination, 0)) + 10 * 12;
    const uint32_t box_guard = ReadU32(Part(destination, 1)) + 10 * 8;
    for (const uint32_t guard : {vertex_guard, sphere_guard, box_guard})
      PlantU32(guard, 0xA5A5A5A5);
    const uint32_t list = Take(4 * static_cast<uint32_t>(c.sources.size()));
    for (size_t k = 0; k < c.sources.size(); ++k) {
      const Source& s = c.sources[k];
      // Every source has at least one vertex, and its elements all name vertex 0. No element is
      // dropped for a bad vertex number, so capacity alone decides the counts.
      const PlantedMesh m = PlantMesh(std::vector<std::vector<float>>(s.vertices, {1, 2, 3}), 2);
      PlantSpherePart(m, 0, std::vector<std::pair<uint16_t, float>>(s.spheres, {0, 1.0f}));
      PlantBoxPart(m, 1, std::vector<std::pair<uint16_t, uint16_t>>(s.boxes, {0, 0}));
      PlantU32(list + 4 * static_cast<uint32_t>(k), m.mesh);
    }
    collision::kMergeCollisionMeshes(destination, list, static_cast<int16_t>(c.sources.size()));
    EXPECT_EQ(ReadU16(destination), c.vertices);
    EXPECT_EQ(ReadU16(Part(destination, 0) + 4), c.spheres);
    EXPECT_EQ(ReadU16(Part(destination, 1) + 4), c.boxes);
    for (const uint32_t guard : {vertex_guard, sphere_guard, box_guard})
      EXPECT_EQ(ReadU32(guard), 0xA5A5A5A5u) << std::hex << guard;
    EXPECT_EQ(log.Contains("does not fit"), c.refused);
  }
}

// ---- Accessors

class CollisionAccessorTest : public CollisionMeshBuildTest {
 protected:
  // Plants one part of each kind in slots 0 to 2 and leaves slot 3 free, so the accessors can be
  // tried on the right kind, a wrong kind, a free slot and an index past the slots. The part's
  // surface is the first word of the triangle record.
  void SetUp() override {
    CollisionMeshBuildTest::SetUp();
    m_ = PlantMesh({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}, 4);
    triangles_ = PlantTrianglePart(m_, 0, {{0, 1, 2}, {1, 2, 3}}, {{0, 0, 1}, {0, 1, 0}});
    PlantU32(triangles_, 0x82201000);
    spheres_ = PlantSpherePart(m_, 1, {{3, 2.5f}, {1, 0.5f}});
    boxes_ = PlantBoxPart(m_, 2, {{0, 3}});
  }
  PlantedMesh m_;
  uint32_t triangles_ = 0, spheres_ = 0, boxes_ = 0;
};

TEST_F(CollisionAccessorTest, CountsKindsAndSurfaces) {
  EXPECT_EQ(collision::kGetVertexCount(m_.mesh), 4);
  EXPECT_EQ(collision::kGetPartCount(m_.mesh), 4);
  const uint16_t kinds[] = {1, 7, 8, 0};
  for (int16_t p = 0; p < 4; ++p)
    EXPECT_EQ(collision::kGetPartKind(m_.mesh, p), kinds[p]) << p;
  // An index past the slots reads as 0, the same answer as for a free slot, so a caller cannot
  // tell the two apart by kind.
  EXPECT_EQ(collision::kGetPartKind(m_.mesh, 4), 0);
  collision::kGetPartSurface(m_.mesh, 0, kOut);
  EXPECT_EQ(ReadU32(kOut), 0x82201000u);
  collision::kSetPartSurface(m_.mesh, 0, 0x82202000);
  EXPECT_EQ(ReadU32(triangles_), 0x82202000u);
  collision::kGetPartSurface(m_.mesh, 3, kOut);  // a free slot: no record
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(collision::kGetTriangleCount(m_.mesh, 0), 2);
  EXPECT_EQ(collision::kGetTriangleCount(m_.mesh, 1), 0);  // not a triangle part
  EXPECT_EQ(collision::kGetElementCount(m_.mesh, 1), 2);
  EXPECT_EQ(collision::kGetElementCount(m_.mesh, 2), 1);
  // The function called by its guest address gives the same element counts as kGetElementCount,
  // for spheres and for boxes.
  EXPECT_EQ(vdk::guest::Call<uint16_t(uint32_t, int16_t)>(0x8228A118, m_.mesh, 1), 2);
  EXPECT_EQ(vdk::guest::Call<uint16_t(uint32_t, int16_t)>(0x8228A118, m_.mesh, 2), 1);
}

TEST_F(CollisionAccessorTest, VerticesReadAndWriteInsideTheMesh) {
  collision::kGetCollisionVertex(m_.mesh, kOut, 2);
  EXPECT_EQ(ReadWords(kOut, 3), (std::vector<uint32_t>{Bits(7), Bits(8), Bits(9)}));
  collision::kGetCollisionVertex(m_.mesh, kOut, 4);  // past the vertices: zeros
  EXPECT_EQ(ReadWords(kOut, 3), (std::vector<uint32_t>{0, 0, 0}));
  PlantVertices(kOut, {{-1, -2, -3}});
  collision::kSetCollisionVertex(m_.mesh, kOut, 1);
  EXPECT_EQ(ReadFloat(m_.vertices + 12 + 8), -3.0f);
  // The guard is at 4 x 12 = 48, the first byte past the four vertices, exactly where a write to
  // vertex 4 would land.
  PlantU32(m_.vertices + 48, 0xA5A5A5A5);
  collision::kSetCollisionVertex(m_.mesh, kOut, 4);
  EXPECT_EQ(ReadU32(m_.vertices + 48), 0xA5A5A5A5u);
}

TEST_F(CollisionAccessorTest, TrianglesAndFaceNormals) {
  // Corners are cut to 16 bits: 70000 - 65536 = 4464 and 65539 - 65536 = 3. The setter does not
  // compare them with the vertex count, so 4464 is stored in a mesh of 4 vertices, and code that
  // follows corners must check them itself.
  collision::kSetTriangle(m_.mesh, 0, 1, 70000, 2, 65539);
  const uint32_t corners = ReadU32(triangles_ + 4);
  EXPECT_EQ(ReadHalves(corners + 6, 3), (std::vector<uint16_t>{4464, 2, 3}));
  collision::kGetTriangle(m_.mesh, 0, 0, kOut, kOut + 2, kOut + 4);
  EXPECT_EQ(ReadHalves(kOut, 3), (std::vector<uint16_t>{0, 1, 2}));
  collision::kGetTriangle(m_.mesh, 0, 2, kOut, kOut + 2, kOut + 4);  // past the triangles
  EXPECT_EQ(ReadHalves(kOut, 3), (std::vector<uint16_t>{0, 0, 0}));

  // With the zero constant set to negative zero, a refused read shows 0x80000000 in each
  // component, while the zeros of a stored normal stay 0.
  PlantFloat(kZeroAddress, -0.0f);
  struct Case {
    int16_t part, triangle;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {{0, 1, {0, Bits(1), 0}},
                        {1, 0, {0x80000000, 0x80000000, 0x80000000}},   // spheres: zero constant
                        {3, 0, {0x80000000, 0x80000000, 0x80000000}},   // free slot
                        {0, 2, {0x80000000, 0x80000000, 0x80000000}}};  // past the triangles
  for (const Case& c : cases) {
    // The nines make sure that a refused read really writes the output and does not just leave it
    // alone.
    PlantVertices(kOut, {{9, 9, 9}});
    collision::kGetFaceNormal(m_.mesh, c.part, c.triangle, kOut);
    EXPECT_EQ(ReadWords(kOut, 3), c.expected) << c.part << " " << c.triangle;
  }
}

TEST_F(CollisionAccessorTest, SphereAndBoxElements) {
  EXPECT_EQ(collision::kGetSphereElementRadius(m_.mesh, 1, 0), 2.5f);
  collision::kSetSphereElementRadius(m_.mesh, 1, 1, 7.25f);
  const uint32_t se = ReadU32(spheres_);
  EXPECT_EQ(ReadFloat(se + 12), 7.25f);
  EXPECT_EQ(collision::kGetSphereElementCenter(m_.mesh, 1, 0), 3);
  // The centre is cut to 16 bits, so 0x10002 is stored as 2. It lies at 12 + 8 = 20, in element 1.
  collision::kSetSphereElementCenter(m_.mesh, 1, 1, 0x10002);
  EXPECT_EQ(ReadU16(se + 20), 2);
  collision::kSetSphereElementSurface(m_.mesh, 1, 0, 0x82203000);
  EXPECT_EQ(ReadU32(se + 4), 0x82203000u);
  EXPECT_EQ(collision::kGetSphereElementSurface(m_.mesh, 1, 0), 0x82203000u);

  collision::kSetCollisionPartIndexPair(m_.mesh, 2, 0, 0x10001, 2);
  const uint32_t be = ReadU32(boxes_);
  EXPECT_EQ(ReadHalves(be, 2), (std::vector<uint16_t>{1, 2}));
  collision::kGetCollisionPartIndexPair(m_.mesh, 2, 0, kOut, kOut + 2);
  EXPECT_EQ(ReadHalves(kOut, 2), (std::vector<uint16_t>{1, 2}));
  collision::kSetBoxElementSurface(m_.mesh, 2, 0, 0x82204000);
  EXPECT_EQ(collision::kGetBoxElementSurface(m_.mesh, 2, 0), 0x82204000u);

  // Another kind's part or an element past the count: reads 0, writes nothing.
  EXPECT_EQ(collision::kGetSphereElementRadius(m_.mesh, 2, 0), 0.0f);
  EXPECT_EQ(collision::kGetSphereElementCenter(m_.mesh, 1, 2), 0);
  collision::kSetSphereElementRadius(m_.mesh, 0, 0, 1.0f);
  EXPECT_EQ(ReadU32(triangles_), 0x82201000u);
  // Part 1 holds spheres. An index pair written there would fall on the first four bytes of
  // element 0, which are its radius, so the radius must still read 2.5.
  collision::kSetCollisionPartIndexPair(m_.mesh, 1, 0, 9, 9);
  EXPECT_EQ(ReadU32(se), Bits(2.5f));
  // The part has one 8-byte box, so the guard stands where element 1 would begin.
  PlantU32(be + 8, 0xA5A5A5A5);
  collision::kSetCollisionPartIndexPair(m_.mesh, 2, 1, 9, 9);
  EXPECT_EQ(ReadU32(be + 8), 0xA5A5A5A5u);
}

TEST_F(CollisionAccessorTest, MeshSphereFollowsElementZerosCentre) {
  // Slot 0 must be the sphere part: a mesh standing for one sphere.
  const PlantedMesh one = PlantMesh({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 5, 6}}, 1);
  // Element 0 is centred on vertex 3, so the centre read back must be (4, 5, 6). Reading vertex 0
  // directly would give (1, 1, 1).
  PlantSpherePart(one, 0, {{3, 2.5f}});
  PlantFloat(kOut + 12, 0.0f);
  collision::kGetMeshSphere(kOut, kOut + 12, one.mesh);
  EXPECT_EQ(ReadWords(kOut, 4), (std::vector<uint32_t>{Bits(4), Bits(5), Bits(6), Bits(2.5f)}));

  PlantVertices(kOut, {{-7, -8, -9}});
  // The setter writes the position into vertex 0 and the radius into element 0 but keeps the
  // element's centre number. kGetMeshSphere reads through that number, so the two use the same
  // vertex only when element 0 is centred on vertex 0.
  collision::kSetMeshSphere(kOut, 0, one.mesh, 0.75f);
  EXPECT_EQ(ReadWords(one.vertices, 3), (std::vector<uint32_t>{Bits(-7), Bits(-8), Bits(-9)}));
  EXPECT_EQ(collision::kGetSphereElementRadius(one.mesh, 0, 0), 0.75f);
  EXPECT_EQ(collision::kGetSphereElementCenter(one.mesh, 0, 0), 3);  // not moved to vertex 0
}

}  // namespace
