// The view surfaces: the first one met from the viewer's volume node and its seam-linked volume
// nodes each frame, and at level load the volume nodes that hold one and the destination
// geometry of the windows.
#include <gtest/gtest.h>

#include "render_scene_driver_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

using ::testing::ElementsAre;

// Checks which surface is picked for a viewer's volume node and its seam links, and how the
// level-load pass marks volume nodes and mesh parts. Two doubles stand in for the scene searches:
// one hands out the surface and mesh pairs listed in surfaces_ for a node and logs the visit, the
// other answers from has_surface_. Tests fill those maps, link the volumes and call the routine,
// then compare the logged visits with the table or the flags left in guest memory.
class ViewSurfacesTest : public SceneDriverTest {
 protected:
  void SetUp() override {
    SceneDriverTest::SetUp();
    ThreeVolumes();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int16_t)>(
        kCollectSurfaces, [this](uint32_t, uint32_t node, uint32_t nodes, uint32_t meshes,
                                 uint32_t count, int16_t capacity) {
          Log("collect " + Name(node));
          for (const auto& [surface, mesh] : surfaces_[node]) {
            // The count lives in guest memory and carries over from one visited node to the next,
            // so a table filled by an earlier node takes nothing more from a later one.
            const uint16_t n = ReadU16(count);
            if (n >= capacity) break;
            PlantU32(nodes + 4 * n, surface);
            PlantU32(meshes + 4 * n, mesh);
            PlantU16(count, static_cast<uint16_t>(n + 1));
          }
        });
    RegisterDouble<uint32_t(uint32_t)>(kSubtreeHasSurface, [this](uint32_t node) {
      return has_surface_.count(node) ? 1u : 0u;
    });
    table_ = Alloc(16);
  }
  void Collect(uint32_t from) {
    // A junk count shows that the routine resets it itself; a later count of 0 cannot be left over
    // from the allocation.
    PlantU16(table_ + 12, 0xBEEF);
    CollectViewSurfaces(ViewPtr(kView), SceneNodePtr(from), vdk::GuestPtr<SurfaceTable>(table_));
  }
  uint16_t Count() const { return ReadU16(table_ + 12); }
  uint32_t table_ = 0;
  std::map<uint32_t, std::vector<std::pair<uint32_t, uint32_t>>> surfaces_;
  std::set<uint32_t> has_surface_;
};

TEST_F(ViewSurfacesTest, TheFirstSurfaceInWalkOrderIsKeptWithTheVolumeNodeItWasFoundIn) {
  surfaces_[b_] = {{0x40001111, 0x40002222}, {0x40003333, 0x40004444}};
  surfaces_[c_] = {{0x40005555, 0x40006666}};
  Link(a_, b_);
  Link(a_, c_);
  Collect(a_);
  // The walk still visits C after B has filled the table, but the entry and its volume node stay
  // those of B.
  EXPECT_THAT(Events(), ElementsAre("collect A", "collect B", "collect C"));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(ReadU32(table_), 0x40001111u);
  EXPECT_EQ(ReadU32(table_ + 4), 0x40002222u);
  EXPECT_EQ(ReadU32(table_ + 8), b_);
}

TEST_F(ViewSurfacesTest, AVolumeNodeMarkedWithoutSurfacesIsNotWalkedEvenWhenLinked) {
  PlantU32(a_ + kNodeDrawFlags, 0x10000000);
  PlantU32(b_ + kNodeDrawFlags, 0x10000000);
  Link(a_, b_);
  // A is marked too, yet its links are still followed: the mark skips a node's own collection, not
  // the way through it to C.
  Link(a_, c_);
  Collect(a_);
  EXPECT_THAT(Events(), ElementsAre("collect C"));
  EXPECT_EQ(Count(), 0);
}

TEST_F(ViewSurfacesTest, NothingIsCollectedWhileTheLoadingScreenRuns) {
  surfaces_[a_] = {{0x40001111, 0x40002222}};
  loading_ = 1;
  Collect(a_);
  EXPECT_TRUE(Events().empty());
  // The junk count is cleared even though the walk is skipped, so a stale surface cannot outlive
  // the start of loading.
  EXPECT_EQ(Count(), 0);
}

// A viewer object in no volume (its volume component names none): nothing is collected and no
// node is read.
TEST_F(ViewSurfacesTest, NoVolumeNodeCollectsNothing) {
  surfaces_[a_] = {{0x40001111, 0x40002222}};
  Collect(0);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Count(), 0);
}

TEST_F(ViewSurfacesTest, ASeamCountOfZeroOrBelowWalksNoLinks) {
  Link(a_, b_);
  // The low 16 bits are taken as a signed number: 0xFFFF is -1 and 0x10000 is 0, so the link that
  // is still in place is not followed.
  for (uint32_t count : {0u, 0xFFFFu, 0x10000u}) {
    events_.clear();
    PlantU32(VolumeOf(a_) + kVolumeSeamCount, count);
    Collect(a_);
    EXPECT_THAT(Events(), ElementsAre("collect A")) << count;
  }
}

TEST_F(ViewSurfacesTest, AChainShorterThanItsCountOrLoopingEndsWithoutRevisiting) {
  const uint32_t first = Link(a_, b_);
  const uint32_t second = Link(a_, c_);
  // Five links are promised but two exist; the walk has to stop at the null next word.
  PlantU32(VolumeOf(a_) + kVolumeSeamCount, 5);
  Collect(a_);
  EXPECT_THAT(Events(), ElementsAre("collect A", "collect B", "collect C"));

  events_.clear();
  // The second link now leads back to the first. Following five links blindly would collect B, C,
  // B, C, B after A.
  PlantU32(second + 8, first);
  Collect(a_);
  EXPECT_THAT(Events(), ElementsAre("collect A", "collect B", "collect C"));
}

class WindowPreparationTest : public ViewSurfacesTest {
 protected:
  // A window surface under the root's child V, whose destination stands in volume node D; D
  // holds one geometry child whose mesh has three triangle parts.
  void SetUp() override {
    ViewSurfacesTest::SetUp();
    root_ = Alloc(128, "root");
    v_ = VolumeNode("V");
    w_ = VolumeNode("W");
    AddChild(root_, v_);
    AddChild(root_, w_);
    // Bit 0x10000000 is the mark under test; the low bit is there to show that clearing the mark
    // keeps the other flags.
    PlantU32(v_ + kNodeDrawFlags, 0x10000001);
    PlantU32(w_ + kNodeDrawFlags, 0x10000001);
    has_surface_.insert(v_);
    // The group puts the window two levels below V, so finding it takes a walk of the subtree and
    // not just of V's children.
    group_ = Alloc(128, "group");
    const uint32_t group = group_;
    PlantU32(group + kNodeType, 1);
    AddChild(v_, group);
    window_ = Alloc(128, "window");
    PlantU32(window_ + kNodeType, 0x40);
    AddChild(group, window_);
    d_ = VolumeNode("D");
    dest_ = PlacedObjectNode("dest", d_);
    const uint32_t placement = Alloc(84);
    PlantU32(placement, 2);
    PlantFloat(placement + 4 + 20, 1.0f);  // second axis row (0, 1, 0)
    PlantFloat(placement + 56, 5.0f);      // at height 5
    PlantU32(dest_ + kNodeGlobal, placement);
    const uint32_t payload = Alloc(16);
    PlantU32(payload + 12, dest_);
    PlantU32(window_ + kNodePayload, payload);
    // Part 0: a triangle below the window's plane; part 1: one above; part 2: one above, then
    // one below.
    mesh_ = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 9, 0}, {1, 9, 1}}, {{0, 1, 3}}, {0, 0, 1}, 3);
    // Vertex 2 comes first and is at height 9, above the plane at 5. The other two corners are at
    // height 0, so this part also shows that they do not count.
    AddPart(mesh_, 1, {{2, 0, 1}});
    AddPart(mesh_, 2, {{3, 1, 0}, {1, 2, 3}});
    geometry_ = Alloc(128, "geometry");
    PlantU32(geometry_ + kNodeType, 0x20);
    PlantU32(geometry_ + kNodePayload, TablePayload(mesh_));
    AddChild(d_, geometry_);
  }
  // Fills a slot that the mesh's kind and part arrays must already have room for; it writes
  // through the pointers at mesh + 16 and mesh + 20 without growing them.
  void AddPart(uint32_t mesh, uint32_t slot, const std::vector<Triangle>& triangles) {
    const uint32_t part = Alloc(80);
    const uint32_t tris = Alloc(6 * static_cast<uint32_t>(triangles.size()));
    for (size_t t = 0; t < triangles.size(); ++t) {
      PlantU16(tris + 6 * t, triangles[t].a);
      PlantU16(tris + 6 * t + 2, triangles[t].b);
      PlantU16(tris + 6 * t + 4, triangles[t].c);
    }
    PlantU16(part + 4, static_cast<uint16_t>(triangles.size()));
    PlantU32(part + 12, tris);
    // 7 is neither of the results 0 and 1, so a part still holding it was not touched by the
    // preparation.
    PlantU8(part + 48, 7);
    PlantU16(ReadU32(mesh + 16) + 2 * slot, 1);
    PlantU32(ReadU32(mesh + 20) + 4 * slot, part);
  }
  uint32_t root_ = 0, v_ = 0, w_ = 0, group_ = 0, window_ = 0, d_ = 0, dest_ = 0, mesh_ = 0,
           geometry_ = 0;
};

TEST_F(WindowPreparationTest, VolumeNodesWithASurfaceAreUnmarkedAndTheirWindowsPartsFlagged) {
  PrepareViewSurfaces(SceneNodePtr(root_));
  EXPECT_EQ(ReadU32(v_ + kNodeDrawFlags), 1u);
  EXPECT_EQ(ReadU32(w_ + kNodeDrawFlags), 0x10000001u);
  EXPECT_EQ(PartFlag(*this, mesh_, 0), 1u) << "first vertex (0, 0, 0) lies below height 5";
  EXPECT_EQ(PartFlag(*this, mesh_, 1), 0u) << "first vertex (0, 9, 0) lies above";
  // The first triangle starts at vertex 3, height 9, and the second at vertex 1, height 0; one
  // start below the plane is enough to flag the part.
  EXPECT_EQ(PartFlag(*this, mesh_, 2), 1u);
}

TEST_F(WindowPreparationTest, NoRootPreparesNothing) {
  PrepareViewSurfaces(SceneNodePtr(0));
  EXPECT_EQ(ReadU32(v_ + kNodeDrawFlags), 0x10000001u);
  EXPECT_EQ(PartFlag(*this, mesh_, 0), 7u);
}

TEST_F(WindowPreparationTest, AnIndirectTableEndsThePreparationOfThatWindow) {
  PlantU32(geometry_ + kNodePayload, TablePayload(mesh_, 1));
  PrepareViewSurfaces(SceneNodePtr(root_));
  EXPECT_EQ(PartFlag(*this, mesh_, 0), 7u);
  EXPECT_EQ(PartFlag(*this, mesh_, 1), 7u);
}

TEST_F(WindowPreparationTest, AMirrorIsNotPreparedAndAVertexPastTheMeshIsNotRead) {
  // Without a destination node the window has no geometry to flag, so the parts keep their 7.
  PlantU32(ReadU32(window_ + kNodePayload) + 12, 0);
  PrepareViewSurfaces(SceneNodePtr(root_));
  EXPECT_EQ(PartFlag(*this, mesh_, 0), 7u);

  PlantU32(ReadU32(window_ + kNodePayload) + 12, dest_);
  const uint32_t part0 = ReadU32(ReadU32(mesh_ + 20));
  // The mesh has four vertices. The triangle is passed over, and with no other start below the
  // plane the flag becomes 0, which also proves that the part was reached.
  PlantU16(ReadU32(part0 + 12), 40000);  // a triangle naming a vertex the mesh does not have
  PrepareViewSurfaces(SceneNodePtr(root_));
  EXPECT_EQ(PartFlag(*this, mesh_, 0), 0u);
}

TEST_F(WindowPreparationTest, AChildListThatLeadsBackToItsOwnNodeEndsTheWalk) {
  // The group's children: the window, then the group itself again, at every depth.
  PlantU32(window_ + kNodeNextSibling, group_);
  // The group is now its own sibling as well as its own child, so a walk without a limit would
  // never return.
  PlantU32(group_ + kNodeNextSibling, group_);
  PrepareViewSurfaces(SceneNodePtr(root_));
  EXPECT_EQ(PartFlag(*this, mesh_, 0), 1u) << "the window met first is still prepared";
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
