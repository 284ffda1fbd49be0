// The GPU skinning pass through the graphics stand-in's recorder: the draw only for a mesh whose
// description, state and flag byte allow it, the transform's transpose in c0 to c3 and the bone
// palette unchanged in c4 to c99, the skin-pass flag, and the one screen quad that lowers it.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/states.h>

#include "resource/mesh/mesh_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kGameDeviceCell = 0x82B398B0;
constexpr uint32_t kSharedBlockCell = 0x82B39314;
constexpr uint32_t kSkinFlag = 0x82B399E0;
constexpr uint32_t kSharedBlock = 0x38010000;  // its matrix at +1056
constexpr uint32_t kMesh = 0x38020000;
constexpr uint32_t kBlock = 0x38030000;  // the palette at +880

class SkinningPass : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82009214, 720.0f);  // the quad's height and width
    PlantFloat(0x820091C8, 1280.0f);
    device_ = CreateDevice();
    PlantU32(kGameDeviceCell, device_);
    PlantU32(kSharedBlockCell, kSharedBlock);
    for (uint32_t k = 0; k < 16; ++k)
      PlantFloat(kSharedBlock + 1056 + 4 * k, 1.0f + k);
    for (uint32_t k = 0; k < 384; ++k)
      PlantFloat(kBlock + 880 + 4 * k, 0.5f * k);
    vertices_ = g::CreateVertexBuffer(72 * 3, 0, 0);
    indices_ = g::CreateIndexBuffer(6 * 2, 0, g::index_format::k16Bit, 0);
    PlantU32(kMesh + 20, vertices_);
    PlantU32(kMesh + 24, indices_);
    PlantU32(kMesh + 32, 0x5);  // described: mesh, GPU skinning
    PlantU32(kMesh + 36, 0x5);  // state: buffers, GPU skinning ready
    PlantU32(kMesh + 52, 2);    // triangles
    PlantU32(kMesh + 56, 72);   // stride
    PlantU8(kMesh + 140, 0x80);
    PlantU8(kSkinFlag, 0);
  }
  void TearDown() override {
    g::Release(vertices_);
    g::Release(indices_);
    PlantU32(kGameDeviceCell, 0);
    GraphicsTest::TearDown();
  }
  void Draw() {
    DrawGpuSkinnedMesh(vdk::GuestPtr<SkinnedMesh>(kMesh), 0,
                       vdk::GuestPtr<InstanceConstantBlock>(kBlock));
  }
  const std::vector<g::RecordedDraw>& Draws() { return g::DeviceLog(device_)->draws; }
  float VertexConstant(uint32_t reg, uint32_t k) {
    return ReadFloat(device_ + graphics_record::kVertexConstants + 16 * reg + 4 * k);
  }
  uint32_t device_ = 0, vertices_ = 0, indices_ = 0;
};

TEST_F(SkinningPass, DrawsTheMeshWithTheTransposedTransformAndThePalette) {
  Draw();
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].kind, g::DrawKind::kIndexedVertices);
  EXPECT_EQ(Draws()[0].primitive, g::primitive::kTriangleList);
  EXPECT_EQ(Draws()[0].count, 6u);
  EXPECT_EQ(ReadU8(kSkinFlag), 1u);
  // c0 row k = column k of the matrix: c0.y is element [1][0] = 5.
  EXPECT_EQ(VertexConstant(0, 1), 5.0f);
  EXPECT_EQ(VertexConstant(3, 0), 4.0f);
  // The shared block keeps its matrix.
  EXPECT_EQ(ReadFloat(kSharedBlock + 1056 + 4), 2.0f);
  // The palette unchanged: c4 + 32 c + b.
  EXPECT_EQ(VertexConstant(4, 0), 0.0f);
  EXPECT_EQ(VertexConstant(4 + 32 + 5, 2), 0.5f * (4 * (32 + 5) + 2));
  EXPECT_EQ(VertexConstant(99, 3), 0.5f * 383);
}

TEST_F(SkinningPass, DrawsNothingWithoutItsDescriptionStateOrFlag) {
  const struct {
    const char* name;
    uint32_t offset;
    uint32_t value;
    bool byte;
  } cases[] = {{"no GPU description", 32, 0x1, false},
               {"GPU state not ready", 36, 0x1, false},
               {"flag byte bit 7 clear", 140, 0x7F, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t kept = c.byte ? ReadU8(kMesh + c.offset) : ReadU32(kMesh + c.offset);
    if (c.byte)
      PlantU8(kMesh + c.offset, static_cast<uint8_t>(c.value));
    else
      PlantU32(kMesh + c.offset, c.value);
    Draw();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(ReadU8(kSkinFlag), 0u);
    if (c.byte)
      PlantU8(kMesh + c.offset, static_cast<uint8_t>(kept));
    else
      PlantU32(kMesh + c.offset, kept);
  }
}

TEST_F(SkinningPass, OneQuadPerRaisedFlag) {
  DrawSkinPassScreenQuad();
  EXPECT_TRUE(Draws().empty());
  Draw();
  DrawSkinPassScreenQuad();
  DrawSkinPassScreenQuad();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[1].kind, g::DrawKind::kVerticesFromMemory);
  EXPECT_EQ(Draws()[1].primitive, g::primitive::kTriangleStrip);
  EXPECT_EQ(Draws()[1].count, 4u);
  EXPECT_EQ(ReadU8(kSkinFlag), 0u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDepthEnable), 0u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kDestinationBlend), 4u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kStencilFunction), g::cmp::kLess);
}

TEST_F(SkinningPass, ScreenVertexStoresItsFiveValues) {
  SetScreenVertex(vdk::GuestPtr<SkinQuadVertex>(kBlock), 1.0f, 2.0f, 3.0f, 4.0f, 0x64969696);
  EXPECT_EQ(ReadFloat(kBlock), 1.0f);
  EXPECT_EQ(ReadFloat(kBlock + 12), 4.0f);
  EXPECT_EQ(ReadU32(kBlock + 16), 0x64969696u);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
