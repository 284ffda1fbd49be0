// Hostile calls on the overlay slots: texts and outputs that name no memory or wrap the address
// space, texts at the very end of committed memory without a terminator, position words out of
// reach, and slot numbers at the signed and unsigned limits.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "engine/game/game_api.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "frontend/ui/ui_api.h"
#include "frontend_ui_overlay_slots_fixture.h"
#include "frontend_ui_sprite_double.h"
#include "render/passes/passes_api.h"

namespace tavo::test {
namespace {

namespace ui = frontend::ui;

// One committed page with nothing after it.
constexpr uint32_t kEdgePage = 0x30000000;
constexpr uint32_t kImageEnd = kEdgePage + 0x1000;
constexpr uint32_t kNowhere = 0x00000010;   // no guest memory there
constexpr uint32_t kOut = 0x82C96000;

class OverlaySlotHostileTest : public OverlaySlotsFixture {
 protected:
  void SetUp() override {
    OverlaySlotsFixture::SetUp();
    Commit(kEdgePage, 0x1000);
  }
  void PointSlotAt(uint32_t n, uint32_t text) { PlantU32(SlotAddress(n), text); }
};

TEST_F(OverlaySlotHostileTest, CharacterWritesIntoNoMemoryOrAcrossTheTopAreRefused) {
  ASSERT_FALSE(vdk::guest::HoldsBytes(kNowhere, 1));
  PointSlotAt(5, kNowhere);
  ui::kSetOverlaySlotTextChar(5, 0, 'x');
  ui::kSetOverlaySlotTextChar(5, 0x1000, 'x');
  // A text near the top of the address space: an offset that wraps to low memory is refused.
  PointSlotAt(6, 0xFFFFFFF0u);
  ui::kSetOverlaySlotTextChar(6, 0x20, 'x');
  // An image text at the very end of committed memory, without a terminator: its own bytes take
  // the write, the byte past the end is refused.
  PlantBytes(kImageEnd - 4, std::vector<uint8_t>{'A', 'B', 'C', 'D'});
  PointSlotAt(7, kImageEnd - 4);
  ui::kSetOverlaySlotTextChar(7, 3, 'x');
  ui::kSetOverlaySlotTextChar(7, 4, 'y');
  ui::kSetOverlaySlotTextChar(7, std::numeric_limits<int32_t>::min(), 'y');
  EXPECT_EQ(ReadBytes(kImageEnd - 4, 4), (std::vector<uint8_t>{'A', 'B', 'C', 'x'}));
  // Slot numbers at the limits of both readings touch nothing.
  const std::vector<uint8_t> before = ReadBytes(kSlotTable, 40 * 201);
  for (int32_t slot : {200, -1, std::numeric_limits<int32_t>::min(),
                       std::numeric_limits<int32_t>::max()}) {
    ui::kSetOverlaySlotTextChar(slot, 0, 'z');
    ui::kSetOverlaySlotProperty(slot, 0, 9.0f);
    ui::kSetOverlaySlotColour(slot, 1, 2, 3);
    ui::kShowOverlaySlot(slot);
  }
  EXPECT_EQ(ReadBytes(kSlotTable, 40 * 201), before);  // slot 200's place included
}

TEST_F(OverlaySlotHostileTest, SetupsWithAPositionOutOfReachKeepThePosition) {
  PlantSlot(9, {0, 0x3E800000, 0x3F000000, 0x3F400000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  ui::kSetupOverlaySlot(9, kNowhere, 2.0f, 0x82C97100, 77);
  const std::vector<uint8_t> bytes = SlotBytes(9);
  // text, x, y, z kept, scale 2, the default colour, alpha 77, state 0, view 255, paused 1.
  EXPECT_EQ(bytes, (SlotFields{0x82C97100, 0x3E800000, 0x3F000000, 0x3F400000, 0x40000000,
                               0x00A0B0C0, 77, 0, 0, 0, 0, 0, 255, 0, 0, 1}
                        .Bytes()));
  // The position's last word past the end of memory: no word of it is moved.
  PlantBytes(kImageEnd - 8, std::vector<uint8_t>{0x3F, 0x80, 0, 0, 0x3F, 0x80, 0, 0});
  ui::kSetupOverlaySlotForView(1, 9, kImageEnd - 8, 2.0f, 0x82C97100, 77);
  EXPECT_EQ(ReadU32(SlotAddress(9) + 4), 0x3E800000u);
  EXPECT_EQ(ReadU8(SlotAddress(9) + 33), 0u);
}

TEST_F(OverlaySlotHostileTest, ReadOutsAndRectanglesIntoNoMemoryWriteNothing) {
  PlantSlot(2, {0x82C97100, 0x3E800000, 0x3F000000, 0x3F400000, 0x3F800000, 0x00112233, 9, 0, 0,
                64, 0, 0, 3, 0, 0, 0});
  EXPECT_EQ(ui::GetOverlaySlot(kNowhere, 2, kNowhere, kNowhere, kNowhere, kNowhere), 0);
  // Only the outputs that are memory are written: the text word and the alpha.
  PlantU32(kOut, 0xA5A5A5A5);
  PlantU32(kOut + 4, 0xA5A5A5A5);
  PlantU32(kImageEnd - 8, 0xA5A5A5A5);
  EXPECT_EQ(ui::GetOverlaySlot(kNowhere, 2, kImageEnd - 8, kOut, kNowhere, kOut + 4), 0);
  EXPECT_EQ(ReadU32(kOut), 0x82C97100u);
  EXPECT_EQ(ReadFloat(kOut + 4), 9.0f);
  EXPECT_EQ(ReadU32(kImageEnd - 8), 0xA5A5A5A5u);  // 12 bytes do not fit there
  // A rectangle on a view that is not memory, its outputs nowhere: nothing, no fault.
  ui::ComputeOverlayRect(kNowhere, 2, kNowhere, kNowhere, kNowhere, kNowhere, 1.0f);
  ui::ComputeOverlayRect(0x82C97000, 200, kOut, kOut, kOut, kOut, 1.0f);
  EXPECT_EQ(ReadU32(kOut), 0x82C97100u);
}

// Property 6 sets the backdrop bit only for a value equal to the unit 1.0: above, below, the
// negative unit and NaN all clear it; the other bits stay.
TEST_F(OverlaySlotHostileTest, TheBackdropPropertyNeedsExactlyTheUnit) {
  struct Case {
    float value;
    uint8_t state;
  };
  const Case cases[] = {
      {1.0f, 0x8B},
      {2.0f, 0x83},
      {1.0000001f, 0x83},
      {0.99999994f, 0x83},
      {-1.0f, 0x83},
      {std::numeric_limits<float>::infinity(), 0x83},
      {std::numeric_limits<float>::quiet_NaN(), 0x83},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PlantU8(SlotAddress(12) + 27, 0x83);
    ui::kSetOverlaySlotProperty(12, 6, c.value);
    EXPECT_EQ(ReadU8(SlotAddress(12) + 27), c.state);
    PlantU8(SlotAddress(12) + 27, 0x8B);
    ui::kSetOverlaySlotProperty(12, 6, c.value);
    EXPECT_EQ(ReadU8(SlotAddress(12) + 27), c.state);
  }
}

// The pass against a special slot whose update re-enters the slot routines, and a special slot
// number past the table. Each slot drawn gives the text material its colour (the blue byte
// names the slot, colour unit 1) and sets the render alpha twice.
class OverlayPassHostileTest : public OverlaySlotsFixtureOn<SpriteRecordingTest> {
 protected:
  static constexpr uint32_t kView = 0x82C68000;
  static constexpr uint32_t kEmptyText = 0x82C68100;
  static constexpr uint32_t kUpdateCode = 0x82100900;

  void SetUp() override {
    OverlaySlotsFixtureOn<SpriteRecordingTest>::SetUp();
    PlantU32(kView + 8, 480);
    PlantU32(kView + 12, 640);
    PlantString(kEmptyText, "");
    PlantU32(0x82AABB58, 0x82C69000);  // the text material (the renderer's font material)
    PlantFloat(0x82B59964, 1.0f);      // the colour unit
    InstallSpriteDouble();
    RegisterDouble(engine::game::kIsGamePaused, []() -> uint8_t { return 0; });
    RegisterDouble(render::passes::kDrawScreenOverlay,
                   [](uint32_t, uint32_t, uint32_t, uint32_t, float) {});
    PlantU8(kCurrentView, 0);
    PlantU32(kSpecialShown, 1);
    PlantU32(kMenuOptionC, 1);
    PlantU32(kSpecialUpdate, kUpdateCode);
    for (uint32_t n = 0; n < 4; ++n) {
      PlantSlot(n, {kEmptyText, 0, 0, 0, 0x3F800000, n, 255, 0, 0, 0, 0, 0, 0, 1, 0, 0});
    }
  }
  std::vector<int> Drawn() const {
    std::vector<int> slots;
    for (const RecordedColour& c : sprites_.colours) slots.push_back(static_cast<int>(c.rgba[2]));
    return slots;
  }
};

TEST_F(OverlayPassHostileTest, AnUpdateThatClearsTheTableStopsTheRestOfThePass) {
  uint32_t updates = 0;
  RegisterDouble<void()>(kUpdateCode, [&]() {
    ++updates;
    ui::ClearOverlaySlots();
  });
  PlantU32(kSpecialSlot, 2);
  ui::UpdateAndDrawOverlaySlots(kView, 0.0f);
  EXPECT_EQ(updates, 1u);
  EXPECT_EQ(Drawn(), (std::vector<int>{0, 1}));
  EXPECT_EQ(ReadU32(SlotAddress(3)), 0u);
}

TEST_F(OverlayPassHostileTest, ASpecialSlotPastTheTableIsNoSlot) {
  uint32_t updates = 0;
  RegisterDouble<void()>(kUpdateCode, [&]() { ++updates; });
  for (uint32_t special : {200u, 500u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(special);
    sprites_.Clear();
    PlantU32(kSpecialShown, 0);  // would hide the special slot
    PlantU32(kSpecialSlot, special);
    ui::UpdateAndDrawOverlaySlots(kView, 0.0f);
    EXPECT_EQ(Drawn(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(sprites_.alphas_set.size(), 8u);
  }
  EXPECT_EQ(updates, 0u);
}

// A fade that lands exactly on its limit ends there: 250 + 5 = 255 clears the fading-in bit,
// 5 - 5 = 0 the fading-out bit (rates 1, frame time 5); one short of the limit keeps the bit.
TEST_F(OverlayPassHostileTest, FadesEndingExactlyAtTheirLimitsClearTheirBits) {
  PlantFloat(kFadeInRate, 1.0f);
  PlantFloat(kFadeOutRate, 1.0f);
  PlantU32(kSpecialSlot, 0xFFFFFFFF);
  PlantU8(SlotAddress(0) + 24, 250);
  PlantU8(SlotAddress(0) + 27, 1 | 8 | 128);
  PlantU8(SlotAddress(1) + 24, 5);
  PlantU8(SlotAddress(1) + 27, 2);
  PlantU8(SlotAddress(2) + 24, 249);
  PlantU8(SlotAddress(2) + 27, 1);
  PlantU8(SlotAddress(3) + 24, 6);
  PlantU8(SlotAddress(3) + 27, 2);
  ui::UpdateAndDrawOverlaySlots(kView, 5.0f);
  EXPECT_EQ(ReadU8(SlotAddress(0) + 24), 255u);
  EXPECT_EQ(ReadU8(SlotAddress(0) + 27), 8u | 128u);
  EXPECT_EQ(ReadU8(SlotAddress(1) + 24), 0u);
  EXPECT_EQ(ReadU8(SlotAddress(1) + 27), 0u);
  EXPECT_EQ(ReadU8(SlotAddress(2) + 24), 254u);
  EXPECT_EQ(ReadU8(SlotAddress(2) + 27), 1u);
  EXPECT_EQ(ReadU8(SlotAddress(3) + 24), 1u);
  EXPECT_EQ(ReadU8(SlotAddress(3) + 27), 2u);
}

}  // namespace
}  // namespace tavo::test
