// The text macro and named triple lists: creating, finding and deleting by name, the public text
// macro operations, the release by memory block, the compaction and the reset.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/named/lists.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// The lists' placed headers (slots +0, count +4, capacity +8; a slot is item +0, state +4).
constexpr uint32_t kTextMacroListAddress = 0x82CB8000;
// The macro list's header takes 12 bytes, so this one, 16 bytes further on, does not overlap it.
constexpr uint32_t kNamedTripleListAddress = 0x82CB8010;
// A TextMacro: slot +0, block +4, name +5 (128 bytes), text +133 (128 bytes); 264 bytes.
// A NamedTriple: slot +0, block +4, name +5 (260 bytes), values +268, +272, +276; 280 bytes.
constexpr uint32_t kRecordBlockAddress = kMemoryStateAddress + 5;

// Runs both lists through the parser's own calls and checks them by reading guest memory at the
// literal offsets above. The list headers sit at fixed addresses, so tests that run several rounds
// reset the list between them.
class ParserNamedListsTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    InitTextMacroList();
    InitNamedTripleList();
  }

  uint32_t Count(uint32_t list) const { return ReadU32(list + 4); }
  uint32_t Capacity(uint32_t list) const { return ReadU32(list + 8); }
  // Two reads: the header's first word gives the slot array, then each slot takes 8 bytes, so slot
  // 1 has its item at +8 and its state at +12. The index is not checked against the count.
  uint32_t SlotItem(uint32_t list, uint32_t i) const { return ReadU32(ReadU32(list) + 8 * i); }
  uint32_t SlotState(uint32_t list, uint32_t i) const { return ReadU32(ReadU32(list) + 8 * i + 4); }
  uint32_t Macro(std::string_view name, std::string_view text) {
    return CreateTextMacro(Str(name), Str(text)).address();
  }
  uint32_t FindMacro(std::string_view name) { return FindTextMacro(Str(name)).address(); }
  uint32_t Triple(std::string_view name, uint32_t v0 = 1, uint32_t v1 = 2, uint32_t v2 = 3) {
    return CreateNamedTriple(Str(name), v0, v1, v2).address();
  }
  // The name field starts right after the block byte, unaligned; 5 + 128 = 133 is where the text
  // begins.
  std::string MacroName(uint32_t m) const { return ReadString(m + 5, 128); }
  std::string MacroText(uint32_t m) const { return ReadString(m + 133, 128); }
  // The names of the live macros by the live walk, in slot order.
  std::vector<std::string> LiveMacroNames() const {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < Count(kTextMacroListAddress); ++i) {
      // The state is tested before the item because a released slot also holds item 0: in the
      // other order the first hole would end the walk and hide the macros above it.
      if (SlotState(kTextMacroListAddress, i) == 1) continue;
      if (SlotItem(kTextMacroListAddress, i) == 0) break;
      names.push_back(MacroName(SlotItem(kTextMacroListAddress, i)));
    }
    return names;
  }
};

TEST_F(ParserNamedListsTest, AMacroHoldsItsNameTextSlotAndBlock) {
  SetRecordMemoryBlock(4);
  const uint32_t m = Macro("Colour", "1,0,0");
  ASSERT_NE(m, 0u);
  EXPECT_EQ(ReadU32(m), 0u);
  EXPECT_EQ(ReadU8(m + 4), 4);
  EXPECT_EQ(MacroName(m), "Colour");
  EXPECT_EQ(MacroText(m), "1,0,0");
  EXPECT_EQ(SlotItem(kTextMacroListAddress, 0), m);
  EXPECT_EQ(SlotState(kTextMacroListAddress, 0), 2u);
  EXPECT_EQ(Count(kTextMacroListAddress), 1u);
  // The array has room for 100 slots after one insertion, which lets a later test make the item's
  // allocation, not the array's, the one that fails.
  EXPECT_EQ(Capacity(kTextMacroListAddress), 100u);
  EXPECT_EQ(FindMacro("COLOUR"), m);
  // One character more or one less than the stored name must both miss: the lookup ignores case
  // but compares whole names.
  EXPECT_EQ(FindMacro("Colour_"), 0u);
  EXPECT_EQ(FindMacro("Colou"), 0u);
}

TEST_F(ParserNamedListsTest, SetTextMacroReplacesTheTextOfTheMacroOfThatName) {
  const uint32_t m = SetTextMacro(Str("Colour"), Str("1,0,0"));
  EXPECT_EQ(SetTextMacro(Str("COLOUR"), Str("0,1,0")), m);
  EXPECT_EQ(Count(kTextMacroListAddress), 1u);
  // The second call changes only the text; the name keeps the spelling it was first given.
  EXPECT_EQ(MacroName(m), "Colour");
  EXPECT_EQ(MacroText(m), "0,1,0");
  EXPECT_EQ(LookupTextMacro(Str("colour")).address(), m);
  EXPECT_EQ(LookupTextMacro(Str("other")).address(), 0u);
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(ErrorCode(), 0u);
}

TEST_F(ParserNamedListsTest, TwoMacrosOfOneNameAreFoundInSlotOrderAndDeletedByTheirSlot) {
  const uint32_t first = Macro("Size", "1");
  const uint32_t second = Macro("SIZE", "2");
  const uint32_t third = Macro("Other", "3");
  EXPECT_EQ(FindMacro("size"), first);
  DeleteTextMacro(vdk::GuestPtr<TextMacro>(first));  // below the top: a released slot stays
  EXPECT_EQ(Count(kTextMacroListAddress), 3u);
  EXPECT_EQ(SlotState(kTextMacroListAddress, 0), 1u);
  EXPECT_EQ(SlotItem(kTextMacroListAddress, 0), 0u);
  // With slot 0 released, the search passes over the hole and reaches the second macro of the same
  // name in slot 1.
  EXPECT_EQ(FindMacro("size"), second);
  DeleteTextMacro(vdk::GuestPtr<TextMacro>(third));  // the top: the count drops by one
  EXPECT_EQ(Count(kTextMacroListAddress), 2u);
  DeleteTextMacro(vdk::GuestPtr<TextMacro>(third));  // deleted already: nothing happens
  EXPECT_EQ(Count(kTextMacroListAddress), 2u);
  EXPECT_EQ(LiveMacroNames(), std::vector<std::string>{"SIZE"});
}

// Mode 0 deletes the macro whose whole name equals the pattern, so "Road" alone deletes nothing.
// Mode 1 with "ROAD" deletes the two names that start with it, and mode 2 deletes the others. An
// empty pattern matches every name, so mode 1 empties the list and mode 2 leaves it whole. Case is
// ignored throughout.
TEST_F(ParserNamedListsTest, DeleteTextMacrosSelectsByMode) {
  const struct {
    const char* pattern;
    uint8_t mode;
    std::vector<std::string> left;
  } cases[] = {
      {"", 1, {}},
      {"", 2, {"Road.Bridge", "road.tunnel", "Sky"}},
      {"", 7, {"Road.Bridge", "road.tunnel", "Sky"}},
      {"ROAD", 1, {"Sky"}},
      {"ROAD", 2, {"Road.Bridge", "road.tunnel"}},
      {"ROAD.BRIDGE", 0, {"road.tunnel", "Sky"}},
      {"Road", 0, {"Road.Bridge", "road.tunnel", "Sky"}},
  };
  for (const auto& c : cases) {
    ResetTextMacroList();
    Macro("Road.Bridge", "a");
    Macro("road.tunnel", "b");
    Macro("Sky", "c");
    DeleteTextMacros(Str(c.pattern), c.mode);
    EXPECT_EQ(LiveMacroNames(), c.left) << c.pattern << " mode " << int{c.mode};
  }
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(ParserNamedListsTest, OverlongNamesAndTextsAreRefusedBeforeAnythingIsMade) {
  const std::string name127(127, 'n');
  const std::string name128(128, 'n');
  // SetTextMacro returns the macro's address, or 1 when it fails. 127 characters and the
  // terminator exactly fill a 128-byte field.
  EXPECT_NE(SetTextMacro(Str(name127), Str(std::string(127, 't'))), 1u);
  EXPECT_EQ(errors_.size(), 0u);
  const uint32_t count = Count(kTextMacroListAddress);
  const struct {
    std::string name;
    std::string text;
  } refused[] = {
      {name128, "t"}, {"short", std::string(128, 't')}, {name127, std::string(200, 'u')}};
  for (const auto& r : refused) {
    errors_.clear();
    EXPECT_EQ(SetTextMacro(Str(r.name), Str(r.text)), 1u);
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{43});
    EXPECT_EQ(Count(kTextMacroListAddress), count);
  }
  // The last refused case named this existing macro with a 200-character text, so the length check
  // has to come before the old text is overwritten.
  EXPECT_EQ(MacroText(FindMacro(name127)), std::string(127, 't'));  // unchanged
  errors_.clear();
  // Creating a triple raises instead of returning a failure value, so the call runs under
  // RunRecoverable, which yields the given 0. The name field is 260 bytes: 260 characters leave no
  // room for the terminator, 259 do.
  const uint32_t none = RunRecoverable(0u, [&] { return Triple(std::string(260, 'x')); });
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{43});
  EXPECT_EQ(RunRecoverable(0u, [&] { return Triple(std::string(259, 'x')); }) != 0, true);
}

TEST_F(ParserNamedListsTest, AFailedAllocationLeavesASkippedSlotAndSetTextMacroReturnsOne) {
  Macro("Kept", "k");
  FailAllocation(1);  // the item (the slot array has room)
  EXPECT_EQ(SetTextMacro(Str("New"), Str("n")), 1u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  // The slot is taken before the item is allocated, so the failure still raises the count from 1
  // to 2. The new slot is marked released, which makes lookups and walks skip it.
  EXPECT_EQ(Count(kTextMacroListAddress), 2u);
  EXPECT_EQ(SlotState(kTextMacroListAddress, 1), 1u);
  EXPECT_EQ(SlotItem(kTextMacroListAddress, 1), 0u);
  EXPECT_EQ(FindMacro("new"), 0u);
  EXPECT_EQ(LiveMacroNames(), std::vector<std::string>{"Kept"});
  CompactTextMacroList();
  EXPECT_EQ(Count(kTextMacroListAddress), 1u);
  // Compaction also trims the slot array to the entries left, here one.
  EXPECT_EQ(Capacity(kTextMacroListAddress), 1u);
}

TEST_F(ParserNamedListsTest, ATripleAlwaysLivesInBlockZero) {
  SetRecordMemoryBlock(5);
  const uint32_t t = Triple("Spawn", 0x11, 0x22, 0x33);
  EXPECT_EQ(ReadU8(kRecordBlockAddress), 5) << "the record block is put back";
  EXPECT_EQ(ReadU32(t), 0u);
  EXPECT_EQ(ReadU8(t + 4), 0);
  EXPECT_EQ(ReadString(t + 5, 260), "Spawn");
  EXPECT_EQ(ReadU32(t + 268), 0x11u);
  EXPECT_EQ(ReadU32(t + 272), 0x22u);
  EXPECT_EQ(ReadU32(t + 276), 0x33u);
  EXPECT_EQ(FindNamedTriple(Str("SPAWN")).address(), t);
  // Block 0 lies outside 1 to 8, so the triple survives although block 5 was current when it was
  // made.
  ReleaseNamedTripleBlocks(1, 8);
  EXPECT_EQ(FindNamedTriple(Str("spawn")).address(), t);
  ReleaseNamedTripleBlocks(0, 0);
  EXPECT_EQ(FindNamedTriple(Str("spawn")).address(), 0u);
  EXPECT_EQ(Count(kNamedTripleListAddress), 0u);

  // A failed creation leaves the record block at 0.
  FailAllocation(1);
  EXPECT_EQ(RunRecoverable(0u, [&] { return Triple("Lost"); }), 0u);
  // Block 5 was current before this call, so the 0 is the creation's own switch to block 0, still
  // in place after the raise.
  EXPECT_EQ(ReadU8(kRecordBlockAddress), 0);
}

TEST_F(ParserNamedListsTest, ReleasingBlocksDropsOnlyTheirItemsAndFreesThoseWithoutAPool) {
  for (const bool set_up : {false, true}) {
    ResetTextMacroList();
    if (set_up) SetUpBlocks({0, 0, 4096, 0, 0, 0, 0, 0, 0});
    // The three macros take slots 0, 1 and 2. Releasing blocks 2 to 3 then has a neighbour just
    // outside each end, 1 and 4, which must stay.
    for (const uint8_t block : {1, 2, 4}) {
      SetRecordMemoryBlock(block);
      Macro("m" + std::to_string(block), "x");
    }
    SetRecordMemoryBlock(0);
    // The address is taken now because the name can no longer be looked up after the release.
    const uint32_t in_block_2 = FindMacro("m2");
    ReleaseTextMacroBlocks(2, 3);
    EXPECT_EQ(LiveMacroNames(), (std::vector<std::string>{"m1", "m4"})) << set_up;
    EXPECT_EQ(SlotState(kTextMacroListAddress, 1), 1u);
    // The hole is below the top, so the count stays 3 until the compaction.
    EXPECT_EQ(Count(kTextMacroListAddress), 3u);
    // Without a pool the item went back to the general allocator; with one it is still there
    // (its memory goes with the pool).
    if (set_up) {
      EXPECT_EQ(MacroName(in_block_2), "m2");
    }
    CompactTextMacroList();
    EXPECT_EQ(LiveMacroNames(), (std::vector<std::string>{"m1", "m4"}));
    // m4 moved from slot 2 into the hole at slot 1, and the slot index stored in the macro has to
    // follow, since deletion goes by it.
    EXPECT_EQ(ReadU32(FindMacro("m4")), 1u) << "renumbered";
    if (set_up) ReleaseMemoryBlocks(2, 2);  // the pool goes
  }
}

// Slots 1 and 3 of five are released. The top item, t4, moves into slot 1; slot 3 is then the top
// and is dropped, leaving t0, t4, t2. Compaction therefore does not keep the order of creation.
TEST_F(ParserNamedListsTest, CompactionFillsHolesFromTheTopAndRenumbers) {
  std::vector<uint32_t> made;
  for (int i = 0; i < 5; ++i)
    made.push_back(Triple("t" + std::to_string(i)));
  DeleteNamedTriple(vdk::GuestPtr<NamedTriple>(made[1]));
  DeleteNamedTriple(vdk::GuestPtr<NamedTriple>(made[3]));
  CompactNamedTripleList();
  EXPECT_EQ(Count(kNamedTripleListAddress), 3u);
  EXPECT_EQ(Capacity(kNamedTripleListAddress), 3u);
  EXPECT_EQ(SlotItem(kNamedTripleListAddress, 1), made[4]);
  EXPECT_EQ(ReadU32(made[4]), 1u);
  EXPECT_EQ(ReadU32(made[2]), 2u);
  ResetNamedTripleList();
  // The reset leaves the whole 12-byte header zero: slot array, count and capacity.
  EXPECT_EQ(ReadBytes(kNamedTripleListAddress, 12), std::vector<uint8_t>(12, 0));
}

}  // namespace
}  // namespace tavo::script::parser::test
