// How the tree queries take a leaf's items: an item that names a part past the mesh's part count
// is passed over, even when the mesh's arrays hold a usable part record in that slot and the tree
// numbers the item; every other item listed is stamped as handled, whatever its part's kind.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/collision/collision_api.h"
#include "render_collision_mesh_fixture.h"

namespace tavo::render::collision {
namespace {

constexpr uint32_t kStart = 0x82A00000;
constexpr uint32_t kEnd = 0x82A00010;
constexpr uint32_t kDelta = 0x82A00020;
constexpr uint32_t kPoint = 0x82A00030;
constexpr uint32_t kCount = 0x82A00050;
constexpr uint32_t kFlag = 0x82A00058;
constexpr uint32_t kList = 0x82A00100;
constexpr uint32_t kStamps = 0x82A01000;
constexpr uint32_t kQueryStamp = 0x82C89B54;
constexpr uint32_t kStampArray = 0x82C89B50;
constexpr uint32_t kLargest = 0x82C89B58;
constexpr uint32_t kMask = 0x82B3CC10;

class TreeItemPartsTest : public CollisionMeshTest {
 protected:
  void SetUp() override {
    CollisionMeshTest::SetUp();
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82009390, 4.0f);
    PlantU32(kMask, 0);
    // Part 0: a sphere far off at x = 100; part 1: (0,0,0) (4,0,0) (0,4,0) facing +z. Mesh
    // record +2 part count, +20 tree; tree +0 root, +4 item count, +8 first items; node +24
    // children, +28 items. One leaf, the root, lists (0, 0) and (1, 0).
    mesh_ = PlantMesh({{100, 0, 0}, {0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, 2);
    PlantSpherePart(mesh_, 0, {{0, 1.0f}});
    PlantTrianglePart(mesh_, 1, {{1, 2, 3}}, {{0, 0, 1}});
    const uint32_t first = Take(4);
    PlantU16(first, 0);
    PlantU16(first + 2, 1);
    const uint32_t items = Take(16);
    PlantBytes(items, std::vector<uint8_t>{0, 2, 0, 0, 1, 0});
    const uint32_t root = Take(32);
    PlantVertices(root, {{-1, -1, -6}, {110, 5, 6}});
    PlantU32(root + 24, 0);
    PlantU32(root + 28, items);
    const uint32_t tree = Take(36);
    PlantU32(tree, root);
    PlantU16(tree + 4, 2);
    PlantU32(tree + 8, first);
    PlantU32(mesh_.mesh + 20, tree);
    PlantU32(kStampArray, kStamps);
    PlantU32(kLargest, 2);
    PlantU32(kQueryStamp, 5);
    // A segment straight down through part 1's triangle; a point 0.5 above it, near its edges.
    PlantVertices(kStart, {{1, 1, 5}});
    PlantVertices(kEnd, {{1, 1, -5}});
    PlantVertices(kDelta, {{0, 0, -10}});
    PlantVertices(kPoint, {{1, 1, 0.5f}});
  }
  struct Found {
    uint32_t collected, hits, near;
    bool operator==(const Found&) const = default;
  };
  Found Query() {
    Found f{};
    f.collected =
        kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, mesh_.mesh, 3, kCount, kList);
    f.hits = kSegmentHitsCollisionMesh(kStart, kDelta, mesh_.mesh);
    f.near =
        kCollectCollisionTrianglesNearPoint(kPoint, 0, mesh_.mesh, 4, kCount, kList, kFlag, 2.0f);
    return f;
  }
  PlantedMesh mesh_{};
};

TEST_F(TreeItemPartsTest, AnItemOfAPartPastThePartCountIsPassedOver) {
  EXPECT_EQ(Query(), (Found{1, 1, 1}));  // both parts counted: part 1 is met by every query
  EXPECT_EQ(ReadU16(kList), 1);          // the near triangle's part
  PlantU16(mesh_.mesh + 2, 1);           // part 1 now lies past the part count
  EXPECT_EQ(Query(), (Found{0, 0, 0}));
}

TEST_F(TreeItemPartsTest, EveryListedItemIsStampedWhateverItsKind) {
  // The sphere (item 0) is met by no query and appended by none: its slot still takes the stamp.
  PlantU32(kQueryStamp, 20);
  kCollectSegmentHitsCollisionMesh(kStart, kEnd, kDelta, mesh_.mesh, 3, kCount, kList);
  EXPECT_EQ(ReadU32(kStamps), 21u);
  PlantVertices(kStart, {{100, 0, 5}});  // a miss for the yes-or-no test: every item stamped
  PlantVertices(kDelta, {{0, 10, 0}});
  EXPECT_EQ(kSegmentHitsCollisionMesh(kStart, kDelta, mesh_.mesh), 0u);
  EXPECT_EQ(ReadU32(kStamps), 22u);
  EXPECT_EQ(ReadU32(kStamps + 4), 22u);
  kCollectCollisionTrianglesNearPoint(kPoint, 0, mesh_.mesh, 4, kCount, kList, kFlag, 2.0f);
  EXPECT_EQ(ReadU32(kStamps), 23u);
  EXPECT_EQ(ReadU32(kStamps + 4), 23u);
}

}  // namespace
}  // namespace tavo::render::collision
