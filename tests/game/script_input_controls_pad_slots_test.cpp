// The pad slots' settings and control pairs: each accessor at its offsets and widths, the
// five-word order, the whole PadSettings block in the argument slots the convention gives it,
// the pair tests, and slots or pairs outside their records.
#include <optional>
#include <ostream>

#include "script_input_controls_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

constexpr uint8_t kSlot = 3;
// Slot 3 is source record 5, since pad slots start at record 2. A record is 292 bytes long, and
// the offsets below are relative to its start.
constexpr uint32_t kRecord = PadSlotAddress(kSlot);
constexpr uint32_t kCells = kPrograms + 0x7000;  // out cells, 16 bytes apart
constexpr uint32_t Cell(uint32_t i) {
  return kCells + 16 * i;
}

// The out cells are filled with 0xEE so that a getter's write width shows: guest memory is
// big-endian, so a byte replaces the top two digits of the word and a short the top four. The slot
// is given no kind or device; these accessors are expected to work on the record without them.
class PadSlotTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    for (uint32_t i = 0; i < 8; ++i)
      PlantU32(Cell(i), 0xEEEEEEEE);
  }
};

TEST_F(PadSlotTest, PairsAreBytesAtTheirOffsets) {
  PlantU8(kRecord + 84, 0xCE);  // -50, 50: a slot just opened
  PlantU8(kRecord + 85, 0x32);
  kGetPadSlotPairA(kSlot, Cell(0), Cell(1));
  EXPECT_EQ(ReadU32(Cell(0)), 0xCEEEEEEEu) << "one byte written";
  EXPECT_EQ(ReadU32(Cell(1)), 0x32EEEEEEu);

  kSetPadSlotPairB(kSlot, 0x9C, 0x64);
  kSetPadSlotPairC(kSlot, 1, 2);
  // One 16-bit read checks both bytes and their order, the first argument at the lower address.
  EXPECT_EQ(ReadU16(kRecord + 86), 0x9C64);
  EXPECT_EQ(ReadU16(kRecord + 88), 0x0102);
  kGetPadSlotPairB(kSlot, Cell(2), Cell(3));
  GetPadSlotPairC(kSlot, Cell(4), Cell(5));
  EXPECT_EQ(ReadU8(Cell(2)), 0x9C);
  EXPECT_EQ(ReadU8(Cell(3)), 0x64);
  EXPECT_EQ(ReadU8(Cell(4)), 1);
  EXPECT_EQ(ReadU8(Cell(5)), 2);
  kSetPadSlotPairA(kSlot, 7, 8);
  EXPECT_EQ(ReadU16(kRecord + 84), 0x0708);
}

TEST_F(PadSlotTest, WordsAToD) {
  kSetPadSlotWords(kSlot, 0x11, 0x22);
  EXPECT_EQ(ReadU32(kRecord + 92), 0x11u);
  EXPECT_EQ(ReadU32(kRecord + 96), 0x22u);
  EXPECT_EQ(GetPadSlotWordB(kSlot), 0x22u);
  // Overwrites the two words set above with values equal to their position plus one, so a swapped
  // or shifted word shows up in the loops.
  kSetPadSlotFourWords(kSlot, 1, 2, 3, 4);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(kRecord + 92 + 4 * i), i + 1);
  kGetPadSlotWords(kSlot, Cell(0), Cell(1));
  kGetPadSlotWordsCD(kSlot, Cell(2), Cell(3));
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(ReadU32(Cell(i)), i + 1);
}

// Arguments 1 and 2 are stored at +116 and +120, behind arguments 3 and 4 at +108 and +112;
// argument 5 stays last at +124. The getter has to undo this order, so setter and getter must
// change together.
TEST_F(PadSlotTest, TheFiveWordsLandThirdAndFourthFirst) {
  kSetPadSlotFiveWords(kSlot, 1, 2, 3, 4, 5);
  EXPECT_EQ(ReadU32(kRecord + 108), 3u);
  EXPECT_EQ(ReadU32(kRecord + 112), 4u);
  EXPECT_EQ(ReadU32(kRecord + 116), 1u);
  EXPECT_EQ(ReadU32(kRecord + 120), 2u);
  EXPECT_EQ(ReadU32(kRecord + 124), 5u);
  kGetPadSlotFiveWords(kSlot, Cell(0), Cell(1), Cell(2), Cell(3), Cell(4));
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(ReadU32(Cell(i)), i + 1) << "back in the argument order";
}

TEST_F(PadSlotTest, TheByteSetting) {
  kSetPadSlotByte(kSlot, 0xAB);
  EXPECT_EQ(ReadU8(kRecord + 128), 0xAB);
  EXPECT_EQ(kGetPadSlotByte(kSlot), 0xAB);
}

TEST_F(PadSlotTest, TheSettingsBlockOneFieldAtATime) {
  PlantU32(Cell(0), 0x3F800000);
  PlantU32(Cell(0) + 4, 0x7FC00001);  // copied as words: a NaN's payload intact
  // Negative infinity, another pattern that must survive the copy bit for bit.
  PlantU32(Cell(0) + 8, 0xFF800000);
  kSetPadSlotVector(kSlot, Cell(0));
  EXPECT_EQ(ReadU32(kRecord + 260), 0x3F800000u);
  EXPECT_EQ(ReadU32(kRecord + 264), 0x7FC00001u);
  EXPECT_EQ(ReadU32(kRecord + 268), 0xFF800000u);
  // The vector fills 12 bytes, which fits in a cell because cells are 16 bytes apart.
  kGetPadSlotVector(kSlot, Cell(1));
  EXPECT_EQ(ReadU32(Cell(1) + 4), 0x7FC00001u);

  kSetPadSlotShortA(kSlot, 0xFFFF);
  kSetPadSlotShortB(kSlot, 0x1234);
  EXPECT_EQ(ReadU16(kRecord + 272), 0xFFFF);
  EXPECT_EQ(ReadU16(kRecord + 274), 0x1234);
  EXPECT_EQ(GetPadSlotShortA(kSlot), 0xFFFF) << "zero-extended";
  EXPECT_EQ(GetPadSlotShortB(kSlot), 0x1234);

  // These values are exact in binary, so plain equality is enough.
  kSetPadSlotFloatA(kSlot, 1.5f);
  kSetPadSlotFloatB(kSlot, -2.0f);
  kSetPadSlotFloatC(kSlot, 0.25f);
  EXPECT_EQ(ReadFloat(kRecord + 276), 1.5f);
  EXPECT_EQ(ReadFloat(kRecord + 280), -2.0f);
  EXPECT_EQ(ReadFloat(kRecord + 284), 0.25f);
  EXPECT_EQ(kGetPadSlotFloatA(kSlot), 1.5f);
  EXPECT_EQ(GetPadSlotFloatB(kSlot), -2.0f);
  EXPECT_EQ(GetPadSlotFloatC(kSlot), 0.25f);

  // This word at +288 is the last of the 292-byte record and is not the fourth of the words at +92
  // to +104. The whole-block test below calls it word E.
  kSetPadSlotWordD(kSlot, 0xDEADBEEF);
  EXPECT_EQ(ReadU32(kRecord + 288), 0xDEADBEEFu);
  EXPECT_EQ(GetPadSlotWordD(kSlot), 0xDEADBEEFu);
}

TEST_F(PadSlotTest, TheWholeBlockTakesWordEFromTheEighthSlot) {
  // Every argument takes the next slot whatever its type: the three floats are slots 5 to 7 in
  // f1 to f3, so word E, the eighth argument, arrives in r10.
  PlantU32(Cell(0), 1);
  PlantU32(Cell(0) + 4, 2);
  PlantU32(Cell(0) + 8, 3);
  // The registers are loaded by hand and the function is called by address, so the test itself
  // fixes where each argument arrives.
  ctx().r3.u64 = kSlot;
  ctx().r4.u64 = Cell(0);
  ctx().r5.u64 = 0x0102;
  ctx().r6.u64 = 0x0304;
  ctx().f1.f64 = 0.5;
  ctx().f2.f64 = 1.5;
  ctx().f3.f64 = 2.5;
  // Decoys in the general registers shadowed by the three floats. A reader that took the next
  // unused register after r6 would store 0x77777777 as word E.
  ctx().r7.u64 = 0x77777777;
  ctx().r8.u64 = 0x88888888;
  ctx().r9.u64 = 0x99999999;
  ctx().r10.u64 = 0xE0E0E0E0;
  CallRaw(0x82298520);
  EXPECT_EQ(ReadU32(kRecord + 260), 1u);
  EXPECT_EQ(ReadU32(kRecord + 268), 3u);
  EXPECT_EQ(ReadU16(kRecord + 272), 0x0102);
  EXPECT_EQ(ReadU16(kRecord + 274), 0x0304);
  EXPECT_EQ(ReadFloat(kRecord + 276), 0.5f);
  EXPECT_EQ(ReadFloat(kRecord + 280), 1.5f);
  EXPECT_EQ(ReadFloat(kRecord + 284), 2.5f);
  EXPECT_EQ(ReadU32(kRecord + 288), 0xE0E0E0E0u);

  // The getter reads the block back through seven out cells in the setter's order: vector, two
  // shorts, three floats, word.
  GetPadSettings(kSlot, Cell(1), Cell(2), Cell(3), Cell(4), Cell(5), Cell(6), Cell(7));
  EXPECT_EQ(ReadU32(Cell(1) + 8), 3u);
  EXPECT_EQ(ReadU32(Cell(2)), 0x0102EEEEu) << "a short written as a short";
  EXPECT_EQ(ReadU32(Cell(3)), 0x0304EEEEu);
  EXPECT_EQ(ReadFloat(Cell(4)), 0.5f);
  EXPECT_EQ(ReadFloat(Cell(5)), 1.5f);
  EXPECT_EQ(ReadFloat(Cell(6)), 2.5f);
  EXPECT_EQ(ReadU32(Cell(7)), 0xE0E0E0E0u);
}

TEST_F(PadSlotTest, SlotsOutsideTheRecordsAreIgnored) {
  // Slot 17 would be source record 19, on the key hold counters; slot 255 far past the block.
  const std::vector<uint8_t> before = ReadBytes(kBlock, 6880);
  for (const uint8_t slot : {uint8_t{17}, uint8_t{255}}) {
    SetPadSlotPairA(slot, 1, 2);
    SetPadSlotWords(slot, 1, 2);
    SetPadSlotFourWords(slot, 1, 2, 3, 4);
    SetPadSlotFiveWords(slot, 1, 2, 3, 4, 5);
    SetPadSlotByte(slot, 1);
    SetPadSlotShortA(slot, 1);
    SetPadSlotFloatC(slot, 1.0f);
    SetPadSlotWordD(slot, 1);
    SetPadSettings(slot, Cell(0), 1, 2, 1.0f, 2.0f, 3.0f, 4);
    SetPadSlotControlPair(slot, 0, 1, 2);
    // Getters with out cells must leave them untouched for a bad slot, which the 0xEE checks after
    // the loop confirm; getters that return a value answer zero.
    GetPadSlotPairA(slot, Cell(0), Cell(1));
    GetPadSlotFiveWords(slot, Cell(0), Cell(1), Cell(2), Cell(3), Cell(4));
    EXPECT_EQ(GetPadSlotWordB(slot), 0u);
    EXPECT_EQ(GetPadSlotByte(slot), 0);
    EXPECT_EQ(GetPadSlotFloatA(slot), 0.0f);
    EXPECT_EQ(IsPadSlotPairUp(slot, 0), 0u);
  }
  EXPECT_EQ(ReadBytes(kBlock, 6880), before);
  EXPECT_EQ(ReadU32(Cell(0)), 0xEEEEEEEEu);
  EXPECT_EQ(ReadU32(Cell(4)), 0xEEEEEEEEu);

  // The bound must not be too tight either: the last valid slot still accepts a write.
  SetPadSlotByte(16, 5);
  EXPECT_EQ(ReadU8(PadSlotAddress(16) + 128), 5) << "slot 16 is the last";
}

// ---- Control pairs ------------------------------------------------------------------------------

struct PairCase {
  // Kept apart from state 0, because a missing control and an idle one give different answers:
  // with the other control at -1 the pair is just released if this one is missing, but not if it
  // is 0.
  std::optional<int32_t> primary;  // none: no control
  std::optional<int32_t> secondary;
  uint32_t down;
  uint32_t just_pressed;
  uint32_t just_released;
  uint32_t up;
  friend std::ostream& operator<<(std::ostream& out, const PairCase& c) {
    out << "primary ";
    c.primary ? out << *c.primary : out << "none";
    out << ", secondary ";
    c.secondary ? out << *c.secondary : out << "none";
    return out;
  }
};

class PairTest : public ControlsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairTest, TestsBothControls) {
  const PairCase& c = GetParam();
  // The last pair. Its primary is at 132 + 60 = 192 and its secondary at 196 + 60 = 256, right
  // before the vector at +260.
  constexpr uint8_t kPair = 15;
  if (c.primary) PlantControl(ControlAt(0), 0, *c.primary);
  if (c.secondary) PlantControl(ControlAt(1), 0, *c.secondary);
  // A missing control is stored as address 0, and the pair tests must cope with that.
  kSetPadSlotControlPair(kSlot, kPair, c.primary ? ControlAt(0) : 0,
                         c.secondary ? ControlAt(1) : 0);
  EXPECT_EQ(ReadU32(kRecord + 132 + 4 * kPair), c.primary ? ControlAt(0) : 0);
  EXPECT_EQ(ReadU32(kRecord + 196 + 4 * kPair), c.secondary ? ControlAt(1) : 0);
  EXPECT_EQ(IsPadSlotPairDown(kSlot, kPair), c.down);
  EXPECT_EQ(IsPadSlotPairJustPressed(kSlot, kPair), c.just_pressed);
  EXPECT_EQ(IsPadSlotPairJustReleased(kSlot, kPair), c.just_released);
  EXPECT_EQ(IsPadSlotPairUp(kSlot, kPair), c.up);
}

// A positive state is down, with 1 the first update; a negative state is up, with -1 the first
// update; 0 is neither. Down needs one control down. Just pressed needs a 1 while the other is not
// down, so 1 with 1 fails. Just released needs a -1 while the other is missing or negative, so -1
// with 0 fails. Up needs both controls present and negative, so -3 with none fails.
INSTANTIATE_TEST_SUITE_P(
    Pairs, PairTest,
    ::testing::Values(PairCase{1, 0, 1, 1, 0, 0}, PairCase{1, -2, 1, 1, 0, 0},
                      PairCase{1, 3, 1, 0, 0, 0},  // the secondary already held
                      PairCase{-4, 1, 1, 1, 0, 0}, PairCase{1, 1, 1, 0, 0, 0},
                      PairCase{-1, -5, 0, 0, 1, 1}, PairCase{-3, -1, 0, 0, 1, 1},
                      PairCase{-1, -1, 0, 0, 1, 1}, PairCase{-1, 0, 0, 0, 0, 0},
                      PairCase{-1, 2, 1, 0, 0, 0}, PairCase{1, std::nullopt, 1, 1, 0, 0},
                      PairCase{-3, std::nullopt, 0, 0, 0, 0},  // one control up: not up
                      PairCase{std::nullopt, -1, 0, 0, 1, 0}, PairCase{std::nullopt, 4, 1, 0, 0, 0},
                      PairCase{std::nullopt, std::nullopt, 0, 0, 0, 0}));

TEST_F(ControlsTest, PairsOutsideTheSixteenAreIgnored) {
  PlantControl(ControlAt(0), 0, 1);
  // The primaries fill +132 to +195, so an unchecked index 16 would write its primary at 132 + 64
  // = 196 and its secondary at 260, over the vector.
  SetPadSlotControlPair(kSlot, 16, ControlAt(0), ControlAt(0));
  EXPECT_EQ(ReadU32(PadSlotAddress(kSlot) + 196), 0u) << "pair 16 would be secondary 0";
  // Now the word that an unchecked read of primary 16 would find points to a control that is down,
  // so the false answer has to come from the bound check.
  PlantU32(PadSlotAddress(kSlot) + 196, ControlAt(0));
  EXPECT_EQ(IsPadSlotPairDown(kSlot, 16), 0u);
  EXPECT_EQ(IsPadSlotPairDown(kSlot, 255), 0u);
}

}  // namespace
}  // namespace tavo::script::input::controls_test
