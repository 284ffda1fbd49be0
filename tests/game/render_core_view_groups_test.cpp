// View groups: creation and the module set-up, destruction, rebuilds that keep the views, the
// display fit, the primary flag and the fatal-error hook.
#include <cstdint>

#include <gtest/gtest.h>

#include "render_core_view_fixture.h"

namespace {

namespace core = tavo::render::core;

using RenderCoreViewGroupTest = RenderCoreViewTest;

// Two creations share one module set-up, guarded by the word at kModuleSetUp. The second group is
// the one inspected, so its fields show that skipping the set-up does not affect how a group is
// filled.
TEST_F(RenderCoreViewGroupTest, TheFirstCreationSetsUpTheModuleOnce) {
  ASSERT_EQ(MakeGroup(1280, 720), 0);
  ASSERT_EQ(MakeGroup(640, 480), 1);
  EXPECT_EQ(timer_starts_, 1);
  EXPECT_EQ(frame_timer_starts_, 1);  // after the stopwatch service
  EXPECT_EQ(hooks_, (std::vector<uint32_t>{kFatalHook}));
  EXPECT_EQ(ReadU32(kModuleSetUp), 1u);
  const uint32_t g = Group(1);
  EXPECT_EQ(ReadU32(g + 0), 480u);
  EXPECT_EQ(ReadU32(g + 4), 640u);
  EXPECT_EQ(ReadFloat(g + 8), 1.0f);
  EXPECT_EQ(ReadFloat(g + 12), 1.0f);
  EXPECT_EQ(ReadU32(g + 16), 0u);
  EXPECT_EQ(ReadU32(g + 20), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(g + 28), 640u);
  EXPECT_EQ(ReadU32(g + 32), 480u);
  EXPECT_EQ(ReadU32(g + 36), 16u);
  EXPECT_EQ(ReadU32(g + 52), 10u);
  // These 24 words are the 16 view slots at 96 to 156, the active flag at 160 and the rest of the
  // 192-byte record. A new group must start with all of them zero, as a nonzero slot would be
  // taken for a view address.
  for (uint32_t i = 96; i < 192; i += 4)
    EXPECT_EQ(ReadU32(g + i), 0u) << i;
  // The completed first 96 bytes are written back over the template. It was planted with zeros in
  // words 0 and 4, which now hold 480 and 640.
  for (uint32_t i = 0; i < 96; i += 4)
    EXPECT_EQ(ReadU32(kTemplate + i), ReadU32(g + i)) << i;
}

TEST_F(RenderCoreViewGroupTest, AStopwatchServiceThatCannotStartFailsTheCreation) {
  // With this answer the set-up stops before the frame timer, raises one error and leaves both the
  // set-up word and the group table untouched. That is what allows the retry below to run the
  // whole set-up again and still receive number 0.
  timer_answer_ = 0x7FFF;
  PlantTemplate(1280, 720);
  EXPECT_EQ(core::kCreateRenderViewGroup(kTemplate, kOut), 0u);
  EXPECT_EQ(raised_, (std::vector<Raised>{{52, 54, 2}}));
  EXPECT_EQ(ReadU32(kModuleSetUp), 0u);
  EXPECT_EQ(Group(0), 0u);
  EXPECT_EQ(frame_timer_starts_, 0);
  timer_answer_ = 0;
  EXPECT_EQ(MakeGroup(1280, 720), 0);  // the set-up runs again, under the same number
  EXPECT_EQ(timer_starts_, 2);
  EXPECT_EQ(frame_timer_starts_, 1);
  EXPECT_EQ(ReadU32(kModuleSetUp), 1u);
}

TEST_F(RenderCoreViewGroupTest, HandlesAndThePrimaryFlag) {
  // A zero handle takes the value of the other one, so {0, 7} becomes 7 and 7. Two nonzero handles
  // are kept as given, and two zeros stay zero.
  const struct {
    uint32_t first, second, want_first, want_second;
  } cases[] = {{0, 7, 7, 7}, {5, 0, 5, 5}, {3, 4, 3, 4}, {0, 0, 0, 0}};
  for (const auto& c : cases) {
    PlantTemplate(100, 100, 0, c.first, c.second);
    ASSERT_EQ(core::kCreateRenderViewGroup(kTemplate, kOut), 1u);
    const uint32_t g = Group(ReadU16(kOut));
    EXPECT_EQ(ReadU32(g + 40), c.want_first) << c.first << " " << c.second;
    EXPECT_EQ(ReadU32(g + 44), c.want_second) << c.first << " " << c.second;
  }
  // The four cases above already hold numbers 0 to 3, so the first group asking for the primary
  // flag becomes number 4. The next one is still created, but its flag is cleared.
  ASSERT_EQ(MakeGroup(100, 100, 1), 4);
  EXPECT_EQ(ReadU32(Group(4) + 48), 1u);
  ASSERT_EQ(MakeGroup(100, 100, 1), 5);
  EXPECT_EQ(ReadU32(Group(5) + 48), 0u);  // at most one group is primary
}

TEST_F(RenderCoreViewGroupTest, ASeventeenthGroupFailsWithoutWritingPastTheTable) {
  for (int32_t n = 0; n < 16; ++n)
    ASSERT_EQ(MakeGroup(100, 100), n);
  // The table ends after 16 x 4 = 64 bytes, and the next word is kViewBusy. Storing a seventeenth
  // group there would therefore leave the views marked busy.
  constexpr uint32_t kPastTable = 0x82B7D080 + 64;
  const uint32_t before = ReadU32(kPastTable);
  PlantTemplate(100, 100);
  EXPECT_EQ(core::kCreateRenderViewGroup(kTemplate, kOut), 0u);
  EXPECT_EQ(ReadU16(kOut), 0xFFFF);
  EXPECT_EQ(ReadU32(kPastTable), before);
}

TEST_F(RenderCoreViewGroupTest, DestroyingAGroupFillsItAndItsViewsWithCC) {
  ASSERT_EQ(MakeGroup(1280, 720), 0);
  PlantForm(100, 100, 0, 0);
  ASSERT_EQ(MakeView(0), 0);
  PlantForm(50, 50, 0, 0);
  ASSERT_EQ(MakeView(0), 1);
  // The addresses are taken before the destruction, because afterwards the table word is 0 and the
  // records can no longer be found through it. The fill stays readable only because the fixture's
  // heaps leave freed bytes alone.
  const uint32_t g = Group(0);
  const uint32_t v0 = View(0);
  const uint32_t v1 = View(1);
  EXPECT_EQ(core::DestroyRenderViewGroup(0), 1u);
  EXPECT_TRUE(FilledWithCC(g, 192));
  EXPECT_TRUE(FilledWithCC(v0, 116));
  EXPECT_TRUE(FilledWithCC(v1, 116));
  EXPECT_EQ(Group(0), 0u);
  EXPECT_EQ(core::DestroyRenderViewGroup(0), 0u);
  EXPECT_EQ(core::DestroyRenderViewGroup(-1), 0u);
  EXPECT_EQ(core::DestroyRenderViewGroup(16), 0u);
}

// A rebuild can change a group's number. Group 3 moves to the free number 1, so its views 48 and
// 49 become 16 and 17, while their records stay at the same addresses. Callers must not keep the
// old group number or view ids across a rebuild.
TEST_F(RenderCoreViewGroupTest, ARebuildTakesTheLowestFreeNumberAndKeepsTheViews) {
  for (int32_t n = 0; n < 4; ++n)
    ASSERT_EQ(MakeGroup(1280, 720), n);
  PlantForm(50, 50, -10, 0);
  ASSERT_EQ(MakeView(3), 48);
  PlantForm(100, 100, 0, 0);
  PlantU32(kForm, 0);
  ASSERT_EQ(MakeView(3), 49);
  const uint32_t v0 = View(48);
  const uint32_t v1 = View(49);
  // Two words with opposite fates: the one at 188 is carried into the new group, while the active
  // flag at 160 starts again at 0.
  PlantU32(Group(3) + 188, 0xABCD);
  PlantU32(Group(3) + 160, 1);
  ASSERT_EQ(core::DestroyRenderViewGroup(1), 1u);
  // Shrink the group: the views' rectangles follow it.
  PlantU32(Group(3) + 0, 360);
  PlantU32(Group(3) + 4, 640);
  PlantU32(Group(3) + 28, 640);
  PlantU32(Group(3) + 32, 360);
  const uint32_t old = Group(3);

  EXPECT_EQ(core::RebuildRenderViewGroup(3), 1u);
  EXPECT_EQ(Group(3), 0u);
  const uint32_t g = Group(1);
  ASSERT_NE(g, 0u);
  (void)old;  // its block may serve the new group
  EXPECT_EQ(ReadU32(g + 96), v0);
  EXPECT_EQ(ReadU32(g + 100), v1);
  EXPECT_EQ(ReadU32(g + 188), 0xABCDu);
  EXPECT_EQ(ReadU32(g + 160), 0u);
  EXPECT_EQ(ReadU32(g + 0), 360u);
  EXPECT_EQ(ReadU32(v0 + 12), 320u);  // (640 - 1) x 50 / 100 + 1
  // The kept records get rectangles for the new size: -10 + 320 - 1 = 309 for the half-size view.
  // The full-size one ends at row 360 - 1 = 359.
  EXPECT_EQ(ReadU32(v0 + 44), 309u);
  EXPECT_EQ(ReadU32(v1 + 12), 640u);
  EXPECT_EQ(ReadU32(v1 + 36), 359u);
  EXPECT_EQ(ReadU32(kRebuildGuard), 0u);
  // Number 3 is now empty, so a second rebuild under the old number is refused.
  EXPECT_EQ(core::RebuildRenderViewGroup(3), 0u);
}

TEST_F(RenderCoreViewGroupTest, FitToTheDisplay) {
  ASSERT_EQ(MakeGroup(1280, 720, 1), 0);
  ASSERT_EQ(MakeGroup(640, 480), 1);
  // A mark in the group's unused words, which a re-created group has cleared.
  PlantU32(Group(0) + 164, 0x5555);
  PlantU32(Group(1) + 164, 0x5555);
  // Group 0 is primary and already 1280 by 720, so it is left in place and keeps its mark.
  EXPECT_EQ(core::FitGroupToDisplay(0), 1u);
  EXPECT_EQ(ReadU32(Group(0) + 164), 0x5555u);
  // Group 1 is rebuilt at the display size. Number 0 is taken, so it comes back under its own
  // number 1 and can be looked up there again.
  EXPECT_EQ(core::FitGroupToDisplay(1), 1u);
  ASSERT_NE(Group(1), 0u);
  EXPECT_EQ(ReadU32(Group(1) + 164), 0u);
  EXPECT_EQ(ReadU32(Group(1) + 0), 720u);
  EXPECT_EQ(ReadU32(Group(1) + 4), 1280u);
  PlantU32(Group(1) + 164, 0x5555);
  EXPECT_EQ(core::FitGroupToDisplay(1), 1u);  // not primary: always rebuilt
  EXPECT_EQ(ReadU32(Group(1) + 164), 0u);
  EXPECT_EQ(core::FitGroupToDisplay(2), 0u);
}

TEST_F(RenderCoreViewGroupTest, ThePrimaryFlagOperations) {
  ASSERT_EQ(MakeGroup(1280, 720), 0);
  PlantForm(100, 100, 0, 0);
  ASSERT_EQ(MakeView(0), 0);
  const uint32_t view = View(0);
  constexpr uint32_t kDisplayOwned = 0x82B7D0E0;
  // The planted 7 is neither of the values the operations write, so a claim that skipped the word
  // could not pass for one that set it to 1.
  PlantU32(kDisplayOwned, 7);
  EXPECT_EQ(core::ClaimGroupPrimary(0, 0), 1u);
  EXPECT_EQ(ReadU32(Group(0) + 48), 1u);
  EXPECT_EQ(ReadU32(kDisplayOwned), 1u);  // mode 0: the display is owned
  EXPECT_EQ(core::ReleaseGroupPrimary(0, 1), 1u);  // the second-handle query's answer
  EXPECT_EQ(ReadU32(Group(0) + 48), 0u);
  EXPECT_EQ(ReadU32(kDisplayOwned), 1u);  // mode nonzero: the word is left alone
  EXPECT_EQ(core::ReleaseGroupPrimary(0, 0), 1u);
  EXPECT_EQ(ReadU32(kDisplayOwned), 0u);
  EXPECT_EQ(core::ClaimGroupPrimary(0, 1), 1u);
  EXPECT_EQ(ReadU32(kDisplayOwned), 0u);
  EXPECT_EQ(core::ReleaseGroupPrimary(0, 1), 1u);
  PlantU32(Group(0) + 164, 0x5555);               // cleared by a re-creation
  // Each toggle inverts the group's flag. The first goes from 0 to 1 in place and copies the 1 to
  // the display word. The second goes from 1 to 0 through a rebuild, which clears the mark, keeps
  // the view record and leaves the display word at 1.
  EXPECT_EQ(core::ToggleGroupPrimary(0, 0), 1u);  // mode 0: no rebuild
  EXPECT_EQ(ReadU32(Group(0) + 164), 0x5555u);
  EXPECT_EQ(ReadU32(Group(0) + 48), 1u);
  EXPECT_EQ(ReadU32(kDisplayOwned), 1u);  // the new flag
  EXPECT_EQ(core::ToggleGroupPrimary(0, 1), 1u);  // rebuilt with the flag cleared
  EXPECT_EQ(ReadU32(kDisplayOwned), 1u);
  EXPECT_EQ(ReadU32(Group(0) + 164), 0u);
  EXPECT_EQ(ReadU32(Group(0) + 48), 0u);
  EXPECT_EQ(ReadU32(Group(0) + 96), view);
  EXPECT_EQ(ReadU32(kRebuildGuard), 0u);
  EXPECT_EQ(core::ClaimGroupPrimary(3, 0), 0u);
  EXPECT_EQ(core::ReleaseGroupPrimary(3, 0), 0u);
  EXPECT_EQ(core::ToggleGroupPrimary(3, 1), 0u);
}

TEST_F(RenderCoreViewGroupTest, TheFatalHookDestroysViewZeroAndGroupZeroThenExitsWithMinusFour) {
  ASSERT_EQ(MakeGroup(1280, 720), 0);
  PlantForm(100, 100, 0, 0);
  ASSERT_EQ(MakeView(0), 0);
  const uint32_t g = Group(0);
  const uint32_t v = View(0);
  // The code starts at 0 so that a hook that returned without exiting would fail the check. The
  // fixture's exit hook throws, which brings control back here after the hook has destroyed view 0
  // and group 0.
  int32_t code = 0;
  try {
    vdk::guest::Call<void()>(kFatalHook);
  } catch (const RendererExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, -4);
  EXPECT_EQ(Group(0), 0u);
  EXPECT_TRUE(FilledWithCC(g, 192));
  EXPECT_TRUE(FilledWithCC(v, 116));
}

}  // namespace
