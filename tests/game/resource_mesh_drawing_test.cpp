// A mesh and a morph mesh drawn through the graphics recorder: the instance constants in their
// registers, the textures (set only where the sampler cache differs), the buffers, the shader
// pair, the stencil writing 2 and switched off after; the morph draw's target streams, the
// default stream on the streams no active target uses, and the fields and streams put back.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "resource/mesh/mesh_api.h"
#include "resource_mesh_drawing_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

namespace g = vdk::graphics;
using render::resources::RenderMeshLevel;

// Byte offsets into the 324-byte object that NewMesh allocates. The four texture words at +4 to
// +16 end right before kVertexBuffer, and the target list at +208 has room for twenty words, which
// end at +288, below kMask.
constexpr uint32_t kTextures = 4, kVertexBuffer = 20, kIndexBuffer = 24, kDescribed = 32;
constexpr uint32_t kState = 36, kVertexCount = 48, kFaceCount = 52, kStride = 56;
constexpr uint32_t kVertexShader = 64, kPixelShader = 68;
constexpr uint32_t kOwnShaders = 188, kDeclaration = 204;
constexpr uint32_t kTargets = 208, kMask = 292, kTargetCount = 296, kTargetStride = 300;
constexpr uint32_t kMorphShaders = 308;

class DrawingTest : public MeshDrawingTest {
 protected:
  // A mesh of two triangles over four 16-byte vertices, parameters applied and buffers built.
  uint32_t ReadyMesh(RenderMeshLevel level) {
    const uint32_t mesh = NewMesh(level);
    // The sizes follow from the counts planted below: 4 vertices of 16 bytes make 64, and 2
    // triangles of three 16-bit indices make 12. Change them together.
    const uint32_t vertices = g::CreateVertexBuffer(64, 0, 0);
    const uint32_t indices = g::CreateIndexBuffer(12, 0, 1, 0);
    PlantU32(mesh + kVertexBuffer, vertices);
    PlantU32(mesh + kIndexBuffer, indices);
    PlantU32(mesh + kVertexCount, 4);
    PlantU32(mesh + kFaceCount, 2);
    PlantU32(mesh + kStride, 16);
    PlantU32(mesh + kVertexShader, 0x5F000010);
    PlantU32(mesh + kPixelShader, 0x5F000020);
    // Both words must be set for DrawMesh to draw; MeshWithoutParametersOrBuffersDrawsNothing
    // clears them in turn.
    PlantU32(mesh + kDescribed, 1);
    PlantU32(mesh + kState, 1);
    for (uint32_t s = 0; s < 4; ++s) PlantU32(mesh + kTextures + 4 * s, 0);
    return mesh;
  }
  // An instance block whose register r holds (r, r + 0.25, r + 0.5, r + 0.75) at its place.
  uint32_t Block() {
    const uint32_t block = NewBlock(2432);
    // Each float is its own byte offset divided by 64, so a value found in a register tells which
    // block bytes it came from: offset 736 holds 11.5. Multiples of 1/64 in this range are exact
    // in a float, which lets the tests compare with EXPECT_EQ.
    for (uint32_t offset = 0; offset < 2432; offset += 4) PlantFloat(block + offset, offset / 64.0f);
    return block;
  }
  const g::FrameLog& Log() { return *g::DeviceLog(device_); }
  // Reads component k of a vertex constant straight from the device's memory, at 16 bytes a
  // register and 4 bytes a component.
  float Constant(uint32_t reg, uint32_t k) {
    return ReadFloat(device_ + graphics_record::kVertexConstants + 16 * reg + 4 * k);
  }
};

TEST_F(DrawingTest, MeshDrawsItsTrianglesWithItsStateAndStencil) {
  const uint32_t mesh = ReadyMesh(RenderMeshLevel::k1);
  const uint32_t texture = PlantTexture(4, 4, kArgb8Linear, 64);
  // Texture slot 1, so the texture is expected on stage 1 and in the second 36-byte block of the
  // stage cache.
  PlantU32(mesh + kTextures + 4, texture);
  const uint32_t block = Block();
  DrawMesh(mesh, block);
  ASSERT_EQ(Log().draws.size(), 1u);
  const g::RecordedDraw& draw = Log().draws[0];
  EXPECT_EQ(draw.kind, g::DrawKind::kIndexedVertices);
  EXPECT_EQ(draw.primitive, g::primitive::kTriangleList);
  // Two faces of three indices each.
  EXPECT_EQ(draw.count, 6u);
  EXPECT_EQ(draw.start, 0u);
  // The log's base state still shows the stencil enabled, as it was for the draw, while
  // GetRenderState below reads the device after DrawMesh has returned.
  const g::BoundState& state = Log().base_state;
  EXPECT_EQ(state.vertex_shader, 0x5F000010u);
  EXPECT_EQ(state.pixel_shader, 0x5F000020u);
  EXPECT_EQ(state.streams[0], (g::StreamBinding{ReadU32(mesh + kVertexBuffer), 0, 16}));
  EXPECT_EQ(state.indices, ReadU32(mesh + kIndexBuffer));
  EXPECT_EQ(state.textures[1], texture);
  // The g::rs names are byte offsets, and the recorded states are an array of words, hence the
  // division by 4.
  EXPECT_EQ(state.render_states[g::rs::kStencilEnable / 4], 1u);
  EXPECT_EQ(state.render_states[g::rs::kStencilFunction / 4], g::cmp::kAlways);
  EXPECT_EQ(state.render_states[g::rs::kStencilDepthFail / 4], 0u);
  EXPECT_EQ(state.render_states[g::rs::kStencilPass / 4], 2u);
  EXPECT_EQ(state.render_states[g::rs::kStencilReference / 4], 2u);
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kStencilEnable), 0u);
  // Only the enable is switched off afterwards; the reference value stays at 2.
  EXPECT_EQ(g::GetRenderState(device_, g::rs::kStencilReference), 2u);
  EXPECT_EQ(ReadU32(kVertexShaderCache), 0x5F000010u);
  EXPECT_EQ(ReadU32(kPixelShaderCache), 0x5F000020u);
  EXPECT_EQ(ReadU32(kStageCache + 36 + 32), texture);
  // c0..c3 from block +32, c6.. from +880, c102.. from +96, c137 +736, c142 +816, c146 +656.
  const uint32_t ranges[][3] = {{0, 32, 4}, {6, 880, 96}, {102, 96, 35},
                                {137, 736, 5}, {142, 816, 4}, {146, 656, 4}};
  for (const auto& r : ranges)
    for (uint32_t i = 0; i < r[2]; ++i)
      for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(Constant(r[0] + i, k), (r[1] + 16 * i + 4 * k) / 64.0f) << r[0] + i;
}

TEST_F(DrawingTest, MeshWithoutParametersOrBuffersDrawsNothing) {
  // Bit 0 goes to kDescribed and bit 1 to kState, so the passes cover neither, only the first and
  // only the second. The buffers and shaders are in place each time, leaving these words as the
  // sole reason not to draw.
  for (const uint32_t flags : {0u, 1u, 2u}) {
    const uint32_t mesh = ReadyMesh(RenderMeshLevel::k1);
    PlantU32(mesh + kDescribed, flags & 1);
    PlantU32(mesh + kState, flags >> 1);
    DrawMesh(mesh, Block());
  }
  EXPECT_TRUE(Log().draws.empty());
  // The shader cache is still 0, so the refused draws did not get as far as setting a shader.
  EXPECT_EQ(ReadU32(kVertexShaderCache), 0u);
}

TEST_F(DrawingTest, TextureSlotsByCount) {
  const uint32_t textures = NewBlock(16);
  for (uint32_t s = 0; s < 4; ++s) PlantU32(textures + 4 * s, 0x100 + s);
  // A count of 0 writes nothing, 5 exceeds the four slots and is ignored whole rather than cut to
  // 4, and 2 replaces slots 0 and 1 only. The 7 planted beforehand marks an untouched slot.
  for (const uint32_t count : {0u, 5u, 2u}) {
    const uint32_t mesh = NewMesh(RenderMeshLevel::k1);
    for (uint32_t s = 0; s < 4; ++s) PlantU32(mesh + kTextures + 4 * s, 7);
    SetMeshTextures(mesh, textures, count);
    for (uint32_t s = 0; s < 4; ++s)
      EXPECT_EQ(ReadU32(mesh + kTextures + 4 * s), s < count && count <= 4 ? 0x100 + s : 7u);
  }
}

TEST_F(DrawingTest, MorphMeshBindsActiveTargetsAndTheDefaultStream) {
  const uint32_t mesh = ReadyMesh(RenderMeshLevel::k31);
  PlantU32(mesh + kDescribed, 1 | 8);
  // Three different shader pairs are planted, so the values in the recorded state show that the
  // draw used the one at kMorphShaders.
  PlantU32(mesh + kOwnShaders, 0x5F000030);
  PlantU32(mesh + kOwnShaders + 4, 0x5F000040);
  PlantU32(mesh + kDeclaration, 0);
  PlantU32(mesh + kMorphShaders, 0x5F000050);
  PlantU32(mesh + kMorphShaders + 4, 0x5F000060);
  PlantU32(mesh + kTargetCount, 4);
  PlantU32(mesh + kTargetStride, 12);
  for (uint32_t i = 0; i < 4; ++i) PlantU32(mesh + kTargets + 4 * i, g::CreateVertexBuffer(48, 0, 0));
  // Bits 1 and 3 select targets 1 and 3. They are packed into streams 1 and 2 without gaps, and
  // the default stream fills 3 to 5 because the stream count is 5; stream 6 stays empty.
  PlantU32(mesh + kMask, 0b1010);
  const uint32_t default_stream = g::CreateVertexBuffer(48, 0, 0);
  PlantU32(kDefaultStream, default_stream);
  PlantU32(kStreamCountCell, 5);
  DrawMorphMesh(mesh, Block(), 0);
  ASSERT_EQ(Log().draws.size(), 1u);
  const g::BoundState& state = Log().base_state;
  EXPECT_EQ(state.vertex_shader, 0x5F000050u);
  EXPECT_EQ(state.pixel_shader, 0x5F000060u);
  EXPECT_EQ(state.streams[1], (g::StreamBinding{ReadU32(mesh + kTargets + 4), 0, 12}));
  EXPECT_EQ(state.streams[2], (g::StreamBinding{ReadU32(mesh + kTargets + 12), 0, 12}));
  // The default stream is bound with the targets' stride of 12, not the mesh's 16.
  for (uint32_t s = 3; s <= 5; ++s)
    EXPECT_EQ(state.streams[s], (g::StreamBinding{default_stream, 0, 12})) << s;
  EXPECT_EQ(state.streams[6].buffer, 0u);
  // Afterwards: streams 1 to 5 unbound, the shader fields as before.
  const g::BoundState& after = *g::DeviceBoundState(device_);
  for (uint32_t s = 1; s <= 5; ++s) EXPECT_EQ(after.streams[s].buffer, 0u) << s;
  EXPECT_EQ(ReadU32(mesh + kOwnShaders), 0x5F000030u);
  EXPECT_EQ(ReadU32(mesh + kOwnShaders + 4), 0x5F000040u);
  EXPECT_EQ(ReadU32(mesh + kVertexShader), 0x5F000010u);
}

TEST_F(DrawingTest, NoStreamsBeyondTheCountOrTheDevice) {
  const uint32_t mesh = NewMesh(RenderMeshLevel::k31);
  // With every mask bit set too, only the limits inside BindMorphStreams can end the walk.
  PlantU32(mesh + kTargetCount, 0xFFFFFFFF);  // far past the twenty slots
  PlantU32(mesh + kMask, 0xFFFFFFFF);
  PlantU32(mesh + kTargetStride, 12);
  // Made-up buffer values are enough here, as the streams are bound and compared but nothing is
  // drawn.
  for (uint32_t i = 0; i < 20; ++i) PlantU32(mesh + kTargets + 4 * i, 0x1000 + i);
  PlantU32(kStreamCountCell, 0);  // no default streams: the targets still start at stream 1
  BindMorphStreams(mesh, mesh + kTargets);
  const g::BoundState& state = *g::DeviceBoundState(device_);
  // No target is skipped, so stream s carries target s - 1: stream 1 holds 0x1000.
  for (uint32_t s = 1; s < g::kStreamCount; ++s) EXPECT_EQ(state.streams[s].buffer, 0x1000 + s - 1);
  PlantU32(kStreamCountCell, 0xFFFFFFFF);
  // A target list of 0 leaves no buffer on stream 1 and up, and the huge stream count must not
  // carry the loop past the device's last stream.
  BindMorphStreams(mesh, 0);
  for (uint32_t s = 1; s < g::kStreamCount; ++s) EXPECT_EQ(state.streams[s].buffer, 0u);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
