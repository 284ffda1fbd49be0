// The render mesh classes: tables, group answers through the tables, the constructors' fields
// and flag bytes, and the deleting destructors.
#include "render/resources/render_mesh_api.h"
#include "render_resources_render_mesh_fixture.h"

namespace tavo::render::resources::test {
namespace {

using resource::mesh::kDeletingDestructor;
using resource::mesh::kGetParameterGroups;

struct LevelCase {
  RenderMeshLevel level;
  uint32_t size;
  uint32_t table;
  uint32_t groups;
};
constexpr LevelCase kLevels[] = {
    {RenderMeshLevel::k1, 84, kTable1, 1},
    // Levels 3 and 7 are one class, the skinned mesh.
    {RenderMeshLevel::k3, 180, kTable3, 7},
    {RenderMeshLevel::k7, 180, kTable3, 7},
    {RenderMeshLevel::k15, 208, kPlacedTables, 15},
    {RenderMeshLevel::k31, 324, kPlacedTables + 48, 31},
};

TEST_F(RenderMeshTest, EachLevelHasItsTableSizeAndGroupAnswer) {
  for (const LevelCase& c : kLevels) {
    SCOPED_TRACE(c.groups);
    alloc_sizes_.clear();
    const uint32_t object = CreateRenderMesh(c.level, 2);
    ASSERT_NE(object, 0u);
    EXPECT_EQ(alloc_sizes_, std::vector<uint32_t>{c.size});
    EXPECT_EQ(ReadU32(object), c.table);
    EXPECT_EQ(ReadU32(object + 80), 2u);  // owner phase
    EXPECT_EQ(kGetParameterGroups(object), c.groups);
  }
  // The placed tables' group and destructor slots hold our own addresses, in level order.
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(ReadU32(kPlacedTables + 48 * i + 8), 0x82830110u + 4 * i);
    EXPECT_EQ(ReadU32(kPlacedTables + 48 * i + 12), 0x82830118u + 4 * i);
  }
  // Their write, read, parameter and build slots hold our own methods: level 15's, then 31's.
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t slots[4] = {0, 1, 5, 7};
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(ReadU32(kPlacedTables + 48 * i + 4 * slots[k]), 0x82823110u + 16 * i + 4 * k)
          << i << " " << k;
  }
}

TEST_F(RenderMeshTest, ThePlacedTablesReachTheirLevelsParameterReaders) {
  InstallRegisteredFunctions();  // the real methods in place of the fixture's doubles
  // (the objects are constructed over memory of their own: the allocator is the real one now)
  // A group-31 list of all seven morph parameters and a group-15 list of all six: each level's
  // parameter slot marks its own group applied.
  const uint32_t pairs = kBase + 0x7000;
  for (uint32_t i = 0; i < 7; ++i) {
    PlantU32(pairs + 8 * i, 0x1F0001 + i);
    PlantU32(pairs + 8 * i + 4, i + 1);
  }
  for (uint32_t i = 0; i < 6; ++i) {
    PlantU32(pairs + 56 + 8 * i, 0xF0001 + i);
    PlantU32(pairs + 56 + 8 * i + 4, 0x100 + i);
  }
  const uint32_t morph = ConstructRenderMesh(kBase + 0x8000, RenderMeshLevel::k31, 0);
  resource::mesh::kSetParameters(morph, pairs, 13);
  EXPECT_EQ(ReadU32(morph + 32) & 0x18, 0x18u);  // groups 15 and 31 applied
  EXPECT_EQ(ReadU32(morph + 296), 7u);           // the target count, parameter 7
  const uint32_t declared = ConstructRenderMesh(kBase + 0x9000, RenderMeshLevel::k15, 0);
  resource::mesh::kSetParameters(declared, pairs + 56, 6);
  EXPECT_EQ(ReadU32(declared + 32) & 0x18, 0x08u);  // group 15 only
}

TEST_F(RenderMeshTest, TheBaseAnswersNoGroupsAndItsStreamOperationsReturnTheStream) {
  const uint32_t object = kBase + 0x6000;
  PlantU32(object, kBaseTable);
  EXPECT_EQ(kGetParameterGroups(object), 0u);
  EXPECT_EQ(ExtractRenderMesh(0x1234, object), 0x1234u);
  EXPECT_EQ(resource::mesh::kWriteStream(object, 0x4321), 0x4321u);
}

TEST_F(RenderMeshTest, ConstructorsClearTheFieldsAndKeepTheFlagBytesLowBits) {
  const uint32_t object = kBase + 0x6000;
  std::vector<uint8_t> ones(324, 0xFF);
  PlantBytes(object, ones);
  ConstructRenderMesh(object, RenderMeshLevel::k1, 3);
  EXPECT_EQ(ReadU8(object + 28), 0x7F);
  for (uint32_t at = 4; at < 28; at += 4) EXPECT_EQ(ReadU32(object + at), 0u) << at;
  for (uint32_t at = 32; at < 80; at += 4) EXPECT_EQ(ReadU32(object + at), 0u) << at;
  EXPECT_EQ(ReadU32(object + 80), 3u);
  EXPECT_EQ(ReadU32(object + 84), 0xFFFFFFFFu);  // beyond level 1

  PlantBytes(object, std::vector<uint8_t>(324, 0x00));
  PlantU8(object + 28, 0x81);
  ConstructRenderMesh(object, RenderMeshLevel::k7, 0);
  EXPECT_EQ(ReadU8(object + 140), 0x80);
  EXPECT_EQ(ReadU8(object + 28), 0x01);

  PlantBytes(object, ones);
  ConstructRenderMesh(object, RenderMeshLevel::k31, 1);
  EXPECT_EQ(ReadU8(object + 28), 0x7F);
  EXPECT_EQ(ReadU8(object + 140), 0xFF);
  for (uint32_t at = 84; at < 140; at += 4) EXPECT_EQ(ReadU32(object + at), 0u) << at;
  for (uint32_t at = 144; at < 324; at += 4) EXPECT_EQ(ReadU32(object + at), 0u) << at;
}

TEST_F(RenderMeshTest, TheDeletingDestructorRunsTheChainAndFreesOnlyWithFlagBitZero) {
  PlantU32(kPoolFlag, 1);  // pooled buffers: slots cleared without a release
  for (const uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    freed_.clear();
    const uint32_t object = CreateRenderMesh(RenderMeshLevel::k31, 0);
    PlantU32(object + 20, 0x1111);   // vertex buffer
    PlantU32(object + 84, kBase + 0x7000);   // vertex copy block
    PlantU32(object + 88, kBase + 0x7100);   // skinned positions block
    PlantU32(object + 152, kBase + 0x7200);  // topology block
    PlantU32(object + 208 + 4 * 19, 0x2222);  // last morph target buffer
    EXPECT_EQ(kDeletingDestructor(object, flags), object);
    EXPECT_EQ(ReadU32(object), kBaseTable);
    EXPECT_EQ(ReadU32(object + 20), 0u);
    EXPECT_EQ(ReadU32(object + 84), 0u);
    EXPECT_EQ(ReadU32(object + 88), 0u);
    EXPECT_EQ(ReadU32(object + 152), 0u);
    EXPECT_EQ(ReadU32(object + 208 + 4 * 19), 0u);
    std::vector<uint32_t> expected = {kBase + 0x7200, kBase + 0x7000, kBase + 0x7100};
    if (flags == 1) expected.push_back(object);
    EXPECT_EQ(freed_, expected);
  }
}

TEST_F(RenderMeshTest, ARefusedBlockYieldsNoObject) {
  fail_alloc_ = 0;
  EXPECT_EQ(CreateRenderMesh(RenderMeshLevel::k7, 0), 0u);
}

}  // namespace
}  // namespace tavo::render::resources::test
