// The material screen quad: its eight floats (x left and right, y top and bottom in view pixels,
// u right and left, v bottom and top) made into corners on the view, the colour word of the
// material and the render alpha, the flag words the immediate states see, and nothing for a view
// without size.
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/core/screen_quad_api.h"
#include "render/passes/passes_api.h"
#include "render_passes_screen_quad_fixture.h"

namespace {

using tavo::render::passes::BuildScreenQuad;
using tavo::render::passes::DrawScreenQuad;
using tavo::render::passes::ScreenQuadPairs;

class ScreenQuadTest : public tavo::test::ScreenQuadFixture {
 protected:
  static vdk::GuestPtr<tavo::render::core::ScreenQuad> Quad() { return vdk::GuestPtr<tavo::render::core::ScreenQuad>{kQuad}; }
  // Vertex i of the quad at kQuad: 52 bytes each, x, y, z, w, colour, then u and v.
  float VertexFloat(uint32_t i, uint32_t offset) const { return ReadFloat(kQuad + 52 * i + offset); }
  // Draws the quad at kQuad, cleared and rebuilt by the caller, as the material quad draws its own.
  void DrawFromQuad() { tavo::render::core::DrawScreenQuad(device_, Quad()); }
  void ClearQuad() {
    for (uint32_t i = 0; i < 224; i += 4) PlantU32(kQuad + i, 0);
  }
};

// A 256 x 128 view at origin (32, -16): x = (x + 32) / 256, y = (y - 16) / 128; the left
// corners take the second u, the right ones the first; the top corners the second v, the bottom
// ones the first, as given.
TEST_F(ScreenQuadTest, TheCornersAreMovedByTheViewsOriginAndDividedByItsSize) {
  const ScreenQuadPairs pairs{{32, 96}, {48, 80}, {0.75f, 0.25f}, {0.5f, 0.875f}};
  ASSERT_TRUE(BuildScreenQuad(Quad(), kView, pairs, 0x80FF4020u));
  struct Corner {
    float x, y, u, v;
  };
  const Corner want[4] = {{0.25f, 0.25f, 0.25f, 0.875f},  // top left
                          {0.5f, 0.25f, 0.75f, 0.875f},   // top right
                          {0.5f, 0.5f, 0.75f, 0.5f},      // bottom right
                          {0.25f, 0.5f, 0.25f, 0.5f}};    // bottom left
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(VertexFloat(i, 0), want[i].x);
    EXPECT_EQ(VertexFloat(i, 4), want[i].y);
    EXPECT_EQ(VertexFloat(i, 8), 0.0f);
    EXPECT_EQ(VertexFloat(i, 12), 1.0f);
    EXPECT_EQ(ReadU32(kQuad + 52 * i + 16), 0x80FF4020u);
    EXPECT_EQ(VertexFloat(i, 20), want[i].u);
    EXPECT_EQ(VertexFloat(i, 24), want[i].v);
  }
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(ReadU16(kQuad + 208 + 2 * i), indices[i]) << i;
}

// The material's flags and the context's draw flags (+8) and state flags (+0xC) become every
// flag but 0x400 whatever they held, before the immediate states are applied; the defer word
// (+0x14) is not the draw flags and keeps its value; the record word (+4) is 0 while they are
// applied and back after the draw. Then one quad of two triangles.
TEST_F(ScreenQuadTest, TheFlagWordsBecomeEveryFlagButCullingAndOneQuadIsDrawn) {
  const uint32_t kHeld[] = {0u, 0xFFFFFFFFu, 0x400u, 0xA5A5A5A5u};
  for (const uint32_t held : kHeld) {
    SCOPED_TRACE(held);
    applied_.clear();
    PlantU32(kMaterial, held);
    PlantU32(kContext + 0x08, held);
    PlantU32(kContext + 0x0C, held);
    PlantU32(kContext + 0x14, 0x8000);
    PlantU32(kContext + 0x04, 0x30200000);
    const size_t draws = Draws().size();
    DrawScreenQuad(kView, ScreenQuadPairs{{0, 64}, {0, 32}, {1, 0}, {0, 1}}, kMaterial);
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].material, kMaterial);
    EXPECT_EQ(applied_[0].material_flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].draw_flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].state_flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].defer_word, 0x8000u);
    EXPECT_EQ(applied_[0].record_word, 0u);
    EXPECT_EQ(ReadU32(kContext + 0x04), 0x30200000u) << "the record word is put back";
    EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial) << "the material stays current";
    ASSERT_EQ(Draws().size(), draws + 1);
    EXPECT_EQ(Draws().back().kind, vdk::graphics::DrawKind::kIndexedFromMemory);
    EXPECT_EQ(Draws().back().count, 6u);
  }
}

// The colour word of every vertex: the material's first colour (+4 red, +8 green, +0xC blue) and
// its alpha (+0x10) times the render alpha (+0x5A6CC), each times 255, truncated toward zero, the
// low 8 bits, as alpha << 24 | red << 16 | green << 8 | blue.
TEST_F(ScreenQuadTest, TheColourIsTheMaterialsTimesTheRenderAlpha) {
  struct Case {
    const char* what;
    float red, green, blue, alpha, render_alpha;
    uint32_t colour;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"white and full", 1, 1, 1, 1, 1, 0xFFFFFFFFu},
      {"truncated, the alpha by the render alpha", 0.5f, 0.25f, 1, 0.5f, 0.5f, 0x3F7F3FFFu},
      {"the render alpha alone", 0, 0, 0, 1, 0.1f, 0x19000000u},
      {"past 1 and below 0 keep the low 8 bits", 2, -1, 0, 1, 1, 0xFFFE0100u},
      {"not a number gives 0", nan, 1, 1, 1, nan, 0x0000FFFFu},
  };
  PlantFloat(0x82005DB8, 255.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantFloat(kMaterial + 4, c.red);
    PlantFloat(kMaterial + 8, c.green);
    PlantFloat(kMaterial + 12, c.blue);
    PlantFloat(kMaterial + 16, c.alpha);
    PlantFloat(kContext + 0x5A6CC, c.render_alpha);
    ClearQuad();
    DrawScreenQuad(kView, ScreenQuadPairs{{0, 64}, {0, 32}, {1, 0}, {0, 1}}, kMaterial);
    ASSERT_FALSE(Draws().empty());
    // The draw read the vertices from the stack: build them again with the colour expected and
    // compare what the device saw.
    ASSERT_TRUE(BuildScreenQuad(Quad(), kView, ScreenQuadPairs{{0, 64}, {0, 32}, {1, 0}, {0, 1}},
                                c.colour));
    const uint64_t seen = Draws().back().vertex_hash;
    DrawFromQuad();
    EXPECT_EQ(Draws().back().vertex_hash, seen);
  }
}

// A view without width or height has no screen space, and without a material there are no states
// to apply: nothing is made current or drawn.
TEST_F(ScreenQuadTest, AViewWithoutSizeOrNoMaterialDrawsNothing) {
  DrawScreenQuad(kView, ScreenQuadPairs{{0, 8}, {0, 8}, {1, 0}, {0, 1}}, 0);
  const uint32_t kSizes[][2] = {{0, 128}, {256, 0}, {0, 0}};
  for (const auto& size : kSizes) {
    PlantView(size[0], size[1], 0, 0);
    PlantU32(kQuad, 0xEEEEEEEE);
    EXPECT_FALSE(
        BuildScreenQuad(Quad(), kView, ScreenQuadPairs{{0, 8}, {0, 8}, {1, 0}, {0, 1}}, 0u));
    EXPECT_EQ(ReadU32(kQuad), 0xEEEEEEEEu);
    DrawScreenQuad(kView, ScreenQuadPairs{{0, 8}, {0, 8}, {1, 0}, {0, 1}}, kMaterial);
  }
  EXPECT_TRUE(applied_.empty());
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0x12345678u);
}

}  // namespace
