// The UI frame and its transitions: slides out and in both ways (the page slot switched on
// arrival, the title box and the decorations moving with it), the ring page's marker growth and
// the shake that ends it, the save-slot page's thumbnails released on leaving it, the title box,
// the prompt icons, the choice page, and what the frame draws around each page.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "engine/game/game_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend_ui_frame_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;
using tavo::test::UiDrawCall;

class FrontendUiFrameTest : public tavo::test::UiFrameTest {
 protected:
  // Steps the slide-out until the menu mode leaves 2 (at most 100 frames); the frames taken.
  int SlideOut() {
    int frames = 0;
    while (ReadU32(kMode) == 2 && frames < 100) {
      ui::StepPageSlideOut();
      ++frames;
    }
    return frames;
  }
  int SlideIn() {
    int frames = 0;
    while (ReadU32(kMode) == 3 && frames < 100) {
      ui::StepPageSlideIn();
      ++frames;
    }
    return frames;
  }
  void StartSlide(uint32_t direction, uint32_t from, uint32_t to) {
    PlantU32(kDirection, direction);
    PlantU32(kCurrentSlot, from);
    PlantU32(kNextSlot, to);
    PlantU32(kSelected, 2);
    PlantU32(kMode, 2);
    PlantFloat(kTitleOffset, 0.0f);
    PlantFloat(kSlideX, 40.0f);
    PlantFloat(kSlideExtra, 0.0f);
    PlantFloat(kAngleA, 0.0f);
    PlantFloat(kAngleB, 0.0f);
  }
};

struct SlideCase {
  uint32_t direction;
  uint32_t next_page_id;
  int frames_out;       // until the content passes its edge
  float arrival_x;      // where the new page comes in from
  float target;
  int frames_in;
};

TEST_F(FrontendUiFrameTest, APageSlidesOutSwitchesAndSlidesInFromTheOtherSide) {
  // From x 40 by 10 a frame: below -50 after 10 frames, above 150 after 12; back in to the
  // target from 150 (down) or from -50 (up).
  const std::vector<SlideCase> cases = {
      {0, 7, 10, 150.0f, 40.0f, 11}, {1, 7, 12, -50.0f, 40.0f, 9},
      {0, 0, 10, 150.0f, 20.0f, 13}, {1, 6, 12, -50.0f, 30.0f, 8},
      {1, 8, 12, -50.0f, 30.0f, 8},
  };
  for (const SlideCase& c : cases) {
    SetPage(3, 3, "top");
    SetPage(4, c.next_page_id, "next");
    StartSlide(c.direction, 3, 4);
    EXPECT_EQ(SlideOut(), c.frames_out) << c.direction << " " << c.next_page_id;
    EXPECT_EQ(ReadU32(kMode), 3u);
    EXPECT_EQ(ReadU32(kCurrentSlot), 4u);
    EXPECT_EQ(ReadU32(kSelected), 0u);
    EXPECT_EQ(ReadFloat(kTitleOffset), -10.0f);
    EXPECT_EQ(ReadFloat(kSlideX), c.arrival_x);
    EXPECT_EQ(ReadFloat(kSlideTarget), c.target);
    EXPECT_EQ(ReadFloat(kSlideExtra), 40.0f);  // up by 10 while not above 30
    // While sliding out decoration A turns down and B up.
    EXPECT_EQ(ReadFloat(kAngleA), -0.5f * c.frames_out);
    EXPECT_EQ(ReadFloat(kAngleB), 0.25f * c.frames_out);
    EXPECT_EQ(SlideIn(), c.frames_in);
    EXPECT_EQ(ReadU32(kMode), 0u);
    EXPECT_EQ(ReadFloat(kSlideX), c.target);
    EXPECT_EQ(ReadFloat(kTitleOffset), 0.0f);
    EXPECT_EQ(ReadFloat(kSlideExtra), 0.0f);
    EXPECT_EQ(ReadFloat(kAngleA), -0.5f * c.frames_out + 0.5f * c.frames_in);
    EXPECT_EQ(ReadFloat(kAngleB), 0.25f * c.frames_out - 0.25f * c.frames_in);
  }
}

TEST_F(FrontendUiFrameTest, ASlideOntoTheSameSlotPlaysBothHalvesAndResetsTheRow) {
  SetPage(3, 3, "top");
  StartSlide(0, 3, 3);
  EXPECT_EQ(SlideOut(), 10);
  EXPECT_EQ(ReadU32(kSelected), 0u);
  EXPECT_EQ(SlideIn(), 11);
  EXPECT_EQ(ReadU32(kCurrentSlot), 3u);
}

TEST_F(FrontendUiFrameTest, ANewPageWhoseFirstRowIsDisabledStartsOnTheNextRow) {
  SetPage(3, 3, "top");
  SetPage(4, 7, "next");
  PlantU32(Page(4) + 580, 3);  // visible rows
  PlantU32(Page(4) + 584, 3);  // items
  PlantU8(Page(4) + 558, 1);   // row 0 disabled
  StartSlide(0, 3, 4);
  SlideOut();
  EXPECT_EQ(ReadU32(kSelected), 1u);
}

TEST_F(FrontendUiFrameTest, LeavingTheSaveSlotPageReleasesItsThumbnailsAndArrivingDoesNot) {
  SetPage(22, 14, "slots");
  SetPage(3, 3, "top");
  PlantU32(kThumbnails + 16, 1);  // the thumbnail loader's initialised flag
  StartSlide(0, 3, 22);
  SlideOut();
  EXPECT_EQ(ReadU32(kThumbnails + 16), 1u);
  SlideIn();
  StartSlide(0, 22, 3);
  SlideOut();
  EXPECT_EQ(ReadU32(kThumbnails + 16), 0u);
}

TEST_F(FrontendUiFrameTest, TheRingPageGrowsItsMarkerThenShakesTheMenuToRest) {
  PlantU32(kSoundTable, 0x5000);  // sound 0
  PlantU32(kSoundsBound, 1);
  SetPage(3, 3, "top");
  SetPage(1, 2, "world");
  StartSlide(0, 3, 1);
  SlideOut();
  SlideIn();
  ASSERT_EQ(ReadU32(kMode), 4u);
  EXPECT_EQ(ReadFloat(kMarkerCentre), 4.0f);
  EXPECT_EQ(ReadFloat(kMarkerSize), 4.0f);
  EXPECT_EQ(ReadU32(kMarkerFrames), 0u);
  EXPECT_EQ(ReadFloat(kMarkerScale), 10.0f);  // the first marker value
  // Three growth frames, then the shake starts with the marker sound, once.
  for (int i = 0; i < 3; ++i) ui::StepMarkerGrowth();
  EXPECT_EQ(ReadU32(kMode), 4u);
  EXPECT_EQ(ReadFloat(kMarkerCentre), 7.0f);
  EXPECT_EQ(ReadFloat(kMarkerSize), 10.0f);
  EXPECT_EQ(ReadU32(kMarkerFrames), 3u);
  EXPECT_TRUE(ui_.Of(UiCall::kSound).empty());
  ui::StepMarkerGrowth();
  EXPECT_EQ(ReadU32(kMode), 5u);
  EXPECT_EQ(ReadFloat(kShakeAmplitude), 8.0f);
  ASSERT_EQ(ui_.Of(UiCall::kSound).size(), 1u);
  EXPECT_EQ(ui_.Of(UiCall::kSound)[0].word, 0x5000u);
  // The shake: the same offset on both axes, its sign alternating, the amplitude halving; the
  // frame on which it falls below 0.5 ends it with both offsets 0.
  PlantU8(kShakeSign, 1);
  const std::vector<int32_t> expected = {8, -4, 2, -1, 0, 0};
  std::vector<int32_t> seen;
  int frames = 0;
  while (ReadU32(kMode) == 5 && frames < 20) {
    ui::StepMenuShake();
    seen.push_back(ViewOriginX(kView));
    EXPECT_EQ(ViewOriginY(kView), ViewOriginX(kView));
    ++frames;
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(ReadU32(kMode), 0u);
  EXPECT_EQ(static_cast<int8_t>(ReadU8(kShakeSign)), 1);  // kept after the last frame
}

TEST_F(FrontendUiFrameTest, TheMarkerShowsWhetherTheWorldReachedItsThreshold) {
  SetPage(4, 2, "world");
  PlantU32(kCurrentSlot, 4);
  PlantFloat(kMarkerCentre, 50.0f);
  PlantFloat(kMarkerSize, 2.0f);
  PlantFloat(kMarkerScale, 1.5f);
  ui::DrawPageMarker();
  const std::vector<UiDrawCall> sprites = ui_.SpritesOf(kIcons);
  ASSERT_EQ(sprites.size(), 1u);
  // Centred on the slot's value (14) and the marker centre, half size 3.
  EXPECT_EQ(sprites[0].f[0], 11.0f);
  EXPECT_EQ(sprites[0].f[1], 47.0f);
  EXPECT_EQ(sprites[0].f[2], 17.0f);
  EXPECT_EQ(sprites[0].f[3], 53.0f);
  EXPECT_EQ(sprites[0].f[4], 0.5f);  // the progress count 0 is not above 5: not reached
  // Without the icon atlas nothing is drawn.
  ui_.Clear();
  PlantU32(kIconSlot, 0);
  ui::DrawPageMarker();
  ui::DrawMenuDecorations();
  EXPECT_TRUE(ui_.Draws().empty());
}

TEST_F(FrontendUiFrameTest, TheDecorationsTurnByTheirAngles) {
  PlantFloat(kAngleA, 0.75f);
  PlantFloat(kAngleB, -1.5f);
  ui::DrawMenuDecorations();
  const std::vector<UiDrawCall> turned = ui_.Of(UiCall::kRotatedSprite);
  ASSERT_EQ(turned.size(), 3u);
  EXPECT_EQ(turned[0].f[8], 0.75f);
  EXPECT_EQ(turned[1].f[8], -1.5f);
  EXPECT_EQ(turned[2].f[8], -1.5f);
  EXPECT_EQ(turned[2].f[0], 3.0f);
}

struct PromptCase {
  uint32_t slots[6];
  uint32_t current_slot;
  int32_t depth;
  std::vector<float> icon_lefts;  // the icons drawn, by their left edge (slot n at 59 + n)
};

TEST_F(FrontendUiFrameTest, PromptIconsFollowTheirSlotsInTheirOrder) {
  const std::vector<PromptCase> cases = {
      {{0, 0, 0, 0, 0, 0}, 3, -1, {}},
      {{1, 1, 1, 1, 1, 1}, 3, -1, {62, 61, 60, 65, 63, 64}},
      {{1, 0, 0, 0, 0, 0}, 3, 0, {}},         // a page lies under the current one
      {{0, 0, 0, 0, 0, 0}, 27, 2, {60}},      // the pause menu shows the first icon anyway
      {{0, 1, 1, 0, 0, 0}, 3, -1, {62, 61}},
  };
  for (const PromptCase& c : cases) {
    ui_.Clear();
    PlantU32(kPromptSlot1, c.slots[0]);
    for (uint32_t n = 2; n <= 5; ++n) PlantU32(kPromptSlots2To5 + 4 * (n - 2), c.slots[n - 1]);
    PlantU32(kPromptSlot6, c.slots[5]);
    PlantU32(kCurrentSlot, c.current_slot);
    PlantU32(kStackDepth, static_cast<uint32_t>(c.depth));
    ui::DrawPromptIconsA();
    ui::DrawPromptIconsB();
    std::vector<float> lefts;
    for (const UiDrawCall& s : ui_.SpritesOf(kIcons)) lefts.push_back(s.f[0]);
    EXPECT_EQ(lefts, c.icon_lefts) << c.current_slot;
  }
}

TEST_F(FrontendUiFrameTest, AOneLineTitleIsFormattedFramedAndDrawnInTheTitleColour) {
  SetPage(3, 3, "Options");
  PlantU32(kCurrentSlot, 3);
  ui::DrawPageTitleBox(39);
  EXPECT_EQ(TextsIn(0xFFF8E0AC), (std::vector<std::string>{"Options"}));
  // Nine frame pieces of the atlas; no picture without a material.
  EXPECT_EQ(ui_.SpritesOf(kIcons).size(), 9u);
  EXPECT_EQ(ui_.Of(UiCall::kSprite).size(), 9u);
  const UiDrawCall text = TextsCallIn(0xFFF8E0AC)[0];
  EXPECT_EQ(text.f[1], 0.0f * 10.0f + 100.0f);  // title offset 0 times the scale, plus the base
}

TEST_F(FrontendUiFrameTest, ATwoLineTitleDrawsBothLinesLeftAlignedWithThePicture) {
  SetPage(3, 3, "Load\\nGame");
  PlantU32(Page(3), kPicture);
  PlantU32(kCurrentSlot, 3);
  PlantFloat(kTitleOffset, 2.0f);
  ui::DrawPageTitleBox(39);
  const std::vector<UiDrawCall> lines = TextsCallIn(0xFFF8E0AC);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "\\jlLoad");
  EXPECT_EQ(lines[1].text, "\\jlGame");
  EXPECT_EQ(lines[1].f[0], lines[0].f[0] + 90.0f);
  EXPECT_EQ(lines[0].f[1], 2.0f * 10.0f + 100.0f);
  EXPECT_EQ(lines[1].f[1], 2.0f * 10.0f + 180.0f);
  const std::vector<UiDrawCall> picture = ui_.SpritesOf(kPicture);
  ASSERT_EQ(picture.size(), 1u);
  EXPECT_EQ(picture[0].f[2] - picture[0].f[0], 10.0f);
  EXPECT_EQ(picture[0].f[1], 2.0f);
  EXPECT_EQ(picture[0].f[3], 8.0f);
  // A separator at the end leaves an empty second line, still framed.
  ui_.Clear();
  SetPage(3, 3, "Load\\n");
  ui::DrawPageTitleBox(39);
  EXPECT_EQ(TextsIn(0xFFF8E0AC), (std::vector<std::string>{"\\jlLoad", "\\jl"}));
  // An empty title draws nothing.
  ui_.Clear();
  SetPage(3, 3, "");
  ui::DrawPageTitleBox(39);
  EXPECT_TRUE(ui_.Draws().empty());
}

TEST_F(FrontendUiFrameTest, TheChoicePageHighlightsTheSecondOptionOnRowZero) {
  SetPage(5, 20, "question");
  PlantString(Page(5) + 58, "Quit?");
  PlantU32(kCurrentSlot, 5);
  PlantFloat(kSlideX, 30.0f);
  const uint32_t highlight = 0xFFFFDA00;
  for (const uint32_t selected : {0u, 1u, 2u}) {
    ui_.Clear();
    PlantU32(kSelected, selected);
    ui::DrawItemChoicePage();
    const std::vector<UiDrawCall> texts = ui_.TextCalls();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, "Quit?");
    EXPECT_EQ(texts[0].f[0], 300.0f);
    EXPECT_EQ(texts[0].f[1], 300.0f);
    const std::vector<std::string> lit = TextsIn(highlight);
    ASSERT_EQ(lit.size(), 1u) << selected;
    EXPECT_EQ(lit[0], selected == 1 ? "t90" : "t91");
  }
}

}  // namespace

namespace {

class FrontendUiLeaderboardTest : public FrontendUiFrameTest {
 protected:
  static constexpr uint32_t kBoardRow = 0x82B67000;  // the leaderboard browsing words
  static constexpr uint32_t kBoardBusy = 0x82B67008;
  static constexpr uint32_t kBoardFriends = 0x82B67010;
  void SetUp() override {
    FrontendUiFrameTest::SetUp();
    PlantString(Constant(1156), "[%s]");  // the selected tab
    PlantString(Constant(1172), "%s");    // plain
    SetPage(24, 24, "Scores");
    PlantU32(kCurrentSlot, 24);
    PlantU32(kBoardRow, static_cast<uint32_t>(-1));
    PlantU32(kBoardBusy, 0);
  }
};

TEST_F(FrontendUiLeaderboardTest, WithoutRowsTheTabsTitleHeadingsAndHintsAreStillDrawn) {
  for (const uint8_t friends : {uint8_t{0}, uint8_t{1}}) {
    ui_.Clear();
    PlantU8(kBoardFriends, friends);
    ui::DrawLeaderboardPage();
    const std::vector<std::string> selected = TextsIn(0xFFFFF9CD);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], friends == 0 ? "[t144]" : "[t145]");
    EXPECT_EQ(TextsIn(0xFF001C5A), (std::vector<std::string>{"t146", "t147", "t148"}));
    EXPECT_EQ(TextsIn(0xFFFCA12B), (std::vector<std::string>{friends == 0 ? "t145" : "t144",
                                                              "t149", "t150", "t151", "t35"}));
    EXPECT_EQ(TextsIn(0xFFF8E0AC), (std::vector<std::string>{"Scores"}));
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kBoardRow)), -1);
  }
}

}  // namespace

namespace {

// A statistics manager with a read in flight behind the online services (mark at +8, holder at
// +16 of the platform object block; the manager is the holder's second word), and a clock the
// test sets.
class FrontendUiLeaderboardWaitingTest : public FrontendUiLeaderboardTest {
 protected:
  static constexpr uint32_t kServicesMark = 0x82B61008;
  static constexpr uint32_t kServicesHolder = 0x82B61010;
  static constexpr uint32_t kRequestTime = 0x82B6700C;
  void SetUp() override {
    FrontendUiLeaderboardTest::SetUp();
    manager_ = vdk::crt::OperatorNew(232);
    ASSERT_NE(manager_, 0u);
    tavo::frontend::services::ConstructStatsManager(
        vdk::GuestPtr<tavo::frontend::services::StatsManager>(manager_));
    PlantU32(manager_ + 8, 1);  // busy
    PlantU32(kServicesMark, 1);
    PlantU32(kServicesHolder + 4, manager_);
    for (uint32_t i = 0; i < 4; ++i) {
      PlantString(Constant(1220 + 16 * i), "w" + std::to_string(i) + " %s");
    }
    RegisterDouble(tavo::engine::game::kGetTimeMilliseconds, [this]() -> uint32_t { return now_; });
    PlantU32(kBoardBusy, 1);
  }
  uint32_t manager_ = 0;
  uint32_t now_ = 0;
};

TEST_F(FrontendUiLeaderboardWaitingTest, TheWaitingTextCyclesThroughItsFourFormatsEveryTwoSeconds) {
  struct Case {
    uint32_t elapsed;
    const char* text;
    uint32_t request_time_after;
  };
  const uint32_t start = 10000;
  for (const Case& c : {Case{0, "w0 t152", start}, Case{500, "w0 t152", start},
                        Case{501, "w1 t152", start}, Case{1000, "w1 t152", start},
                        Case{1001, "w2 t152", start}, Case{1500, "w2 t152", start},
                        Case{1501, "w3 t152", start}, Case{2000, "w3 t152", start},
                        Case{2001, "w0 t152", start + 2001}}) {
    ui_.Clear();
    PlantU32(kRequestTime, start);
    now_ = start + c.elapsed;
    ui::DrawLeaderboardPage();
    const std::vector<std::string> texts = TextsIn(0xFFFCA12B);
    ASSERT_FALSE(texts.empty()) << c.elapsed;
    EXPECT_EQ(texts[0], c.text) << c.elapsed;
    EXPECT_EQ(ReadU32(kRequestTime), c.request_time_after) << c.elapsed;
    EXPECT_EQ(ReadU32(kBoardBusy), 1u);
  }
}

}  // namespace

namespace {

TEST_F(FrontendUiLeaderboardWaitingTest, AReadThatEndsWithoutResultsIsProcessedOnceAndReported) {
  constexpr uint32_t kSaveErrorBits = 0x82B69018;
  PlantU32(manager_ + 8, 0);  // the read is done, without a results buffer
  PlantU32(kBoardRow, 3);
  ui::DrawLeaderboardPage();
  EXPECT_EQ(ReadU32(kBoardBusy), 0u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kBoardRow)), -1);
  EXPECT_EQ(ReadU32(kSaveErrorBits) & 0x40000u, 0x40000u);
  // No rows: no bars and no scroll marker, only the page's texts and title frame.
  for (const UiDrawCall& c : ui_.Of(UiCall::kSprite)) EXPECT_EQ(c.material, kIcons);
}

}  // namespace

namespace {

// A finished read of twenty rows (results of one view: rows of 48 bytes from +24, then a score
// column of 24 bytes per row), ranks 1..20, names p0..p19.
class FrontendUiLeaderboardRowsTest : public FrontendUiLeaderboardWaitingTest {
 protected:
  static constexpr uint32_t kLocalXuids = 0x82B62000 + 352;  // the default, then users 0..3
  static constexpr uint32_t kRows = 20;
  void SetUp() override {
    FrontendUiLeaderboardWaitingTest::SetUp();
    PlantU32(manager_ + 8, 0);
    const uint32_t columns_at = 24 + kRows * 48;
    const uint32_t size = columns_at + kRows * 24;
    const uint32_t results = vdk::crt::OperatorNewArray(size);
    ASSERT_NE(results, 0u);
    for (uint32_t i = 0; i < size; ++i) PlantU8(results + i, 0);
    PlantU32(results + 0, 1);
    PlantU32(results + 4, results + 8);
    PlantU32(results + 8, 0x11);
    PlantU32(results + 12, 1000);
    PlantU32(results + 16, kRows);
    PlantU32(results + 20, results + 24);
    for (uint32_t i = 0; i < kRows; ++i) {
      const uint32_t row = results + 24 + i * 48;
      const uint32_t column = results + columns_at + i * 24;
      PlantU64(row + 0, 0x0000111100000000ull + 0x100 + i);
      PlantU32(row + 8, i + 1);
      PlantString(row + 24, "p" + std::to_string(i));
      PlantU32(row + 40, 1);
      PlantU32(row + 44, column);
      PlantU16(column + 0, 1);
      PlantU8(column + 8, 2);
      PlantU64(column + 16, 100 * i);
    }
    PlantU32(manager_ + 172, results);
    PlantU32(manager_ + 224, size);
    PlantString(Constant(1188), "%d");  // the number format
    PlantString(Constant(1204), "%s");  // the name format
    PlantFloat(Constant(808), 45.0f);   // the bars' bottom base, left and right
    PlantFloat(Constant(812), 10.0f);
    PlantFloat(Constant(816), 90.0f);
    PlantFloat(Constant(840), 38.0f);   // the scroll track's length
    PlantSprite(Constant(844), 95, 20, 97, 22);
    for (uint32_t i = 0; i < 3; ++i) PlantU32(kMaterialSlots + 4 * (30 + i), Bar(i));
  }
  static uint32_t Bar(uint32_t i) { return kMaterials + 0x600 + 0x200 * i; }
  uint32_t Results() const { return ReadU32(manager_ + 172); }
};

TEST_F(FrontendUiLeaderboardRowsTest, TheFinishedReadHighlightsThePlayersLastRowAndShowsItsScreen) {
  // Rows 4 and 9 share the player's low 32 bits (their high words differ): the later one wins.
  PlantU64(kLocalXuids + 8, 0x0000999900000104ull);
  PlantU64(Results() + 24 + 9 * 48, 0x0000222200000104ull);
  PlantU8(0x82B67011, 1);  // around the player
  PlantU32(kBoardRow, 0);
  ui::DrawLeaderboardPage();
  EXPECT_EQ(ReadU32(kBoardBusy), 0u);
  EXPECT_EQ(ReadU32(kBoardRow), 9u);
  EXPECT_EQ(ReadU32(0x82B67004), 1u);  // the first rank: row 0's
  EXPECT_EQ(ReadU8(0x82B67011), 0u);
  EXPECT_EQ(ReadU32(0x82B69018), 0u);  // no error
  // Rows 4 to 9 on screen (ranks 5 to 10), names and scores beside them.
  std::vector<std::string> rows = TextsIn(0xFFFCA12B);
  const std::vector<std::string> expected = {"5", "p4", "400", "6", "p5", "500", "7", "p6", "600",
                                             "8", "p7", "700", "9", "p8", "800", "10", "p9", "900"};
  ASSERT_GE(rows.size(), 2 + expected.size());
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.begin() + 1 + expected.size()),
            expected);
  // Both bars on the sixth screen row, the marker nine rows of 2 down its track.
  for (uint32_t bar = 0; bar < 2; ++bar) {
    const std::vector<UiDrawCall> drawn = ui_.SpritesOf(Bar(bar));
    ASSERT_EQ(drawn.size(), 1u) << bar;
    EXPECT_EQ(drawn[0].f[1], 77.0f);
    EXPECT_EQ(drawn[0].f[3], 85.0f);
  }
  const std::vector<UiDrawCall> marker = ui_.SpritesOf(Bar(2));
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(marker[0].f[1], 38.0f);
}

TEST_F(FrontendUiLeaderboardRowsTest, ARowPastAShrunkenListIsPulledBackToTheLast) {
  PlantU32(kBoardBusy, 0);
  PlantU32(kBoardRow, 25);
  ui::DrawLeaderboardPage();
  EXPECT_EQ(ReadU32(kBoardRow), 19u);
  const std::vector<UiDrawCall> marker = ui_.SpritesOf(Bar(2));
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(marker[0].f[1], 20.0f + 38.0f);  // the end of the track
}

}  // namespace

namespace {

TEST_F(FrontendUiFrameTest, ATitleLongerThanItsLineBufferIsCutToSixtyThreeCharacters) {
  const std::string title(49, 'T');
  SetPage(3, 3, title);
  PlantU32(kCurrentSlot, 3);
  // The title format expands past the 64-byte line.
  PlantString(Constant(992), "<<%s>> and more than sixty-four characters");
  ui::DrawPageTitleBox(39);
  const std::vector<std::string> lines = TextsIn(0xFFF8E0AC);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 63u);
  EXPECT_EQ(lines[0], ("<<" + title + ">> and more than sixty-four characters").substr(0, 63));
}

}  // namespace

namespace {

TEST_F(FrontendUiFrameTest, ASlotPastTheMarkerTablesDrawsNoMarkerAndTheFrameStillRuns) {
  for (const uint32_t slot : {30u, 31u, 1000u, 0xFFFFFFFFu}) {
    ui_.Clear();
    PlantU32(kCurrentSlot, slot);
    PlantFloat(kMarkerSize, 2.0f);
    PlantFloat(kMarkerScale, 1.0f);
    ui::DrawPageMarker();
    EXPECT_TRUE(ui_.Draws().empty()) << slot;
    ui::RunUiFrame(kView);  // the page shown is the empty slot's
    EXPECT_EQ(ReadU32(kCurrentSlot), slot);
  }
}

}  // namespace
