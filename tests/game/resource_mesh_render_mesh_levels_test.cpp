// The level-data side of the render mesh classes: the destructor bodies, the resource phase and
// the shadow depth pass on the renderer's shadow map.
#include <gtest/gtest.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render_resources_shadow_fixture.h"
#include "resource/mesh/mesh_api.h"
#include "support/guest_test.h"

namespace tavo::resource::mesh::test {
namespace {

// Checks how render mesh objects are taken apart level by level, and the shadow pass entries that
// act on the renderer's own map. DestroyRenderMesh1 to 31 release what their level holds and then
// run the body of the level below, so a higher level also empties the lower fields. Buffers are
// released or merely dropped depending on the word at kPoolFlag. BeginShadowDepthPassOnInstance
// and its End partner look the map up at kShadowMapInstance and do nothing when that word is 0.
constexpr uint32_t kObject = 0x38000000;
constexpr uint32_t kPoolFlag = 0x829A3E90;
constexpr uint32_t kShadowMapInstance = 0x82B82080 + 116;  // the frame surfaces' shadow map

class RenderMeshLevelsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kObject, 0x10000);
    InstallRegisteredFunctions();
    RegisterDouble(engine::game::kPushPhaseForResource, [](uint32_t) {});
    RegisterDouble(engine::game::kPopMemoryPhase, [] {});
    // The double receives the address of the pointer cell, not the block. It logs the block, then
    // clears the cell, and the tests rely on that when they read +84 as 0.
    RegisterDouble(engine::memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
      freed_.push_back(*cell);
      // The table word is sampled during the free because the bodies rewrite it as they go down
      // the levels; afterwards only the last table is left.
      tables_.push_back(ReadU32(kObject));
      *cell = 0;
    });
  }
  std::vector<uint32_t> freed_;
  std::vector<uint32_t> tables_;  // the object's table at each free
};

TEST_F(RenderMeshLevelsTest, EachBodyReleasesItsLevelThenRunsTheLevelBelow) {
  // The buffer words planted below are plain numbers, not buffers. With the pool flag set the
  // bodies clear those words without releasing anything through them.
  PlantU32(kPoolFlag, 1);
  struct Case {
    const char* name;
    void (*destroy)(uint32_t);
    std::vector<uint32_t> freed;
  };
  // The order of the frees shows the order of the levels: level 7 frees +152 before level 3 frees
  // +84 and +88. Levels 15 and 31 add no engine free of their own.
  const Case cases[] = {
      {"level 1", DestroyRenderMesh1, {}},
      {"level 3", DestroyRenderMesh3, {0x1084, 0x1088}},
      {"level 7", DestroyRenderMesh7, {0x1152, 0x1084, 0x1088}},
      {"level 15", DestroyRenderMesh15, {0x1152, 0x1084, 0x1088}},
      {"level 31", DestroyRenderMesh31, {0x1152, 0x1084, 0x1088}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freed_.clear();
    PlantU32(kObject, 0);
    PlantU32(kObject + 20, 0x20);   // vertex buffer
    PlantU32(kObject + 24, 0x24);   // index buffer
    PlantU32(kObject + 84, 0x1084);
    PlantU32(kObject + 88, 0x1088);
    PlantU32(kObject + 132, 0x132);  // second vertex buffer
    PlantU32(kObject + 136, 0x136);  // second index buffer
    PlantU32(kObject + 152, 0x1152);
    PlantU32(kObject + 208, 0x208);  // first morph target buffer
    c.destroy(kObject);
    // The chain ends in level 1 whichever body starts it, so the same table is left in the object
    // each time.
    EXPECT_EQ(ReadU32(kObject), 0x82010E60u);
    EXPECT_EQ(freed_, c.freed);
    EXPECT_EQ(ReadU32(kObject + 20), 0u);
    EXPECT_EQ(ReadU32(kObject + 24), 0u);
    // The flags follow the chain: level 1 stops short of the level 3 fields, and level 3 stops
    // short of the second buffer pair.
    const bool level3 = c.destroy != DestroyRenderMesh1;
    const bool level7 = level3 && c.destroy != DestroyRenderMesh3;
    // A body must leave the fields of higher levels alone, so after level 1 word +84 still holds
    // 0x1084.
    EXPECT_EQ(ReadU32(kObject + 84), level3 ? 0u : 0x1084u);
    EXPECT_EQ(ReadU32(kObject + 132), level7 ? 0u : 0x132u);
    EXPECT_EQ(ReadU32(kObject + 136), level7 ? 0u : 0x136u);
    EXPECT_EQ(ReadU32(kObject + 208), c.destroy == DestroyRenderMesh31 ? 0u : 0x208u);
  }
}

TEST_F(RenderMeshLevelsTest, EachBodyReleasesUnderItsOwnLevelsTable) {
  PlantU32(kPoolFlag, 1);
  // Levels 3 and 7 are one class, the skinned mesh, with one table.
  constexpr uint32_t kSkinnedTable = 0x82010F7C;
  // One table is expected for each free. Level 31 frees nothing itself, so by its first free the
  // object already carries the skinned mesh's table.
  const std::pair<void (*)(uint32_t), std::vector<uint32_t>> cases[] = {
      {DestroyRenderMesh3, {kSkinnedTable, kSkinnedTable}},
      {DestroyRenderMesh7, {kSkinnedTable, kSkinnedTable, kSkinnedTable}},
      {DestroyRenderMesh31, {kSkinnedTable, kSkinnedTable, kSkinnedTable}},
  };
  for (const auto& [destroy, tables] : cases) {
    tables_.clear();
    PlantU32(kObject, 0);
    PlantU32(kObject + 84, 0x1084);
    PlantU32(kObject + 88, 0x1088);
    PlantU32(kObject + 152, 0x1152);
    destroy(kObject);
    EXPECT_EQ(tables_, tables);
  }
}

TEST_F(RenderMeshLevelsTest, NoPhaseIsRecordedSoEveryResourceAnswersOne) {
  EXPECT_EQ(GetResourcePhase(kObject), 1u);
  // Address 0 gets the same answer, so the call does not depend on a valid object.
  EXPECT_EQ(GetResourcePhase(0), 1u);
}

class ShadowInstanceTest : public render::resources::test::ShadowMapTest {};

TEST_F(ShadowInstanceTest, TheInstancePassesDriveTheRenderersShadowMap) {
  // Cull mode 2 differs from the 0 that the pass sets, which makes both the change and the
  // restoration visible.
  vdk::graphics::SetRenderState(device_, vdk::graphics::rs::kCullMode, 2);
  PlantU32(kShadowMapInstance, map_);
  BeginShadowDepthPassOnInstance();
  EXPECT_EQ(RenderState(vdk::graphics::rs::kCullMode), 0u);
  EndShadowDepthPassOnInstance();
  EXPECT_EQ(RenderState(vdk::graphics::rs::kCullMode), 2u);
}

TEST_F(ShadowInstanceTest, WithoutAShadowMapThePassesDoNothing) {
  vdk::graphics::SetRenderState(device_, vdk::graphics::rs::kCullMode, 2);
  PlantU32(kShadowMapInstance, 0);
  BeginShadowDepthPassOnInstance();
  EXPECT_EQ(RenderState(vdk::graphics::rs::kCullMode), 2u);
  // Ending is also harmless when the beginning found no map and saved nothing.
  EndShadowDepthPassOnInstance();
  EXPECT_EQ(RenderState(vdk::graphics::rs::kCullMode), 2u);
}

// A device's buffers (the shadow map fixture brings the graphics layer up).
class LevelOneBuffersTest : public render::resources::test::ShadowMapTest {};

TEST_F(LevelOneBuffersTest, BuffersLoseOneReferenceUnlessTheyComeFromTheRenderersPools) {
  Commit(kObject, 0x1000);
  for (const uint32_t pooled : {0u, 1u}) {
    SCOPED_TRACE(pooled);
    PlantU32(kPoolFlag, pooled);
    const uint32_t object = kObject;
    const uint32_t vertices = vdk::graphics::CreateVertexBuffer(64, 0, 0);
    // A vertex buffer stands in the index slot too; the test looks only at reference counts, not
    // at the buffer's type.
    const uint32_t indices = vdk::graphics::CreateVertexBuffer(32, 0, 0);
    ASSERT_NE(vertices, 0u);
    ASSERT_NE(indices, 0u);
    // With two references each, the buffers outlive the destructor in both rounds and can be asked
    // for their counts.
    vdk::graphics::AddRef(vertices);
    vdk::graphics::AddRef(indices);
    PlantU32(object + 20, vertices);
    PlantU32(object + 24, indices);
    DestroyRenderMesh1(object);
    EXPECT_EQ(ReadU32(object + 20), 0u);
    EXPECT_EQ(ReadU32(object + 24), 0u);
    EXPECT_EQ(ReadU32(object), 0x82010E60u);
    // Without the pools one of the two references is gone, with them both remain. Release returns
    // what is left after its own drop, hence left - 1 below.
    const uint32_t left = pooled != 0 ? 2u : 1u;
    EXPECT_EQ(vdk::graphics::Release(vertices), left - 1);
    EXPECT_EQ(vdk::graphics::Release(indices), left - 1);
    // In the pooled round one reference remains after the checks and is dropped here; in the other
    // round the count has already reached 0.
    if (pooled != 0) {
      vdk::graphics::Release(vertices);
      vdk::graphics::Release(indices);
    }
  }
}

}  // namespace
}  // namespace tavo::resource::mesh::test
