// Sector boxes and model spheres. Records planted at literal offsets: dynamic mesh +0 vertex
// positions, +36 u16 vertex count; collision mesh +0 u16 point count, +8 points; sector record
// bounds read through doubles of the volume-bounds reads; the empty-bounds constants at
// 0x820093B8 (maximum) and 0x820092CC (minimum); a model's +8/+12 spheres set through doubles.
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_queries_api.h"
#include "engine_scene_query_fixture.h"
#include "render/collision/collision_api.h"
#include "render/context/context_api.h"
#include "render/scene_driver/scene_driver_api.h"

namespace tavo::engine::scene::test {
namespace {

// The empty bounds are inverted: the minimum 1000 lies above the maximum -1000, so a box holding
// them contains no point. Tests pass both to Sector when the record should have no bounds to
// contribute.
constexpr float kEmptyMax = -1000.0f, kEmptyMin = 1000.0f;

// Adds sector records, level meshes and recording doubles to the query fixture. The doubles work
// on planted memory, so a test can set a record up, run a build and read the results back from the
// same offsets.
class SectorTest : public QueryTest {
 protected:
  // The base SetUp runs first because it prepares the transform stack and the doubles PlantNode
  // depends on; the constants and doubles below are laid on top.
  void SetUp() override {
    QueryTest::SetUp();
    PlantFloat(0x820093B8, kEmptyMax);
    PlantFloat(0x820092CC, kEmptyMin);
    PlantFloat(0x820056A8, 0.5f);  // the sphere growth's half
    // Only entry 0 of a non-null table is answered, with the table's first word. For another index
    // or a null table the output cell is left untouched, so the caller keeps whatever it had
    // stored there.
    RegisterDouble(render::context::kGetKeyedTableEntry,
                   [this](uint32_t table, int32_t index, uint32_t, uint32_t value) {
                     if (index == 0 && table != 0) PlantU32(value, ReadU32(table));
                   });
    RegisterDouble(render::scene_driver::kGetVolumeBoundsMin, [this](uint32_t v, uint32_t out) {
      PlantBytes(out, ReadBytes(v + 96, 12));
    });
    RegisterDouble(render::scene_driver::kGetVolumeBoundsMax, [this](uint32_t v, uint32_t out) {
      PlantBytes(out, ReadBytes(v + 108, 12));
    });
    // The setters store the pointer and nothing else. The replaced sphere stays intact at its
    // address, which lets the tests tell "kept" from "replaced" by comparing addresses.
    RegisterDouble(frontend::ui::kSetModelVisualSphere,
                   [this](uint32_t m, uint32_t s) { PlantU32(m + 8, s); });
    RegisterDouble(frontend::ui::kSetModelCollisionSphere,
                   [this](uint32_t m, uint32_t s) { PlantU32(m + 12, s); });
    RegisterDouble(frontend::ui::kPrepareModelSpheres, [](uint32_t) {});
    RegisterDouble(frontend::ui::kGetModelVisualSphere, [this](uint32_t m) { return ReadU32(m + 8); });
    RegisterDouble(frontend::ui::kGetModelCollisionSphere,
                   [this](uint32_t m) { return ReadU32(m + 12); });
    // Each phase entry appends its digit, so the string records both the order and the number of
    // entries.
    RegisterDouble(game::kEnterMemoryPhase1, [this] { phases_ += "1"; });
    RegisterDouble(game::kEnterMemoryPhase2, [this] { phases_ += "2"; });
  }
  // The extra 12 bytes keep the allocation non-empty for an empty point list. The count is stored
  // as 16 bits, so a list must stay below 65536 points.
  uint32_t DynamicMesh(const std::vector<Vec>& points) {
    const uint32_t mesh = Allocate(92), positions = Allocate(12 * points.size() + 12);
    for (size_t k = 0; k < points.size(); ++k)
      PlantVector(positions + 12 * static_cast<uint32_t>(k), points[k]);
    PlantU32(mesh, positions);
    PlantU16(mesh + 36, static_cast<uint16_t>(points.size()));
    return mesh;
  }
  // A node of a model kind whose level table's entry 0 is the level mesh.
  uint32_t ModelNode(uint32_t kind, uint32_t level_mesh, uint32_t collision_mesh) {
    const uint32_t node = PlantNode(kind, collision_mesh, kIdentityValue(), 0);
    const uint32_t owner = ReadU32(node + kOwner);
    // For kinds 8 and 16 the owner is the model itself; for the other model kinds the owner's
    // first word points to it. PlantNode plants a blank model when there is no collision mesh, so
    // this is not null for kinds 8, 16, 32 and 64.
    const uint32_t model = (kind == 8 || kind == 16) ? owner : ReadU32(owner);
    const uint32_t table = Allocate(4);
    PlantU32(table, level_mesh);
    PlantU32(model, table);
    // States the missing collision holder explicitly instead of relying on what the allocation
    // contained.
    if (collision_mesh == 0) PlantU32(model + 4, 0);
    return node;
  }
  // PlantNode gives kind 4 no owner, so the record is attached afterwards. Its 120 bytes end
  // exactly with the maximum: 108 + 12.
  uint32_t Sector(Vec bounds_min, Vec bounds_max) {
    const uint32_t node = PlantNode(4, 0, kIdentityValue(), 0);
    const uint32_t record = Allocate(120);
    PlantVector(record + 96, bounds_min);
    PlantVector(record + 108, bounds_max);
    PlantU32(node + kOwner, record);
    return node;
  }
  std::array<float, 6> Box(uint32_t box) const {
    return {ReadFloat(box), ReadFloat(box + 4), ReadFloat(box + 8),
            ReadFloat(box + 12), ReadFloat(box + 16), ReadFloat(box + 20)};
  }
  // Never cleared within a test, so an expected value covers every build the test has run so far.
  std::string phases_;
};

using Six = std::array<float, 6>;  // minimum x, y, z, maximum x, y, z

// Each case builds a fresh sector with one mesh node below it. The level mesh feeds the visual box
// and the collision triangle the collision box; their coordinates do not overlap, so a mix-up of
// the two would show in the numbers.
TEST_F(SectorTest, SectorBoxesGatherTheMeshesBelowTheSectorAndWidenOnlyTheVisualBox) {
  const Vec empty_min{kEmptyMin, kEmptyMin, kEmptyMin}, empty_max{kEmptyMax, kEmptyMax, kEmptyMax};
  const std::vector<Vec> far = {{10, 11, 12}, {14, 13, 20}};
  // The corners give a box of (30, 30, 30) to (33, 36, 35), with each minimum and maximum taken
  // from whichever corner holds it.
  const Triangle tri = {{{30, 31, 32}, {33, 30, 35}, {31, 36, 30}}};
  // In the case with real bounds, (-1, 12, 0)..(12, 40, 50) meets the mesh box (10, 11, 12)..(14,
  // 13, 20). The smaller minimum and larger maximum win per axis, giving (-1, 11, 0)..(14, 40,
  // 50): minimum y and maximum x stay with the mesh, the rest come from the bounds.
  struct Case {
    const char* name;
    uint32_t kind;    // of the sector's child
    bool collision;   // the child's model has a collision mesh
    bool grandchild;  // the mesh node sits one level further down
    Vec bounds_min, bounds_max;
    Six visual, coll;
  } cases[] = {
      {"a far mesh sets the corners instead of growing from 0", 1024, false, false, empty_min,
       empty_max, {10, 11, 12, 14, 13, 20}, {0, 0, 0, 0, 0, 0}},
      {"kind 512 is not gathered", 512, false, false, empty_min, empty_max, {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0}},
      {"kind 16 is not gathered", 16, true, false, empty_min, empty_max, {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0}},
      {"a kind-8 model gives both boxes", 8, true, false, empty_min, empty_max,
       {10, 11, 12, 14, 13, 20}, {30, 30, 30, 33, 36, 35}},
      {"a kind-64 grandchild is gathered", 64, true, true, empty_min, empty_max,
       {10, 11, 12, 14, 13, 20}, {30, 30, 30, 33, 36, 35}},
      {"real bounds widen the visual box in x, y and z, never the collision box", 8, true, false,
       {-1, 12, 0}, {12, 40, 50}, {-1, 11, 0, 14, 40, 50}, {30, 30, 30, 33, 36, 35}},
      {"bounds whose minimum y is still empty widen nothing", 8, true, false,
       {-1, kEmptyMin, 0}, {12, 40, 50}, {10, 11, 12, 14, 13, 20}, {30, 30, 30, 33, 36, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t sector = Sector(c.bounds_min, c.bounds_max);
    const uint32_t level = DynamicMesh(far);
    // Kinds 1024 and 512 take the dynamic mesh directly as their owner, while the model kinds
    // reach it through entry 0 of a level table.
    const uint32_t child = (c.kind == 1024 || c.kind == 512)
                               ? PlantNode(c.kind, level, kIdentityValue(), 0)
                               : ModelNode(c.kind, level, c.collision ? PlantMesh({tri}) : 0);
    // The kind 1 group in between shows that the gathering descends past the sector's direct
    // children.
    if (c.grandchild) {
      const uint32_t group = PlantNode(1, 0, kIdentityValue(), 0);
      Link(sector, group);
      Link(group, child);
    } else {
      Link(sector, child);
    }
    kComputeSectorBoxes(N(sector));
    // Both boxes must exist even when nothing was gathered; they then read as all zeros. The
    // assertions stop the test before Box would read through a null pointer.
    ASSERT_NE(ReadU32(sector + kVisual), 0u);
    ASSERT_NE(ReadU32(sector + kCollision), 0u);
    EXPECT_EQ(Box(ReadU32(sector + kVisual)), c.visual);
    EXPECT_EQ(Box(ReadU32(sector + kCollision)), c.coll);
  }
}

// The sector has no children and empty bounds, so nothing can contribute to either box.
TEST_F(SectorTest, ASectorsOwnMeshIsNotGatheredAndItsBoxesAreReused) {
  const uint32_t sector = Sector({kEmptyMin, kEmptyMin, kEmptyMin}, {kEmptyMax, kEmptyMax, kEmptyMax});
  // The 7..8 corners are stale contents: a box left alone or grown from its old corners would not
  // read as zeros afterwards, while a newly created one would change the address.
  const uint32_t visual = PlantBox({7, 7, 7}, {8, 8, 8}), coll = PlantBox({7, 7, 7}, {8, 8, 8});
  PlantU32(sector + kVisual, visual);
  PlantU32(sector + kCollision, coll);
  PlantU8(sector + 126, 1);
  kComputeSectorBoxes(N(sector));
  EXPECT_EQ(ReadU32(sector + kVisual), visual);
  EXPECT_EQ(ReadU32(sector + kCollision), coll);
  EXPECT_EQ(Box(visual), (Six{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Box(coll), (Six{0, 0, 0, 0, 0, 0}));
  // One build enters phase 2 first and then phase 1, once each.
  EXPECT_EQ(phases_, "21");
}

// The visual sphere must enclose the level mesh, and the collision sphere starts from it before
// taking in the collision mesh. The small triangle lies well within the big mesh's extent, while
// the wide one reaches x = 20, far beyond its 5.
TEST_F(SectorTest, ModelSpheresEncloseTheirMeshesAndTheCollisionSphereIsSeededByTheVisualOne) {
  const std::vector<Vec> big = {{-5, 0, 0}, {5, 0, 0}, {0, 4, 0}, {0, 0, -3}};
  const Triangle small = {{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}};
  const Triangle wide = {{{20, 0, 0}, {0, 0, 0}, {0, 1, 0}}};
  struct Case {
    const char* name;
    uint32_t kind;
    bool level;      // the level table's entry 0 holds a mesh
    int collision;   // 0 no holder, 1 the small mesh, 2 the wide mesh
  } cases[] = {
      {"kind 8, small collision mesh", 8, true, 1},
      {"kind 32, wide collision mesh", 32, true, 2},
      {"kind 64 without a collision holder", 64, true, 0},
      {"kind 16 without a level mesh", 16, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t coll = c.collision == 0 ? 0 : PlantMesh({c.collision == 1 ? small : wide});
    const uint32_t node = ModelNode(c.kind, c.level ? DynamicMesh(big) : 0, coll);
    const uint32_t owner = ReadU32(node + kOwner);
    const uint32_t model = (c.kind == 8 || c.kind == 16) ? owner : ReadU32(owner);
    // The radius 99 sphere marks the slot's old content: it must survive when the model has no
    // collision holder and be replaced otherwise.
    const uint32_t previous = PlantSphere({0, 0, 0}, 99);
    PlantU32(model + 12, previous);
    const uint32_t root = PlantNode(1, 0, kIdentityValue(), 0);
    Link(root, node);
    kComputeModelSpheres(N(root));
    const uint32_t visual = ReadU32(model + 8);
    ASSERT_NE(visual, 0u);
    const float vr = ReadFloat(visual + 12);
    // The factor leaves room for single-precision rounding, for example 0.0005 at radius 5. A
    // sphere of radius 0 gets no tolerance at all.
    const auto inside = [this](uint32_t sphere, const Vec& p) {
      const float dx = p[0] - ReadFloat(sphere), dy = p[1] - ReadFloat(sphere + 4),
                  dz = p[2] - ReadFloat(sphere + 8);
      return std::sqrt(dx * dx + dy * dy + dz * dz) <= ReadFloat(sphere + 12) * 1.0001f;
    };
    if (c.level) {
      for (const Vec& p : big)
        EXPECT_TRUE(inside(visual, p));
    } else {
      EXPECT_EQ(vr, 0.0f);  // created and stored without being grown
    }
    const uint32_t collision_sphere = ReadU32(model + 12);
    if (c.collision == 0) {
      EXPECT_EQ(collision_sphere, previous);  // kept
      // Without a collision mesh there is no new collision sphere to measure, so the second run
      // below is skipped for this case too.
      continue;
    }
    ASSERT_NE(collision_sphere, previous);
    EXPECT_GE(ReadFloat(collision_sphere + 12), vr);  // never below the seeding radius
    for (const Vec& p : (c.collision == 1 ? small : wide))
      EXPECT_TRUE(inside(collision_sphere, p));
    // A second run replaces both spheres.
    kComputeModelSpheres(N(root));
    EXPECT_NE(ReadU32(model + 8), visual);
    EXPECT_NE(ReadU32(model + 12), collision_sphere);
  }
}

// Each model is the child of the one before it, so the walk goes 71 nodes deep counting the root.
// Every push must be matched by a pop, even where the stack has no room left.
TEST_F(SectorTest, ModelSpheresOfAChainDeeperThanTheTransformStackLeaveTheStackAsItWas) {
  const uint32_t root = PlantNode(1, 0, kIdentityValue(), 0);
  uint32_t parent = root;
  std::vector<uint32_t> models;
  for (int level = 0; level < 70; ++level) {
    const uint32_t node = ModelNode(8, DynamicMesh({{1, 0, 0}, {-1, 0, 0}}), 0);
    models.push_back(ReadU32(node + kOwner));
    Link(parent, node);
    parent = node;
  }
  // Read before the walk and compared afterwards, so the check does not depend on which depth the
  // fixture's reset leaves.
  const uint32_t depth = ReadU32(kStackDepth);
  kComputeModelSpheres(N(root));
  EXPECT_EQ(ReadU32(kStackDepth), depth);
  for (const uint32_t model : models)
    EXPECT_NE(ReadU32(model + 8), 0u);  // every model reached, the deepest too
}

// With no room for new volumes (the creators store 0) the builds write through no null volume
// (the null page is not mapped: a write there ends the program): the slots stay empty and a
// model keeps the spheres it has.
TEST_F(SectorTest, VolumesTheAllocatorHasNoRoomForAreLeftOut) {
  // These replace the creators for this test; storing 0 in the caller's cell is how a failed
  // creation is reported.
  RegisterDouble(render::collision::kCreateBoundingBox, [this](uint32_t cell) { PlantU32(cell, 0); });
  RegisterDouble(render::collision::kCreateBoundingSphere,
                 [this](uint32_t cell) { PlantU32(cell, 0); });
  const std::vector<Vec> points = {{1, 2, 3}, {-1, 0, 2}};
  const Triangle tri = {{{0, 0, 0}, {1, 1, 1}, {-1, 2, 0}}};
  // The tree puts a flagged kind 32 model and a kind 1024 mesh below a sector, and a kind 8 model
  // beside it, so that several build paths meet the failed creation in one run.
  const uint32_t root = PlantNode(1, 0, kIdentityValue(), 0);
  const uint32_t sector = Sector({-1, -1, -1}, {1, 1, 1});
  const uint32_t boxed = ModelNode(32, DynamicMesh(points), PlantMesh({tri}));
  PlantU32(boxed + kFlags, kNodeFlagBoxVolumes);
  const uint32_t mesh_node = PlantNode(1024, DynamicMesh(points), kIdentityValue(), 0);
  const uint32_t model_node = ModelNode(8, DynamicMesh(points), PlantMesh({tri}));
  const uint32_t model = ReadU32(model_node + kOwner);
  // Distinct old spheres, so the checks on +8 and +12 would also notice the two being swapped.
  const uint32_t old_visual = PlantSphere({0, 0, 0}, 7), old_collision = PlantSphere({0, 0, 0}, 8);
  PlantU32(model + 8, old_visual);
  PlantU32(model + 12, old_collision);
  Link(root, sector);
  Link(sector, boxed);
  Link(sector, mesh_node);
  Link(root, model_node);
  kComputeModelSpheres(N(root));
  kComputeSceneVolumes(N(root));
  EXPECT_EQ(ReadU32(model + 8), old_visual);
  EXPECT_EQ(ReadU32(model + 12), old_collision);
  for (const uint32_t node : {sector, boxed, mesh_node}) {
    EXPECT_EQ(ReadU32(node + kVisual), 0u);
    EXPECT_EQ(ReadU32(node + kCollision), 0u);
  }
}

// The list runs root's child a, then b, then a again. The build has to return at all, and must not
// build a a second time.
TEST_F(SectorTest, ASiblingListThatComesBackEndsTheSceneBuild) {
  const uint32_t root = PlantNode(1, 0, kIdentityValue(), 0);
  const uint32_t a = PlantNode(1, 0, kIdentityValue(), 0);
  const uint32_t b = PlantNode(1, 0, kIdentityValue(), 0);
  Link(root, a);
  Link(root, b);
  PlantU32(b + 20, a);  // b's next sibling is a again
  PlantU8(a + 126, 1);  // each build of a shows as "21"
  kComputeSceneVolumes(N(root));
  // A second visit to a would have made this "2121".
  EXPECT_EQ(phases_, "21");
}

}  // namespace
}  // namespace tavo::engine::scene::test
