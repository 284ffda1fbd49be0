// Text backdrops: a range-tracking run of the text that draws nothing, the black rectangle from
// the range it recorded (times the box unit 60 over the view's size, widened by the margin 1),
// then the text over it. The virtual view is 640 x 480 (the reference ratio 0.75 leaves the
// global scales neutral): an A is 6.25 wide and 18.75 high there, a B 3.75 by 7.5, and a text at
// (0.25, 0.5) starts at pixel (160, 240).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend_ui_text_blocks_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using CornerList = std::vector<tavo::test::GlyphCorner>;

constexpr uint32_t kPosition = 0x82C95000;  // three floats

class FrontendUiTextBackdropsTest : public tavo::test::TextBlockFixture {
 protected:
  void SetUp() override {
    TextBlockFixture::SetUp();
    PlantFloat(kReferenceRatio, 0.75f);
    PlantFloat(kBoxUnit, 60.0f);
    PlantFloat(kPosition + 0, 0.25f);
    PlantFloat(kPosition + 4, 0.5f);
    PlantFloat(kPosition + 8, 0.0f);
  }
  void ExpectRectangle(const RecordedOverlay& o, float left, float top, float right, float bottom) {
    EXPECT_EQ(o.left, left);
    EXPECT_EQ(o.top, top);
    EXPECT_EQ(o.right, right);
    EXPECT_EQ(o.bottom, bottom);
  }
};

TEST_F(FrontendUiTextBackdropsTest, AOneLineTextGetsARectangleOverItsGlyphs) {
  PlantString(kText, "AB");
  ui::DrawTextWithBackdrop(kText, kPosition);
  ASSERT_EQ(overlays_.size(), 1u);
  const RecordedOverlay& o = overlays_[0];
  // The glyphs cover x 160..170 and y 221.25..240.
  ExpectRectangle(o, 14.0f, 26.65625f, 16.9375f, 31.0f);
  EXPECT_EQ(o.alpha, 127.5f);  // 255 times the backdrop alpha factor
  // The virtual view: only its size set, given as both the third and the fourth word.
  EXPECT_EQ(o.third, o.view);
  EXPECT_EQ(o.view_height, 480u);
  EXPECT_EQ(o.view_width, 640u);
  EXPECT_EQ(o.view_origin_x, 0u);
  EXPECT_EQ(o.view_origin_y, 0u);
  // The tracked run drew nothing; the text is drawn once, over the rectangle.
  EXPECT_EQ(o.quads_before, 0u);
  EXPECT_EQ(o.tracking, 0u);
  EXPECT_EQ(Corners(), (CornerList{{160, 221.25f}, {166.25f, 232.5f}}));
  EXPECT_EQ(sprites_.alphas_set, (std::vector<double>{255, 255, 255}));
  EXPECT_EQ(ReadU32(kTracking), 0u);
}

TEST_F(FrontendUiTextBackdropsTest, AThreeLineTextGetsARectangleOverAllThreeLines) {
  PlantString(kText, "AB\\lA\\lB");
  ui::DrawTextWithBackdrop(kText, kPosition);
  ASSERT_EQ(overlays_.size(), 1u);
  // Lines advance by 22 (18.75 + 4 truncated): the last baseline is at 284; the widest line
  // (AB) ends at 170.
  ExpectRectangle(overlays_[0], 14.0f, 26.65625f, 16.9375f, 36.5f);
  EXPECT_EQ(overlays_[0].quads_before, 0u);
  EXPECT_EQ(Corners(),
            (CornerList{{160, 221.25f}, {166.25f, 232.5f}, {160, 243.25f}, {160, 276.5f}}));
}

TEST_F(FrontendUiTextBackdropsTest, TheAlphaIsTheLowByteOfTheTruncatedFloat) {
  PlantString(kText, "A");
  ui::DrawTextWithBackdropAlpha(kText, kPosition, 300.0f);
  ASSERT_EQ(overlays_.size(), 1u);
  EXPECT_EQ(overlays_[0].alpha, 22.0f);  // 300 gives 44, times 0.5
  EXPECT_EQ(sprites_.alphas_set, (std::vector<double>{44, 44, 44}));
  EXPECT_EQ(sprites_.quads.size(), 1u);
}

TEST_F(FrontendUiTextBackdropsTest, ANullTextIsSkippedEntirely) {
  PlantFloat(kPhase, 0.0f);
  ui::DrawTextWithBackdrop(0, kPosition);
  ui::DrawTextWithBackdropAlpha(0, kPosition, 255.0f);
  EXPECT_TRUE(overlays_.empty());
  EXPECT_TRUE(sprites_.events.empty());
  EXPECT_EQ(ReadFloat(kPhase), 0.0f);
}

TEST_F(FrontendUiTextBackdropsTest, ASlotWithoutTextGetsTwiceTheMarginAroundItsPosition) {
  PlantDescriptor(kSlots + 40 * 5, 0, 0.25f, 0.5f, 0, 255, 8);
  ui::DrawOverlaySlotWithBackdrop(5);
  ASSERT_EQ(overlays_.size(), 1u);
  // The position (160, 240) is (15, 30) in box units; the margin 1 on every side.
  ExpectRectangle(overlays_[0], 14.0f, 29.0f, 16.0f, 31.0f);
  EXPECT_TRUE(sprites_.quads.empty());
}

TEST_F(FrontendUiTextBackdropsTest, ASlotPastTheTableDrawsNothing) {
  PlantString(kText, "A");
  PlantDescriptor(kSlots + 40 * 200, kText, 0.25f, 0.5f, 0, 255, 8);
  ui::DrawOverlaySlotWithBackdrop(200);
  ui::DrawOverlaySlotBackdropInView(kView, 200);
  EXPECT_TRUE(overlays_.empty());
  EXPECT_TRUE(sprites_.events.empty());
}

TEST_F(FrontendUiTextBackdropsTest, TheOverlayPassDrawsTheRectangleOnItsOwnView) {
  // On the 1024 x 512 view the slot starts at (256, 256) and its A covers x 256..266 and
  // y 236..256; the pass draws the text itself afterwards.
  PlantString(kText, "A");
  PlantDescriptor(kSlots + 40 * 7, kText, 0.25f, 0.5f, 0, 100, 8);
  ui::DrawOverlaySlotBackdropInView(kView, 7);
  ASSERT_EQ(overlays_.size(), 1u);
  ExpectRectangle(overlays_[0], 14.0f, 26.65625f, 16.5859375f, 31.0f);
  EXPECT_EQ(overlays_[0].alpha, 50.0f);
  EXPECT_EQ(overlays_[0].view, kView);
  EXPECT_EQ(overlays_[0].third, kView);
  EXPECT_TRUE(sprites_.quads.empty());
  EXPECT_EQ(ReadU32(kTracking), 0u);
}

}  // namespace
