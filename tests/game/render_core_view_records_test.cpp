// Single views: creation, rectangles, overwrite, copies, the camera cell and destruction.
#include <cstdint>

#include <gtest/gtest.h>

#include "render_core_view_fixture.h"

namespace {

namespace core = tavo::render::core;

class RenderCoreViewRecordTest : public RenderCoreViewTest {
 protected:
  // A fatal assertion here keeps the test body from running, so each test can rely on group 0
  // existing at 1280 by 720 with its 16 slots empty.
  void SetUp() override {
    RenderCoreViewTest::SetUp();
    group_ = MakeGroup(1280, 720);
    ASSERT_EQ(group_, 0);
  }
  int32_t group_ = -1;
};

TEST_F(RenderCoreViewRecordTest, RectanglesAgainstA1280By720Group) {
  // Sizes are (1280 - 1) x 50 / 100 + 1 = 640 and (720 - 1) x 50 / 100 + 1 = 360 in whole numbers.
  // The outer edges are inclusive and clipped to the group: an origin of -10 gives left 0 and
  // right -10 + 640 - 1 = 629. A view entirely outside along an axis gets 0 for both edges there,
  // as with x = 1280 or y = -400.
  const struct {
    const char* name;
    uint32_t width_percent, height_percent;
    int32_t x, y;
    uint32_t th_top, th_bottom, th_left, th_right;
    uint32_t height, width;
    int32_t top, bottom, left, right;
    int32_t inner_top, inner_bottom, inner_left, inner_right;
  } cases[] = {
      {"full screen", 100, 100, 0, 0, 0, 1000, 0, 1000, 720, 1280, 0, 719, 0, 1279, 0, 720, 0, 1280},
      {"left of the group", 50, 50, -10, 0, 0, 1000, 0, 1000, 360, 640, 0, 359, 0, 629, 0, 360, 0,
       630},
      {"right of the group", 50, 50, 1280, 0, 0, 1000, 0, 1000, 360, 640, 0, 359, 0, 0, 0, 360, 1280,
       1280},
      {"clipped bottom right", 50, 50, 1000, 600, 100, 900, 250, 750, 360, 640, 600, 719, 1000, 1279,
       636, 720, 1160, 1280},
      {"above the group", 50, 50, 0, -400, 0, 1000, 0, 1000, 360, 640, 0, 0, 0, 639, 0, -40, 0, 640},
  };
  for (const auto& c : cases) {
    PlantForm(c.width_percent, c.height_percent, c.x, c.y, c.th_top, c.th_bottom, c.th_left,
              c.th_right);
    const int32_t id = MakeView(static_cast<int16_t>(group_));
    ASSERT_GE(id, 0) << c.name;
    const uint32_t v = View(id);
    EXPECT_EQ(ReadU32(v + 0), c.height) << c.name;
    EXPECT_EQ(ReadU32(v + 4), c.width) << c.name;
    EXPECT_EQ(ReadU32(v + 8), c.height) << c.name;
    EXPECT_EQ(ReadU32(v + 12), c.width) << c.name;
    EXPECT_EQ(ReadU32(v + 16), 0u) << c.name;
    EXPECT_EQ(ReadU32(v + 20), c.height) << c.name;
    EXPECT_EQ(ReadU32(v + 24), 0u) << c.name;
    EXPECT_EQ(ReadU32(v + 28), c.width) << c.name;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(v + 32)), c.top) << c.name;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(v + 36)), c.bottom) << c.name;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(v + 40)), c.left) << c.name;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(v + 44)), c.right) << c.name;
    // The inner edges are the origin plus thousandths of the view's size, with exclusive ends. In
    // the clipped case the top is 600 + 360 x 100 / 1000 = 636 and the left 1000 + 640 x 250 /
    // 1000 = 1160. The bottom, 600 + 324 = 924, is cut to 720. The low side of an end is not
    // clipped: above the group it is -400 + 360 = -40.
    EXPECT_EQ(static_cast<int32_t>(ReadU32(v + 56)), c.inner_top) << c.name;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(v + 60)), c.inner_bottom) << c.name;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(v + 64)), c.inner_left) << c.name;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(v + 68)), c.inner_right) << c.name;
    EXPECT_EQ(ReadU32(v + 96), 0u) << c.name;
    EXPECT_EQ(ReadU32(v + 100), 0xFFFFFFFFu) << c.name;
    EXPECT_EQ(ReadU32(v + 104), 0u) << c.name;
    EXPECT_EQ(ReadU32(v + 112), 0u) << c.name;
    for (uint32_t i = 0; i < 112; i += 4)  // the completed record back in the form
      EXPECT_EQ(ReadU32(kForm + i), ReadU32(v + i)) << c.name << " +" << i;
  }
}

TEST_F(RenderCoreViewRecordTest, ViewIdsAreGroupTimesSixteenPlusSlotAndASeventeenthFails) {
  PlantTemplate(640, 480);
  ASSERT_EQ(core::kCreateRenderViewGroup(kTemplate, kOut), 1u);
  ASSERT_EQ(ReadU16(kOut), 1);
  for (int32_t slot = 0; slot < 16; ++slot) {
    PlantForm(100, 100, 0, 0);
    EXPECT_EQ(MakeView(1), 16 + slot);
  }
  PlantForm(100, 100, 0, 0);
  // Zero is planted so that the 0xFFFF below must have been written by the refused creation.
  PlantU16(kOut, 0);
  EXPECT_EQ(core::kCreateRenderView(1, kForm, kOut), 0u);
  EXPECT_EQ(ReadU16(kOut), 0xFFFF);
  // A refused creation also overwrites the caller's form, so a retry has to fill the form again
  // first.
  EXPECT_TRUE(FilledWithCC(kForm, 112));
  EXPECT_EQ(raised_, (std::vector<Raised>{{52, 32, 2}}));  // the renderer's module: 2
}

TEST_F(RenderCoreViewRecordTest, CopiesResetThePassWordsAndCopy112Bytes) {
  PlantForm(100, 100, 0, 0);
  const int32_t id = MakeView(0);
  const uint32_t v = View(id);
  // The pass words and the drawing flag are given values a fresh view does not have. The copy call
  // resets words 96 and 100 in the record itself, not just in the copy, so it changes the view it
  // reads.
  PlantU32(v + 96, 0x12345678);
  PlantU32(v + 100, 64);
  PlantU32(v + 112, 1);
  constexpr uint32_t kCopy = 0x82610400;
  for (uint32_t i = 0; i < 116; ++i) PlantU8(kCopy + i, 0xEE);
  // No group 7 exists, yet the call succeeds: the view is found from its id alone.
  EXPECT_EQ(core::kCopyRenderView(7, static_cast<int16_t>(id), kCopy), 1u);
  EXPECT_EQ(ReadU32(v + 96), 0u);
  EXPECT_EQ(ReadU32(v + 100), 0xFFFFFFFFu);
  for (uint32_t i = 0; i < 112; i += 4) EXPECT_EQ(ReadU32(kCopy + i), ReadU32(v + i)) << i;
  EXPECT_EQ(ReadU32(kCopy + 112), 0xEEEEEEEEu);  // the drawing flag stays with the record

  EXPECT_EQ(core::kCopyRenderViewGroup(0, kCopy), 1u);
  for (uint32_t i = 0; i < 96; i += 4) EXPECT_EQ(ReadU32(kCopy + i), ReadU32(Group(0) + i)) << i;
  EXPECT_EQ(ReadU32(kCopy + 0), 720u);
  EXPECT_EQ(ReadU32(kCopy + 4), 1280u);
  EXPECT_EQ(core::kCopyRenderViewGroup(5, kCopy), 0u);
}

TEST_F(RenderCoreViewRecordTest, SetRenderViewRecomputesAndTheCameraCellIsStored) {
  PlantForm(100, 100, 0, 0);
  const int32_t id = MakeView(0);
  EXPECT_EQ(core::kSetRenderViewCameraCell(0, static_cast<int16_t>(id), kCell), 1u);
  EXPECT_EQ(ReadU32(View(id) + 104), kCell);
  PlantForm(50, 50, -10, 0);
  // PlantForm has just zeroed the form, and setting a view takes the camera cell from it. Without
  // this line the cell stored above would be replaced by 0.
  PlantU32(kForm + 104, kCell);
  EXPECT_EQ(core::kSetRenderView(0, static_cast<int16_t>(id), kForm), 1u);
  const uint32_t v = View(id);
  EXPECT_EQ(ReadU32(v + 12), 640u);
  // The clipped right edge is -10 + 640 - 1 = 629, and the same value is written back to the form.
  EXPECT_EQ(ReadU32(v + 44), 629u);
  EXPECT_EQ(ReadU32(v + 104), kCell);  // from the form
  EXPECT_EQ(ReadU32(v + 100), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kForm + 44), 629u);
}

TEST_F(RenderCoreViewRecordTest, DestroyedViewsAreFilledWithCCAndTheirSlotFreed) {
  PlantForm(100, 100, 0, 0);
  const int32_t id = MakeView(0);
  const uint32_t v = View(id);
  EXPECT_EQ(core::kDestroyRenderView(0, static_cast<int16_t>(id)), 1u);
  EXPECT_TRUE(FilledWithCC(v, 116));
  EXPECT_EQ(ReadU32(Group(0) + 96), 0u);
  EXPECT_EQ(ReadU32(kViewBusy), 0u);
  PlantForm(100, 100, 0, 0);
  // Receiving id 0 again shows that the destruction cleared the slot word in the group, since
  // creation takes the lowest free slot.
  EXPECT_EQ(MakeView(0), 0);  // the slot is free again
}

// A missing group or view: each operation answers 0 and writes nothing.
TEST_F(RenderCoreViewRecordTest, OperationsOnMissingViewsWriteNothing) {
  constexpr uint32_t kCopy = 0x82610400;
  for (uint32_t i = 0; i < 112; ++i) PlantU8(kCopy + i, 0xEE);
  // In order: an empty slot of group 0, a negative id, slot 2 of the missing group 9, an id one
  // past the last, and -300, whose group number would be -18.
  const int16_t ids[] = {5, -1, 16 * 9 + 2, 16 * 16, -300};
  for (const int16_t id : ids) {
    EXPECT_EQ(core::kCopyRenderView(0, id, kCopy), 0u) << id;
    // The copy buffer doubles as the form here, because a successful call writes the completed
    // record back into it. Any such write would disturb the 0xEE bytes.
    EXPECT_EQ(core::kSetRenderView(0, id, kCopy), 0u) << id;
    EXPECT_EQ(core::kDestroyRenderView(0, id), 0u) << id;
    EXPECT_EQ(core::kSetRenderViewCameraCell(0, id, kCell), 0u) << id;
  }
  for (uint32_t i = 0; i < 112; ++i) ASSERT_EQ(ReadU8(kCopy + i), 0xEE) << i;
  PlantForm(100, 100, 0, 0);
  EXPECT_EQ(core::kCreateRenderView(9, kForm, kOut), 0u);
  // Creation differs from the operations above: when the group is missing it still writes 0xFFFF
  // to the out cell, which held 0 from the group made in SetUp.
  EXPECT_EQ(ReadU16(kOut), 0xFFFF);
}

}  // namespace
