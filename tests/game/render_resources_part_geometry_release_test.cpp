// The release of a mesh's part geometry through both of its names (one reference of each buffer,
// none from the game's own pools, the record freed in memory phase 0, the entry count read again
// after each part), the cells cleared without anything freed, and the deep copy of a part's
// static geometry onto another mesh.
#include "game/render_resources_part_geometry_fixture.h"
#include "engine/game/game_api.h"
#include "render/core/core_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/resources/part_geometry_release_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

// PartGeometry: +0 tag, +4 word, +8 lit layers, +12 vertex buffer, +16 count, +20 format, +24
// index buffer, +28 first vertex, +32 word, +36 the map. A header's +4 is its reference count.
constexpr uint32_t kOwnPoolsFlag = 0x829A3E90;
constexpr uint32_t kTarget = kBase + 0x2000, kTargetKinds = kBase + 0x2100,
                   kTargetEntries = kBase + 0x2140, kTargetPart = kBase + 0x2200;
constexpr uint32_t kSecondPart = kBase + 0x2400;

class PartGeometryReleaseTest : public PartGeometryTest {
 protected:
  uint32_t Cell(uint32_t part = kPart) { return ReadU32(part + 44); }
  uint32_t References(uint32_t resource) { return ReadU32(resource + 4); }
  void BuildPart() {
    PlantU32(kState + 20, 0x40);  // position, colour A, two layers: 32 bytes
    ASSERT_EQ(kBuildPartGeometry(kMesh, 0, 0, 1, kState), 1u);
    events_.clear();
  }
  void PlantTarget() {
    PlantU32(kTarget + 16, kTargetKinds);
    PlantU32(kTarget + 20, kTargetEntries);
    PlantU16(kTarget + 38, 1);
    PlantU16(kTargetKinds, 1);
    PlantU32(kTargetEntries, kTargetPart);
    PlantU32(kTargetPart + 44, 0);
  }
};

TEST_F(PartGeometryReleaseTest, BothNamesDropOneReferenceOfEachBufferAndFreeTheRecordInPhaseZero) {
  using Release = void (*)(uint32_t);
  const Release names[] = {
      [](uint32_t mesh) { ReleaseKind1Attachments(mesh); },
      [](uint32_t mesh) {
        spatial::ReleaseMeshRenderResources(vdk::GuestPtr<spatial::DynamicMesh>(mesh));
      }};
  for (const Release release : names) {
    BuildPart();
    const uint32_t geometry = Cell();
    const uint32_t vertices = ReadU32(geometry + 12), indices = ReadU32(geometry + 24);
    g::AddRef(vertices);  // kept alive to be read afterwards
    g::AddRef(indices);
    freed_.clear();
    release(kMesh);
    EXPECT_EQ(Cell(), 0u);
    EXPECT_EQ(freed_, (std::vector<uint32_t>{geometry}));
    EXPECT_EQ(events_, (std::vector<std::string>{"push0", "pop"}));
    EXPECT_EQ(References(vertices), 1u);
    EXPECT_EQ(References(indices), 1u);
    g::Release(vertices);
    g::Release(indices);
  }
}

TEST_F(PartGeometryReleaseTest, BuffersOfTheGamesOwnPoolsAreLeftAlone) {
  BuildPart();
  const uint32_t geometry = Cell();
  const uint32_t vertices = ReadU32(geometry + 12), indices = ReadU32(geometry + 24);
  PlantU32(kOwnPoolsFlag, 1);
  ReleaseKind1Attachments(kMesh);
  PlantU32(kOwnPoolsFlag, 0);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(freed_, (std::vector<uint32_t>{geometry}));
  EXPECT_EQ(References(vertices), 1u);
  EXPECT_EQ(References(indices), 1u);
  g::Release(vertices);
  g::Release(indices);
}

TEST_F(PartGeometryReleaseTest, CellsWithoutAReleasableRecordAreClearedWithNothingFreed) {
  struct {
    const char* name;
    uint32_t at, value;
  } cases[] = {{"material flag 4", kMaterial + 88, 0x4},
               {"no render state", kPart + 72, 0},
               {"render state all ones", kPart + 72, 0xFFFFFFFF},
               {"foreign record", kColours, 7}};  // neither tag 1 nor a holder's 2
  for (const auto& k : cases) {
    PlantMesh();
    PlantU32(kMaterial + 88, 0);
    PlantU8(kColours, 1);
    PlantU32(kPart + 44, kColours);
    PlantU32(k.at, k.value);
    freed_.clear();
    ReleaseKind1Attachments(kMesh);
    EXPECT_EQ(Cell(), 0u) << k.name;
    EXPECT_TRUE(freed_.empty()) << k.name;
  }
  PlantU32(kMaterial + 88, 0);
}

// A holder (tag 2 at +0; its per-vertex block at +8, its render mesh at +176) is taken apart by
// the holder code whatever the part's render state says; part geometry under a holder's render
// state is given back as part geometry.
TEST_F(PartGeometryReleaseTest, TheCellsRecordDecidesHowItIsGivenBack) {
  for (const uint32_t selector : {0x5Au, 0u}) {
    PlantMesh();
    PlantU32(kMaterial + 88, 0);
    PlantU8(kColours, 2);
    PlantU32(kColours + 8, 0);
    PlantU32(kColours + 176, 0);
    PlantU32(kPart + 44, kColours);
    PlantU32(kState, selector);
    freed_.clear();
    ReleaseKind1Attachments(kMesh);
    EXPECT_EQ(Cell(), 0u) << selector;
    EXPECT_EQ(freed_, (std::vector<uint32_t>{kColours})) << selector;
  }
  BuildPart();
  const uint32_t geometry = Cell();
  PlantU32(kState, 0x5A);  // the render state now names a holder
  freed_.clear();
  ReleaseKind1Attachments(kMesh);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(freed_, (std::vector<uint32_t>{geometry}));
}

// The level's flagged release: the loader's resource table at 0x82B76A30 (count, the address of
// the resource pointers, the address of one byte per resource); each resource whose byte and
// pointer are non-zero has its part geometry released.
TEST_F(PartGeometryReleaseTest, TheLevelsFlaggedReleaseTakesTheFlaggedResourcesOfTheLoadersTable) {
  constexpr uint32_t kTable = 0x82B76A30, kPointers = 0x82B84000, kFlags = 0x82B84100;
  RegisterDouble(engine::game::kGetAltChannelMode, [] { return 0u; });
  BuildPart();
  const uint32_t geometry = Cell();
  PlantU32(kTable, 3);
  PlantU32(kTable + 4, kPointers);
  PlantU32(kTable + 8, kFlags);
  const uint32_t pointers[3] = {kMesh, 0, kMesh};
  const uint8_t flags[3] = {0, 1, 0};
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kPointers + 4 * i, pointers[i]);
    PlantU8(kFlags + i, flags[i]);
  }
  freed_.clear();
  core::ReleaseFlaggedLevelAttachments();
  EXPECT_EQ(Cell(), geometry);  // no flagged resource
  EXPECT_TRUE(freed_.empty());
  PlantU8(kFlags + 2, 1);
  core::ReleaseFlaggedLevelAttachments();
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(freed_, (std::vector<uint32_t>{geometry}));
  // A count past any level's with arrays that leave the game's memory ends the walk there.
  PlantU32(kTable, 0xFFFFFFFF);
  PlantU32(kTable + 4, 0);
  freed_.clear();
  core::ReleaseFlaggedLevelAttachments();
  EXPECT_TRUE(freed_.empty());
  PlantU32(kTable, 0);
}

TEST_F(PartGeometryReleaseTest, TheWalkTakesKindOneEntriesAndReadsTheCountAgainAfterEach) {
  BuildPart();
  PlantU16(kMesh + 38, 3);
  PlantU16(kKinds, 13);  // a part's payload, not a part
  PlantU32(kEntries, kPart);
  PlantU16(kKinds + 2, 1);
  PlantU32(kEntries + 4, kSecondPart);
  PlantU16(kKinds + 4, 1);
  PlantU32(kEntries + 8, kPart);
  PlantU32(kSecondPart, kMaterial);
  PlantU32(kSecondPart + 72, kState);
  PlantU8(kColours, 1);
  PlantU32(kSecondPart + 44, kColours);
  // Freeing the second entry's record leaves the mesh with two entries: the third is not walked.
  RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
    freed_.push_back(*cell);
    *cell = 0;
    PlantU16(kMesh + 38, 2);
  });
  ReleaseKind1Attachments(kMesh);
  EXPECT_EQ(freed_, (std::vector<uint32_t>{kColours}));
  EXPECT_EQ(Cell(kSecondPart), 0u);
  EXPECT_NE(Cell(), 0u);
}

TEST_F(PartGeometryReleaseTest, IndicesOutsideTheEntriesOrOfOtherKindsChangeNothing) {
  BuildPart();
  const uint32_t geometry = Cell();
  for (int16_t index : {int16_t{-1}, int16_t{1}, int16_t{0x7FFF}}) ReleasePartGeometry(kMesh, index);
  PlantU16(kKinds, 13);
  ReleasePartGeometry(kMesh, 0);
  PlantU16(kKinds, 1);
  EXPECT_EQ(Cell(), geometry);
  EXPECT_TRUE(freed_.empty());
}

TEST_F(PartGeometryReleaseTest, ACloneHasTheSourcesFieldsAndBytesInBuffersOfItsOwn) {
  PlantU32(kTable + 4, kTableHead);
  PlantU16(kTableHead, 3);
  PlantU32(kState + 20, 0x40);
  ASSERT_EQ(kBuildPartGeometry(kMesh, kTable, 0, 1, kState), 1u);
  const uint32_t source = Cell();
  PlantU32(source + 4, 0x1234);
  PlantU32(source + 28, 1);  // a first vertex no builder of this code gives, copied as it is
  PlantU32(source + 32, 0x5678);
  PlantTarget();
  events_.clear();
  ASSERT_EQ(CloneMeshGeometry(kTarget, kMesh), 1u);
  const uint32_t copy = Cell(kTargetPart);
  ASSERT_NE(copy, 0u);
  ASSERT_NE(copy, source);
  EXPECT_EQ(ReadU8(copy), 1u);
  for (uint32_t at : {4u, 8u, 16u, 20u, 28u, 32u}) EXPECT_EQ(ReadU32(copy + at), ReadU32(source + at)) << at;
  EXPECT_EQ(ReadU32(copy + 8), 2u);  // the lit layers of the colour-table build
  for (uint32_t e = 0; e < 9; ++e) EXPECT_EQ(ReadU16(copy + 36 + 2 * e), ReadU16(source + 36 + 2 * e)) << e;
  EXPECT_EQ(events_, (std::vector<std::string>{"push0", "pop"}));  // the record in phase 0
  const uint32_t vertices = ReadU32(copy + 12), indices = ReadU32(copy + 24);
  EXPECT_NE(vertices, ReadU32(source + 12));
  EXPECT_NE(indices, ReadU32(source + 24));
  const uint32_t a = g::LockVertexBuffer(ReadU32(source + 12), 0, 0, 0x10);
  const uint32_t b = g::LockVertexBuffer(vertices, 0, 0, 0x10);
  for (uint32_t w = 0; w < 3 * 32 / 4; ++w) EXPECT_EQ(ReadU32(b + 4 * w), ReadU32(a + 4 * w)) << w;
  EXPECT_EQ(ReadFloat(b), 3.0f);  // corner 0 is source vertex 2
  const uint32_t ia = g::LockIndexBuffer(ReadU32(source + 24), 0, 0, 0x10);
  const uint32_t ib = g::LockIndexBuffer(indices, 0, 0, 0x10);
  for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(ReadU16(ib + 2 * c), ReadU16(ia + 2 * c)) << c;
  g::UnlockVertexBuffer(ReadU32(source + 12));
  g::UnlockVertexBuffer(vertices);
  g::UnlockIndexBuffer(ReadU32(source + 24));
  g::UnlockIndexBuffer(indices);
  EXPECT_EQ(References(vertices), 1u);
  g::Release(vertices);
  g::Release(indices);
}

TEST_F(PartGeometryReleaseTest, NoCloneIsMadeOfAMeshWithAnEnabledKind13EntryOrOfPartsWithoutGeometry) {
  PlantTarget();
  ASSERT_EQ(CloneMeshGeometry(kTarget, kMesh), 1u);  // the source part has no geometry
  EXPECT_EQ(Cell(kTargetPart), 0u);
  BuildPart();
  PlantU16(kMesh + 38, 2);
  PlantU16(kKinds + 2, 13);
  PlantU32(kEntries + 4, kColours);
  EXPECT_EQ(CloneMeshGeometry(kTarget, kMesh), 1u);
  EXPECT_EQ(Cell(kTargetPart), 0u);
  PlantU32(kBuildWords + 8, 0);  // the switch off: the entry does not count
  ASSERT_EQ(CloneMeshGeometry(kTarget, kMesh), 1u);
  const uint32_t copy = Cell(kTargetPart);
  ASSERT_NE(copy, 0u);
  g::Release(ReadU32(copy + 12));
  g::Release(ReadU32(copy + 24));
}

// The buffers whose last reference goes, each still destroyed by the stand-in's own destroyer.
std::vector<uint32_t> g_destroyed;
g::ResourceDestroyer g_vertex_destroyer = nullptr, g_index_destroyer = nullptr;
void RecordVertexBuffer(uint32_t buffer) {
  g_destroyed.push_back(buffer);
  if (g_vertex_destroyer != nullptr) g_vertex_destroyer(buffer);
}
void RecordIndexBuffer(uint32_t buffer) {
  g_destroyed.push_back(buffer);
  if (g_index_destroyer != nullptr) g_index_destroyer(buffer);
}

// A clone that fails after making buffers gives each of them back: the record that cannot be
// made, and an index buffer that cannot be made (a source without triangles that has one).
TEST_F(PartGeometryReleaseTest, AFailedCloneLeavesNoNewBufferBehind) {
  BuildPart();
  PlantTarget();
  g_vertex_destroyer = g::SetResourceDestroyer(g::ResourceType::kVertexBuffer, RecordVertexBuffer);
  g_index_destroyer = g::SetResourceDestroyer(g::ResourceType::kIndexBuffer, RecordIndexBuffer);
  g_destroyed.clear();
  fail_alloc_after_ = allocs_;
  EXPECT_EQ(ClonePartGeometry(kTarget, kMesh, 0), 0u);
  fail_alloc_after_ = -1;
  EXPECT_EQ(g_destroyed.size(), 2u);
  g_destroyed.clear();
  PlantU16(kPart + 4, 0);
  EXPECT_EQ(ClonePartGeometry(kTarget, kMesh, 0), 0u);
  EXPECT_EQ(g_destroyed.size(), 1u);
  PlantU16(kPart + 4, 1);
  g::SetResourceDestroyer(g::ResourceType::kVertexBuffer, g_vertex_destroyer);
  g::SetResourceDestroyer(g::ResourceType::kIndexBuffer, g_index_destroyer);
  EXPECT_EQ(Cell(kTargetPart), 0u);
}

TEST_F(PartGeometryReleaseTest, AFailedCloneLeavesTheTargetCellAsItWas) {
  BuildPart();
  PlantTarget();
  PlantU32(kTargetPart + 44, 0x1111);
  fail_alloc_after_ = allocs_;  // the record cannot be made
  EXPECT_EQ(ClonePartGeometry(kTarget, kMesh, 0), 0u);
  EXPECT_EQ(Cell(kTargetPart), 0x1111u);
  fail_alloc_after_ = -1;
  PlantU32(ReadU32(Cell() + 20) + 4, 0x4000000);  // a stride no vertex buffer can have
  EXPECT_EQ(ClonePartGeometry(kTarget, kMesh, 0), 0u);
  EXPECT_EQ(Cell(kTargetPart), 0x1111u);
  PlantU16(kTarget + 38, 0);  // no part to hold a copy
  PlantU32(ReadU32(Cell() + 20) + 4, 32);
  EXPECT_EQ(CloneMeshGeometry(kTarget, kMesh), 0u);
}

}  // namespace
}  // namespace tavo::render::resources::test
