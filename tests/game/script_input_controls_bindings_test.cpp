// Bindings: the binding node of a control's program, its packed key and back, its code, the
// search by binding, capturing a key or pad button newly pressed under the three modes, display
// words from the key table, the newly-pressed tests, and node lists.
#include <initializer_list>
#include <utility>

#include "script_input_controls_fixture.h"

namespace tavo::script::input::controls_test {
namespace {

constexpr uint32_t kKeyTable = kPrograms + 0x4000;
constexpr uint32_t kNames = kPrograms + 0x5000;
constexpr uint32_t kLists = kPrograms + 0x6000;

// Program address of control i.
constexpr uint32_t ProgramOf(uint32_t i) {
  // Each control gets 0x100 bytes, ample for the four 12-byte nodes that Bind writes.
  return kPrograms + 0x100 * i;
}

// Four named controls, each with its own program area, so that rebinding one can be checked
// against its neighbours.
class BindingTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    PlantString(kNames, "control");
    PlantControlTable(4);
    for (uint32_t i = 0; i < 4; ++i)
      PlantControl(ControlAt(i), ProgramOf(i), -2, 1, kNames);
  }
  // Control i's program: a node with the tag, its two operand nodes and a node after them.
  void Bind(uint32_t i, uint16_t tag, uint16_t first, uint16_t second = 0, uint32_t kind = 1) {
    // The kind word matters for tag 0xF01A: kind 3 packs both operands into the key, kind 1 the
    // first alone.
    PlantU32(ControlAt(i), kind);
    // Operands land at +12 and +24. The word at +36 is a guard whose change would reveal a write
    // past the binding.
    PlantProgram(ProgramOf(i),
                 {Op(static_cast<uint8_t>(tag)), Short(first), Short(second), Word(0xA5A5A5A5)});
    // Op takes only the low byte of the tag; storing the high byte here lets a test plant a tag
    // outside 0xF0xx, such as 0xE006.
    PlantU8(ProgramOf(i), static_cast<uint8_t>(tag >> 8));
  }
  uint16_t Tag(uint32_t i) const { return ReadU16(ProgramOf(i)); }
  uint16_t First(uint32_t i) const { return ReadU16(ProgramOf(i) + 12); }
  uint16_t Second(uint32_t i) const { return ReadU16(ProgramOf(i) + 24); }

  // Key table entries {code, column 0 word, column 1 word}, then the end marker.
  void PlantKeyTable(std::initializer_list<std::pair<uint16_t, uint32_t>> entries) {
    // Entries are 12 bytes: the code at +0 and one display word per column at +4 and +8. Column 1
    // holds the word plus 1, so a result shows which column it was read from.
    PlantU32(kKeyTableWord, kKeyTable);
    uint32_t at = kKeyTable;
    for (const auto& [code, word] : entries) {
      PlantU16(at, code);
      PlantU32(at + 4, word);
      PlantU32(at + 8, word + 1);
      at += 12;
    }
    // Code 0xFFFF ends the table and so cannot be looked up as a key.
    PlantU16(at, 0xFFFF);
  }
};

// ---- Keys of bindings ---------------------------------------------------------------------------

TEST_F(BindingTest, BindingsPackIntoKeys) {
  // The top byte of a key is the tag minus 0xF001: 0xF006 gives 5, and operand 0x20 fills the low
  // half, making 0x05000020.
  Bind(0, 0xF006, 0x20);
  EXPECT_EQ(kGetControlBindingKey(ControlAt(0)), 0x05000020u);
  // Kind 3 puts the first operand in bits 16 to 23 and the second in the low half: 0x19, 01, 000C.
  Bind(1, 0xF01A, 1, 12, 3);
  EXPECT_EQ(GetControlBindingKey(ControlAt(1)), 0x1901000Cu);
  Bind(2, 0xF01A, 1, 12, 1);
  EXPECT_EQ(GetControlBindingKey(ControlAt(2)), 0x19000001u) << "one part: the first operand";
  // Sign extension sets all the upper bits, so the tag part 0x03 is lost in the result and this
  // key cannot be turned back into its binding.
  Bind(3, 0xF004, 0x8001);
  EXPECT_EQ(GetControlBindingKey(ControlAt(3)), 0xFFFF8001u) << "the low operand sign-extends";
}

TEST_F(BindingTest, ControlsWithoutABindingHaveNoKey) {
  Bind(0, 0xF008, 0x20);
  EXPECT_EQ(GetControlBindingKey(ControlAt(0)), 0xFFFFFFFFu);
  Bind(1, 0xE006, 0x20);
  EXPECT_EQ(GetControlBindingKey(ControlAt(1)), 0xFFFFFFFFu);
  // The word at +4 of a control is its program address.
  PlantU32(ControlAt(2) + 4, 0);
  EXPECT_EQ(GetControlBindingKey(ControlAt(2)), 0xFFFFFFFFu) << "no program";
  EXPECT_EQ(GetControlBindingKey(0), 0xFFFFFFFFu);
  // The tags that count as bindings. Bind uses kind 1 here, so even 0xF01A packs its first operand
  // alone and one formula fits them all.
  for (const uint16_t tag :
       {0xF004, 0xF005, 0xF006, 0xF007, 0xF00C, 0xF00D, 0xF00E, 0xF00F, 0xF014, 0xF015, 0xF016,
        0xF017, 0xF018, 0xF019, 0xF01A, 0xF01B, 0xF01E, 0xF01F, 0xF020}) {
    Bind(3, tag, 1);
    EXPECT_EQ(GetControlBindingKey(ControlAt(3)), (static_cast<uint32_t>(tag - 0xF001) << 24) | 1)
        << tag;
  }
  // Tags bordering the runs above, to catch a range that is one too wide.
  for (const uint16_t tag : {0xF003, 0xF008, 0xF00B, 0xF010, 0xF013, 0xF01C, 0xF01D, 0xF021}) {
    Bind(3, tag, 1);
    EXPECT_EQ(GetControlBindingKey(ControlAt(3)), 0xFFFFFFFFu) << tag;
  }
}

TEST_F(BindingTest, AKeyRestoresTheBinding) {
  Bind(0, 0xF01A, 1, 12);
  // Unpacking reverses the sum: 0x05 + 0xF001 is tag 0xF006, and the low half 0x2A becomes the
  // first operand. The old tag 0xF01A is overwritten.
  kSetControlBindingKey(ControlAt(0), 0x0500002A);
  EXPECT_EQ(Tag(0), 0xF006);
  EXPECT_EQ(First(0), 0x2A);
  EXPECT_EQ(Second(0), 12) << "the node after the first operand keeps its contents";
  EXPECT_EQ(ReadU32(ProgramOf(0) + 36), 0xA5A5A5A5u);

  Bind(1, 0xF006, 7, 0, 3);
  // With kind 3 the key supplies both operands: 0x03 goes to the first and 0x000D to the second.
  SetControlBindingKey(ControlAt(1), 0x1903000D);
  EXPECT_EQ(Tag(1), 0xF01A);
  EXPECT_EQ(First(1), 3);
  EXPECT_EQ(Second(1), 13);
  EXPECT_EQ(GetControlBindingKey(ControlAt(1)), 0x1903000Du) << "and packs back";
}

TEST_F(BindingTest, EmptyKeysAndNonBindingsAreLeftAlone) {
  Bind(0, 0xF006, 0x20);
  // Both 0 and 0xFFFFFFFF count as empty. The second is what the getter gives for a control
  // without a binding, so storing that result back changes nothing.
  SetControlBindingKey(ControlAt(0), 0);
  SetControlBindingKey(ControlAt(0), 0xFFFFFFFF);
  EXPECT_EQ(Tag(0), 0xF006);
  EXPECT_EQ(First(0), 0x20);
  // The program must already hold a binding tag: 0xF008 is none, so even a valid key is not
  // written over it.
  Bind(1, 0xF008, 0x20);
  SetControlBindingKey(ControlAt(1), 0x0500002A);
  EXPECT_EQ(Tag(1), 0xF008);
  EXPECT_EQ(First(1), 0x20);
  SetControlBindingKey(0, 0x0500002A);
}

TEST_F(BindingTest, TheCodeIsTheKeyOrTheButton) {
  Bind(0, 0xF006, 0x20, 0x33);
  Bind(1, 0xF01A, 1, 12);
  Bind(2, 0xF004, 0x20, 0x33);
  // For 0xF006 the code is the first operand, for 0xF01A the second, since its first is the pad
  // slot. Tag 0xF004 has a key but no code, so it reads as 0 and the setter below leaves it alone.
  EXPECT_EQ(GetControlBindingCode(ControlAt(0)), 0x20);
  EXPECT_EQ(GetControlBindingCode(ControlAt(1)), 12);
  EXPECT_EQ(GetControlBindingCode(ControlAt(2)), 0);
  EXPECT_EQ(GetControlBindingCode(0), 0);
  SetControlBindingCode(ControlAt(0), 0x41);
  SetControlBindingCode(ControlAt(1), 14);
  SetControlBindingCode(ControlAt(2), 0x41);
  EXPECT_EQ(First(0), 0x41);
  EXPECT_EQ(Second(0), 0x33);
  EXPECT_EQ(First(1), 1);
  EXPECT_EQ(Second(1), 14);
  EXPECT_EQ(First(2), 0x20);
}

TEST_F(BindingTest, TheSearchGivesTheLastNamedControlWithTheBinding) {
  Bind(0, 0xF006, 0x20);
  Bind(1, 0xF006, 0x20);
  Bind(2, 0xF006, 0x20);
  // A control whose name word is 0 is passed over, so the last match falls back from control 2 to
  // control 1.
  PlantU32(ControlAt(2) + 12, 0);  // unnamed
  Bind(3, 0xF01A, 2, 12);
  EXPECT_EQ(FindControlByBinding(0xF006, 0, 0x20), ControlAt(1));
  EXPECT_EQ(FindControlByBinding(0xF006, 0x20, 0), 0u) << "a key is the second value";
  EXPECT_EQ(FindControlByBinding(0xF01A, 2, 12), ControlAt(3));
  // For a pad binding both values must match; the slot alone or the button alone is not enough.
  EXPECT_EQ(FindControlByBinding(0xF01A, 1, 12), 0u);
  EXPECT_EQ(FindControlByBinding(0xF01A, 2, 13), 0u);
}

// ---- Capture ------------------------------------------------------------------------------------

class CaptureTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    PlantKeyboard();
    // Key 0x10 is scanned but has no display entry; 0x40 has an entry but is not scanned, so it
    // serves as an old binding that no capture can produce.
    PlantScanKeys({0x10, 0x20, 0x30});
    PlantKeyTable({{0x20, 0x100}, {0x30, 0x200}, {0x40, 0x300}});
  }
};

TEST_F(CaptureTest, NoNewKeyCapturesNothing) {
  Bind(0, 0xF006, 0x40);
  // The flags are down now and down before: a key held since the last frame is not new.
  SetKey(0x20, true, true);
  EXPECT_EQ(kCaptureControlBinding(ControlAt(0), 0), 0u);
  EXPECT_EQ(First(0), 0x40);
}

TEST_F(CaptureTest, TheFirstNewKeyOfTheScanTableIsTaken) {
  Bind(0, 0xF006, 0x40);
  // Set in reverse of the scan order, to show that the table's order decides between two new keys.
  SetKey(0x30, true, false);
  SetKey(0x20, true, false);
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 0), 1u);
  EXPECT_EQ(First(0), 0x20);
}

TEST_F(CaptureTest, AKeyWithoutADisplayEntryIsRefused) {
  Bind(0, 0xF006, 0x40);
  // 0x10 comes first in the scan and is refused, and the scan does not go on to 0x20, though that
  // key would be accepted.
  SetKey(0x10, true, false);
  SetKey(0x20, true, false);
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 0), 0u) << "the first new key decides";
  EXPECT_EQ(First(0), 0x40);
}

struct ModeCase {
  uint8_t mode;
  uint32_t result;
  uint16_t own;    // the capturing control's key afterwards
  uint16_t other;  // the other control's key afterwards
};

class CaptureModeTest : public CaptureTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CaptureModeTest, AKeyOfAnotherControlFollowsTheMode) {
  const ModeCase& c = GetParam();
  Bind(0, 0xF006, 0x40);
  Bind(1, 0xF006, 0x20);
  SetKey(0x20, true, false);
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), c.mode), c.result);
  EXPECT_EQ(First(0), c.own);
  EXPECT_EQ(First(1), c.other);
}

// Control 0 starts with 0x40 and control 1 with 0x20, the key pressed. Mode 0 lets both hold 0x20,
// mode 1 hands 0x40 to control 1 in exchange, and mode 2 refuses. Modes 3 and 255 behave like 2.
INSTANTIATE_TEST_SUITE_P(Modes, CaptureModeTest,
                         ::testing::Values(ModeCase{0, 1, 0x20, 0x20}, ModeCase{1, 1, 0x20, 0x40},
                                           ModeCase{2, 0, 0x40, 0x20}, ModeCase{3, 0, 0x40, 0x20},
                                           ModeCase{255, 0, 0x40, 0x20}));

TEST_F(CaptureTest, ModeTwoAcceptsTheControlsOwnKey) {
  // The refusal concerns keys held by another control; pressing the key already bound here
  // succeeds and changes nothing.
  Bind(0, 0xF006, 0x20);
  SetKey(0x20, true, false);
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 2), 1u);
  EXPECT_EQ(First(0), 0x20);
}

class PadCaptureTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    PlantPadSlot(1);
    for (uint32_t k = 0; k < 33; ++k) {
      // Mask k tests bit k. There are 33 masks for 32 bits, so mask 32 wraps to bit 0; shifting by
      // 32 would be undefined.
      PlantButtonMask(k, 1u << (k % 32));
      PlantButtonCode(k, static_cast<uint16_t>(12 + k));
    }
  }
};

TEST_F(PadCaptureTest, TheFirstNewButtonGivesItsCode) {
  Bind(0, 0xF01A, 1, 12);
  // Bit 5 is also in the previous state, so bit 3 is the one newly pressed, and its code is 12 + 3
  // = 15.
  SetPad(1, 0x28, 0, 0x20);  // masks 3 and 5 down, 5 was down before
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 0), 1u);
  EXPECT_EQ(Second(0), 15);
  EXPECT_EQ(First(0), 1);
}

TEST_F(PadCaptureTest, ModesSwapOrRefuseTheButtonOfAnotherControl) {
  Bind(0, 0xF01A, 1, 12);
  Bind(1, 0xF01A, 1, 15);
  SetPad(1, 0x8, 0, 0);
  // Mode 2 goes first because it changes nothing, which leaves the same bindings and pad state for
  // the swap.
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 2), 0u);
  EXPECT_EQ(Second(0), 12);
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 1), 1u);
  EXPECT_EQ(Second(0), 15);
  EXPECT_EQ(Second(1), 12) << "swapped";
}

TEST_F(PadCaptureTest, NoButtonIsNothingAndNoDeviceIsDone) {
  Bind(0, 0xF01A, 1, 12);
  SetPad(1, 0x1, 0, 0x1);
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 0), 0u);
  SetPad(1, 0x80000000u, 0, 0);  // mask 31
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 0), 1u);
  EXPECT_EQ(Second(0), 12 + 31);

  Bind(1, 0xF01A, 2, 12);  // slot 2 has no device
  // A result of 1 does not prove that a button was captured: with no device it is 1 and the old
  // code stays.
  EXPECT_EQ(CaptureControlBinding(ControlAt(1), 0), 1u);
  EXPECT_EQ(Second(1), 12);
  Bind(2, 0xF01A, 40, 12);  // no such slot: as a slot without a device
  EXPECT_EQ(CaptureControlBinding(ControlAt(2), 0), 1u);
  EXPECT_EQ(Second(2), 12);
}

TEST_F(BindingTest, OtherBindingsCaptureNothing) {
  Bind(0, 0xF004, 0x20);
  EXPECT_EQ(CaptureControlBinding(ControlAt(0), 0), 0u);
}

// ---- The key table ------------------------------------------------------------------------------

TEST_F(BindingTest, DisplayWordsComeFromTheKeyTable) {
  // Code 0x20 appears twice so that the first entry can be seen to win. Pad buttons are stored
  // with 0x8000 set: button 12 is 0x800C.
  PlantKeyTable({{0x20, 0x100}, {0x800C, 0x200}, {0x20, 0x300}});
  Bind(0, 0xF006, 0x20);
  Bind(1, 0xF01A, 1, 12);
  Bind(2, 0xF004, 0x20);
  PlantU8(kCurrentSourceKind, 1);
  EXPECT_EQ(kGetControlDisplayWord(ControlAt(0)), 0x100u) << "column 0, the first entry";
  PlantU8(kCurrentSourceKind, 2);
  EXPECT_EQ(GetControlDisplayWord(ControlAt(0)), 0x101u) << "column 1";
  // The source kind is still 2 here, yet the word is 0x200 and not 0x201: a pad button ignores the
  // column choice.
  EXPECT_EQ(GetControlDisplayWord(ControlAt(1)), 0x200u) << "the code with 0x8000, column 0";
  EXPECT_EQ(GetControlDisplayWord(ControlAt(2)), 0u);
  Bind(1, 0xF01A, 1, 13);
  EXPECT_EQ(GetControlDisplayWord(ControlAt(1)), 0u);
}

TEST_F(BindingTest, TheKeyTableLookUpAndCount) {
  EXPECT_EQ(LookupKeyTable(0x20, 0), 0u) << "no table";
  EXPECT_EQ(CountKeyTableEntries(), 0u);
  PlantKeyTable({{0x20, 0x100}, {0x21, 0x200}});
  EXPECT_EQ(LookupKeyTable(0x21, 0), 0x200u);
  EXPECT_EQ(LookupKeyTable(0x21, 1), 0x201u);
  EXPECT_EQ(LookupKeyTable(0x21, 2), 0u);
  EXPECT_EQ(LookupKeyTable(0x22, 0), 0u);
  EXPECT_EQ(LookupKeyTable(0xFFFF, 0), 0u);
  EXPECT_EQ(CountKeyTableEntries(), 2u);
}

TEST_F(BindingTest, AKeyTableWithoutAnEndStopsAtItsBound) {
  PlantU32(kKeyTableWord, kKeyTable);
  // No end marker is planted. Every code is 1, so looking up 2 has to run to the bound of 1024
  // entries before it gives up.
  for (uint32_t i = 0; i < 1100; ++i)
    PlantU16(kKeyTable + 12 * i, 1);
  EXPECT_EQ(CountKeyTableEntries(), 1024u);
  EXPECT_EQ(LookupKeyTable(2, 0), 0u);
}

TEST_F(BindingTest, AnyKeyNewlyPressedNeedsAKeyTableEntry) {
  PlantKeyboard();
  PlantScanKeys({0x10, 0x20});
  PlantKeyTable({{0x20, 0x100}});
  SetKey(0x10, true, false);
  EXPECT_EQ(IsAnyKeyNewlyPressed(), 0u);
  SetKey(0x20, true, true);
  EXPECT_EQ(IsAnyKeyNewlyPressed(), 0u);
  // Key 0x10 is still newly pressed and comes first in the scan. Unlike a capture, this test skips
  // a key without an entry and goes on to 0x20.
  SetKey(0x20, true, false);
  EXPECT_EQ(IsAnyKeyNewlyPressed(), 1u);
}

TEST_F(BindingTest, AnyPadButtonNewlyPressedScansEverySlotWhilePadsAreOpen) {
  // Mask 31 is the last one tested. Bit 0 belongs to mask 32 alone here, so pressing it must give
  // 0 even with the input state at 2.
  PlantButtonMask(31, 0x80000000u);
  PlantButtonMask(32, 0x1);
  PlantPadSlot(16, 1);  // any kind
  SetPad(16, 0x1, 0, 0);
  EXPECT_EQ(IsAnyPadButtonNewlyPressed(), 0u) << "input state not 2";
  PlantU8(kBlock, 2);
  EXPECT_EQ(IsAnyPadButtonNewlyPressed(), 0u) << "mask 32 is not tested";
  SetPad(16, 0x80000000u, 0, 0);
  EXPECT_EQ(IsAnyPadButtonNewlyPressed(), 1u);
  SetPad(16, 0x80000000u, 0, 0x80000000u);
  EXPECT_EQ(IsAnyPadButtonNewlyPressed(), 0u);
}

// ---- Node lists ---------------------------------------------------------------------------------

TEST_F(BindingTest, TheListValueGoesAfterTheFirstValueNode) {
  const uint32_t nodes = kLists + 0x100;
  PlantU32(kLists, 4);
  PlantU32(kLists + 4, nodes);
  // 0x0A marks a value node. The first is node 1, so the value goes into node 2 at +24; the second
  // is node 3, whose follower at +48 must stay 0.
  PlantProgram(nodes, {Op(0x06), Op(0x0A), Word(1), Op(0x0A)});
  EXPECT_EQ(kSetNodeListValue(kLists, 0xCAFE), 1u);
  EXPECT_EQ(ReadU32(nodes + 24), 0xCAFEu);
  EXPECT_EQ(ReadU32(nodes + 48), 0u) << "only the first";

  PlantU32(kLists, 0);
  EXPECT_EQ(SetNodeListValue(kLists, 1), 0u);
  PlantU32(kLists, 0xFFFFFFFF);
  EXPECT_EQ(SetNodeListValue(kLists, 1), 0u);

  // With a count of 2 the value node is the last, and the word at +24 lies outside the list, so it
  // must keep its 7.
  PlantU32(kLists, 2);
  PlantProgram(nodes, {Op(0x06), Op(0x0A), Word(7)});
  EXPECT_EQ(SetNodeListValue(kLists, 1), 0u) << "a value node last has no node after it";
  EXPECT_EQ(ReadU32(nodes + 24), 7u);
}

TEST_F(BindingTest, CopyingNodeListValuesResetsEveryNode) {
  const uint32_t nodes = kLists + 0x100;
  PlantU32(kLists, 3);
  PlantU32(kLists + 4, nodes);
  // Four nodes are planted for a count of 3; the fourth shows that the copy stops at the count.
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(nodes + 12 * i, 0x100 + i);
    PlantU32(nodes + 12 * i + 4, 0x200 + i);
  }
  // Each node's word at +4 is copied over its word at +0, so 0x100 + i becomes 0x200 + i.
  kCopyNodeListValues(kLists);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(nodes + 12 * i), 0x200 + i);
  EXPECT_EQ(ReadU32(nodes + 36), 0x103u);

  // The count is read as signed: as an unsigned number it would make the copy run far past the
  // list.
  PlantU32(kLists, 0xFFFFFFFF);
  PlantU32(nodes, 1);
  CopyNodeListValues(kLists);
  EXPECT_EQ(ReadU32(nodes), 1u) << "a negative count copies nothing";
}

}  // namespace
}  // namespace tavo::script::input::controls_test
