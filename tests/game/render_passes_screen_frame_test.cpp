// One frame of immediate drawing against the graphics stand-in's draw log: 500 quads appended to
// the immediate batch with one material, 100 screen sprites, both gauges, the letterbox bars and
// the fade from the screen vertex ring, then the end-of-frame flush and swap of the batch.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

namespace passes = tavo::render::passes;
using vdk::graphics::DrawKind;

class ScreenFrameTest : public tavo::test::ScreenDrawFixture {
 protected:
  static constexpr uint32_t kBatchCount = 0x82B38308;
  static constexpr uint32_t kBatchIndex = 0x82B3830C;
  static constexpr uint32_t kBatchMaterial = 0x82B38310;
  static constexpr uint32_t kBatchStart = 0x82B38318;
  static constexpr uint32_t kBatchBuffers = 0x82B3831C;
  static constexpr uint32_t kBatchData = 0x82B27FD0;
  static constexpr uint32_t kBatchMemory = 0x31300000;
  static constexpr uint32_t kBatchBytes = 0x2EE00;
  static constexpr uint32_t kEffectMaterial = kWork + 0x1000;

  void PlantRect(uint32_t at, float x0, float y0, float x1, float y1) {
    PlantFloat(at, x0);
    PlantFloat(at + 4, y0);
    PlantFloat(at + 8, x1);
    PlantFloat(at + 12, y1);
  }

  void SetUp() override {
    ScreenDrawFixture::SetUp();
    Commit(kBatchMemory, 0x60000);
    PlantU32(kBatchBuffers, PlantBuffer(5, kBatchMemory, kBatchBytes));
    PlantU32(kBatchBuffers + 4, PlantBuffer(5, kBatchMemory + 0x30000, kBatchBytes));
    PlantU32(kBatchIndex, 0);
    PlantU32(kBatchCount, 0);
    PlantU32(kBatchStart, 0);
    PlantU32(kBatchMaterial, 0);
    RegisterDouble<void(uint32_t)>(0x821CBE08, [](uint32_t) {});  // material animation
    RegisterDouble<void()>(0x8220F5A0, [] {});                    // view projection upload
    RegisterDouble<void(uint32_t)>(0x821A38C8, [](uint32_t) {});  // screen text effect
    RegisterDouble<uint32_t(int16_t, uint32_t)>(0x821BD688, [this](int16_t, uint32_t out) {
      PlantU32(out, 128);
      PlantU32(out + 4, 256);
      return 1u;
    });
    PlantMetrics(512, 512, 0, 0, 512);
    PlantFloat(0x820092EC, 1.0f / 256);
    PlantFloat(0x82010A78, 1.0f);
    PlantFloat(0x82009E5C, 0.5f);
    PlantRect(0x82838B4C, 0, 1, 2, 0);
    PlantRect(0x82838BBC, 1, 0.75f, 2, 0.25f);
    PlantRect(0x82838BCC, 0, 0, 0.5f, 0);
    PlantU32(0x82C06284, 100);
    PlantU32(0x82875F2C, 0);
  }

  // An effect quad as the effect primitives append it: room reserved with the current material,
  // four vertices written at the batch count, the count advanced.
  void AppendEffectQuad(uint32_t q) {
    PlantU32(kContext + 0x5A644, kEffectMaterial);
    passes::kReserveImmediateVertices(4);
    const uint32_t count = ReadU32(kBatchCount);
    const uint32_t data = ReadU32(kBatchData);
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t at = data + 24 * (count + i);
      PlantFloat(at, static_cast<float>(q));
      PlantU32(at + 12, 0xFFFFFFFF);
    }
    PlantU32(kBatchCount, count + 4);
  }
};

TEST_F(ScreenFrameTest, AFrameOfImmediateDrawingIsItsDrawLog) {
  for (uint32_t q = 0; q < 500; ++q)
    AppendEffectQuad(q);
  EXPECT_TRUE(Draws().empty()) << "appending draws nothing";
  for (uint32_t s = 0; s < 100; ++s) {
    const float x = 0.001f * static_cast<float>(s);
    passes::kDrawScreenSprite(kMetrics, x, 0, x + 0.01f, 0.01f, 0, 1, 0, 1, kMaterial);
  }
  passes::kSetGaugeA(1, 1, 0, 4, 4, 0, kMaterial, 1.0f);
  passes::kSetGaugeB(1, 1, 0, 4, 0, kMaterial, 1.0f);
  passes::kDrawScreenGaugeA();
  passes::kDrawScreenGaugeB();
  passes::kDrawLetterboxBars(kMetrics, 10, 80);
  PlantFloat(0x8288B40C, 0.0f);
  passes::kStartScreenFade(1, kArgs, 2.0f);
  PlantFloat(0x8288B40C, 1.0f);
  passes::kDrawScreenFade(kMetrics);
  passes::kFlushAndSwapImmediateBatch();

  const auto& draws = Draws();
  // 100 sprites, gauge A's frame and full bar, gauge B's frame (its bar is empty), two bars, the
  // fade and the batch.
  ASSERT_EQ(draws.size(), 107u);
  for (uint32_t s = 0; s < 100; ++s) {
    ASSERT_EQ(draws[s].kind, DrawKind::kIndexedVertices) << s;
    ASSERT_EQ(draws[s].base_vertex, static_cast<int32_t>(4 * s)) << s;
    ASSERT_EQ(draws[s].count, 6u) << s;
  }
  struct Want {
    int32_t base;
    uint32_t count;
  };
  const Want screen[6] = {{400, 12}, {416, 18}, {428, 18}, {440, 6}, {444, 6}, {448, 6}};
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(draws[100 + i].kind, DrawKind::kIndexedVertices);
    EXPECT_EQ(draws[100 + i].base_vertex, screen[i].base);
    EXPECT_EQ(draws[100 + i].count, screen[i].count);
  }
  EXPECT_EQ(ReadU32(kRingCount), 452u);
  EXPECT_EQ(ReadU32(kRingIndex), 0u);
  EXPECT_EQ(RingColour(0, 448) >> 24, 127u) << "the fade half way in";
  // The 500 quads in one draw of 3,000 indices from vertex 0; the next frame starts on the other
  // buffer at vertex 0.
  const vdk::graphics::RecordedDraw& batch = draws.back();
  EXPECT_EQ(batch.kind, DrawKind::kIndexedVertices);
  EXPECT_EQ(batch.base_vertex, 0);
  EXPECT_EQ(batch.count, 3000u);
  EXPECT_EQ(ReadU32(kBatchIndex), 1u);
  EXPECT_EQ(ReadU32(kBatchCount), 0u);
  EXPECT_EQ(ReadU32(kBatchStart), 0u);
  EXPECT_EQ(ReadU32(kBatchData), kBatchMemory + 0x30000);
}

}  // namespace
