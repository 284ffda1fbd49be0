// The page picture backdrops: each covers the full view in screen units on any view size with
// its picture's stage 0 in blend mode 2 at full alpha; page 25 picks one of its pair by the
// index and draws nothing (no alpha change either) for an index past the pair or an empty entry;
// a page whose picture is not loaded draws nothing.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend_ui_toolkit_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

constexpr uint32_t kSheet = 0x82C98100;
constexpr uint32_t kBoard = 0x82C98200;
constexpr uint32_t kFirst = 0x82C98300;
constexpr uint32_t kSecond = 0x82C98400;

class FrontendUiPagePicturesTest : public tavo::test::UiToolkitTest {
 protected:
  void SetUp() override {
    UiToolkitTest::SetUp();
    PlantU32(kTextSheetBackdropWord, kSheet);
    PlantU32(kLeaderboardBackdropWord, kBoard);
    PlantU32(kTextSetBackdropWords, kFirst);
    PlantU32(kTextSetBackdropWords + 4, kSecond);
  }
  // The one full-view picture drawn, with what the recorder kept at the draw.
  void ExpectPicture(uint32_t material) {
    const std::vector<UiDrawCall> draws = ui_.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].kind, UiCall::kSprite);
    EXPECT_EQ(draws[0].material, material);
    EXPECT_EQ(draws[0].view, kView);
    EXPECT_EQ(draws[0].blend_mode, 2u);
    EXPECT_EQ(draws[0].render_alpha, 255.0f);
    EXPECT_EQ(std::vector<float>(draws[0].f.begin(), draws[0].f.begin() + 8),
              (std::vector<float>{0, 0, 640, 640, 0, 1, 0, 1}));
  }
};

TEST_F(FrontendUiPagePicturesTest, EachBackdropCoversTheFullViewOnAnyViewSize) {
  PlantView(kView, 640, 320);
  ui_.render_alpha = 17.0f;
  ui::DrawTextSheetBackdrop();
  ExpectPicture(kSheet);
  ui_.Clear();
  PlantView(kView, 1920, 1080);
  ui::DrawLeaderboardBackdrop();
  ExpectPicture(kBoard);
}

TEST_F(FrontendUiPagePicturesTest, TheTextSetPagePicksItsPictureByTheIndex) {
  PlantU32(kTextSetPictureIndex, 1);
  ui::DrawTextSetBackdrop();
  ExpectPicture(kSecond);
  ui_.Clear();
  PlantU32(kTextSetPictureIndex, 0);
  ui::DrawTextSetBackdrop();
  ExpectPicture(kFirst);
}

TEST_F(FrontendUiPagePicturesTest, NothingIsDrawnOrChangedWithoutAPicture) {
  struct Case {
    const char* what;
    uint32_t index;
    std::function<void()> plant;
    void (*draw)();
  };
  const std::vector<Case> cases = {
      {"index 2", 2, [] {}, ui::DrawTextSetBackdrop},
      {"index -1", 0xFFFFFFFF, [] {}, ui::DrawTextSetBackdrop},
      {"empty entry", 1, [this] { PlantU32(kTextSetBackdropWords + 4, 0); },
       ui::DrawTextSetBackdrop},
      {"page 5 unloaded", 0, [this] { PlantU32(kTextSheetBackdropWord, 0); },
       ui::DrawTextSheetBackdrop},
      {"page 24 unloaded", 0, [this] { PlantU32(kLeaderboardBackdropWord, 0); },
       ui::DrawLeaderboardBackdrop},
  };
  for (const Case& c : cases) {
    ui_.Clear();
    PlantU32(kTextSetPictureIndex, c.index);
    c.plant();
    c.draw();
    EXPECT_TRUE(ui_.calls.empty()) << c.what;
  }
}

}  // namespace
