// Text boxes in integer units: a text's box from a point (its measured width and height times
// the box unit 64 over the view's size, the centring factor 32 for a centred text), and an
// overlay slot's box on its view (its position times the slot box factor 200). On the 1024 x 512
// view "AB" measures 16 by 20: one unit wide (16 x 64 / 1024) and 2.5 high (20 x 64 / 512).
#include <array>
#include <cstdint>

#include <gtest/gtest.h>

#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/ui_api.h"
#include "frontend_ui_text_blocks_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;

constexpr uint32_t kBox = 0x82C94000;  // left, top, right, bottom
constexpr uint32_t kUntouched = 0x11111111;

class FrontendUiTextBlocksBoxesTest : public tavo::test::TextBlockFixture {
 protected:
  void ClearBox() {
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kBox + 4 * i, kUntouched);
  }
  std::array<int32_t, 4> Box() const {
    std::array<int32_t, 4> out{};
    for (uint32_t i = 0; i < 4; ++i)
      out[i] = static_cast<int32_t>(ReadU32(kBox + 4 * i));
    return out;
  }
  bool BoxUntouched() const {
    for (uint32_t i = 0; i < 4; ++i) {
      if (ReadU32(kBox + 4 * i) != kUntouched) return false;
    }
    return true;
  }
};

TEST_F(FrontendUiTextBlocksBoxesTest, TheBoxFollowsTheAlignmentPrefix) {
  struct Case {
    const char* text;
    int32_t x, y;
    std::array<int32_t, 4> box;  // left, top, right, bottom
  };
  const Case cases[] = {
      {"AB", 100, 200, {100, 197, 101, 200}},  // top: 200 - 2.5 truncated
      {"\\jlAB", 100, 200, {100, 197, 101, 200}},
      {"\\jcAB", 100, 200, {99, 197, 100, 200}},   // left: 100 - 16 x 32 / 1024 = 99.5
      {"\\jrAB", 100, 200, {99, 197, 100, 200}},   // left: 100 - 1
      {"\\jqAB", 100, 200, {100, 197, 101, 200}},  // no alignment
      {"\\jcAB", -10, -3, {-10, -5, -9, -3}},      // truncation toward zero: -10.5, -5.5
      {"A\\lB", 0, 0, {0, -5, 0, 0}},              // 0.625 wide; 20 + 4 + 20 high: 5.5
  };
  for (const Case& c : cases) {
    ClearBox();
    PlantString(kText, c.text);
    ui::ComputeTextBox(kView, kText, kBox, kBox + 4, kBox + 8, kBox + 12, c.x, c.y);
    EXPECT_EQ(Box(), c.box) << c.text << " at " << c.x;
  }
}

TEST_F(FrontendUiTextBlocksBoxesTest, ANullTextWritesNothingAndLeavesTheScalesNeutral) {
  ClearBox();
  PlantFloat(kStyleHorizontal, 7.0f);
  PlantFloat(kStyleVertical, 3.0f);
  ui::ComputeTextBox(kView, 0, kBox, kBox + 4, kBox + 8, kBox + 12, 100, 200);
  EXPECT_TRUE(BoxUntouched());
  EXPECT_EQ(ReadFloat(kStyleHorizontal), 1.0f);
  EXPECT_EQ(ReadFloat(kStyleVertical), 1.0f);
}

TEST_F(FrontendUiTextBlocksBoxesTest, TheBoxLeavesTheScalesNeutralOnAWideView) {
  // 2048 x 512: the height-to-width ratio 0.25 is below the reference 0.5, so advances shrink by
  // the wide-view factor 2 x 0.25 while measuring: "AB" is 16 wide again, half a unit.
  PlantView(kView, 2048, 512);
  ClearBox();
  PlantString(kText, "AB");
  ui::ComputeTextBox(kView, kText, kBox, kBox + 4, kBox + 8, kBox + 12, 100, 200);
  EXPECT_EQ(Box(), (std::array<int32_t, 4>{100, 197, 100, 200}));
  EXPECT_EQ(ReadFloat(kStyleHorizontal), 1.0f);
  EXPECT_EQ(ReadFloat(kStyleVertical), 1.0f);
}

TEST_F(FrontendUiTextBlocksBoxesTest, AnOverlaySlotsBoxIsOnItsView) {
  struct Case {
    uint32_t slot;
    uint8_t view;
    int32_t view_width;  // of the engine view record the slot names
    bool written;
    std::array<int32_t, 4> box;
  };
  const Case cases[] = {
      {3, 255, 1024, true, {100, 197, 101, 200}},  // the default view: the first record
      {0, 0, 1024, true, {100, 197, 101, 200}},
      {199, 2, 2048, true, {100, 197, 100, 200}},  // view 2: the third record, twice as wide
      {7, 5, 1024, false, {}},                     // no such view record
      {9, 254, 1024, false, {}},
  };
  for (const Case& c : cases) {
    ClearBox();
    const uint32_t slot = kSlots + 40 * c.slot;
    PlantString(kText, "AB");
    PlantDescriptor(slot, kText, 0.5f, 1.0f, 0, 255, 0);
    PlantU8(slot + 33, c.view);
    const uint32_t record = c.view == 255 ? kEngineViews : kEngineViews + 112 * c.view;
    if (c.view < 5 || c.view == 255) PlantView(record, c.view_width, 512);
    ui::kGetOverlaySlotTextBox(c.slot, kBox, kBox + 4, kBox + 8, kBox + 12);
    if (c.written) {
      EXPECT_EQ(Box(), c.box) << c.slot;
    } else {
      EXPECT_TRUE(BoxUntouched()) << c.slot;
    }
  }
}

TEST_F(FrontendUiTextBlocksBoxesTest, ASlotPastTheTableOrWithoutTextWritesNothing) {
  // The memory right after the table looks like a slot with a text.
  PlantString(kText, "AB");
  PlantDescriptor(kSlots + 40 * 200, kText, 0.5f, 1.0f, 0, 255, 0);
  PlantU8(kSlots + 40 * 200 + 33, 255);
  for (const uint32_t slot : {200u, 201u, 0x80000000u, 0xFFFFFFFFu}) {
    ClearBox();
    ui::kGetOverlaySlotTextBox(slot, kBox, kBox + 4, kBox + 8, kBox + 12);
    EXPECT_TRUE(BoxUntouched()) << slot;
  }
  ClearBox();
  PlantDescriptor(kSlots + 40 * 4, 0, 0.5f, 1.0f, 0, 255, 0);
  PlantU8(kSlots + 40 * 4 + 33, 255);
  ui::kGetOverlaySlotTextBox(4, kBox, kBox + 4, kBox + 8, kBox + 12);
  EXPECT_TRUE(BoxUntouched());
}

}  // namespace
