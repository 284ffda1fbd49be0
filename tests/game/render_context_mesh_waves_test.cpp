// Mesh-instance submission: the scene's wave flag and bit 31 of the draw flags decide whether the
// instance's static part vertices are moved by the wave before its parts are handled.
#include <cstdint>

#include "game/render_resources_part_geometry_fixture.h"
#include "render/context/context_api.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/part_geometry_api.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

// Every wave table entry is 0.5 and the first amplitude 1: a moved vertex is 0.5 further on x.
constexpr uint32_t kWaveTable = 0x82C3EC60, kAmplitude = 0x82C3EEA0, kOne = 0x82005388;
constexpr uint32_t kContextPointer = 0x82C42194, kContext = 0x39000000;
constexpr uint32_t kSceneTransform = 0x82C44A70, kSceneFlagB = 0x82C3EE8D;
constexpr uint32_t kOpaqueAlpha = 0x82009C4C;
constexpr uint32_t kScene = kBase + 0x3000, kView = kBase + 0x3100;

class MeshWavesTest : public PartGeometryTest {
 protected:
  void SetUp() override {
    PartGeometryTest::SetUp();
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    for (uint32_t i = 0; i < 64; ++i) PlantFloat(kWaveTable + 4 * i, 0.5f);
    PlantPoint(kAmplitude, 1.0f, 2.0f, 4.0f);
    PlantFloat(kOne, 1.0f);
    ASSERT_EQ(kBuildPartGeometry(kMesh, 0, 0, 1, kState), 1u);
    const uint32_t buffer = ReadU32(ReadU32(kPart + 44) + 12);
    vertices_ = g::LockVertexBuffer(buffer, 0, 0, 0);
    g::UnlockVertexBuffer(buffer);
    PlantU32(kSceneTransform, kScene);
    PlantU32(kScene, 1);
    for (uint32_t i = 0; i < 116; i += 4) PlantU32(kView + i, 0);
    // The part has its own shaders and is deferred (render alpha 0): it is only queued.
    PlantFloat(kOpaqueAlpha, 0.99f);
    PlantFloat(kContext + 0x5A6CC, 0.0f);
    RegisterDouble(context::kQueueDrawItem, [](uint32_t, uint32_t) {});
    RegisterDouble(geometry::kUpdateMaterialAnimation, [](uint32_t) {});
  }
  uint32_t vertices_ = 0;
};

TEST_F(MeshWavesTest, TheWaveFlagAndDrawFlagBit31SelectTheWave) {
  struct Case {
    uint8_t mode;
    uint32_t draw_flags;
    bool moved;
  };
  const Case cases[] = {
      {0, 0, false},          {0, 0x80000000, false}, {1, 0, true},
      {1, 0x80000000, false}, {2, 0, false},          {2, 0x80000000, true},
      {3, 0, true},           {3, 0x80000000, true},  {4, 0x80000000, false},
      {0xFF, 0, false},
  };
  const float x = ReadFloat(vertices_);
  for (const Case& c : cases) {
    PlantFloat(vertices_, x);
    PlantU8(kSceneFlagB, c.mode);
    context::kDrawMeshInstance(kView, kMesh, c.draw_flags);
    EXPECT_EQ(ReadFloat(vertices_), c.moved ? x + 0.5f : x)
        << int{c.mode} << " " << std::hex << c.draw_flags;
  }
}

}  // namespace
}  // namespace tavo::render::resources::test
