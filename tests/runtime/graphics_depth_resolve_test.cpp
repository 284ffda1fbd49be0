// A resolve of the depth-stencil buffer into a texture of the 24-bit depth, 8-bit stencil format
// (the shadow map's depth texture): the texels take the depth in their top 24 bits and the
// stencil in the low 8, and the resolve is recorded.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/textures.h>

#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;

namespace {

using DepthResolveTest = GraphicsTest;

TEST_F(DepthResolveTest, TheDepthStencilBufferResolvesIntoADepthTexture) {
  const uint32_t device = CreateDevice();  // 1280 x 720 with its depth-stencil surface
  const uint32_t texture = g::CreateTexture(64, 32, 1, 1, 0, kD24S8, 0, 3);
  ASSERT_NE(texture, 0u);
  // Depth 0.5 (0x800000 of 0xFFFFFF, rounded) and stencil 3.
  ASSERT_EQ(g::Clear(device, 0, 0, 0x30, 0, 0.5f, 3, 0), 0u);
  g::DeviceLog(device)->Clear();
  // Resolve flags 4: the depth-stencil buffer; whole surface, level 0, nothing cleared.
  ASSERT_EQ(g::Resolve(device, 4, 0, texture, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  const uint32_t base = g::LevelAddress(texture, 0);
  const std::optional<g::TextureLayout> layout = g::LayoutOf(texture);
  ASSERT_TRUE(layout);
  for (const auto& [x, y] : {std::pair{0u, 0u}, {63u, 31u}})
    EXPECT_EQ(ReadU32(base + g::BlockOffset(*layout, 0, x, y)), 0x80000003u) << x << " " << y;
  ASSERT_EQ(g::DeviceLog(device)->resolves.size(), 1u);
  EXPECT_EQ(g::DeviceLog(device)->resolves[0].destination, texture);
  g::Release(texture);
}

}  // namespace
