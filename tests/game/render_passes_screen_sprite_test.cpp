// The screen sprite: the layout rectangle mapped through the metrics (scale, size and origin, the
// aspect on y) into 0..1, v flipped, the prepared colour word on every corner, the material and
// flag words it leaves, the ring's single-quad rule, and nothing for a null material or metrics
// without size.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

using tavo::render::passes::kDrawScreenSprite;

class ScreenSpriteTest : public tavo::test::ScreenDrawFixture {
 protected:
  void Draw(float left, float top, float right, float bottom) {
    kDrawScreenSprite(kMetrics, left, top, right, bottom, 0.125f, 0.875f, 0.25f, 1.0f, kMaterial);
  }
};

TEST_F(ScreenSpriteTest, TheRectangleIsMappedThroughTheMetrics) {
  struct Case {
    const char* what;
    uint32_t w, h;
    int32_t ox, oy;
    float scale, aspect;
    float x0, x1, y0, y1;
  };
  // left = scale * l * w + ox, top = (scale * t * h + oy) * (w / h * aspect), then / w and / h.
  const Case cases[] = {
      {"unit scales", 512, 512, 0, 0, 1.0f, 1.0f, 0.25f, 0.75f, 0.5f, 1.0f},
      {"scaled, moved and with the aspect", 512, 256, 64, -32, 0.5f, 0.25f, 0.25f, 0.5f, 0.0625f,
       0.1875f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantMetrics(c.w, c.h, c.ox, c.oy);
    PlantFloat(0x820092EC, c.scale);
    PlantFloat(0x82010A78, c.aspect);
    PlantU32(kRingCount, 0);
    PlantU32(kRingIndex, 0);
    Draw(0.25f, 0.5f, 0.75f, 1.0f);
    const float xs[4] = {c.x0, c.x1, c.x1, c.x0};
    const float ys[4] = {c.y0, c.y0, c.y1, c.y1};
    // u as given at the left and right edges; v = 1 - v: 0.75 on top, 0 at the bottom.
    const float us[4] = {0.125f, 0.875f, 0.875f, 0.125f};
    const float vs[4] = {0.75f, 0.75f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(RingFloat(0, i, 0), xs[i]);
      EXPECT_EQ(RingFloat(0, i, 4), ys[i]);
      EXPECT_EQ(RingFloat(0, i, 20), us[i]);
      EXPECT_EQ(RingFloat(0, i, 24), vs[i]);
      EXPECT_EQ(RingColour(0, i), kPreparedColour);
    }
    EXPECT_EQ(ReadU32(kRingCount), 4u);
    ASSERT_FALSE(Draws().empty());
    EXPECT_EQ(Draws().back().kind, vdk::graphics::DrawKind::kIndexedVertices);
    EXPECT_EQ(Draws().back().primitive, 4u);
    EXPECT_EQ(Draws().back().base_vertex, 0);
    EXPECT_EQ(Draws().back().count, 6u);
  }
}

// The material is current with every flag but 0x8 and 0x400 in its word and the context's two,
// while the record word is 0; +0x5A6BC becomes 1 and the record word comes back.
TEST_F(ScreenSpriteTest, TheMaterialIsPreparedWithTheSpriteFlags) {
  PlantMetrics(512, 512, 0, 0);
  PlantFloat(0x820092EC, 1.0f);
  PlantFloat(0x82010A78, 1.0f);
  PlantU32(kContext + 4, 0x30200000);
  Draw(0, 0, 1, 1);
  ASSERT_EQ(prepared_.size(), 1u);
  ASSERT_EQ(applied_.size(), 1u);
  for (const Seen& seen : {prepared_[0], applied_[0]}) {
    EXPECT_EQ(seen.material, kMaterial);
    EXPECT_EQ(seen.material_flags, 0xFFFFFBF7u);
    EXPECT_EQ(seen.mask, 0xFFFFFBF7u);
    EXPECT_EQ(seen.flags, 0xFFFFFBF7u);
    EXPECT_EQ(seen.record, 0u);
  }
  EXPECT_EQ(ReadU32(kContext + 4), 0x30200000u);
  EXPECT_EQ(ReadU32(kContext + 0x5A6BC), 1u);
}

// Count 3996: vertices 3996..3999 of the same buffer; 3997: the other buffer from vertex 0.
TEST_F(ScreenSpriteTest, TheRingSwitchesAboveVertex3996) {
  PlantMetrics(512, 512, 0, 0);
  PlantFloat(0x820092EC, 1.0f);
  PlantFloat(0x82010A78, 1.0f);
  struct Case {
    uint32_t count;
    uint32_t buffer;
    int32_t base;
    uint32_t after;
  };
  const Case cases[] = {{3996, 0, 3996, 4000}, {3997, 1, 0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    PlantU32(kRingIndex, 0);
    PlantU32(kRingCount, c.count);
    PlantU32(RingVertex(c.buffer, c.base) + 16, 0);
    Draw(0, 0, 1, 1);
    EXPECT_EQ(ReadU32(kRingIndex), c.buffer);
    EXPECT_EQ(ReadU32(kRingCount), c.after);
    EXPECT_EQ(RingColour(c.buffer, static_cast<uint32_t>(c.base)), kPreparedColour);
    EXPECT_EQ(Draws().back().base_vertex, c.base);
  }
}

// Each switch stores the other index before it locks: three switches in a row go 1, 0, 1. A count
// that reads as negative (past every buffer) switches as well instead of writing past the buffer.
TEST_F(ScreenSpriteTest, SwitchesAlternateTheBuffers) {
  PlantMetrics(512, 512, 0, 0);
  PlantU32(kRingIndex, 0);
  for (const uint32_t want : {1u, 0u, 1u}) {
    PlantU32(kRingCount, 4000);
    Draw(0, 0, 1, 1);
    EXPECT_EQ(ReadU32(kRingIndex), want);
    EXPECT_EQ(ReadU32(kRingCount), 4u);
  }
  PlantU32(kRingCount, 0x80000000u);
  Draw(0, 0, 1, 1);
  EXPECT_EQ(ReadU32(kRingIndex), 0u);
  EXPECT_EQ(ReadU32(kRingCount), 4u);
  EXPECT_EQ(Draws().back().base_vertex, 0);
}

// The object shader parameters are off for the draw; on again only when the flag was 1.
TEST_F(ScreenSpriteTest, TheObjectShaderParametersComeBackOnlyFromOne) {
  PlantMetrics(512, 512, 0, 0);
  for (const uint32_t flag : {1u, 2u, 0u}) {
    SCOPED_TRACE(flag);
    PlantU32(kContext + 0x5A6B8, flag);
    enables_ = 0;
    Draw(0, 0, 1, 1);
    EXPECT_EQ(enables_, flag == 1 ? 1 : 0);
    EXPECT_EQ(ReadU32(kContext + 0x5A6B8), flag == 1 ? 1u : 0u);
  }
}

// A null material or metrics without width or height: no draw, no ring use, nothing current.
TEST_F(ScreenSpriteTest, ANullMaterialOrMetricsWithoutSizeDrawNothing) {
  PlantU32(kContext + 0x5A644, 0x12345678);
  PlantMetrics(512, 512, 0, 0);
  kDrawScreenSprite(kMetrics, 0, 0, 1, 1, 0, 1, 0, 1, 0);
  const uint32_t sizes[][2] = {{0, 512}, {512, 0}};
  for (const auto& size : sizes) {
    PlantMetrics(size[0], size[1], 0, 0);
    Draw(0, 0, 1, 1);
  }
  kDrawScreenSprite(0, 0, 0, 1, 1, 0, 1, 0, 1, kMaterial);
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(prepared_.empty());
  EXPECT_EQ(ReadU32(kRingCount), 0u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x12345678u);
}

}  // namespace
