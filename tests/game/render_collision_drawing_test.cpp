// Collision mesh drawing: the shared mesh and its lent parts made once, the mesh-level fields
// redirected, triangle parts lent in order and sphere and box parts passed through, meshes not
// drawn for a free slot, another kind or more than 25 slots.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/render_spatial_fixture.h"
#include "render/collision/collision_api.h"
#include "render/context/context_api.h"
#include "support/log_capture.h"

namespace tavo::render::collision {
namespace {

using spatial::test::kCentre;
using spatial::test::kKinds;
using spatial::test::kNormals;
using spatial::test::kParts;
using spatial::test::kPositions;
using spatial::test::kRadius;
using spatial::test::kSlotCount;
using spatial::test::kVertexCount;

// Literal layout: collision mesh +0 vertex count, +2 part count, +8 vertices, +12 kinds, +16
// parts, +28 radius, +32 centre; triangle part +4 triangles, +8 face normals, +12 count, +14
// section. Shared mesh cell 0x82B3CC0C, lent parts 0x82B3CBA8, draw material 0x82C9BE88. A lent
// part: +0 material, +4 count, +6, +12 triangles, +16, +20 normals, +24, +36, +40, +42 section.
constexpr uint32_t kSharedCell = 0x82B3CC0C, kLentParts = 0x82B3CBA8, kMaterialWord = 0x82C9BE88;
constexpr uint32_t kMesh = 0x82650000, kKindArray = 0x82650100, kPartArray = 0x82650200;
constexpr uint32_t kRecords = 0x82650400;  // 64 bytes apart

class CollisionDrawingTest : public spatial::test::SpatialTest {
 protected:
  struct Draw {
    uint32_t instance, mesh, value;
    std::vector<uint32_t> parts;
  };
  void SetUp() override {
    SpatialTest::SetUp();
    PlantU32(kSharedCell, 0);
    PlantU32(kMaterialWord, 0x4D415431);
    RegisterDouble(context::kDrawMeshInstance,
                   [this](uint32_t instance, uint32_t mesh, uint32_t value) {
                     Draw d{instance, mesh, value, {}};
                     for (uint32_t i = 0; i < ReadU16(mesh + kSlotCount); ++i)
                       d.parts.push_back(ReadU32(ReadU32(mesh + kParts) + 4 * i));
                     draws_.push_back(d);
                   });
  }
  void PlantCollisionMesh(std::vector<uint16_t> kinds) {
    PlantU16(kMesh, 120);
    PlantU16(kMesh + 2, static_cast<uint16_t>(kinds.size()));
    PlantU32(kMesh + 8, 0x82660000);
    PlantU32(kMesh + 12, kKindArray);
    PlantU32(kMesh + 16, kPartArray);
    PlantFloat(kMesh + 28, 9.5f);
    PlantFloat(kMesh + 36, -2.0f);
    for (uint32_t i = 0; i < kinds.size(); ++i) {
      PlantU16(kKindArray + 2 * i, kinds[i]);
      PlantU32(kPartArray + 4 * i, kRecords + 64 * i);
      PlantU32(kRecords + 64 * i + 4, 0x82670000 + 0x100 * i);  // triangles
      PlantU32(kRecords + 64 * i + 8, 0x82680000 + 0x100 * i);  // face normals
      PlantU16(kRecords + 64 * i + 12, static_cast<uint16_t>(10 + i));
      PlantU16(kRecords + 64 * i + 14, static_cast<uint16_t>(i == 0 ? 0xFFFF : 40 + i));
    }
  }
  void DrawIt() { kDrawCollisionMesh(0x11, kMesh, 0x22, 0x33); }
  uint32_t Lent(uint32_t i) const { return ReadU32(kLentParts + 4 * i); }
  std::vector<Draw> draws_;
};

TEST_F(CollisionDrawingTest, TrianglePartsAreLentSpheresAndBoxesPassThrough) {
  PlantCollisionMesh({1, 7, 1, 8});
  DrawIt();
  const uint32_t shared = ReadU32(kSharedCell);
  ASSERT_NE(shared, 0u);
  ASSERT_EQ(draws_.size(), 1u);
  EXPECT_EQ(draws_[0].instance, 0x11u);
  EXPECT_EQ(draws_[0].mesh, shared);
  EXPECT_EQ(draws_[0].value, 0x33u);
  EXPECT_EQ(draws_[0].parts,
            (std::vector<uint32_t>{Lent(0), kRecords + 64, Lent(1), kRecords + 192}));
  EXPECT_EQ(ReadU32(shared + kPositions), 0x82660000u);
  EXPECT_EQ(ReadU32(shared + kNormals), 0u);
  EXPECT_EQ(ReadU32(shared + kKinds), kKindArray);
  EXPECT_EQ(ReadU16(shared + kVertexCount), 120);
  EXPECT_EQ(ReadFloat(shared + kRadius), 9.5f);
  EXPECT_EQ(ReadFloat(shared + kCentre + 4), -2.0f);
  struct Field {
    uint32_t offset, part0, part1;
  };
  const Field words[] = {{0, 0x4D415431, 0x4D415431},
                         {12, 0x82670000, 0x82670200},
                         {16, 0, 0},
                         {20, 0x82680000, 0x82680200},
                         {24, 0, 0},
                         {36, 0, 0}};
  for (const Field& f : words) {
    EXPECT_EQ(ReadU32(Lent(0) + f.offset), f.part0) << f.offset;
    EXPECT_EQ(ReadU32(Lent(1) + f.offset), f.part1) << f.offset;
  }
  const Field halves[] = {{4, 10, 12}, {6, 0, 0}, {40, 0, 0}, {42, 0xFFFF, 42}};
  for (const Field& f : halves) {
    EXPECT_EQ(ReadU16(Lent(0) + f.offset), f.part0) << f.offset;
    EXPECT_EQ(ReadU16(Lent(1) + f.offset), f.part1) << f.offset;
  }
}

TEST_F(CollisionDrawingTest, SharedRecordsAreMadeOnce) {
  PlantCollisionMesh({});
  DrawIt();  // no parts: drawn, vertices only
  ASSERT_EQ(draws_.size(), 1u);
  const size_t made = allocations_.size();
  const uint32_t shared = ReadU32(kSharedCell);
  EXPECT_EQ(ReadU16(shared + kVertexCount), 120);
  for (uint32_t i = 0; i < 25; ++i) {
    EXPECT_NE(Lent(i), 0u) << i;
    EXPECT_EQ(ReadU16(Lent(i) + 4), 3000) << i;
  }
  DrawIt();
  EXPECT_EQ(allocations_.size(), made);
  EXPECT_EQ(ReadU32(kSharedCell), shared);
  EXPECT_EQ(draws_.size(), 2u);
}

TEST_F(CollisionDrawingTest, ASharedMeshThatCouldNotBeMadeDrawsNothing) {
  PlantCollisionMesh({1, 7});
  fail_at_ = allocations_.size();  // the shared mesh's record
  DrawIt();
  EXPECT_TRUE(draws_.empty());
  EXPECT_EQ(ReadU32(kSharedCell), 0u);
  fail_at_ = SIZE_MAX;
  DrawIt();  // made now, and drawn
  EXPECT_NE(ReadU32(kSharedCell), 0u);
  EXPECT_EQ(draws_.size(), 1u);
}

TEST_F(CollisionDrawingTest, MeshesThatAreNotDrawn) {
  struct Case {
    const char* what;
    std::vector<uint16_t> kinds;
    uint32_t prepared;  // slots whose part pointer was set before stopping
  };
  const Case cases[] = {
      {"last slot free", {1, 7, 8, 0}, 3},
      {"a kind-4 part", {7, 4, 1}, 1},
  };
  for (const Case& c : cases) {
    PlantU32(kSharedCell, 0);
    draws_.clear();
    PlantCollisionMesh(c.kinds);
    DrawIt();
    EXPECT_TRUE(draws_.empty()) << c.what;
    const uint32_t shared = ReadU32(kSharedCell);
    for (uint32_t i = 0; i < c.kinds.size(); ++i)
      EXPECT_EQ(ReadU32(ReadU32(shared + kParts) + 4 * i) != 0, i < c.prepared) << c.what << i;
  }
  // A used slot whose part record is 0 is a free slot: slot 0 prepared, the mesh not drawn.
  for (const uint16_t kind : {1, 7}) {
    PlantU32(kSharedCell, 0);
    draws_.clear();
    PlantCollisionMesh({7, kind, 8});
    PlantU32(kPartArray + 4, 0);
    DrawIt();
    EXPECT_TRUE(draws_.empty()) << kind;
    const uint32_t shared = ReadU32(kSharedCell);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(ReadU32(ReadU32(shared + kParts) + 4 * i) != 0, i < 1) << kind << i;
  }
  tavo::test::LogCapture capture;
  draws_.clear();
  PlantCollisionMesh(std::vector<uint16_t>(26, 7));
  DrawIt();
  EXPECT_TRUE(draws_.empty());
  EXPECT_TRUE(capture.Contains("of 26 part slots not drawn"));
}

}  // namespace
}  // namespace tavo::render::collision
