// The sphere mesh: vertices and faces at their documented places, the declaration elements, the
// recorded draw of subset 0, refused arguments, and the release of its buffers.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/sphere_mesh.h>

#include "graphics_fixture.h"

namespace {

namespace gfx = vdk::graphics;

constexpr uint32_t kInvalidCall = 0x80070057;

class SphereMeshTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kMeshOut = kOut + 0x40;
  static constexpr uint32_t kElements = kData;

  uint32_t Mesh(uint32_t device, float radius, uint32_t slices, uint32_t stacks) {
    EXPECT_EQ(gfx::CreateSphere(device, radius, slices, stacks, kMeshOut, 0), 0u);
    return ReadU32(kMeshOut);
  }
  // Vertex k: six floats 24 bytes apart in the vertex buffer's data (header +16).
  float VertexFloat(uint32_t mesh, uint32_t k, uint32_t field) {
    const uint32_t data = ReadU32(ReadU32(mesh + 8) + 16);
    return ReadFloat(data + 24 * k + 4 * field);
  }
  uint16_t Index(uint32_t mesh, uint32_t k) {
    return ReadU16(ReadU32(ReadU32(mesh + 12) + 16) + 2 * k);
  }
};

TEST_F(SphereMeshTest, VerticesFacesAndDeclaration) {
  const uint32_t device = CreateDevice();
  const uint32_t mesh = Mesh(device, 2.0f, 4, 2);
  ASSERT_NE(mesh, 0u);
  EXPECT_EQ(ReadU32(mesh), 1u);  // count
  EXPECT_EQ(ReadU32(mesh + 4), device);
  EXPECT_EQ(ReadU32(mesh + 16), 6u);  // two poles and one ring of four
  EXPECT_EQ(ReadU32(mesh + 20), 8u);  // four faces in each fan
  EXPECT_EQ(ReadU32(mesh + 24), 24u);
  // The top pole, position then normal.
  EXPECT_EQ(VertexFloat(mesh, 0, 2), 2.0f);
  EXPECT_EQ(VertexFloat(mesh, 0, 5), 1.0f);
  // Ring vertex 1 (the angle a quarter turn around z from +x): on +y at the equator.
  EXPECT_NEAR(VertexFloat(mesh, 2, 0), 0.0f, 1e-6f);
  EXPECT_EQ(VertexFloat(mesh, 2, 1), 2.0f);
  EXPECT_NEAR(VertexFloat(mesh, 2, 2), 0.0f, 1e-6f);
  EXPECT_EQ(VertexFloat(mesh, 2, 4), 1.0f);
  EXPECT_EQ(VertexFloat(mesh, 5, 2), -2.0f);  // the bottom pole
  // Top fan first (pole, next ring vertex, ring vertex), bottom fan last.
  EXPECT_EQ(Index(mesh, 0), 0u);
  EXPECT_EQ(Index(mesh, 1), 2u);
  EXPECT_EQ(Index(mesh, 2), 1u);
  EXPECT_EQ(Index(mesh, 9), 0u);
  EXPECT_EQ(Index(mesh, 10), 1u);  // the fan closes on ring vertex 0
  EXPECT_EQ(Index(mesh, 11), 4u);
  EXPECT_EQ(Index(mesh, 12), 5u);
  EXPECT_EQ(Index(mesh, 13), 1u);
  EXPECT_EQ(Index(mesh, 14), 2u);

  ASSERT_EQ(gfx::GetMeshDeclaration(mesh, kElements), 0u);
  // Position: stream 0, offset 0, three floats, usage 0; normal at 12, usage 3; the end marker.
  EXPECT_EQ(ReadU16(kElements + 0), 0u);
  EXPECT_EQ(ReadU16(kElements + 2), 0u);
  EXPECT_EQ(ReadU32(kElements + 4), 0x002A23B9u);
  EXPECT_EQ(ReadU8(kElements + 9), 0u);
  EXPECT_EQ(ReadU16(kElements + 14), 12u);
  EXPECT_EQ(ReadU32(kElements + 16), 0x002A23B9u);
  EXPECT_EQ(ReadU8(kElements + 21), 3u);
  EXPECT_EQ(ReadU16(kElements + 24), 0xFFu);
  EXPECT_EQ(ReadU32(kElements + 28), 0xFFFFFFFFu);
  // The elements make a declaration the device takes.
  const uint32_t declaration = gfx::CreateVertexDeclaration(kElements);
  EXPECT_NE(declaration, 0u);
  gfx::Release(declaration);
  EXPECT_EQ(gfx::ReleaseMesh(mesh), 0u);
}

TEST_F(SphereMeshTest, DrawsSubsetZeroAsAnIndexedTriangleList) {
  const uint32_t device = CreateDevice();
  const uint32_t mesh = Mesh(device, 1.0f, 10, 10);
  ASSERT_NE(mesh, 0u);
  EXPECT_EQ(ReadU32(mesh + 16), 92u);   // 2 + 9 x 10
  EXPECT_EQ(ReadU32(mesh + 20), 180u);  // 2 x 10 x 9
  ASSERT_EQ(gfx::DrawMeshSubset(mesh, 0), 0u);
  EXPECT_EQ(gfx::DrawMeshSubset(mesh, 1), kInvalidCall);
  const gfx::FrameLog* log = gfx::DeviceLog(device);
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(log->draws.size(), 1u);
  EXPECT_EQ(log->draws[0].kind, gfx::DrawKind::kIndexedVertices);
  EXPECT_EQ(log->draws[0].primitive, 4u);
  EXPECT_EQ(log->draws[0].count, 540u);
  EXPECT_EQ(log->draws[0].index_bytes, 1080u);
  EXPECT_EQ(gfx::AddRefMesh(mesh), 2u);
  EXPECT_EQ(gfx::ReleaseMesh(mesh), 1u);
  gfx::SetStreamSource(device, 0, 0, 0, 0, 0);
  gfx::SetIndices(device, 0);
  EXPECT_EQ(gfx::ReleaseMesh(mesh), 0u);
}

TEST_F(SphereMeshTest, RefusedArguments) {
  const struct {
    const char* name;
    float radius;
    uint32_t slices, stacks, adjacency;
  } cases[] = {
      {"zero radius", 0.0f, 10, 10, 0},         {"negative radius", -1.0f, 10, 10, 0},
      {"NaN radius", NAN, 10, 10, 0},           {"infinite radius", INFINITY, 10, 10, 0},
      {"two slices", 1.0f, 2, 10, 0},           {"one stack", 1.0f, 10, 1, 0},
      {"256 slices", 1.0f, 256, 10, 0},         {"256 stacks", 1.0f, 10, 256, 0},
      {"adjacency asked", 1.0f, 10, 10, kData},
  };
  for (const auto& c : cases) {
    PlantU32(kMeshOut, 0xDEADBEEF);
    EXPECT_EQ(gfx::CreateSphere(0, c.radius, c.slices, c.stacks, kMeshOut, c.adjacency),
              kInvalidCall)
        << c.name;
    EXPECT_EQ(ReadU32(kMeshOut), 0xDEADBEEFu) << c.name;
  }
  EXPECT_EQ(gfx::CreateSphere(0, 1.0f, 10, 10, 0, 0), kInvalidCall);
  // The largest sphere still indexes below 65536 vertices.
  const uint32_t mesh = Mesh(0, 1.0f, 255, 255);
  EXPECT_EQ(ReadU32(mesh + 16), 2u + 254u * 255u);
  EXPECT_EQ(gfx::ReleaseMesh(mesh), 0u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, 0u);
}

}  // namespace
