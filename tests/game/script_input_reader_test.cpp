// The pad reader: scripted pads through the console input service into the pad table, read after
// read: flags, triggers and sticks against the thresholds, newly pressed buttons, disabled
// records, the read modes and the START gate, a pad that goes away, and the start-up.
#include <string>

#include "script/input/input_internal.h"
#include "script_input_fixture.h"
#include "support/log_capture.h"

namespace tavo::script::input::test {
namespace {

using vdk::input::GamepadState;

// The table is initialised before each test, so a record starts zeroed and enabled. Pads are
// scripted straight into the input system; OpenPads is not needed here, because the reader asks
// for pads by index.
class PadReaderTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ASSERT_EQ(InitPadTable(0), 0u);
  }
  // One byte per flag at +4 to +19. Bytes 8 and 9 (+12 and +13) belong to the triggers, the other
  // fourteen to buttons.
  std::vector<uint8_t> Flags(uint32_t k) const { return ReadBytes(PadAt(k) + 4, 16); }
};

TEST_F(PadReaderTest, ButtonsBecomeFlagBytesInTheirOrder) {
  // A, X, START, left shoulder, d-pad up and right, right stick click.
  Pad(0, GamepadState{.buttons = 0x1000 | 0x4000 | 0x0010 | 0x0100 | 0x0001 | 0x0008 | 0x0080});
  ReadPads();
  EXPECT_EQ(ReadU16(PadAt(0)), 0x5199);
  EXPECT_EQ(Flags(0), (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1}));
  // The other seven buttons: B, Y, BACK, right shoulder, d-pad down and left, left stick click.
  // Each button flag flips against the first read, so a swapped pair would show; the two trigger
  // flags stay 0 in both.
  Pad(0, GamepadState{.buttons = 0x2000 | 0x8000 | 0x0020 | 0x0200 | 0x0002 | 0x0004 | 0x0040});
  ReadPads();
  EXPECT_EQ(Flags(0), (std::vector<uint8_t>{0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0}));
}

TEST_F(PadReaderTest, TriggersCountAboveTheThresholdAndSticksOutsideTheDeadZone) {
  struct Case {
    uint8_t trigger;
    uint8_t flag;
  };
  // The bound is exclusive: 30 is still released, 31 is pressed.
  for (const Case c : {Case{0, 0}, Case{30, 0}, Case{31, 1}, Case{255, 1}}) {
    Pad(1, GamepadState{.left_trigger = c.trigger, .right_trigger = c.trigger});
    ReadPads();
    EXPECT_EQ(ReadU8(PadAt(1) + 12), c.flag) << int{c.trigger};
    EXPECT_EQ(ReadU8(PadAt(1) + 13), c.flag) << int{c.trigger};
  }
  // Each axis on its own: the dead zone's value stays, one less becomes 0.
  Pad(1, GamepadState{.thumb_lx = 7849, .thumb_ly = 7848, .thumb_rx = -7849, .thumb_ry = -7848});
  ReadPads();
  EXPECT_EQ(static_cast<int16_t>(ReadU16(PadAt(1) + 20)), 7849);
  EXPECT_EQ(static_cast<int16_t>(ReadU16(PadAt(1) + 22)), 0);
  EXPECT_EQ(static_cast<int16_t>(ReadU16(PadAt(1) + 24)), -7849);
  EXPECT_EQ(static_cast<int16_t>(ReadU16(PadAt(1) + 26)), 0);
  // The expected value multiplies by the reciprocal instead of dividing by 32767, since the
  // comparison is exact and the two can round differently.
  EXPECT_EQ(ReadFloat(PadAt(1) + 28), 7849.0f * (1.0f / 32767.0f));
  EXPECT_EQ(ReadFloat(PadAt(1) + 32), 0.0f);
  EXPECT_EQ(ReadFloat(PadAt(1) + 36), -7849.0f * (1.0f / 32767.0f));
  // The most negative value has no positive 16-bit counterpart, so a magnitude taken in 16 bits
  // would stay negative and fall inside the dead zone. It must survive, and its normalized value
  // is not clamped: it lands just below -1.
  Pad(1, GamepadState{.thumb_lx = -32768, .thumb_ry = 32767});
  ReadPads();
  EXPECT_EQ(ReadU16(PadAt(1) + 20), 0x8000);
  EXPECT_EQ(ReadFloat(PadAt(1) + 28), -32768.0f * (1.0f / 32767.0f));
  EXPECT_EQ(ReadFloat(PadAt(1) + 40), 32767.0f * (1.0f / 32767.0f));
}

TEST_F(PadReaderTest, ANewlyPressedButtonCountsInTheFirstReadOnly) {
  struct Frame {
    uint16_t buttons;
    uint16_t pressed;
  };
  // Pressed bits are those down now and not in the read before: 0x1000 then 0x1010 gives 0x0010.
  // Releasing A while START stays down gives 0, and A counts again only after a read without it.
  // The word at +44 carries the buttons over to the next read.
  const Frame frames[] = {{0x1000, 0x1000}, {0x1000, 0}, {0x1010, 0x0010},
                          {0x0010, 0},      {0, 0},      {0x1000, 0x1000}};
  for (const Frame& f : frames) {
    Pad(2, GamepadState{.buttons = f.buttons});
    ReadPads();
    EXPECT_EQ(ReadU16(PadAt(2) + 112), f.pressed) << f.buttons;
    EXPECT_EQ(ReadU16(PadAt(2) + 44), f.buttons);
  }
}

TEST_F(PadReaderTest, HeldAndEdgeWordsStayClearForFlagsOfZeroOrOne) {
  // The planted 7s prove that the read writes these words, rather than leaving them at the zeros
  // of the initialisation.
  PlantU32(PadAt(0) + 48, 7);
  PlantU32(PadAt(0) + 116, 7);
  Pad(0, GamepadState{.buttons = 0xFFFF, .left_trigger = 255, .right_trigger = 255});
  ReadPads();
  EXPECT_EQ(ReadBytes(PadAt(0) + 48, 64), std::vector<uint8_t>(64, 0));   // held
  EXPECT_EQ(ReadBytes(PadAt(0) + 116, 64), std::vector<uint8_t>(64, 0));  // press edges
}

TEST_F(PadReaderTest, APadThatIsGoneReadsAsReleased) {
  // The service writes nothing for a missing pad: pad 1 must not get pad 0's buttons, nor its own
  // from the read before.
  Pad(0, GamepadState{.buttons = 0x1000, .thumb_lx = 20000});
  Pad(1, GamepadState{.buttons = 0x2000, .left_trigger = 200, .thumb_ly = -20000});
  ReadPads();
  ASSERT_EQ(ReadU16(PadAt(1)), 0x2000);
  Unplug(1);
  // Pad 2 was never scripted, so the loop covers both a pad that vanished and one that was never
  // there.
  Unplug(2);
  ReadPads();
  for (const uint32_t k : {1u, 2u}) {
    EXPECT_EQ(ReadU16(PadAt(k)), 0) << k;
    EXPECT_EQ(Flags(k), std::vector<uint8_t>(16, 0)) << k;
    EXPECT_EQ(ReadU16(PadAt(k) + 22), 0) << k;
    EXPECT_EQ(ReadU16(PadAt(k) + 112), 0) << k;
    EXPECT_EQ(ReadU16(PadAt(k) + 44), 0) << k;
  }
  EXPECT_EQ(ReadU16(PadAt(0)), 0x1000);
  // Back again: its press counts as new.
  Pad(1, GamepadState{.buttons = 0x2000});
  ReadPads();
  // The read without the pad stored 0 at +44, so B is new again although it was down before the
  // unplugging.
  EXPECT_EQ(ReadU16(PadAt(1) + 112), 0x2000);
}

TEST_F(PadReaderTest, ADisabledRecordKeepsItsContentsAndIsNotCounted) {
  PlantU32(PadAt(3) + 320, 0);
  // A marker that is neither 0 nor the scripted 0x1000, so clearing the record would show as well
  // as reading into it.
  PlantU16(PadAt(3), 0xBEEF);
  Pad(3, GamepadState{.buttons = 0x1000});
  ReadPads();
  EXPECT_EQ(ReadU16(PadAt(3)), 0xBEEF);
  // Enabled records are counted, not connected pads: pads 0 to 2 have no scripted state and still
  // make 3.
  EXPECT_EQ(ReadU32(kPadsRead), 3u);
  EXPECT_EQ(DisableFirstPad(), 0u);
  ReadPads();
  EXPECT_EQ(ReadU32(PadAt(0) + 320), 0u);
  EXPECT_EQ(ReadU32(kPadsRead), 2u);
}

TEST_F(PadReaderTest, ModesBeyondTheGateReadNothingButCountTheEnabledPads) {
  Pad(0, GamepadState{.buttons = 0x1000});
  for (const uint32_t mode : {2u, 3u, 4u}) {
    PlantU32(kReadMode, mode);
    // A stale count, so the 4 below must have been written by this read.
    PlantU32(kPadsRead, 99);
    ReadPads();
    EXPECT_EQ(ReadU16(PadAt(0)), 0) << mode;
    EXPECT_EQ(ReadU32(kPadsRead), 4u) << mode;
  }
}

TEST_F(PadReaderTest, TheStartGateOpensOnAPressAndRelease) {
  PlantU32(kReadMode, 1);
  struct Frame {
    uint16_t buttons;
    uint32_t mode;
    uint32_t latch;
  };
  // The A press leaves the latch alone, START sets it, and holding START keeps the gate shut. Only
  // the release with the latch set clears both words; the first frame also has START up, but no
  // latch, and opens nothing.
  const Frame frames[] = {{0, 1, 0}, {0x1000, 1, 0}, {0x0010, 1, 1}, {0x0010, 1, 1}, {0, 0, 0}};
  for (const Frame& f : frames) {
    Pad(0, GamepadState{.buttons = f.buttons});
    ReadPads();
    EXPECT_EQ(ReadU32(kReadMode), f.mode) << f.buttons;
    EXPECT_EQ(ReadU32(kStartLatch), f.latch) << f.buttons;
  }
}

TEST_F(PadReaderTest, APadThatIsNotThereNeitherHoldsNorOpensTheGate) {
  PlantU32(kReadMode, 1);
  Pad(2, GamepadState{.buttons = 0x0010});
  ReadPads();  // pads 0, 1 and 3 are missing: only pad 2 counts
  EXPECT_EQ(ReadU32(kStartLatch), 1u);
  Unplug(2);
  ReadPads();
  EXPECT_EQ(ReadU32(kReadMode), 1u);
  // The latch is shared by the pads: pad 2 set it, and pad 3, present with START up, opens the
  // gate.
  Pad(3, GamepadState{});
  ReadPads();
  EXPECT_EQ(ReadU32(kReadMode), 0u);
}

TEST_F(PadReaderTest, WhenTheGateOpensAtAPadTheLaterPadsAreReadAtOnce) {
  PlantU32(kReadMode, 1);
  PlantU32(kStartLatch, 1);
  Pad(0, GamepadState{.buttons = 0x1000});  // START up: the gate opens at pad 0
  Pad(1, GamepadState{.buttons = 0x2000});
  // The mode is looked at again for each pad, so a change made at pad 0 already holds for pad 1 in
  // the same read.
  ReadPads();
  EXPECT_EQ(ReadU32(kReadMode), 0u);
  EXPECT_EQ(ReadU16(PadAt(0)), 0);  // pad 0 was the gate's
  EXPECT_EQ(ReadU16(PadAt(1)), 0x2000);
}

TEST_F(PadReaderTest, TheStatusWordIsClearedWhileNoPadIsConnected) {
  PlantU32(kStatus, 0x55);
  // The mask word decides, not the scripted pads: none is connected here, yet the status stays
  // while a bit is set.
  PlantU32(kConnectedMask, 1);
  ReadPads();
  EXPECT_EQ(ReadU32(kStatus), 0x55u);
  EXPECT_EQ(GetPadStatusWord(), 0x55u);
  PlantU32(kConnectedMask, 0);
  ReadPads();
  EXPECT_EQ(ReadU32(kStatus), 0u);
}

TEST_F(PadReaderTest, InitPadTableClearsEnablesAndReadsPadZerosCapabilities) {
  Pad(0, GamepadState{});
  // Dirt in a record and a cleared enable word, which the second initialisation has to undo.
  PlantU16(PadAt(2) + 200, 0x1234);
  PlantU32(PadAt(2) + 320, 0);
  constexpr uint32_t kCell = 0x82600000;
  EXPECT_EQ(InitPadTable(kCell), 0u);
  EXPECT_EQ(ReadU32(kCell), kPads);
  for (uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(ReadU16(PadAt(k) + 200), 0) << k;
    EXPECT_EQ(ReadU32(PadAt(k) + 320), 1u) << k;
    // All four records get the same bytes, though only pad 0 is connected. The last two, 0xF3FF,
    // are the fourteen button masks of the flag test together: 0x5199 | 0xA266.
    EXPECT_EQ(ReadBytes(PadAt(k) + 300, 6), (std::vector<uint8_t>{1, 1, 0, 0, 0xF3, 0xFF})) << k;
  }
  EXPECT_EQ(InitPadInput(), 1u);
  EXPECT_EQ(ReadU32(kReader + 8), kPads);
}

TEST_F(PadReaderTest, TheFirstConnectedPadAndTheAssignmentMask) {
  struct Connected {
    uint32_t mask;
    uint32_t first;
  };
  // The answer is the lowest set bit of the four pads, counted from one: 0b0110 gives 2. With none
  // of those bits set the mask itself comes back, so 0x20 gives 0x20.
  for (const Connected c : {Connected{0b0110, 2}, Connected{0, 0}, Connected{1, 1},
                            Connected{0b1000, 4}, Connected{0x20, 0x20}}) {
    PlantU32(kConnectedMask, c.mask);
    EXPECT_EQ(GetFirstConnectedPad(), c.first) << c.mask;
  }
  struct Assigned {
    uint8_t in;
    uint8_t stored;
  };
  // The low four bits are stored in reverse order, 1010 becoming 0101, and the high bits are
  // dropped: 0xF1 is treated as 0x01. 0xFF is the exception and is stored whole, not as 0x0F.
  for (const Assigned a : {Assigned{0x01, 0x08}, Assigned{0x0A, 0x05}, Assigned{0xFF, 0xFF},
                           Assigned{0xF1, 0x08}, Assigned{0, 0}}) {
    EXPECT_EQ(SetPadAssignmentMask(a.in), a.stored) << int{a.in};
    EXPECT_EQ(ReadU8(kAssignmentMask), a.stored);
  }
}

TEST(PadStateLog, LinesComeOnChangesAndAtPowersOfTwoOfTheSamples) {
  PadStateLog log;
  PadRecord pad{};
  std::vector<int> logged;
  for (int sample = 1; sample <= 20; ++sample) {
    if (sample == 11) pad.left_x = 9000;  // a change logs at once
    if (sample == 13) pad.right_y = 5;    // not one of the logged values
    if (log.Consider(pad)) logged.push_back(sample);
  }
  // The change at 11 does not restart the count, so 16 is still due.
  EXPECT_EQ(logged, (std::vector<int>{1, 2, 4, 8, 11, 16}));
  EXPECT_EQ(log.samples(), 20u);
}

TEST(PadStateLog, TheLineNamesTheRecordAndItsValues) {
  PadRecord pad{};
  pad.buttons = 0x1010;
  pad.flags[0] = 1;
  pad.left_x = -9000;
  pad.left_y = 12000;
  pad.right_x = 8000;
  pad.normal_left_x = 0.5f;
  pad.normal_left_y = -0.25f;
  pad.normal_right_x = 1.0f;
  // Each value comes from its own field: a is flags[0], and normalized_lx is 0.5 beside an lx of
  // -9000, so nothing is recomputed. The right stick's y is not in the line.
  EXPECT_EQ(PadStateLine(7, 0x82C8E680, pad),
            "M5 consumed function=822331D8 samples=7 controller=82C8E680 buttons=1010 a=1 "
            "lx=-9000 ly=12000 rx=8000 normalized_lx=0.5 normalized_ly=-0.25 normalized_rx=1");
}

TEST_F(PadReaderTest, TheReaderLogsOnTheCoreCategory) {
  if (std::getenv("TAVO_PLAY") != nullptr) GTEST_SKIP() << "TAVO_PLAY silences the line";
  const tavo::test::LogCapture capture;
  // Values used by no other test here, so the line found is this read's; a is 0 because 0x0F0F
  // lacks 0x1000.
  Pad(0, GamepadState{.buttons = 0x0F0F, .thumb_lx = 31111});
  ReadPads();
  EXPECT_TRUE(capture.Contains("buttons=0F0F a=0 lx=31111")) << "no M5 line";
}

}  // namespace
}  // namespace tavo::script::input::test
