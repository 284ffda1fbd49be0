// The sound volume page (the level services at 0 and 10, another page current, the bars and the
// choice beside the fourth row) and the save-slot page with its thumbnails (no save, a busy load,
// one entry, a step that starts a load, a failed read, a ready thumbnail, the swap and the
// release).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/front_end_options_records.h"
#include "frontend_ui_pages_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
namespace menus = tavo::frontend::menus;
using tavo::test::UiCall;

constexpr uint32_t kLit = 0xFFFFDA00;
constexpr uint32_t kUnlit = 0xFF9597B0;
constexpr uint32_t kNormal = 0xFFF5E9CF;
constexpr uint32_t kPageId = 4;      // a page record's page id
// One selector byte per row from here: the page test plants the fourth row's choice at +3.
constexpr uint32_t kOptionBytes = 568;
// Slots() writes -1 here, not 0, for an empty list.
constexpr uint32_t kItemCount = 584;
// The save-slot list: +0 buffer, +4 count, +8 last, +12 current, +16 base, +20 released.
constexpr uint32_t kSlotList = 0x82B67030;
// The label has ten bytes with its terminator, which leaves 260 for the path.
constexpr uint32_t kSlotBuffer = 0x30040000;  // 270-byte entries: +0 label, +10 content path
constexpr uint32_t kThumbnailMaterial = 0x30050000;

// Page slot 17 is both the volume slot and the current one, and its record carries page id 8, the
// id under which a level change reaches the sound service. Tests that need another page overwrite
// that id.
class FrontendUiPagesVolumeTest : public tavo::test::UiPagesTest {
 protected:
  void SetUp() override {
    UiPagesTest::SetUp();
    *menus::kVolumeSlot = 17;
    *menus::kCurrentPageSlot = 17;
    PlantU32(menus::PageAt(17).address() + kPageId, 8);
  }
  // Gathers the third word of the sound parameter calls recorded since the last Clear(), in call
  // order, so an empty result means that nothing was applied.
  std::vector<uint32_t> AppliedValues() const {
    std::vector<uint32_t> out;
    for (const auto& c : ui_.Of(UiCall::kSoundParameter)) out.push_back(c.word2);
    return out;
  }
};

TEST_F(FrontendUiPagesVolumeTest, LevelsStepBetweenZeroAndTenAndApplyOnlyOnTheVolumePage) {
  struct Case {
    const char* what;
    uint8_t level;
    bool raise;
    uint32_t page_id;
    uint8_t level_after;
    std::vector<uint32_t> applied;  // the row's volume parameter values set
  };
  // The applied value is level * 127 / 10 with the fraction dropped: level 9 gives 114.3, so 114,
  // and level 1 gives 12.7, so 12 and not 13. The two ends differ: a raise at 10 still applies
  // 127, while a lower at 0 applies nothing.
  const Case cases[] = {
      {"raise at 10 keeps 10 and applies 127 again", 10, true, 8, 10, {127}},
      {"lower at 10 gives 9", 10, false, 8, 9, {114}},
      {"lower at 0 does nothing", 0, false, 8, 0, {}},
      {"raise at 0 gives 1", 0, true, 8, 1, {12}},
      {"another page changes the level only", 5, true, 4, 6, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Recorded calls pile up until cleared; without this a case would also see the values applied
    // by the cases before it.
    ui_.Clear();
    PlantU32(menus::PageAt(17).address() + kPageId, c.page_id);
    *menus::kSelectedItem = 0;
    menus::kVolumeLevels[0] = c.level;
    if (c.raise) {
      ui::RaiseVolumeLevel();
    } else {
      ui::LowerVolumeLevel();
    }
    EXPECT_EQ(menus::kVolumeLevels[0], c.level_after);
    EXPECT_EQ(AppliedValues(), c.applied);
  }
}

// Item 3 is the first one past the three levels. A raise followed by a lower would bring a level
// back to 3, so the empty list of applied values is what shows that neither call acted.
TEST_F(FrontendUiPagesVolumeTest, ASelectionPastTheVolumeRowsChangesNoLevel) {
  menus::kVolumeLevels[0] = 3;
  menus::kVolumeLevels[1] = 3;
  menus::kVolumeLevels[2] = 3;
  *menus::kSelectedItem = 3;
  ui::RaiseVolumeLevel();
  ui::LowerVolumeLevel();
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(menus::kVolumeLevels[k], 3);
  EXPECT_TRUE(AppliedValues().empty());
}

TEST_F(FrontendUiPagesVolumeTest, EachBarHasTenSegmentsLitFromTheLeft) {
  // 200 lies past the top level: the bar must then light its ten segments and draw no eleventh.
  const uint8_t levels[] = {0, 4, 10, 200};
  for (uint8_t level : levels) {
    SCOPED_TRACE(level);
    ui_.Clear();
    ui::DrawLevelBar(level, 30.0f, 40.0f);
    const auto rects = ui_.Of(UiCall::kRectangle);
    ASSERT_EQ(rects.size(), 10u);
    for (uint32_t i = 0; i < 10; ++i) {
      EXPECT_EQ(rects[i].colour, i < level ? kLit : kUnlit);
      // left = 30 + 2.2 i screen units, right = left + 1.8: pixels at 10 a unit.
      EXPECT_FLOAT_EQ(rects[i].f[0], (30.0f + static_cast<float>(i) * 2.2f) * 10.0f);
      // The edges are floats near 300 to 500, so their difference is compared with a tolerance.
      EXPECT_NEAR(rects[i].f[1] - rects[i].f[0], 18.0f, 0.001f);
      EXPECT_EQ(rects[i].f[2], 400.0f);
      EXPECT_EQ(rects[i].f[3], 430.0f);
    }
  }
}

TEST_F(FrontendUiPagesVolumeTest, ThePageDrawsThreeBarsAfterItsListAndTheChoiceLast) {
  menus::kVolumeLevels[0] = 2;
  menus::kVolumeLevels[1] = 0;
  menus::kVolumeLevels[2] = 10;
  // The byte of row 3, after those of the three volume rows.
  PlantU8(menus::PageAt(17).address() + kOptionBytes + 3, 0);  // selector 0: the second option
  SetEntryText(75, "on");
  SetEntryText(76, "off");
  ui::DrawSoundVolumePage();
  std::vector<uint32_t> colours;
  for (const auto& r : ui_.Of(UiCall::kRectangle)) colours.push_back(r.colour);
  std::vector<uint32_t> expected;
  // Levels 2, 0 and 10 give two lit and eight unlit, then ten unlit, then ten lit. Comparing the
  // whole sequence fixes the order of the bars as well as their fill.
  for (uint8_t level : {2, 0, 10}) {
    for (uint32_t i = 0; i < 10; ++i) expected.push_back(i < level ? kLit : kUnlit);
  }
  EXPECT_EQ(colours, expected);
  const auto texts = ui_.Texts();
  // Guards the indexing from the end below: with fewer than three texts, size() - 3 would wrap
  // round.
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 3], "on");
  EXPECT_EQ(texts[texts.size() - 1], "off");
  EXPECT_EQ(ui_.TextCalls().back().colour, kLit);  // selector 0 highlights the second option
}

class FrontendUiPagesSaveSlotsTest : public tavo::test::UiPagesTest {
 protected:
  void SetUp() override {
    UiPagesTest::SetUp();
    Commit(kSlotBuffer, 0x10000);
    Commit(kThumbnailMaterial, 0x1000);
    *menus::kSaveSlotsSlot = 22;
    *menus::kCurrentPageSlot = 22;
    // Clears the whole loader block, the shown index at +304 included. That leaves entry 0 as the
    // shown one, so tests that depend on the index call SetShown() themselves.
    for (uint32_t i = 0; i < 312; i += 4) PlantU32(kThumbnails + i, 0);
  }
  // Builds a list whose fields agree with each other: three entries give last index 2 and item
  // count 3, while none gives a null buffer, last index -1 and item count -1.
  void Slots(int32_t count, int32_t current) {
    PlantU32(kSlotList + 0, count > 0 ? kSlotBuffer : 0);
    PlantU32(kSlotList + 4, static_cast<uint32_t>(count));
    PlantU32(kSlotList + 8, static_cast<uint32_t>(count - 1));
    PlantU32(kSlotList + 12, static_cast<uint32_t>(current));
    PlantU32(kSlotList + 16, 0);
    for (int32_t i = 0; i < count; ++i) {
      PlantString(kSlotBuffer + 270 * i, "SLOT" + std::to_string(i));
      PlantString(kSlotBuffer + 270 * i + 10, "save:\\ slot" + std::to_string(i));
    }
    PlantU32(menus::PageAt(22).address() + kItemCount, static_cast<uint32_t>(count > 0 ? count : -1));
  }
  // Read as signed so that an index of -1 compares as -1. Offsets from 32 on belong to the load
  // request: +8 started, +12 content path, +272 shown index.
  int32_t Thumb(uint32_t offset) const { return static_cast<int32_t>(ReadU32(kThumbnails + offset)); }
  void SetShown(int32_t index) { PlantU32(kThumbnails + 32 + 272, static_cast<uint32_t>(index)); }
};

TEST_F(FrontendUiPagesSaveSlotsTest, WithNoSaveOnlyTheSidesAndTheNoSaveTextShow) {
  Slots(0, -1);
  SetShown(-1);
  ui::SelectPreviousSaveSlot();
  ui::SelectNextSaveSlot();
  EXPECT_EQ(Thumb(8), 0);  // no load started
  ui::DrawSaveSlotPage();
  EXPECT_EQ(ui_.Count(UiCall::kSprite), 2u);
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"t79"}));
}

// The two conditions are tried apart: three entries with the busy flag set, then a single entry
// with it clear, so neither can hide behind the other.
TEST_F(FrontendUiPagesSaveSlotsTest, ABusyLoadOrAOneEntryListChangesNothing) {
  Slots(3, 1);
  SetShown(1);
  PlantU32(kThumbnails + 8, 1);  // busy
  ui::SelectNextSaveSlot();
  EXPECT_EQ(ReadU32(kSlotList + 12), 1u);
  EXPECT_EQ(Thumb(32 + 272), 1);

  Slots(1, 0);
  SetShown(0);
  PlantU32(kThumbnails + 8, 0);
  ui::SelectPreviousSaveSlot();
  EXPECT_EQ(Thumb(32 + 272), 0);
  EXPECT_EQ(Thumb(8), 0);   // no load
  EXPECT_EQ(Thumb(12), 0);
}

TEST_F(FrontendUiPagesSaveSlotsTest, AStepStartsTheShownEntrysLoadAndAFailedReadShowsTheText) {
  Slots(3, 0);
  SetShown(0);
  SetEntryText(92, "Slot");
  ui::SelectPreviousSaveSlot();  // back from 0 wraps to 2
  EXPECT_EQ(Thumb(32 + 272), 2);
  // The path is that of entry 2, the new index, and not of the entry shown before the step.
  EXPECT_EQ(ReadString(kThumbnails + 32 + 12, 259), "save:\\ slot2");
  EXPECT_EQ(Thumb(8), 1);        // busy
  EXPECT_EQ(Thumb(12), 1);       // transition
  EXPECT_EQ(Thumb(32 + 8), 1);   // started
  EXPECT_EQ(Thumb(28), 0);       // nothing read: read OK 0
  ui::DrawSaveSlotPage();
  EXPECT_EQ(ui_.Count(UiCall::kSprite), 2u);  // the sides, no thumbnail
  // The position is counted from one: index 2 of three entries reads 3/3. t93 takes the place of
  // the thumbnail because read OK is 0.
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"t93", "Slot SLOT2  3/3"}));
}

TEST_F(FrontendUiPagesSaveSlotsTest, AReadyThumbnailIsDrawnAndNotBeforeItIsReady) {
  Slots(2, 1);
  SetShown(1);
  // Material and read OK are both set while ready stays 0, so the ready flag alone decides between
  // the two draws.
  PlantU32(kThumbnails + 0, kThumbnailMaterial);
  PlantU32(kThumbnails + 28, 1);  // read OK
  ui::DrawSaveSlotPage();
  EXPECT_EQ(ui_.Count(UiCall::kSprite), 2u);  // not ready: nothing in the thumbnail area
  EXPECT_EQ(ui_.Texts().size(), 1u);          // the slot line only
  ui_.Clear();
  PlantU32(kThumbnails + 24, 1);  // ready
  ui::DrawSaveSlotPage();
  const auto sprites = ui_.Of(UiCall::kSprite);
  ASSERT_EQ(sprites.size(), 3u);
  // The thumbnail comes after the two side sprites.
  EXPECT_EQ(sprites[2].material, kThumbnailMaterial);
}

TEST_F(FrontendUiPagesSaveSlotsTest, SwapExchangesAndReleaseEmptiesTheLoader) {
  // One texture is null and the other is not, so a copy in one direction would fail one of the two
  // checks.
  PlantU32(kThumbnails + 0, 0);
  PlantU32(kThumbnails + 4, kThumbnailMaterial);
  ui::SwapSaveThumbnailTextures();
  EXPECT_EQ(ReadU32(kThumbnails + 0), kThumbnailMaterial);
  EXPECT_EQ(ReadU32(kThumbnails + 4), 0u);
  Slots(0, -1);
  // The flags start at 1 so that the zeros read afterwards must come from the release; the swap
  // has already left a material at +0 for it to clear.
  for (uint32_t offset : {8u, 12u, 16u}) PlantU32(kThumbnails + offset, 1);
  ui::ReleaseSaveThumbnails();
  for (uint32_t offset : {0u, 4u, 8u, 12u, 16u}) EXPECT_EQ(ReadU32(kThumbnails + offset), 0u);
  EXPECT_EQ(ReadU32(kSlotList + 0), 0u);
  EXPECT_EQ(ReadU32(kSlotList + 4), 0u);
}

}  // namespace
