// The overlay slots' visibility test: a slot shows in the current view when it has an alpha, a
// text and that view's number.
#include <cstdint>

#include <gtest/gtest.h>

#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "support/guest_test.h"

namespace {

namespace ui = tavo::frontend::ui;

constexpr uint32_t kSlots = 0x82C5C6E0;      // 200 slots of 40 bytes
constexpr uint32_t kCurrentView = 0x82875A70;  // the view being drawn (one byte)

class FrontendUiOverlaySlotsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  void PlantSlot(uint32_t n, uint32_t text, uint8_t alpha, uint8_t view) {
    const uint32_t slot = kSlots + 40 * n;
    PlantU32(slot, text);
    PlantU8(slot + 24, alpha);
    PlantU8(slot + 33, view);
  }
};

TEST_F(FrontendUiOverlaySlotsTest, ShownOnlyWithAlphaTextAndTheCurrentView) {
  struct Case {
    uint32_t slot;
    uint32_t text;
    uint8_t alpha, view, current;
    uint32_t hidden;
  };
  const Case cases[] = {
      {0, 0x82C60000, 1, 2, 2, 0},      // the first slot, shown
      {199, 0x82C60000, 255, 0, 0, 0},  // the last slot, shown
      {5, 0, 255, 2, 2, 1},             // no text
      {5, 0x82C60000, 0, 2, 2, 1},      // no alpha
      {5, 0x82C60000, 255, 1, 2, 1},    // another view
      {5, 0x82C60000, 255, 255, 2, 1},  // the default view is not the current one
  };
  for (const Case& c : cases) {
    PlantSlot(c.slot, c.text, c.alpha, c.view);
    PlantU8(kCurrentView, c.current);
    EXPECT_EQ(ui::IsOverlaySlotHiddenInView(c.slot), c.hidden) << c.slot;
  }
}

TEST_F(FrontendUiOverlaySlotsTest, SlotsOutsideTheTableAreHidden) {
  // Memory right after the table looks like a shown slot; it is never read as one.
  PlantSlot(200, 0x82C60000, 255, 3);
  PlantU8(kCurrentView, 3);
  for (uint32_t slot : {200u, 201u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(ui::IsOverlaySlotHiddenInView(slot), 1u) << slot;
  }
}

}  // namespace
