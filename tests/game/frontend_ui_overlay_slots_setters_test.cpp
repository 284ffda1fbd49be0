// The overlay slot setters through their entries: one table of calls and the slot's 40 bytes
// after each, on the first slot, the last one and the place of a slot 200 (never written).
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "frontend/ui/ui_api.h"
#include "frontend_ui_overlay_slots_fixture.h"

namespace tavo::test {
namespace {

namespace ui = frontend::ui;

// Planted again before every run. The setup rows expect these three values, as float bits, in the
// slot's x, y and z.
constexpr uint32_t kPosition = 0x82C62000;  // three floats: 1, 2, 3
constexpr uint32_t kText = 0x82C61000;      // the slot's text before each call
// Only the address matters here: no string is planted at it, and the setup rows compare the text
// word stored in the slot.
constexpr uint32_t kNewText = 0x82C63000;

// Every slot starts as this, with the case's state byte.
constexpr SlotFields kBefore{kText, 0x3F000000, 0x3E800000, 0x40000000, 0x3FC00000, 0x00112233,
                             0x80,  0x40,       0x07,       0x45,       5,          2,
                             3,     0,          0,          2};

// Builds an expected slot from kBefore, so a field that the change leaves alone is expected to
// keep its starting value. The state argument has to equal the row's state_before; a row that
// starts from 0xDD therefore names 0xDD twice, once for the planted slot and once here.
SlotFields With(std::function<void(SlotFields&)> change, uint8_t state = 0x45) {
  SlotFields f = kBefore;
  // Assigned before the change runs, so that a change which sets the state itself has the last
  // word.
  f.state = state;
  change(f);
  return f;
}

// One row: a call that takes the slot number as its argument, so that the same row can run on
// slots 0, 199 and 200, and the slot expected afterwards when the number is below 200.
struct Case {
  std::string call;
  std::function<void(int32_t slot)> run;
  // Picked so that the bit under test really moves: 0x45 has bits 3, 4 and 7 clear, 0xDD has them
  // set, and 0x41 is 0x45 without bit 2.
  uint8_t state_before;
  SlotFields after;
};

// Adds nothing of its own; the inherited SetUp plants the default colour 0x00A0B0C0 that the setup
// rows expect.
class OverlaySlotSetterTableTest : public OverlaySlotsFixture {};

// Runs each row on three slot numbers from freshly planted memory and compares all 40 bytes, so a
// stray write to a neighbouring field fails as surely as a wrong value.
TEST_F(OverlaySlotSetterTableTest, EveryCallOnTheFirstAndLastSlotAndNoneOnSlot200) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // For rows whose call must leave the slot as it was, such as a property number or value outside
  // the accepted ones.
  const auto same = [](SlotFields&) {};
  // Values are narrowed, not clamped. Property 0 with 300.7 truncates to 300, 0x12C, and stores
  // 0x2C; 3e9 saturates to 0x7FFFFFFF and stores 0xFF; NaN ends as 0. A red of 256 carries into
  // the colour's top byte, and a blue of -1 fills the whole word. Property 5 truncates too: 0.9
  // becomes 0, which clears bit 2 and keeps the counter, while -3.2 stores -3 and sets the bit.
  // Property 7 takes modes 0 to 3 and ignores 4 and -1.
  const std::vector<Case> cases = {
      {"SetupOverlaySlot",
       [](int32_t s) { ui::kSetupOverlaySlot(s, kPosition, 0.75f, kNewText, 200); }, 0x45,
       With([](SlotFields& f) {
         f.text = kNewText, f.x = 0x3F800000, f.y = 0x40000000, f.z = 0x40400000;
         // 0x3F400000 is the 0.75 passed in. The colour is not an argument: it comes from the
         // default colour word. The old state 0x45 is dropped whole, not merged.
         f.scale = 0x3F400000, f.colour = 0x00A0B0C0, f.alpha = 200, f.spare = 0, f.state = 0;
         // The plain setup also writes the paused byte, 2 before the call. The ForView rows below
         // do not list it, so there it has to stay 2. View alpha, counter and mode are kept by all
         // the setups.
         f.view = 255, f.paused = 1;
       })},
      {"SetupOverlaySlotForView selector 0",
       [](int32_t s) { ui::kSetupOverlaySlotForView(0, s, kPosition, 0.75f, kNewText, 9); }, 0x45,
       With([](SlotFields& f) {
         f.text = kNewText, f.x = 0x3F800000, f.y = 0x40000000, f.z = 0x40400000;
         f.scale = 0x3F400000, f.colour = 0x00A0B0C0, f.alpha = 9, f.spare = 0, f.state = 0;
         // The view byte is the selector minus one, cut to 8 bits: 0 wraps to 255, the value the
         // plain setup stores.
         f.view = 255;
       })},
      {"SetupOverlaySlotForView selector 1",
       [](int32_t s) { ui::kSetupOverlaySlotForView(1, s, kPosition, 0.75f, kNewText, 9); }, 0x45,
       With([](SlotFields& f) {
         f.text = kNewText, f.x = 0x3F800000, f.y = 0x40000000, f.z = 0x40400000;
         f.scale = 0x3F400000, f.colour = 0x00A0B0C0, f.alpha = 9, f.spare = 0, f.state = 0;
         f.view = 0;
       })},
      {"SetupOverlaySlotForView selector 300",
       [](int32_t s) { ui::kSetupOverlaySlotForView(300, s, kPosition, 0.75f, kNewText, 9); }, 0x45,
       With([](SlotFields& f) {
         f.text = kNewText, f.x = 0x3F800000, f.y = 0x40000000, f.z = 0x40400000;
         f.scale = 0x3F400000, f.colour = 0x00A0B0C0, f.alpha = 9, f.spare = 0, f.state = 0;
         // 300 - 1 = 299 = 0x12B, of which the byte keeps 0x2B.
         f.view = 0x2B;
       })},
      {"SetupOverlaySlotForViewWithFlags selector 2",
       [](int32_t s) {
         ui::kSetupOverlaySlotForViewWithFlags(2, s, kPosition, 0.75f, kNewText, 9, 0);
       },
       0x45, With([](SlotFields& f) {
         f.text = kNewText, f.x = 0x3F800000, f.y = 0x40000000, f.z = 0x40400000;
         // Unlike the other setups, this one leaves 0x60 in the state, even with a last argument
         // of 0.
         f.scale = 0x3F400000, f.colour = 0x00A0B0C0, f.alpha = 9, f.spare = 0, f.state = 0x60;
         f.view = 1;
       })},
      {"SetOverlaySlotShowWhileRunning", [](int32_t s) { ui::kSetOverlaySlotShowWhileRunning(s); },
       0x45, With([](SlotFields& f) { f.run = 1; })},
      {"SetOverlaySlotSpareFlag", [](int32_t s) { ui::kSetOverlaySlotSpareFlag(s); }, 0x45,
       With([](SlotFields& f) { f.spare_flag = 1; })},
      {"SetOverlaySlotColour 1 2 3", [](int32_t s) { ui::kSetOverlaySlotColour(s, 1, 2, 3); }, 0x45,
       With([](SlotFields& f) { f.colour = 0x00010203; })},
      {"SetOverlaySlotColour red 256",
       [](int32_t s) { ui::kSetOverlaySlotColour(s, 256, 0x12, 0x34); }, 0x45,
       With([](SlotFields& f) { f.colour = 0x01001234; })},
      {"SetOverlaySlotColour blue -1", [](int32_t s) { ui::kSetOverlaySlotColour(s, 0, 0, -1); },
       0x45, With([](SlotFields& f) { f.colour = 0xFFFFFFFF; })},
      {"SetOverlaySlotEnabled 0x1FF", [](int32_t s) { ui::kSetOverlaySlotEnabled(s, 0x1FF); }, 0x45,
       With([](SlotFields& f) { f.alpha = 0xFF; })},
      {"SetOverlaySlotEnabled 0x100", [](int32_t s) { ui::kSetOverlaySlotEnabled(s, 0x100); }, 0x45,
       With([](SlotFields& f) { f.alpha = 0; })},
      {"ShowOverlaySlot", [](int32_t s) { ui::kShowOverlaySlot(s); }, 0xDD,
       With([](SlotFields& f) { f.state = 1, f.alpha = 1; }, 0xDD)},
      {"FadeOutOverlaySlot", [](int32_t s) { ui::kFadeOutOverlaySlot(s); }, 0xDD,
       With([](SlotFields& f) { f.state = 2; }, 0xDD)},
      {"SetOverlaySlotFlagBit3 1", [](int32_t s) { ui::kSetOverlaySlotFlagBit3(s, 1); }, 0x45,
       With([](SlotFields& f) { f.state = 0x4D; })},
      {"SetOverlaySlotFlagBit3 0x80", [](int32_t s) { ui::kSetOverlaySlotFlagBit3(s, 0x80); }, 0x45,
       With([](SlotFields& f) { f.state = 0x4D; })},
      {"SetOverlaySlotFlagBit3 0", [](int32_t s) { ui::kSetOverlaySlotFlagBit3(s, 0); }, 0xDD,
       With([](SlotFields& f) { f.state = 0xD5; }, 0xDD)},
      // The properties, 0 to 8 and 9.
      {"property 0 300.7", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 0, 300.7f); }, 0x45,
       With([](SlotFields& f) { f.alpha = 0x2C; })},
      {"property 0 -1", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 0, -1.0f); }, 0x45,
       With([](SlotFields& f) { f.alpha = 0xFF; })},
      {"property 0 NaN", [nan](int32_t s) { ui::kSetOverlaySlotProperty(s, 0, nan); }, 0x45,
       With([](SlotFields& f) { f.alpha = 0; })},
      {"property 0 3e9 (saturates)", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 0, 3e9f); },
       0x45, With([](SlotFields& f) { f.alpha = 0xFF; })},
      {"property 1", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 1, 5.0f); }, 0xDD,
       With(same, 0xDD)},
      {"property 2 (alpha kept)", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 2, 0.0f); }, 0xDD,
       With([](SlotFields& f) { f.state = 1; }, 0xDD)},
      {"property 3", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 3, 0.0f); }, 0xDD,
       With([](SlotFields& f) { f.state = 2; }, 0xDD)},
      {"property 4", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 4, 7.5f); }, 0x45,
       With([](SlotFields& f) { f.z = 0x40F00000; })},
      {"property 5 0", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 5, 0.9f); }, 0x45,
       With([](SlotFields& f) { f.state = 0x41; })},
      {"property 5 9.9", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 5, 9.9f); }, 0x41,
       With([](SlotFields& f) { f.counter = 9, f.state = 0x45; }, 0x41)},
      {"property 5 -3.2", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 5, -3.2f); }, 0x41,
       With([](SlotFields& f) { f.counter = 0xFFFFFFFD, f.state = 0x45; }, 0x41)},
      {"property 6 1.0", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 6, 1.0f); }, 0x45,
       With([](SlotFields& f) { f.state = 0x4D; })},
      {"property 6 0.5", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 6, 0.5f); }, 0xDD,
       With([](SlotFields& f) { f.state = 0xD5; }, 0xDD)},
      {"property 6 NaN", [nan](int32_t s) { ui::kSetOverlaySlotProperty(s, 6, nan); }, 0xDD,
       With([](SlotFields& f) { f.state = 0xD5; }, 0xDD)},
      {"property 7 3", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 7, 3.0f); }, 0x45,
       With([](SlotFields& f) { f.mode = 3, f.state = 0x55; })},
      {"property 7 0", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 7, 0.0f); }, 0xDD,
       With([](SlotFields& f) { f.mode = 0, f.state = 0xCD; }, 0xDD)},
      {"property 7 4", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 7, 4.0f); }, 0x45,
       With(same)},
      {"property 7 -1", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 7, -1.0f); }, 0x45,
       With(same)},
      {"property 8 1", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 8, 1.0f); }, 0x45,
       With([](SlotFields& f) { f.state = 0xC5; })},
      {"property 8 0", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 8, 0.0f); }, 0xDD,
       With([](SlotFields& f) { f.state = 0x5D; }, 0xDD)},
      {"property 8 2", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 8, 2.0f); }, 0xDD,
       With(same, 0xDD)},
      {"property 9", [](int32_t s) { ui::kSetOverlaySlotProperty(s, 9, 1.0f); }, 0xDD,
       With(same, 0xDD)},
      {"property -1", [](int32_t s) { ui::kSetOverlaySlotProperty(s, -1, 1.0f); }, 0xDD,
       With(same, 0xDD)},
      // The slot's own bytes stay; the character lands in the text (the edge-case tests).
      {"SetOverlaySlotTextChar", [](int32_t s) { ui::kSetOverlaySlotTextChar(s, 1, 'a'); }, 0x45,
       With(same)},
      // The routines over all 200 slots.
      {"SetAllOverlaySlotsAlpha 0x1AB", [](int32_t) { ui::kSetAllOverlaySlotsAlpha(0x1AB); }, 0x45,
       With([](SlotFields& f) { f.alpha = 0xAB, f.paused = 0; })},
      {"ComputeOverlayViewAlphas in view 3", [](int32_t) { ui::kComputeOverlayViewAlphas(); }, 0x45,
       With([](SlotFields& f) { f.view_alpha = 0x80; })},
      {"ClearOverlaySlots", [](int32_t) { ui::kClearOverlaySlots(); }, 0xDD,
       With(
           [](SlotFields& f) {
             // Clearing is no plain zero fill: the scale becomes 1.0, while position, colour, view
             // alpha, mode, view and the paused byte keep their values.
             f.text = 0, f.scale = 0x3F800000, f.alpha = 0, f.spare = 0, f.state = 0, f.counter = 0;
           },
           0xDD)},
  };
  for (const Case& c : cases) {
    // The last valid number and the first invalid one sit side by side. For the routines over all
    // slots, which ignore the number, n only picks the slot compared, and 200 shows that they stop
    // at the table's end.
    for (const uint32_t n : {0u, 199u, 200u}) {
      SlotFields before = kBefore;
      before.state = c.state_before;
      // All three places are planted anew each time, so nothing a previous call wrote can carry
      // over.
      for (const uint32_t m : {0u, 199u, 200u})
        PlantSlot(m, before);
      PlantFloat(kPosition, 1.0f);
      PlantFloat(kPosition + 4, 2.0f);
      PlantFloat(kPosition + 8, 3.0f);
      // Restored for each run because the SetOverlaySlotTextChar row writes into this string.
      PlantString(kText, "HELLO");
      // Equal to the view byte in kBefore, so the view alpha row expects 0x40 to become 0x80, the
      // slot's own alpha.
      PlantU8(kCurrentView, 3);
      c.run(static_cast<int32_t>(n));
      // Past the table the expectation is the planted slot itself, whatever the row says. Bytes()
      // ends in three 0xEE bytes, so writes to a slot's tail are noticed as well.
      const std::vector<uint8_t> expected = n < 200 ? c.after.Bytes() : before.Bytes();
      EXPECT_EQ(SlotBytes(n), expected) << c.call << " on slot " << n;
    }
  }
}

}  // namespace
}  // namespace tavo::test
