// The overlay slots' edge cases: the fade starts of a show and of property 2, the reserved slot,
// reading a slot out, the default text colour, the level reset's colour word, the character
// writes into a slot's text (only inside the text's allocation), and the overlay rectangle at
// view shapes above, inside and below the aspect limits.
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/process_heap.h>

#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "frontend/ui/ui_api.h"
#include "frontend_ui_overlay_slots_fixture.h"

namespace tavo::test {
namespace {

namespace ui = frontend::ui;

class OverlaySlotEdgeTest : public OverlaySlotsFixture {};

// The show overwrites the alpha at +24, so the 200 left from an earlier fade becomes 1. Property 2
// enters the same state, 1 at +27, but leaves a running alpha alone.
TEST_F(OverlaySlotEdgeTest, AShowRestartsTheFadeFromOneWhileProperty2KeepsTheAlpha) {
  PlantU8(SlotAddress(7) + 24, 200);
  ui::kShowOverlaySlot(7);
  EXPECT_EQ(ReadU8(SlotAddress(7) + 24), 1u);
  EXPECT_EQ(ReadU8(SlotAddress(7) + 27), 1u);
  PlantU8(SlotAddress(8) + 24, 200);
  ui::kSetOverlaySlotProperty(8, 2, 0.0f);
  EXPECT_EQ(ReadU8(SlotAddress(8) + 24), 200u);
  EXPECT_EQ(ReadU8(SlotAddress(8) + 27), 1u);
  // Zero is the one alpha tried here that property 2 does not keep: it is raised to 1, the value a
  // show starts from.
  PlantU8(SlotAddress(9) + 24, 0);
  ui::kSetOverlaySlotProperty(9, 2, 0.0f);
  EXPECT_EQ(ReadU8(SlotAddress(9) + 24), 1u);
}

TEST_F(OverlaySlotEdgeTest, Property3ClearsTheBackdropBitWithTheRest) {
  // The planted byte is 0x89. Property 3 must store 2 outright; setting its bit on top of the old
  // ones would leave 0x8B.
  PlantU8(SlotAddress(3) + 27, 0x08 | 0x80 | 0x01);
  ui::kSetOverlaySlotProperty(3, 3, 0.0f);
  EXPECT_EQ(ReadU8(SlotAddress(3) + 27), 2u);
}

TEST_F(OverlaySlotEdgeTest, TheReservedSlotIsTheLastOneAtAnIntegerPosition) {
  // The fields the setup must leave alone hold mostly nonzero values, so a stray clear shows up in
  // the byte comparison below.
  SlotFields before{0x82C61000, 0,    0, 0, 0x3FC00000, 0x00112233, 0, 0x40,
                    7,          0x41, 5, 2, 3,          1,          1, 1};
  PlantSlot(199, before);
  ui::SetupReservedOverlaySlot(0x82C64000, 320, -16, 7);
  SlotFields after = before;
  // The integer position is stored as float bits: 320 is 0x43A00000, -16 is 0xC1800000 and 7 is
  // 0x40E00000.
  after.text = 0x82C64000, after.x = 0x43A00000, after.y = 0xC1800000, after.z = 0x40E00000;
  // The state becomes 8 with no earlier bit kept, and view 255 is the default view.
  after.alpha = 255, after.spare = 0, after.state = 8, after.view = 255;
  // Comparing the whole record also proves that the fields not assigned in the expected copy, such
  // as the colour, keep their old values.
  EXPECT_EQ(SlotBytes(199), after.Bytes());
}

TEST_F(OverlaySlotEdgeTest, ReadingASlotOutCopiesItsFieldsAndSlot200WritesNothing) {
  PlantSlot(12, {0x82C61000, 0x3F000000, 0x3E800000, 0x40000000, 0x3FC00000, 0x01112233, 0x80, 0, 0,
                 0, 0, 0, 4, 0, 0, 0});
  constexpr uint32_t kOut = 0x82C65000;
  for (uint32_t a = 0; a < 32; a += 4)
    PlantU32(kOut + a, 0xCCCCCCCC);
  // The outputs are the view as a full word, three position floats in a row from +4, the text
  // address, the colour word and the alpha.
  EXPECT_EQ(ui::GetOverlaySlot(kOut, 12, kOut + 4, kOut + 16, kOut + 20, kOut + 24), 0);
  EXPECT_EQ(ReadU32(kOut), 4u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x3F000000u);
  EXPECT_EQ(ReadU32(kOut + 8), 0x3E800000u);
  EXPECT_EQ(ReadU32(kOut + 12), 0x40000000u);
  EXPECT_EQ(ReadU32(kOut + 16), 0x82C61000u);
  EXPECT_EQ(ReadU32(kOut + 20), 0x01112233u);
  // The alpha byte 0x80 comes out as the float 128, not scaled to the range 0 to 1.
  EXPECT_EQ(ReadFloat(kOut + 24), 128.0f);
  // The pattern is laid down again, since the successful read above has overwritten most of it.
  for (uint32_t a = 0; a < 32; a += 4)
    PlantU32(kOut + a, 0xCCCCCCCC);
  // 200 is the first index past the table. 0xFFFFFFFF needs an unsigned comparison: taken as -1 it
  // would pass a plain "less than 200" test.
  for (const uint32_t slot : {200u, 0xFFFFFFFFu}) {
    EXPECT_EQ(ui::GetOverlaySlot(kOut, slot, kOut + 4, kOut + 16, kOut + 20, kOut + 24), -1);
  }
  for (uint32_t a = 0; a < 32; a += 4)
    EXPECT_EQ(ReadU32(kOut + a), 0xCCCCCCCCu) << a;
}

TEST_F(OverlaySlotEdgeTest, TheDefaultColourTakesTruncatedSaturatedComponents) {
  struct Case {
    float r, g, b;
    uint32_t word;
  };
  // Each component is multiplied by 255, truncated to an integer and shifted by 16, 8 or 0 bits
  // before the three are joined. No component is clamped or masked to a byte, so one out of range
  // spills into the bits above its own.
  const Case cases[] = {
      {1.0f, 1.0f, 1.0f, 0x00FFFFFF},  {1.0f, 0.5f, 0.0f, 0x00FF7F00},  // 127.5 truncates to 127
      {0.0f, 0.0f, -1.0f, 0xFFFFFF01},                                  // -255, not masked
      {2.0f, 0.0f, 0.0f, 0x01FE0000},                                   // 510 reaches bit 24
      {1e10f, 0.0f, 0.0f, 0xFFFF0000},  // saturates at 0x7FFFFFFF before the shift
  };
  for (const Case& c : cases) {
    ui::kSetDefaultTextColour(c.r, c.g, c.b);
    EXPECT_EQ(ReadU32(kDefaultColour), c.word) << c.r << " " << c.g << " " << c.b;
  }
}

TEST_F(OverlaySlotEdgeTest, TheLevelResetSetsTheDefaultColourToAllOnes) {
  ui::kClearOverlaySlots();
  // White set through the colour call gives 0x00FFFFFF; the reset fills the top byte as well, so
  // the two words differ.
  EXPECT_EQ(ReadU32(kDefaultColour), 0xFFFFFFFFu);
}

TEST_F(OverlaySlotEdgeTest, ASlotOfTheDefaultViewShowsOnlyInTheDefaultView) {
  PlantSlot(20, {0x82C61000, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 0, 0, 0});
  PlantU8(kCurrentView, 0);
  ui::kComputeOverlayViewAlphas();
  // The byte at +25 is the alpha for the current view: 0 while the slot is hidden, else a copy of
  // the alpha at +24.
  EXPECT_EQ(ReadU8(SlotAddress(20) + 25), 0u);
  EXPECT_EQ(ui::IsOverlaySlotHiddenInView(20), 1u);
  // The second pass has to bring 0x80 back, so the first must have left the alpha at +24
  // untouched.
  PlantU8(kCurrentView, 255);
  ui::kComputeOverlayViewAlphas();
  EXPECT_EQ(ReadU8(SlotAddress(20) + 25), 0x80u);
  EXPECT_EQ(ui::IsOverlaySlotHiddenInView(20), 0u);
}

// ---- Characters written into a slot's text

class OverlaySlotTextCharTest : public OverlaySlotsFixture {
 protected:
  void SetUp() override {
    OverlaySlotsFixture::SetUp();
    // Heap checking begins once the fixture is up and ends before it is torn down. The tests below
    // read 0xFB in the red zones beside a block and 0xDD in a freed one.
    StartCheckingHeaps(4);
  }
  void TearDown() override {
    StopCheckingHeaps();
    OverlaySlotsFixture::TearDown();
  }
  void PointSlotAt(uint32_t n, uint32_t text) { PlantU32(SlotAddress(n), text); }
};

TEST_F(OverlaySlotTextCharTest, AWriteLandsInsideTheTextsHeapBlockOnly) {
  // Ten bytes hold the nine letters and the terminator exactly, so index 9 is the last inside and
  // 10 the first outside.
  const uint32_t block = vdk::heap::ProcessHeap()->Allocate(10);
  ASSERT_NE(block, 0u);
  PlantString(block, "ABCDEFGHI");
  PointSlotAt(4, block);
  ui::kSetOverlaySlotTextChar(4, 0, 'x');
  ui::kSetOverlaySlotTextChar(4, 9, 'y');  // the last byte of the block (its terminator)
  const std::vector<uint8_t> written{'x', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'y'};
  EXPECT_EQ(ReadBytes(block, 10), written);
  // Past the block, far past it, and before it: refused, the red zones stay whole.
  ui::kSetOverlaySlotTextChar(4, 10, 'z');
  ui::kSetOverlaySlotTextChar(4, 40, 'z');
  ui::kSetOverlaySlotTextChar(4, 0x7FFFFFFF, 'z');
  // The index is signed: -1 would land on the byte just below the block, which is read back below.
  ui::kSetOverlaySlotTextChar(4, -1, 'z');
  ui::kSetOverlaySlotTextChar(4, -16, 'z');
  EXPECT_EQ(ReadU8(block + 10), 0xFBu);  // the red zone above the block, whole
  EXPECT_EQ(ReadU8(block - 1), 0xFBu);
  // The two reads above see only the bytes next to the block; the heap's own check looks at the
  // rest.
  EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
  vdk::heap::ProcessHeap()->Free(block);
}

TEST_F(OverlaySlotTextCharTest, ATextInsideABlockIsBoundByThatBlock) {
  const uint32_t block = vdk::heap::ProcessHeap()->Allocate(100);
  ASSERT_NE(block, 0u);
  // From 37 bytes in, 63 bytes remain, so index 62 is the last one allowed. Comparing the index
  // alone with the size of 100 would let 63 through.
  PointSlotAt(5, block + 37);
  ui::kSetOverlaySlotTextChar(5, 62, 'q');  // block + 99
  EXPECT_EQ(ReadU8(block + 99), 'q');
  ui::kSetOverlaySlotTextChar(5, 63, 'q');  // block + 100: past it
  EXPECT_EQ(ReadU8(block + 100), 0xFBu);
  EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
  vdk::heap::ProcessHeap()->Free(block);
}

TEST_F(OverlaySlotTextCharTest, ATextOfAFreedBlockTakesNoWrite) {
  const uint32_t block = vdk::heap::ProcessHeap()->Allocate(32);
  ASSERT_NE(block, 0u);
  vdk::heap::ProcessHeap()->Free(block);
  // The slot still holds the old address after the free, so the write must be refused because the
  // block is no longer allocated.
  PointSlotAt(6, block);
  ui::kSetOverlaySlotTextChar(6, 0, 'w');
  EXPECT_EQ(ReadU8(block), 0xDDu);
}

TEST_F(OverlaySlotTextCharTest, ATextOutsideTheHeapsIsWrittenOnlyBeforeItsTerminator) {
  constexpr uint32_t kFixed = 0x82C66000;
  PlantString(kFixed, "HELLO");
  // A marker behind the terminator, to show a write that skips over it.
  PlantU8(kFixed + 6, 0x5A);
  PointSlotAt(7, kFixed);
  ui::kSetOverlaySlotTextChar(7, 4, 'x');
  // No block gives this text a size, so its terminator is the bound and must survive; in a heap
  // block the same write is allowed.
  ui::kSetOverlaySlotTextChar(7, 5, 'y');  // the terminator
  ui::kSetOverlaySlotTextChar(7, 6, 'y');
  EXPECT_EQ(ReadBytes(kFixed, 7), (std::vector<uint8_t>{'H', 'E', 'L', 'L', 'x', 0, 0x5A}));
  // Uncommitted memory and a slot without a text.
  PointSlotAt(8, 0x30000000);
  // Nothing is asserted for this call and the two after it: they pass by returning without a
  // fault.
  ui::kSetOverlaySlotTextChar(8, 0, 'x');
  PointSlotAt(9, 0);
  ui::kSetOverlaySlotTextChar(9, 0, 'x');
  ui::kSetOverlaySlotTextChar(200, 0, 'x');
}

// ---- The overlay rectangle

class OverlayRectTest : public OverlaySlotsFixture {
 protected:
  void SetUp() override {
    OverlaySlotsFixture::SetUp();
    // With offset 1, t = 3 gives d = 2, hence 2*20+5 = 45, 2*400+3 = 803 and 2*100+10 = 210 before
    // any correction.
    PlantFloat(kRectOffset, 1.0f);
    PlantFloat(kDScale, 100.0f);
    PlantFloat(kDBase, 10.0f);
    PlantFloat(kAcScale, 20.0f);
    PlantFloat(kAcBase, 5.0f);
    PlantFloat(kBBase, 3.0f);
    PlantFloat(kWideFactor, 0.75f);
    PlantFloat(kNarrowFactor, 2.0f);
    PlantFloat(kUpperAspect, 1.5f);
    PlantFloat(kLowerAspect, 1.2f);
  }
  static constexpr uint32_t kView = 0x82C67000;
  static constexpr uint32_t kOut = 0x82C67100;
};

TEST_F(OverlayRectTest, TheAspectCorrectionAboveInsideAndBelowTheLimits) {
  struct Case {
    uint8_t state;
    int32_t width, height;
    float t;
    int32_t a, b, c, d;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN t carries through to all four results, which must be the smallest integer. A bare C++
  // cast of NaN to an integer is undefined, so the conversion has to handle it.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // d = t - 1: the fourth is d*100+10, the first and third d*20+5, the second d*20*20+3.
  const Case cases[] = {
      {0x00, 1280, 720, 3.0f, 45, 803, 45, 210},   // no correction asked
      {0x40, 1280, 720, 3.0f, 18, 803, 18, 210},   // 1.78 is wide: 45 * 0.421875 = 18.98
      {0x60, 640, 480, 3.0f, 45, 803, 45, 210},    // 1.33 lies inside the limits
      {0x40, 480, 480, 3.0f, 45, 1606, 45, 420},   // 1.0 is narrow: times 2
      {0x40, 1536, 1024, 3.0f, 45, 803, 45, 210},  // exactly the upper limit: inside
      {0x40, 640, 480, 1.5f, 15, 203, 15, 60},     // d = 0.5
      {0x00, 640, 480, nan, kMin, kMin, kMin, kMin},
  };
  for (const Case& c : cases) {
    PlantU8(SlotAddress(30) + 27, c.state);
    // The view keeps its height at +8 and its width at +12, the reverse of the order in the cases.
    PlantU32(kView + 8, static_cast<uint32_t>(c.height));
    PlantU32(kView + 12, static_cast<uint32_t>(c.width));
    ui::ComputeOverlayRect(kView, 30, kOut, kOut + 4, kOut + 8, kOut + 12, c.t);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kOut)), c.a) << c.width << "x" << c.height;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kOut + 4)), c.b) << c.width << "x" << c.height;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kOut + 8)), c.c) << c.width << "x" << c.height;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kOut + 12)), c.d) << c.width << "x" << c.height;
  }
}

TEST_F(OverlayRectTest, ASlotOutsideTheTableWritesNothing) {
  for (uint32_t a = 0; a < 16; a += 4)
    PlantU32(kOut + a, 0xCCCCCCCC);
  // The pattern shows that none of the four outputs is touched, not even set to zero.
  ui::ComputeOverlayRect(kView, 200, kOut, kOut + 4, kOut + 8, kOut + 12, 3.0f);
  for (uint32_t a = 0; a < 16; a += 4)
    EXPECT_EQ(ReadU32(kOut + a), 0xCCCCCCCCu);
}

}  // namespace
}  // namespace tavo::test
