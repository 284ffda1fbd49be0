// Node bounding volumes: the fit test, the volumes of a planted tree against direct computation
// with the fit flags, and the memory phases. Dynamic mesh planted at literal offsets: +0 vertex
// positions (12-byte points), +36 s16 vertex count; a level table's entry 0 is given by a double
// of the keyed-table read (key cell 0x82CA6460, value cell 0x82CA645C).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_queries_api.h"
#include "engine_scene_query_fixture.h"
#include "render/context/context_api.h"

namespace tavo::engine::scene::test {
namespace {

// Plants guest-memory nodes, models, meshes and spheres, runs the volume builder or the fit test
// on them, and compares the result with bounds worked out by hand. The fixture's doubles answer
// the builder's questions about a model straight from planted words, so a test steers the builder
// by what it writes at the model's offsets. Nodes have to be planted and linked before the builder
// is called on the root. The doubles for the two memory phases append a digit to a shared string,
// which keeps the order of the calls.
class VolumeTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    RegisterDouble(render::context::kGetKeyedTableEntry,
                   [this](uint32_t table, int32_t index, uint32_t, uint32_t value) {
                     // Other indices and a zero table leave the value cell as it was, so a level
                     // mesh is found only through entry 0 of a planted table.
                     if (index == 0 && table != 0) PlantU32(value, ReadU32(table));
                   });
    // The sphere getters return the address stored at model + 8 (visual) or + 12 (collision).
    // Tests that use spheres must fill both words.
    RegisterDouble(frontend::ui::kGetModelVisualSphere, [this](uint32_t m) { return ReadU32(m + 8); });
    RegisterDouble(frontend::ui::kGetModelCollisionSphere,
                   [this](uint32_t m) { return ReadU32(m + 12); });
    RegisterDouble(game::kEnterMemoryPhase1, [this] { phases_ += "1"; });
    RegisterDouble(game::kEnterMemoryPhase2, [this] { phases_ += "2"; });
  }
  // The offset is planted in guest memory first because the fit test takes it by pointer. A volume
  // address of 0 stands for a missing volume.
  uint32_t Encloses(bool parent_box, uint32_t parent, bool child_box, uint32_t child, Vec offset) {
    return kVolumeEnclosesChildVolume(parent_box, parent, child_box, child,
                                      Vec3Ptr(PlantVec(offset)));
  }
  // A dynamic mesh of the points.
  uint32_t DynamicMesh(const std::vector<Vec>& points) {
    const uint32_t mesh = Allocate(92), positions = Allocate(12 * points.size());
    for (size_t k = 0; k < points.size(); ++k)
      PlantVector(positions + 12 * static_cast<uint32_t>(k), points[k]);
    PlantU32(mesh, positions);
    // The count is stored in 16 bits and read as signed, so a mesh planted here must stay at or
    // below 32767 points.
    PlantU16(mesh + 36, static_cast<uint16_t>(points.size()));
    return mesh;
  }
  // A kind-32 node whose model's level table entry 0 is the mesh and whose collision holder gives
  // the collision mesh (0: no holder).
  uint32_t ModelNode(uint32_t level_mesh, uint32_t collision_mesh, const TransformValue& global,
                     uint32_t flags) {
    const uint32_t node = PlantNode(32, collision_mesh, global, flags);
    // Two reads are needed for kind 32: the node's owner word leads to an object whose first word
    // is the model's address.
    const uint32_t model = ReadU32(ReadU32(node + kOwner));
    const uint32_t table = Allocate(4);
    PlantU32(table, level_mesh);
    PlantU32(model, table);
    // This must follow PlantNode, so that whatever it left at model + 4 is replaced and the model
    // has no collision holder.
    if (collision_mesh == 0) PlantU32(model + 4, 0);
    return node;
  }
  // Six consecutive floats: the minimum corner, then the maximum corner.
  std::array<float, 6> Box(uint32_t box) const {
    return {ReadFloat(box), ReadFloat(box + 4), ReadFloat(box + 8),
            ReadFloat(box + 12), ReadFloat(box + 16), ReadFloat(box + 20)};
  }
  std::string phases_;
};

// Along an axis the child's far side is offset plus extent: 1 + 1 = 2 equals the parent's face and
// passes, 1.0001 + 1 does not. A sphere counts as its cube, so the box reaching (2, 2, 2) fits a
// sphere of radius 2 although that corner is about 3.46 from the centre.
TEST_F(VolumeTest, AChildFitsWhenNoSideReachesBeyondTheParentAndEqualValuesPass) {
  const uint32_t parent_box = PlantBox({-2, -2, -2}, {2, 2, 2});
  const uint32_t parent_sphere = PlantSphere({0, 0, 0}, 2);
  const uint32_t child_box = PlantBox({-1, -1, -1}, {1, 1, 1});
  const uint32_t child_sphere = PlantSphere({0, 0, 0}, 1);
  struct Case {
    const char* name;
    bool parent_is_box;
    uint32_t parent;
    bool child_is_box;
    uint32_t child;
    Vec offset;
    uint32_t expected;
  } cases[] = {
      {"box in box", true, parent_box, true, child_box, {0, 0, 0}, 1},
      {"touching a face", true, parent_box, true, child_box, {1, 0, 0}, 1},
      {"a fraction beyond in x", true, parent_box, true, child_box, {1.0001f, 0, 0}, 0},
      {"a fraction below in z", true, parent_box, true, child_box, {0, 0, -1.0001f}, 0},
      {"sphere as its cube", true, parent_box, false, child_sphere, {0, 1, 0}, 1},
      {"sphere beyond", true, parent_box, false, child_sphere, {0, 1.5f, 0}, 0},
      {"in a sphere's cube", false, parent_sphere, true, child_box, {1, 1, 1}, 1},
      {"a missing child fits", true, parent_box, true, 0, {100, 0, 0}, 1},
      {"a missing parent holds nothing", true, 0, true, child_box, {0, 0, 0}, 0},
      {"nor does a missing sphere", false, 0, false, child_sphere, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Encloses(c.parent_is_box, c.parent, c.child_is_box, c.child, c.offset), c.expected);
  }
}

TEST_F(VolumeTest, ModelSpheresAreCopiedAndChildrenThatDoNotFitSetTheDescendFlags) {
  // A kind-32 parent with spheres of radius 2 at the origin; a child that fits (radius 1 at
  // offset 1) and one whose collision sphere reaches beyond (offset 1.5) while its visual fits.
  const auto with_spheres = [this](Vec visual_c, float visual_r, Vec coll_c, float coll_r,
                                   Vec local_t, uint32_t kind) {
    const uint32_t node = PlantNode(kind, 0, kIdentityValue(), 0);
    // Kind 8 has the model directly as its owner; kind 32 has one more object in between.
    const uint32_t model = kind == 8 ? ReadU32(node + kOwner) : ReadU32(ReadU32(node + kOwner));
    PlantU32(model + 8, PlantSphere(visual_c, visual_r));
    PlantU32(model + 12, PlantSphere(coll_c, coll_r));
    PlantTransform(Local(node), MakeTransform(2, {1, 0, 0, 0, 1, 0, 0, 0, 1}, local_t,
                                              {1, 1, 1, 1}));
    return node;
  };
  for (const uint32_t parent_kind : {32u, 1u}) {
    SCOPED_TRACE(parent_kind);
    const uint32_t parent = parent_kind == 1 ? PlantNode(1, 0, kIdentityValue(), 0)
                                             : with_spheres({0, 0, 0}, 2, {0, 0, 0}, 2, {0, 0, 0}, 32);
    // Reaches 1 + 1 = 2 in x, exactly the parent's radius, so equality must count as fitting.
    const uint32_t fits = with_spheres({0, 0, 0}, 1, {0, 0, 0}, 1, {1, 0, 0}, 8);
    // The visual sphere reaches 1.5 + 0.5 = 2 and fits; the collision sphere reaches 1.5 + 1 = 2.5
    // and does not. Only the collision side may therefore raise a flag on the parent.
    const uint32_t beyond = with_spheres({0, 0, 0}, 0.5f, {0, 0, 0}, 1, {0, 1.5f, 0}, 32);
    Link(parent, fits);
    Link(parent, beyond);
    kComputeNodeVolumes(N(parent));
    const uint32_t fits_model = ReadU32(fits + kOwner);
    // The slots are compared as addresses: the node refers to the model's own sphere, not to a new
    // one with equal values.
    EXPECT_EQ(ReadU32(fits + kVisual), ReadU32(fits_model + 8));
    EXPECT_EQ(ReadU32(fits + kCollision), ReadU32(fits_model + 12));
    // Only model and mesh parents test their children.
    EXPECT_EQ(ReadU32(parent + kFlags), parent_kind == 32 ? kNodeFlagDescendHits : 0u);
    EXPECT_EQ(ReadU32(fits + kFlags), 0u);
  }
}

TEST_F(VolumeTest, BoxVolumesOfAModelNodeAgainstTheirDirectBounds) {
  // The extremes come from different points, giving (-4, -2, -6) to (2, 5, 3), so a builder that
  // skips any one vertex fails the identity case.
  const std::vector<Vec> points = {{1, -2, 3}, {-4, 5, 0.5f}, {2, 2, -6}};
  const uint32_t level = DynamicMesh(points);
  // One triangle with bounds (-1, 0, 0) to (1, 2, 1), unlike those of the level mesh, so the two
  // boxes can't be confused.
  const uint32_t collision = PlantMesh({{{{0, 0, 0}, {1, 1, 1}, {-1, 2, 0}}}});
  struct Case {
    const char* name;
    uint32_t flags;
    bool with_collision;
    bool turned;
  } cases[] = {
      {"identity: the vertices' bounds", kNodeFlagBoxVolumes, false, false},
      {"turned: the cube of the farthest vertex", kNodeFlagBoxVolumes, false, true},
      {"a collision mesh gets a box of its own", kNodeFlagBoxVolumes, true, false},
      {"with flag 0x2 the collision box in both slots", kNodeFlagBoxVolumes | 0x2, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TransformValue global = c.turned ? MakeTransform(5, {0, 1, 0, -1, 0, 0, 0, 0, 1},
                                                           {0, 0, 0}, {1, 1, 1, 1})
                                           : kIdentityValue();
    const uint32_t node = ModelNode(level, c.with_collision ? collision : 0, global, c.flags);
    kComputeNodeVolumes(N(node));
    const uint32_t visual = ReadU32(node + kVisual), coll = ReadU32(node + kCollision);
    // Stops the test here, since the box reads below would otherwise go through address 0.
    ASSERT_NE(visual, 0u);
    if (!c.with_collision) {
      EXPECT_EQ(coll, visual);  // the visual box in both slots
    } else {
      EXPECT_EQ(Box(coll), (std::array<float, 6>{-1, 0, 0, 1, 2, 1}));
      EXPECT_EQ(visual, (c.flags & 0x2) ? coll : visual);
      // The visual slot holds the collision box in this case, so the vertex bounds below do not
      // apply.
      if (c.flags & 0x2) continue;
    }
    if (c.turned) {
      const float r = std::sqrt(4.0f * 4.0f + 5.0f * 5.0f + 0.5f * 0.5f);  // (-4, 5, 0.5)
      const float far = std::sqrt(2.0f * 2 + 2.0f * 2 + 6.0f * 6);
      // The squared lengths are 41.25 and 44, so the third point (2, 2, -6) decides: m is about
      // 6.63. The first point, at 14, can't be the farthest.
      const float m = r > far ? r : far;
      EXPECT_EQ(Box(visual), (std::array<float, 6>{-m, -m, -m, m, m, m}));
    } else {
      EXPECT_EQ(Box(visual), (std::array<float, 6>{-4, -2, -6, 2, 5, 3}));
    }
  }
}

// Byte + 126 is set on parent and child but not planted on the grandchild. Two such nodes give two
// digits 2 and two digits 1, with both entries into phase 2 coming before the first return to
// phase 1.
TEST_F(VolumeTest, AChildInMemoryPhaseTwoIsBuiltThereAndTheBuilderEndsInPhaseOne) {
  const uint32_t parent = PlantNode(1, 0, kIdentityValue(), 0);
  const uint32_t child = PlantNode(1, 0, kIdentityValue(), 0);
  const uint32_t grandchild = PlantNode(1, 0, kIdentityValue(), 0);
  PlantU8(parent + 126, 1);
  PlantU8(child + 126, 1);
  Link(parent, child);
  Link(child, grandchild);
  kComputeNodeVolumes(N(parent));
  EXPECT_EQ(phases_, "2211");
}

}  // namespace
}  // namespace tavo::engine::scene::test
