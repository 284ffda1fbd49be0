// The debug line and sphere through the graphics stand-in: the matrix in vertex constants 0 to 3
// (the line's transposed in place), the shaders bound and recorded in the state cache, the draws.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/sphere_mesh.h>

#include "render/core/core_api.h"
#include "render/core/services/services_records.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::core {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kMatrix = 0x38003000;  // in the fixture's scratch memory
constexpr uint32_t kPointA = kMatrix + 0x100, kPointB = kMatrix + 0x110;
constexpr uint32_t kCache = kMatrix + 0x200;  // the render-state cache's words
constexpr uint32_t kVertexShader = 0x5A000010, kPixelShader = 0x5A000020;

// The fixture provides a recording device, a matrix, two line end points and a private state
// cache. Tests pass these through Bindings() to the With variants, or plant the renderer's own
// words and call the plain entry points, then compare the device log with guest memory.
class DebugDrawTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    PlantFloat(0x82005388, 1.0f);  // the maximum depth, the sphere's radius
    // The sphere's mesh and declaration live in fixed guest words that outlast a draw. Zero means
    // not made yet, so each test starts without a sphere.
    kDebugSphereWords->mesh = 0;
    kDebugSphereWords->declaration = 0;
    device_ = CreateDevice();
    EXPECT_EQ(g::GetBackBuffer(device_, 0, 0, kOut), 0u);
    back_buffer_ = ReadU32(kOut);
    // A declaration for the line: the stand-in's own position-and-normal layout.
    EXPECT_EQ(g::CreateSphere(device_, 1.0f, 3, 2, kOut + 8, 0), 0u);
    // The sphere made above serves only as a source of vertex elements: they are written to kData
    // and turned into the declaration that the line draws use.
    EXPECT_EQ(g::GetMeshDeclaration(ReadU32(kOut + 8), kData), 0u);
    declaration_ = g::CreateVertexDeclaration(kData);
    // The values 1 to 16 are all different, so the matrix differs from its transpose. An identity
    // matrix could not tell the two apart.
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(kMatrix + 4 * i, static_cast<float>(i + 1));
    PlantFloat(kPointA, 1.5f);
    PlantFloat(kPointA + 4, -2.0f);
    PlantFloat(kPointA + 8, 3.0f);
    PlantFloat(kPointB, 4.0f);
    PlantFloat(kPointB + 4, 5.5f);
    PlantFloat(kPointB + 8, -6.0f);
    // Fills 20 words with a marker, so that writes outside the three expected cache words can be
    // noticed.
    for (uint32_t i = 0; i < 80; i += 4)
      PlantU32(kCache + i, 0xEEEEEEEE);
  }

  DebugDrawBindings Bindings() const {
    return {device_, kCache, kVertexShader, declaration_, kPixelShader, back_buffer_};
  }

  // Vertex constants 0 to 3 as the last draw saw them (the first draw's values, then the runs
  // later draws changed), row by row.
  std::vector<float> DrawnMatrix() const {
    const g::FrameLog& log = *g::DeviceLog(device_);
    g::ConstantBits bits = log.base_constants[0];
    // Uploads are applied in log order, so a later one replaces earlier values of the same
    // register.
    for (const g::ConstantUpload& u : log.uploads) {
      if (u.bank != g::ShaderBank::kVertex) continue;
      // An upload covers count registers from first on, with its words packed four to a register
      // from index bits. With first 2 and count 1, the four words at bits become row 2.
      for (uint32_t r = 0; r < u.count; ++r)
        for (uint32_t c = 0; c < 4; ++c)
          bits[u.first + r][c] = log.constant_bits[u.bits + 4 * r + c];
    }
    std::vector<float> m;
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c)
        m.push_back(std::bit_cast<float>(bits[r][c]));
    return m;
  }

  std::vector<float> MatrixNow() const {
    std::vector<float> m;
    for (uint32_t i = 0; i < 16; ++i)
      m.push_back(ReadFloat(kMatrix + 4 * i));
    return m;
  }

  // Moves element (r, c) to (c, r): the 2 at index 1 (row 0, column 1) lands at index 4. It works
  // on a copy, so the expected value does not depend on the code under test.
  static std::vector<float> Transposed(const std::vector<float>& m) {
    std::vector<float> t(16);
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c)
        t[4 * c + r] = m[4 * r + c];
    return t;
  }

  // The cache must name what was bound: vertex shader at +64, pixel shader at +68, declaration at
  // +72. The declaration is a parameter because the sphere uses its own instead of the one in the
  // bindings.
  void ExpectCachedShaders(uint32_t declaration) const {
    EXPECT_EQ(ReadU32(kCache + 64), kVertexShader);
    EXPECT_EQ(ReadU32(kCache + 68), kPixelShader);
    EXPECT_EQ(ReadU32(kCache + 72), declaration);
    EXPECT_EQ(ReadU32(kCache + 60), 0xEEEEEEEEu);  // the neighbours untouched
    EXPECT_EQ(ReadU32(kCache + 76), 0xEEEEEEEEu);
  }

  uint32_t device_ = 0, back_buffer_ = 0, declaration_ = 0;
};

TEST_F(DebugDrawTest, LineTransposesTheMatrixInPlaceAndDrawsTwoVertices) {
  // Saved before the call, because drawing a line changes the matrix in guest memory.
  const std::vector<float> original = MatrixNow();
  DrawDebugLineWith(Bindings(), kMatrix, kPointA, kPointB);
  EXPECT_EQ(MatrixNow(), Transposed(original)) << "the caller's matrix is transposed";
  EXPECT_EQ(DrawnMatrix(), Transposed(original));
  ExpectCachedShaders(declaration_);

  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.draws.size(), 1u);
  const g::RecordedDraw& draw = log.draws[0];
  EXPECT_EQ(draw.kind, g::DrawKind::kVerticesFromMemory);
  EXPECT_EQ(draw.primitive, 2u);  // line list
  EXPECT_EQ(draw.count, 2u);
  EXPECT_EQ(draw.vertex_bytes, 48u);  // two vertices of 24 bytes
  EXPECT_EQ(log.base_state.vertex_shader, kVertexShader);
  EXPECT_EQ(log.base_state.pixel_shader, kPixelShader);
  EXPECT_EQ(log.base_state.declaration, declaration_);

  // Drawn again with the same matrix: it is used transposed back.
  DrawDebugLineWith(Bindings(), kMatrix, kPointA, kPointB);
  // The second call transposes the already transposed matrix, so the 2 goes from index 4 back to
  // index 1. Whether a line is drawn with the matrix or its transpose therefore depends on how
  // often that memory was used before.
  EXPECT_EQ(MatrixNow(), original);
  EXPECT_EQ(DrawnMatrix(), original);
  EXPECT_EQ(g::DeviceLog(device_)->draws.size(), 2u);
}

TEST_F(DebugDrawTest, SphereIsMadeOnceAndDrawnWithTheMatrixAsItIs) {
  const std::vector<float> original = MatrixNow();
  DrawDebugSphereWith(Bindings(), kMatrix);
  const uint32_t mesh = kDebugSphereWords->mesh;
  const uint32_t declaration = kDebugSphereWords->declaration;
  // SetUp cleared these words, so non-zero values show that this first draw created both objects.
  ASSERT_NE(mesh, 0u);
  EXPECT_NE(declaration, 0u);
  EXPECT_EQ(MatrixNow(), original);
  // Unlike the line, the sphere uploads the matrix in the order it has in memory.
  EXPECT_EQ(DrawnMatrix(), original);
  ExpectCachedShaders(declaration);

  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.draws.size(), 1u);
  EXPECT_EQ(log.draws[0].kind, g::DrawKind::kIndexedVertices);
  EXPECT_EQ(log.draws[0].primitive, 4u);              // triangle list
  // With 10 slices and 10 stacks this is 2 x 10 x 9 = 180 triangles, or 540 indices.
  EXPECT_EQ(log.draws[0].count, 3u * 2u * 10u * 9u);  // 2 slices (stacks - 1) faces
  // The sphere draw also binds the render target given in the bindings.
  EXPECT_EQ(log.base_state.render_targets[0], back_buffer_);
  EXPECT_EQ(log.base_state.declaration, declaration);

  DrawDebugSphereWith(Bindings(), kMatrix);
  EXPECT_EQ(static_cast<uint32_t>(kDebugSphereWords->mesh), mesh) << "made once";
  EXPECT_EQ(static_cast<uint32_t>(kDebugSphereWords->declaration), declaration);
  EXPECT_EQ(g::DeviceLog(device_)->draws.size(), 2u);
}

// The plain entry points take their bindings from the renderer's words, which this test leaves
// unplanted; the fixture's device alone is not enough. The matrix must stay as it was too, so the
// line has to give up before its in-place transpose.
TEST_F(DebugDrawTest, WithoutTheRenderersBindingsNothingIsDrawnOrChanged) {
  const std::vector<float> original = MatrixNow();
  DrawDebugLine(kMatrix, kPointA, kPointB);
  DrawDebugSphere(kMatrix);
  EXPECT_EQ(MatrixNow(), original);
  EXPECT_EQ(static_cast<uint32_t>(kDebugSphereWords->mesh), 0u);
  EXPECT_TRUE(g::DeviceLog(device_)->draws.empty());
}

// Plants the renderer's words at their fixed addresses, checks that each binding is read from the
// right one, then draws a line through the plain entry point to show that those bindings are used.
TEST_F(DebugDrawTest, TheRenderersBindingsAreTheDeviceTheCacheTheShadersAndTheFrameTarget) {
  constexpr uint32_t kDeviceCell = 0x829A45D0, kStateCache = 0x82AABCD8;
  constexpr uint32_t kShaderBlocks = 0x829A3ED0;        // vertex shaders, pixel shaders, declarations
  constexpr uint32_t kFrameTarget = 0x82B82040 + 8;     // the device's back buffer
  for (uint32_t i = 0; i < 80; i += 4)
    PlantU32(kStateCache + i, 0xEEEEEEEE);
  PlantU32(kShaderBlocks + 4, kVertexShader);             // block A word +4
  PlantU32(kShaderBlocks + 512 + 224, kPixelShader);      // block B word +224
  PlantU32(kShaderBlocks + 1024 + 4, declaration_);       // block C word +4
  // A decoy at the offset that holds the vertex shader in block A. Reading the pixel shader from
  // +4 instead of +224 would return this value.
  PlantU32(kShaderBlocks + 512 + 4, 0x5A0000F0);          // other slots are not the debug ones
  PlantU32(kFrameTarget, back_buffer_);
  PlantU32(kDeviceCell, device_);
  const DebugDrawBindings b = CurrentDebugDrawBindings();
  EXPECT_EQ(b.device, device_);
  EXPECT_EQ(b.state_cache, kStateCache);
  EXPECT_EQ(b.vertex_shader, kVertexShader);
  EXPECT_EQ(b.pixel_shader, kPixelShader);
  EXPECT_EQ(b.declaration, declaration_);
  EXPECT_EQ(b.render_target, back_buffer_);

  const std::vector<float> original = MatrixNow();
  DrawDebugLine(kMatrix, kPointA, kPointB);
  // Same result as with explicit bindings: the line's matrix arrives transposed.
  EXPECT_EQ(DrawnMatrix(), Transposed(original));
  EXPECT_EQ(ReadU32(kStateCache + 64), kVertexShader);
  EXPECT_EQ(ReadU32(kStateCache + 68), kPixelShader);
  EXPECT_EQ(ReadU32(kStateCache + 72), declaration_);
  const g::FrameLog& log = *g::DeviceLog(device_);
  ASSERT_EQ(log.draws.size(), 1u);
  EXPECT_EQ(log.draws[0].kind, g::DrawKind::kVerticesFromMemory);
  EXPECT_EQ(log.draws[0].count, 2u);
  EXPECT_EQ(log.base_state.vertex_shader, kVertexShader);
  EXPECT_EQ(log.base_state.pixel_shader, kPixelShader);
  EXPECT_EQ(log.base_state.declaration, declaration_);
  // Empties the renderer's device cell, so that it does not go on naming this test's device.
  PlantU32(kDeviceCell, 0);
}

}  // namespace
}  // namespace tavo::render::core
