// Input event tracking frame by frame: hold counters of keys and pad codes (reset on a change,
// saturating at 255), which press of a frame is recorded (the last key scanned; with no key, the
// first slot's last direction or first button), the list shifting and ageing, codes outside the
// tables, sources without devices; the event queries and the sequence-step operators.
#include <vector>

#include "script/input/events_api.h"
#include "script_input_controls_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

constexpr uint32_t kEvents = 0x82A70000;
constexpr uint32_t kEventCount = kBlock + 5836;
constexpr uint32_t kEventList = kBlock + 5840;
constexpr uint32_t kTranslationWord = 0x82C8E640 + 16;
constexpr uint32_t kTranslations = 0x82A71000;

constexpr uint16_t kKeyA = 0x41;
constexpr uint16_t kKeyB = 0x42;
constexpr uint16_t kKeyC = 0x43;

// One event as the list holds it: +0 state, +1 source, +2 hold, +4 code.
struct Event {
  uint8_t state;
  uint8_t source;
  uint8_t hold;
  uint16_t code;
  friend bool operator==(const Event&, const Event&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{state " << int{e.state} << ", source " << int{e.source} << ", hold "
               << int{e.hold} << ", code " << e.code << "}";
  }
};
constexpr Event kEmpty{0, 0, 0, 0};

// The tests' numbers for the sequence-step operators.
enum SequenceOp : uint8_t {
  kSeqKey = 0x50,
  kSeqKeyReleased,
  kSeqPad,
  kSeqPadReleased,
};

class EventsTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    InstallSequenceOperators();
    PlantU8(kCurrentSourceKind, 1);  // key codes as scanned
    PlantList(4);
    PlantKeyboard();
    PlantScanKeys({kKeyA, kKeyB, kKeyC});
    // Button k: the device's bit k (k < 32), code 12 + k; masks 32 on two bits, codes from 44.
    for (uint32_t k = 0; k < 63; ++k) {
      PlantButtonMask(k, k < 32 ? 1u << k : 3u << (k - 32));
      PlantButtonCode(k, static_cast<uint16_t>(k < 32 ? 12 + k : 44 + k - 32));
    }
  }

  void PlantList(int16_t count) {
    PlantU16(kEventCount, static_cast<uint16_t>(count));
    PlantU32(kEventList, kEvents);
    PlantBytes(kEvents, std::vector<uint8_t>(6 * 8, 0));
  }
  void PlantEvent(uint32_t i, const Event& e) {
    PlantU8(kEvents + 6 * i, e.state);
    PlantU8(kEvents + 6 * i + 1, e.source);
    PlantU8(kEvents + 6 * i + 2, e.hold);
    PlantU16(kEvents + 6 * i + 4, e.code);
  }
  Event EventAt(uint32_t i) const {
    return {ReadU8(kEvents + 6 * i), ReadU8(kEvents + 6 * i + 1), ReadU8(kEvents + 6 * i + 2),
            ReadU16(kEvents + 6 * i + 4)};
  }
  std::vector<Event> Events() const {
    std::vector<Event> events;
    for (uint32_t i = 0; i < ReadU16(kEventCount); ++i)
      events.push_back(EventAt(i));
    return events;
  }
  uint8_t KeyCounter(uint32_t key) const { return ReadU8(kKeyCounters + key); }
  uint8_t PadCounter(uint32_t slot, uint32_t code) const {
    return ReadU8(PadCounterAddress(slot, code));
  }
  // A pad slot open and scanned (the input state 2).
  void PlantScannedPad(uint32_t slot) {
    PlantU8(kBlock, 2);
    PlantPadSlot(slot);
    SetPad(slot, 0, 0);
  }

 private:
  template <auto Fn>
  void Install(uint8_t op) {
    RegisterTyped<Fn>(kHandlers + 4 * op);
    PlantU32(kOpTable + 4 * op, kHandlers + 4 * op);
  }
  void InstallSequenceOperators() {
    Install<&OpSeqKeyEvent>(kSeqKey);
    Install<&OpSeqKeyEventJustReleased>(kSeqKeyReleased);
    Install<&OpSeqPadEvent>(kSeqPad);
    Install<&OpSeqPadEventJustReleased>(kSeqPadReleased);
  }
};

// ---- Keys ---------------------------------------------------------------------------------------

TEST_F(EventsTest, AKeyHeldFor300FramesThenReleased) {
  SetKey(kKeyA, true, false);
  UpdateInputEvents();
  EXPECT_EQ(KeyCounter(kKeyA), 1);
  EXPECT_EQ(EventAt(0), (Event{2, 1, 1, kKeyA}));  // recorded and aged in the same call
  for (uint32_t frame = 2; frame <= 300; ++frame) {
    SetKey(kKeyA, true, true);
    UpdateInputEvents();
    ASSERT_EQ(KeyCounter(kKeyA), frame < 255 ? frame : 255) << frame;
    ASSERT_EQ(EventAt(0), (Event{2, 1, static_cast<uint8_t>(frame < 255 ? frame : 255), kKeyA}))
        << frame;
  }
  SetKey(kKeyA, false, true);
  UpdateInputEvents();
  EXPECT_EQ(KeyCounter(kKeyA), 1);
  EXPECT_EQ(EventAt(0), (Event{1, 1, 255, kKeyA}));
  SetKey(kKeyA, false, false);
  UpdateInputEvents();
  EXPECT_EQ(KeyCounter(kKeyA), 2);
  EXPECT_EQ(EventAt(0), (Event{0, 1, 255, kKeyA}));
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{0, 1, 255, kKeyA}));
  EXPECT_EQ(EventAt(1), kEmpty);
}

TEST_F(EventsTest, OfTwoKeysPressedTogetherTheLaterScannedIsRecordedAndBothCountersReset) {
  PlantU8(kKeyCounters + kKeyA, 40);
  PlantU8(kKeyCounters + kKeyC, 50);
  PlantU8(kKeyCounters + kKeyB, 60);
  SetKey(kKeyC, true, false);
  SetKey(kKeyA, true, false);
  UpdateInputEvents();
  EXPECT_EQ(Events(), (std::vector<Event>{{2, 1, 1, kKeyC}, kEmpty, kEmpty, kEmpty}));
  EXPECT_EQ(KeyCounter(kKeyA), 1);
  EXPECT_EQ(KeyCounter(kKeyC), 1);
  EXPECT_EQ(KeyCounter(kKeyB), 61);  // up and up: one more frame up
}

TEST_F(EventsTest, APressPushesTheOthersDownAndTheOldestOut) {
  const Event old[] = {{0, 1, 3, 1}, {0, 1, 4, 2}, {0, 1, 5, 3}, {0, 1, 6, 4}};
  for (uint32_t i = 0; i < 4; ++i)
    PlantEvent(i, old[i]);
  SetKey(kKeyB, true, false);
  UpdateInputEvents();
  EXPECT_EQ(Events(), (std::vector<Event>{{2, 1, 1, kKeyB}, old[0], old[1], old[2]}));
  EXPECT_EQ(EventAt(4), kEmpty);  // nothing written past the list
}

TEST_F(EventsTest, AListOfOneHasEachPressReplaceItsEntry) {
  PlantList(1);
  SetKey(kKeyA, true, false);
  UpdateInputEvents();
  SetKey(kKeyA, true, true);
  SetKey(kKeyB, true, false);
  UpdateInputEvents();
  EXPECT_EQ(Events(), (std::vector<Event>{{2, 1, 1, kKeyB}}));
  EXPECT_EQ(EventAt(1), kEmpty);
}

TEST_F(EventsTest, APadKindKeyboardRecordsTranslatedCodesAndAgesThem) {
  PlantU8(kCurrentSourceKind, 2);
  PlantU32(kTranslationWord, kTranslations);
  PlantU16(kTranslations, kKeyB);
  PlantU16(kTranslations + 2, kKeyC);  // B reads as C
  PlantU16(kTranslations + 4, 0xFFFF);
  SetKey(kKeyB, true, false);
  UpdateInputEvents();
  // Recorded as C and aged by C's key, which is up: released at once. B's counter counts.
  EXPECT_EQ(EventAt(0), (Event{1, 1, 0, kKeyC}));
  EXPECT_EQ(KeyCounter(kKeyB), 1);
  EXPECT_EQ(KeyCounter(kKeyC), 1);
}

TEST_F(EventsTest, ScanCodesPastTheKeyArraysAreSkipped) {
  PlantScanKeys({0x100, 0x7FFF, kKeyA});
  const std::vector<uint8_t> after = ReadBytes(kKeyCounters + 256, 16);
  SetKey(kKeyA, true, false);
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{2, 1, 1, kKeyA}));
  EXPECT_EQ(ReadBytes(kKeyCounters + 256, 16), after);
}

TEST_F(EventsTest, WithoutAKeyboardNoKeyIsScannedAndKeyEventsEndAsReleased) {
  PlantEvent(0, {2, 1, 9, kKeyA});
  SetKey(kKeyA, true, true);
  PlantU32(SourceAddress(1) + 4, 0);
  UpdateInputEvents();
  EXPECT_EQ(KeyCounter(kKeyA), 0);
  EXPECT_EQ(EventAt(0), (Event{1, 1, 9, kKeyA}));
}

TEST_F(EventsTest, NoListAtAllLeavesTheCountersCounting) {
  PlantU32(kEventList, 0);
  SetKey(kKeyA, true, false);
  UpdateInputEvents();
  EXPECT_EQ(KeyCounter(kKeyA), 1);
  PlantU32(kEventList, kEvents);
  PlantU16(kEventCount, static_cast<uint16_t>(-2));
  SetKey(kKeyA, true, true);
  UpdateInputEvents();
  EXPECT_EQ(KeyCounter(kKeyA), 2);
  EXPECT_EQ(EventAt(0), kEmpty);
}

// ---- Pads ---------------------------------------------------------------------------------------

TEST_F(EventsTest, DirectionsInCodeOrderTheLastNewOneRecorded) {
  PlantScannedPad(1);
  // Codes 0..3 are the bits 0x4, 0x8, 0x1, 0x2. New now: 0x4 and 0x1; 0x8 released.
  SetPad(1, 0, 0x0005, 0, 0x0008);
  PlantU8(PadCounterAddress(1, 3), 30);
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{2, 3, 1, 2}));
  EXPECT_EQ(PadCounter(1, 0), 1);
  EXPECT_EQ(PadCounter(1, 1), 1);
  EXPECT_EQ(PadCounter(1, 2), 1);
  EXPECT_EQ(PadCounter(1, 3), 31);
  EXPECT_EQ(PadCounter(3, 0), 0);  // row 1 of the counters, not source record 3's
}

TEST_F(EventsTest, TheFirstNewButtonIsRecordedAndTheScanStopsThere) {
  PlantScannedPad(0);
  PlantU8(PadCounterAddress(0, 12 + 9), 70);
  SetPad(0, (1u << 2) | (1u << 5) | (1u << 9), 0, 1u << 2);
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{2, 2, 1, 12 + 5}));
  EXPECT_EQ(PadCounter(0, 12 + 2), 1);  // held: one frame more, from 0
  EXPECT_EQ(PadCounter(0, 12 + 5), 1);
  EXPECT_EQ(PadCounter(0, 12 + 9), 70);  // after the press: not counted this frame
  EXPECT_EQ(PadCounter(0, 12 + 3), 1);   // up and up before it
}

TEST_F(EventsTest, AKeyPressLeavesThePadsUnscanned) {
  PlantScannedPad(0);
  SetPad(0, 1u << 0, 0x0004);
  PlantU8(PadCounterAddress(0, 0), 5);
  PlantU8(PadCounterAddress(0, 12), 6);
  SetKey(kKeyA, true, false);
  UpdateInputEvents();
  EXPECT_EQ(Events(), (std::vector<Event>{{2, 1, 1, kKeyA}, kEmpty, kEmpty, kEmpty}));
  EXPECT_EQ(PadCounter(0, 0), 5);
  EXPECT_EQ(PadCounter(0, 12), 6);
}

TEST_F(EventsTest, TheSlotScanStopsAtTheFirstSlotWithAPress) {
  PlantScannedPad(2);
  PlantScannedPad(5);
  SetPad(2, 1u << 1, 0);
  SetPad(5, 1u << 0, 0x0004);
  PlantU8(PadCounterAddress(5, 0), 9);
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{2, 4, 1, 13}));
  EXPECT_EQ(PadCounter(5, 0), 9);
}

TEST_F(EventsTest, SlotsNotScanned) {
  PlantScannedPad(0);
  SetPad(0, 1u << 0, 0);
  PlantU8(kBlock, 1);  // no pad slot opened yet
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), kEmpty);
  PlantU8(kBlock, 2);
  PlantU8(PadSlotAddress(0), 1);  // suspended
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), kEmpty);
  PlantU8(PadSlotAddress(0), 2);
  PlantU16(PadDevice(0), 19);  // not a pad
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), kEmpty);
  PlantU16(PadDevice(0), 20);
  PlantU32(PadSlotAddress(0) + 4, 0);  // no device
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), kEmpty);
  EXPECT_EQ(PadCounter(0, 12), 0);
}

TEST_F(EventsTest, PadEventsAgeByTheirCodesDevice) {
  PlantScannedPad(0);
  PlantEvent(0, {2, 2, 4, 0});        // direction code 0: 0x4 held
  PlantEvent(1, {2, 2, 4, 12 + 31});  // button code 43: mask entry 31 held
  PlantEvent(2, {2, 2, 4, 44});       // past the aged codes: released even while held
  PlantEvent(3, {2, 2, 4, 12 + 1});   // mask entry 1, held
  SetPad(0, (1u << 31) | 3u, 0x0004, (1u << 31) | 3u, 0x0004);
  UpdateInputEvents();
  EXPECT_EQ(Events(),
            (std::vector<Event>{{2, 2, 5, 0}, {2, 2, 5, 43}, {1, 2, 4, 44}, {2, 2, 5, 13}}));
  SetPad(0, 0, 0, (1u << 31) | 3u, 0x0004);
  UpdateInputEvents();
  EXPECT_EQ(Events(),
            (std::vector<Event>{{1, 2, 5, 0}, {1, 2, 5, 43}, {0, 2, 4, 44}, {1, 2, 5, 13}}));
}

TEST_F(EventsTest, ACodeFromThePairedMasksIsAgedAsReleasedAtOnce) {
  PlantScannedPad(0);
  SetPad(0, 0x3, 0, 0x1);          // mask entry 32 (bits 0 and 1) is newly down; entry 0 held
  PlantButtonMask(1, 0x80000000);  // entry 1 not down, so entry 32 is the first new one
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{1, 2, 0, 44}));
}

TEST_F(EventsTest, Slot16IsScannedButItsEventsAgeAsNoPads) {
  PlantScannedPad(16);
  SetPad(16, 1u << 0, 0);
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{1, 18, 0, 12}));
  EXPECT_EQ(IsPadEvent(0), 0u);
  SetPad(16, 1u << 0, 0, 1u << 0);  // held: no new press
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{0, 18, 0, 12}));
}

TEST_F(EventsTest, APadEventWhoseDeviceWentEndsAsReleased) {
  PlantScannedPad(3);
  PlantEvent(0, {2, 5, 7, 12});
  SetPad(3, 1u << 0, 0, 1u << 0);
  PlantU32(PadSlotAddress(3) + 4, 0);
  UpdateInputEvents();
  EXPECT_EQ(EventAt(0), (Event{1, 5, 7, 12}));
}

// ---- Queries ------------------------------------------------------------------------------------

TEST_F(EventsTest, QueriesBySource) {
  PlantEvent(0, {0, 0, 0, 0});
  PlantEvent(1, {0, 1, 0, 0});
  PlantEvent(2, {0, 2, 0, 0});
  PlantEvent(3, {0, 17, 0, 0});
  PlantEvent(4, {0, 1, 0, 0});  // past the count
  EXPECT_EQ(GetInputEventCount(), 4);
  struct Case {
    int32_t index;
    uint32_t none, keyboard, pad;
  };
  for (const Case c : {Case{0, 1, 0, 0}, Case{1, 0, 1, 0}, Case{2, 0, 0, 1}, Case{3, 0, 0, 1},
                       Case{4, 0, 0, 0}, Case{-1, 0, 0, 0}, Case{40000, 0, 0, 0}}) {
    EXPECT_EQ(IsEventSourceNone(c.index), c.none) << c.index;
    EXPECT_EQ(IsKeyboardEvent(c.index), c.keyboard) << c.index;
    EXPECT_EQ(IsPadEvent(c.index), c.pad) << c.index;
  }
  PlantEvent(3, {0, 18, 0, 0});
  EXPECT_EQ(IsPadEvent(3), 0u);
  PlantU16(kEventCount, static_cast<uint16_t>(-1));
  EXPECT_EQ(GetInputEventCount(), -1);
  EXPECT_EQ(IsKeyboardEvent(1), 0u);
}

// ---- Sequence-step operators --------------------------------------------------------------------

TEST_F(EventsTest, SequenceStepOperatorsTestTheEventAtTheStepAndMoveItOn) {
  constexpr uint32_t kNode = kPrograms + 0x300;
  PlantEvent(0, {1, 1, 3, kKeyB});  // just released, held 3
  PlantEvent(1, {0, 1, 9, kKeyA});  // released earlier, held 9
  PlantEvent(2, {0, 4, 2, 12});     // slot 2's code 12
  PlantEvent(3, {1, 2, 200, 0});    // slot 0's code 0, just released
  struct Case {
    const char* what;
    uint32_t step;
    std::vector<NodeSpec> program;
    uint32_t operands;  // leaf operands after the operator
    uint32_t result;
  };
  const Case cases[] = {
      {"just released key", 0, {Op(kSeqKeyReleased), Short(kKeyB, 3, 3)}, 1, 1},
      {"the released-earlier test refuses it", 0, {Op(kSeqKey), Short(kKeyB, 0, 255)}, 1, 0},
      {"released earlier", 1, {Op(kSeqKey), Short(kKeyA, 9, 10)}, 1, 1},
      {"hold below the range", 1, {Op(kSeqKey), Short(kKeyA, 10, 20)}, 1, 0},
      {"another key", 1, {Op(kSeqKey), Short(kKeyB, 0, 255)}, 1, 0},
      {"a pad event is no key event", 2, {Op(kSeqKey), Short(12, 0, 255)}, 1, 0},
      {"pad slot 2", 2, {Op(kSeqPad), Short(2), Short(12, 1, 2)}, 2, 1},
      {"another slot", 2, {Op(kSeqPad), Short(1), Short(12, 0, 255)}, 2, 0},
      {"pad just released", 3, {Op(kSeqPadReleased), Short(0), Short(0, 200, 255)}, 2, 1},
      {"past the list's entries", 4, {Op(kSeqKey), Short(0, 0, 255)}, 1, 0},
      {"far past them", 0x7FFFFFFF, {Op(kSeqPad), Short(0xFFFF), Short(0, 0, 255)}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t at = kNode;
    for (const NodeSpec& n : c.program)
      at = PlantProgram(at, {n});
    PlantU32(kSequenceStep, c.step);
    EXPECT_EQ(EvaluateControlNode(kNode), c.result);
    EXPECT_EQ(ReadU32(kSequenceStep), c.step + 1);
    EXPECT_EQ(Cursor(), kNode + 12 + 12 * c.operands);
  }
}

TEST_F(EventsTest, AnAllOfMatchesTheNewestEventsInOrder) {
  constexpr uint32_t kNode = kPrograms + 0x400;
  // Pressed A, then B; B is being released this frame.
  PlantEvent(0, {1, 1, 2, kKeyB});
  PlantEvent(1, {0, 1, 5, kKeyA});
  PlantProgram(kNode, {Op(kAllOf), Word(2), Op(kSeqKeyReleased), Short(kKeyB, 1, 255), Op(kSeqKey),
                       Short(kKeyA, 1, 255)});
  EXPECT_EQ(EvaluateControlNode(kNode), 1u);
  EXPECT_EQ(ReadU32(kSequenceStep), 2u);
  // In the other order the sequence is not recognised.
  PlantProgram(kNode, {Op(kAllOf), Word(2), Op(kSeqKey), Short(kKeyA, 1, 255), Op(kSeqKeyReleased),
                       Short(kKeyB, 1, 255)});
  EXPECT_EQ(EvaluateControlNode(kNode), 0u);
}

}  // namespace
}  // namespace tavo::script::input::controls_test
