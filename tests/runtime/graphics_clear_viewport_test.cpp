// A clear's rectangles are cut to the viewport on all four sides: pixels right of and below the
// viewport keep their value even when a rectangle reaches past them.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>

#include "runtime/graphics_fixture.h"

namespace g = vdk::graphics;

namespace {

using ClearViewportTest = GraphicsTest;

TEST_F(ClearViewportTest, RectanglesStopAtEveryEdgeOfTheViewport) {
  const uint32_t device = CreateDevice();
  // A 64 x 32 linear ARGB texture receives the top-left corner of the back buffer.
  const uint32_t texture = PlantTexture(64, 32, kArgb8Linear, 64 * 32 * 4);
  const auto pixel = [&](uint32_t x, uint32_t y) {
    return ReadU32(TextureData(0) + y * 256 + 4 * x);
  };
  ASSERT_EQ(g::Clear(device, 0, 0, 1, 0xFF000000, 1.0f, 0, 0), 0u);
  PlantViewport(kData, 8, 4, 16, 8, 0.0f, 1.0f);  // x 8 .. 23, y 4 .. 11
  g::SetViewport(device, kData);
  const uint32_t rect = kData + 0x100;
  PlantU32(rect, 0);
  PlantU32(rect + 4, 0);
  PlantU32(rect + 8, 40);
  PlantU32(rect + 12, 20);
  ASSERT_EQ(g::Clear(device, 1, rect, 1, 0xFF00FF00, 1.0f, 0, 0), 0u);
  ASSERT_EQ(g::Resolve(device, 0, 0, texture, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  struct Case {
    uint32_t x, y, color;
  };
  const Case cases[] = {
      {8, 4, 0xFF00FF00},   {23, 11, 0xFF00FF00},                        // inside
      {24, 11, 0xFF000000}, {23, 12, 0xFF000000}, {30, 15, 0xFF000000},  // right, below
      {7, 4, 0xFF000000},   {8, 3, 0xFF000000},                          // left, above
  };
  for (const Case& c : cases)
    EXPECT_EQ(pixel(c.x, c.y), c.color) << c.x << "," << c.y;
}

}  // namespace
