// The screen fade and the letterbox bars: fades in and out on the effects clock, of zero duration
// and over a clock that runs backwards; the covered frames; the quad and its colour; the blend
// states put back on the device and in the cache words, so that the next cached set reaches the
// device; the ring switch; and the two black bars of a letterboxed view.
#include <cstdint>

#include <gtest/gtest.h>

#include "render/geometry/state_cache/state_cache_sets.h"
#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

namespace passes = tavo::render::passes;
namespace rs = vdk::graphics::rs;

class ScreenFadeTest : public tavo::test::ScreenDrawFixture {
 protected:
  static constexpr uint32_t kClock = 0x8288B40C;
  static constexpr uint32_t kFrameCounter = 0x82C06284;
  static constexpr uint32_t kSuppressed = 0x82875F2C;
  static constexpr uint32_t kFadeValue = 0x82B3834C;
  static constexpr uint32_t kFadeColour = 0x82B27FF4;
  static constexpr uint32_t kTextEffect = 0x821A38C8;
  static constexpr uint32_t kColour = kArgs;  // three floats

  void SetUp() override {
    ScreenDrawFixture::SetUp();
    PlantU32(kFrameCounter, 100);
    PlantU32(kSuppressed, 0);
    PlantFloat(kColour, 1.0f);
    PlantFloat(kColour + 4, 0.5f);
    PlantFloat(kColour + 8, 0.0f);
    RegisterDouble<void(uint32_t)>(kTextEffect,
                                   [this](uint32_t metrics) { text_effects_.push_back(metrics); });
  }

  void Start(uint32_t direction, float duration, float clock) {
    PlantFloat(kClock, clock);
    passes::kStartScreenFade(direction, kColour, duration);
  }
  // Draws the fade at the clock; the alpha byte drawn, or -1 when nothing was drawn.
  int32_t DrawAt(float clock) {
    PlantFloat(kClock, clock);
    const size_t before = Draws().size();
    passes::kDrawScreenFade(kMetrics);
    if (Draws().size() == before) return -1;
    const int32_t base = Draws().back().base_vertex;
    const uint32_t buffer = ReadU32(kRingIndex);
    return static_cast<int32_t>(RingColour(buffer, static_cast<uint32_t>(base)) >> 24);
  }

  std::vector<uint32_t> text_effects_;
};

// Start: the value at 0 (in) or 1 (out), the colour's bytes with the start value as alpha.
TEST_F(ScreenFadeTest, AFadeStartsFromItsEndAndColour) {
  Start(1, 2, 10);
  EXPECT_EQ(ReadFloat(kFadeValue), 0.0f);
  EXPECT_EQ(ReadU32(kFadeColour), 0x00FF7F00u);
  Start(0, 2, 10);
  EXPECT_EQ(ReadFloat(kFadeValue), 1.0f);
  EXPECT_EQ(ReadU32(kFadeColour), 0xFFFF7F00u);
}

// In over two clock units: nothing at the start, half, full, then full every frame. Out: full,
// half, nothing at 0, then finished (-1) and idle. Every frame ends with the text effect.
TEST_F(ScreenFadeTest, FadesInAndOutOverTheClock) {
  Start(1, 2, 10);
  EXPECT_EQ(DrawAt(10), -1);
  EXPECT_EQ(DrawAt(11), 127);
  EXPECT_EQ(DrawAt(12), 255);
  EXPECT_EQ(DrawAt(13), 255);
  EXPECT_EQ(DrawAt(50), 255);
  EXPECT_EQ(ReadFloat(kFadeValue), 1.0f);
  EXPECT_EQ(ReadU32(kFadeColour), 0xFFFF7F00u);
  Start(0, 2, 20);
  EXPECT_EQ(DrawAt(20), 255);
  EXPECT_EQ(DrawAt(21), 127);
  EXPECT_EQ(DrawAt(22), -1);
  EXPECT_EQ(ReadFloat(kFadeValue), 0.0f);
  EXPECT_EQ(DrawAt(23), -1);
  EXPECT_EQ(ReadFloat(kFadeValue), -1.0f);
  EXPECT_EQ(DrawAt(24), -1);
  EXPECT_EQ(text_effects_.size(), 10u);
  for (const uint32_t metrics : text_effects_)
    EXPECT_EQ(metrics, kMetrics);
}

// Zero duration: with no time passed the value is not a number and the fade ends; once time has
// passed a fade in is fully covered and a fade out ends.
TEST_F(ScreenFadeTest, AFadeOfZeroDurationEndsOrCoversAtOnce) {
  Start(1, 0, 10);
  EXPECT_EQ(DrawAt(10), -1);
  EXPECT_EQ(ReadFloat(kFadeValue), -1.0f);
  Start(1, 0, 10);
  EXPECT_EQ(DrawAt(11), 255);
  EXPECT_EQ(ReadFloat(kFadeValue), 1.0f);
  Start(0, 0, 10);
  EXPECT_EQ(DrawAt(11), -1);
  EXPECT_EQ(ReadFloat(kFadeValue), -1.0f);
}

// A clock behind the start restarts the elapsed time at 0.
TEST_F(ScreenFadeTest, AClockThatRunsBackwardsRestartsTheFade) {
  Start(1, 2, 10);
  EXPECT_EQ(DrawAt(5), -1);
  EXPECT_EQ(DrawAt(6), 127);
  EXPECT_EQ(DrawAt(7), 255);
}

// While the frame counter is below 3 every view is covered and the fade is left finished; the
// suppression word draws neither the fade nor the text effect.
TEST_F(ScreenFadeTest, EarlyFramesAreCoveredAndTheSuppressionWordDrawsNothing) {
  PlantU32(kFrameCounter, 2);
  PlantFloat(kFadeValue, -1.0f);
  EXPECT_EQ(DrawAt(0), 255);
  EXPECT_EQ(ReadFloat(kFadeValue), -1.0f);
  PlantU32(kSuppressed, 1);
  text_effects_.clear();
  EXPECT_EQ(DrawAt(0), -1);
  EXPECT_TRUE(text_effects_.empty());
}

// The quad covers 0..1 at depth 0 in the fade colour; at 3,997 vertices the ring switches first.
TEST_F(ScreenFadeTest, TheQuadCoversTheViewFromTheRing) {
  PlantU32(kRingCount, 3997);
  Start(0, 2, 0);
  ASSERT_EQ(DrawAt(0), 255);
  EXPECT_EQ(ReadU32(kRingIndex), 1u);
  EXPECT_EQ(ReadU32(kRingCount), 4u);
  EXPECT_EQ(Draws().back().base_vertex, 0);
  EXPECT_EQ(Draws().back().count, 6u);
  const float xs[4] = {0, 0, 1, 1};
  const float ys[4] = {1, 0, 0, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(RingFloat(1, i, 0), xs[i]) << i;
    EXPECT_EQ(RingFloat(1, i, 4), ys[i]) << i;
    EXPECT_EQ(RingFloat(1, i, 8), 0.0f) << i;
    EXPECT_EQ(RingColour(1, i), 0xFFFF7F00u) << i;
  }
}

// The draw binds the screen vertex shader and declaration (render globals 0x829A3EF0, 0x829A42F0)
// and the fade's pixel shader (0x829A417C), each on the device and in its cache word.
TEST_F(ScreenFadeTest, TheDrawBindsTheScreenShadersAndTheFadePixelShader) {
  for (uint32_t slot = 0; slot < 64; ++slot) {
    PlantU32(0x829A3ED0 + 4 * slot, 0x5A000000 + slot);
    PlantU32(0x829A40D0 + 4 * slot, 0x5F000000 + slot);
    PlantU32(0x829A42D0 + 4 * slot, 0x5D000000 + slot);
  }
  Start(0, 2, 0);
  ASSERT_EQ(DrawAt(0), 255);
  const vdk::graphics::BoundState& state = *vdk::graphics::DeviceBoundState(device_);
  EXPECT_EQ(state.vertex_shader, ReadU32(0x829A3EF0));
  EXPECT_EQ(state.declaration, ReadU32(0x829A42F0));
  EXPECT_EQ(state.pixel_shader, ReadU32(0x829A417C));
  EXPECT_EQ(ReadU32(0x82AABD18), ReadU32(0x829A3EF0));
  EXPECT_EQ(ReadU32(0x82AABD1C), ReadU32(0x829A417C));
  EXPECT_EQ(ReadU32(0x82AABD20), ReadU32(0x829A42F0));
}

// The blend states are 1, 6 and 7 for the draw and back on the device afterwards, and the cache
// words hold the values put back: the next cached set of what the fade changed reaches the device.
TEST_F(ScreenFadeTest, TheRestoredBlendStatesAreWhatTheCacheSays) {
  const uint32_t device = ReadU32(kDeviceCell);
  vdk::graphics::SetRenderState(device, rs::kAlphaBlendEnable, 0);
  vdk::graphics::SetRenderState(device, rs::kSourceBlend, 2);
  vdk::graphics::SetRenderState(device, rs::kDestinationBlend, 1);
  PlantU32(kCacheAlphaBlend, 0);
  PlantU32(kCacheSourceBlend, 2);
  PlantU32(kCacheDestinationBlend, 1);
  Start(0, 2, 0);
  ASSERT_EQ(DrawAt(0), 255);
  EXPECT_EQ(RenderState(rs::kAlphaBlendEnable), 0u);
  EXPECT_EQ(RenderState(rs::kSourceBlend), 2u);
  EXPECT_EQ(RenderState(rs::kDestinationBlend), 1u);
  EXPECT_EQ(ReadU32(kCacheAlphaBlend), 0u);
  EXPECT_EQ(ReadU32(kCacheSourceBlend), 2u);
  EXPECT_EQ(ReadU32(kCacheDestinationBlend), 1u);
  tavo::render::geometry::SetCachedAlphaBlendEnable(1);
  tavo::render::geometry::SetCachedSourceBlend(6);
  tavo::render::geometry::SetCachedDestinationBlend(7);
  EXPECT_EQ(RenderState(rs::kAlphaBlendEnable), 1u);
  EXPECT_EQ(RenderState(rs::kSourceBlend), 6u);
  EXPECT_EQ(RenderState(rs::kDestinationBlend), 7u);
  // The other states of the draw stay as set, through their cache words.
  EXPECT_EQ(ReadU32(kCacheCull), 0u);
  EXPECT_EQ(ReadU32(kCacheAlphaTest), 0u);
  EXPECT_EQ(ReadU32(kCacheTexture0), 0u);
}

// Ten percent of 720 above (0..73) and from 648 down to 720 below, black, in the letterbox
// material prepared once; each bar a colour rectangle mapped by the metrics' size.
TEST_F(ScreenFadeTest, TheLetterboxBarsFrameTheVisibleBand) {
  PlantMetrics(1280, 720, 0, 0, 720);
  passes::kDrawLetterboxBars(kMetrics, 10, 80);
  passes::kDrawLetterboxBars(kMetrics, 10, 80);
  EXPECT_EQ(ReadU32(0x82B384E0), 1u);
  ASSERT_EQ(Draws().size(), 4u);
  const float rh = 1.0f / 720.0f;
  const float tops[2] = {0.0f * rh, 648.0f * rh};
  const float bottoms[2] = {73.0f * rh, 720.0f * rh};
  for (uint32_t bar = 0; bar < 2; ++bar) {
    SCOPED_TRACE(bar);
    const uint32_t base = 4 * bar;
    EXPECT_EQ(RingFloat(0, base, 4), tops[bar]);
    EXPECT_EQ(RingFloat(0, base + 2, 4), bottoms[bar]);
    EXPECT_EQ(RingFloat(0, base, 0), 0.0f);
    EXPECT_EQ(RingFloat(0, base + 1, 0), 1280.0f * (1.0f / 1280.0f));
    EXPECT_EQ(RingColour(0, base), 0xFF000000u);
  }
  ASSERT_FALSE(classified_.empty());
  EXPECT_EQ(classified_[0].material, 0x82B38358u);
}

// The percentages apply to the metrics' word +0, not to the height +8 that maps the rectangles:
// with 720 at +0 and 360 at +8 the bars are 0..73 and 648..720 of 720, mapped by 1/360.
TEST_F(ScreenFadeTest, TheLetterboxPercentagesApplyToTheFirstWord) {
  PlantMetrics(1280, 360, 0, 0, 720);
  passes::kDrawLetterboxBars(kMetrics, 10, 80);
  ASSERT_EQ(Draws().size(), 2u);
  const float rh = 1.0f / 360.0f;
  EXPECT_EQ(RingFloat(0, 0, 4), 0.0f);
  EXPECT_EQ(RingFloat(0, 2, 4), 73.0f * rh);
  EXPECT_EQ(RingFloat(0, 4, 4), 648.0f * rh);
  EXPECT_EQ(RingFloat(0, 6, 4), 720.0f * rh);
}

}  // namespace
