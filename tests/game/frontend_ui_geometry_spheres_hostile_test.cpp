// Hostile geometry records for the bounding spheres: collision meshes whose point count or part
// arrays reach past committed memory, a level mesh with no vertices, and offsets naming the last
// vertex of the largest count.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_blend_api.h"
#include "frontend/ui/four_word_records_api.h"
#include "frontend/ui/ui_api.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

// The model: record, level table (keys, values), mesh and vertices, parser entry, collision
// mesh; the allocator's blocks; the last page ends committed memory.
constexpr uint32_t kRegion = 0x40000000;
constexpr uint32_t kRecord = 0x40000000;
constexpr uint32_t kTable = 0x40000100;
constexpr uint32_t kKeys = 0x40000140;
constexpr uint32_t kValues = 0x40000150;
constexpr uint32_t kMesh = 0x40000200;
constexpr uint32_t kVertices = 0x40000300;
constexpr uint32_t kClone = 0x40000400;
constexpr uint32_t kCloneVertices = 0x40000500;
constexpr uint32_t kList = 0x40000180;
constexpr uint32_t kOffsets = 0x40000900;
constexpr uint32_t kEntry = 0x40000600;
constexpr uint32_t kCollisionMesh = 0x40000700;
constexpr uint32_t kBlocks = 0x40001000;
constexpr uint32_t kRegionEnd = kRegion + 0x4000;
constexpr uint32_t kUncommitted = 0x50000000;

class FrontendUiGeometrySpheresHostileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kRegion, 0x4000);
    InstallRegisteredFunctions();
    PlantFloat(0x82005388, 1.0f);  // the image's one, zero and half
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, 0.5f);
    RegisterDouble(tavo::engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = kBlocks + 0x10 * blocks_++;
      for (uint32_t i = 0; i < size; i += 4) PlantU32(block + i, 0xEEEEEEEE);
      return block;
    });
    // The clone, when the test asks for one: the mesh's header and vertices copied to their own
    // place; the word after its vertices is the test's.
    RegisterDouble(tavo::engine::scene::kCopyDynamicMesh, [this](uint32_t source) {
      ++clones_;
      if (!make_clone_) return 0u;
      PlantBytes(kClone, ReadBytes(source, 92));
      PlantU32(kClone, kCloneVertices);
      PlantBytes(kCloneVertices, ReadBytes(ReadU32(source), 12 * ReadU16(source + 36)));
      return kClone;
    });
    RegisterDouble(tavo::engine::scene::kFreeDynamicMesh,
                   [this](tavo::engine::scene::U32Cell cell) { PlantU32(cell.address(), 0); });
    PlantU32(kRecord, kTable);
    PlantU32(kRecord + 4, kEntry);
    PlantU32(kRecord + 8, 0xAAAA0008);
    PlantU32(kRecord + 12, 0xAAAA000C);
    // Level table: count 1, direct; entry 0 is the mesh of two vertices.
    PlantU32(kTable, 0);
    PlantU16(kTable + 4, 1);
    PlantU16(kTable + 6, 0);
    PlantU32(kTable + 8, kKeys);
    PlantU32(kTable + 12, kValues);
    PlantFloat(kKeys, 10.0f);
    PlantU32(kValues, kMesh);
    for (uint32_t i = 0; i < 92; i += 4) PlantU32(kMesh + i, 0);
    PlantU32(kMesh, kVertices);
    PlantU16(kMesh + 36, 2);
    PlantVec(kVertices, 0, 0, 0);
    PlantVec(kVertices + 12, 2, 0, 0);
    PlantU32(kEntry + 12, kCollisionMesh);
    for (uint32_t i = 0; i < 44; i += 4) PlantU32(kCollisionMesh + i, 0);
  }
  void PlantVec(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  void ExpectSphere(uint32_t sphere, float x, float y, float z, float radius) {
    EXPECT_EQ(ReadFloat(sphere), x);
    EXPECT_EQ(ReadFloat(sphere + 4), y);
    EXPECT_EQ(ReadFloat(sphere + 8), z);
    EXPECT_EQ(ReadFloat(sphere + 12), radius);
  }
  uint32_t blocks_ = 0;
  uint32_t clones_ = 0;
  bool make_clone_ = false;
};

// A collision mesh that counts more points than lie in memory: its points are not walked (the
// fourth word is kept); the first level's sphere is made as always.
TEST_F(FrontendUiGeometrySpheresHostileTest, ACollisionPointCountPastMemoryMakesNoSphere) {
  const uint32_t points = kRegionEnd - 12;  // one point, the last 12 bytes of memory
  PlantVec(points, 1, 1, 1);
  PlantU32(kCollisionMesh + 8, points);
  for (const uint16_t count : {uint16_t{2}, uint16_t{0x7FFF}}) {
    blocks_ = 0;
    PlantU32(kRecord + 12, 0xAAAA000C);
    PlantU16(kCollisionMesh, count);
    ui::kBuildGeometryBoundingSpheres(kRecord);
    EXPECT_EQ(ReadU32(kRecord + 8), kBlocks) << count;
    ExpectSphere(kBlocks, 1, 0, 0, 1);
    EXPECT_EQ(ReadU32(kRecord + 12), 0xAAAA000Cu) << count;
  }
  // One point, all in memory: a sphere of radius 0 at it.
  blocks_ = 0;
  PlantU16(kCollisionMesh, 1);
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 12), kBlocks + 0x10);
  ExpectSphere(kBlocks + 0x10, 1, 1, 1, 0);
}

// A collision mesh whose part arrays lie outside memory: its parts are not walked either.
TEST_F(FrontendUiGeometrySpheresHostileTest, CollisionPartArraysOutsideMemoryMakeNoSphere) {
  const uint32_t points = kRegion + 0x2000;
  PlantVec(points, 1, 1, 1);
  PlantU16(kCollisionMesh, 1);
  PlantU16(kCollisionMesh + 2, 3);  // three parts
  PlantU32(kCollisionMesh + 8, points);
  PlantU32(kCollisionMesh + 12, kUncommitted);      // their kinds
  PlantU32(kCollisionMesh + 16, kRegionEnd - 4);    // their records: one of three in memory
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 12), 0xAAAA000Cu);
  PlantU32(kCollisionMesh + 12, kRegionEnd - 2);    // kinds: one of three in memory
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 12), 0xAAAA000Cu);
}

// A level mesh of no vertices whose array holds a first vertex: the sphere is that vertex with
// radius 0. One whose array is not in memory: the sphere is left as made (zeros of the cell).
TEST_F(FrontendUiGeometrySpheresHostileTest, ALevelMeshWithoutVertices) {
  PlantU32(kRecord + 4, 0);
  PlantU16(kMesh + 36, 0);
  PlantVec(kVertices, 3, 4, 5);
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 8), kBlocks);
  ExpectSphere(kBlocks, 3, 4, 5, 0);
  PlantU32(kMesh, kRegionEnd - 8);
  blocks_ = 0;
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(ReadU32(kRecord + 8), kBlocks);
  EXPECT_EQ(clones_, 0u);
}

// Offsets naming the vertex just past the clone's two (index 2) and the last of the largest count
// (65,535) displace nothing; the word after the clone's vertices keeps its 1.0.
TEST_F(FrontendUiGeometrySpheresHostileTest, OffsetsPastTheClonesVerticesDisplaceNothing) {
  make_clone_ = true;
  PlantU32(kRecord + 4, 0);
  PlantU16(kTable + 6, 1);  // indirect: entry 0 is the offset list
  PlantU32(kValues, kList);
  PlantU32(kList, kMesh);
  PlantU32(kList + 4, 3);
  PlantU32(kList + 8, kOffsets);
  const uint16_t indices[] = {2, 0xFFFF, 1};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU16(kOffsets + 16 * i, indices[i]);
    PlantVec(kOffsets + 16 * i + 4, 100, 0, 0);
  }
  PlantFloat(kCloneVertices + 24, 1.0f);
  ui::kBuildGeometryBoundingSpheres(kRecord);
  EXPECT_EQ(clones_, 1u);
  EXPECT_EQ(ReadFloat(kCloneVertices + 24), 1.0f);
  EXPECT_EQ(ReadFloat(kCloneVertices + 12), 102.0f);  // vertex 1 moved by 100
  ExpectSphere(kBlocks, 51, 0, 0, 51);
  EXPECT_EQ(ReadFloat(kVertices + 12), 2.0f);  // the level's own mesh is not changed
}

}  // namespace
