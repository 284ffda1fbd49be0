// The section type table: name order, registration conflicts, the dotted-suffix fallback, growth,
// removal by pattern, per-block release, refusals and allocation failures.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/sections/type_table.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// The table's slot list header (slots, count, capacity), placed by the port.
constexpr uint32_t kTypeList = 0x82CBA000;
// A SectionType: slot index +0, block +4, name +5 (char[152]), handler +157, mode +161.
constexpr uint32_t kTypeName = 5;
constexpr uint32_t kTypeHandler = 157;
constexpr uint32_t kTypeMode = 161;

constexpr uint32_t kHandlerA = 0x82830200;
constexpr uint32_t kHandlerB = 0x82830210;

class SectionTypeTest : public ParserTest {
 protected:
  void Register(std::string_view name, uint32_t handler, uint8_t mode) {
    RegisterSectionType(Str(name), handler, mode);
  }
  uint32_t Find(std::string_view name, uint8_t mode) {
    return FindSectionType(Str(name), mode).address();
  }
  uint32_t Count() const { return ReadU32(kTypeList + 4); }
  uint32_t Capacity() const { return ReadU32(kTypeList + 8); }
  uint32_t SlotItem(uint32_t i) const { return ReadU32(ReadU32(kTypeList) + 8 * i); }
  uint32_t SlotState(uint32_t i) const { return ReadU32(ReadU32(kTypeList) + 8 * i + 4); }
  std::string NameAt(uint32_t entry) const { return ReadString(entry + kTypeName, 152); }
  // The names of the slots in use, in slot order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < Count(); ++i) {
      if (SlotState(i) == 2) names.push_back(NameAt(SlotItem(i)));
    }
    return names;
  }
  // The entry of name and mode found by walking the slots (not by the search under test).
  uint32_t EntryOf(std::string_view name, uint8_t mode) const {
    for (uint32_t i = 0; i < Count(); ++i) {
      const uint32_t item = SlotItem(i);
      if (SlotState(i) == 2 && NameAt(item) == name && ReadU8(item + kTypeMode) == mode) {
        return item;
      }
    }
    return 0;
  }
};

TEST_F(SectionTypeTest, EntriesAreKeptInNameOrderIgnoringCase) {
  EXPECT_EQ(Find("anything", 1), 0u);  // an empty table
  Register("c", kHandlerA, 1);
  Register("A", kHandlerA, 1);
  Register("b", kHandlerB, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "b", "c"}));
  const uint32_t b = SlotItem(1);
  EXPECT_EQ(Find("B", 1), b);
  EXPECT_EQ(ReadU32(b + kTypeHandler), kHandlerB);
  EXPECT_EQ(ReadU8(b + kTypeMode), 1);
  EXPECT_EQ(ReadU32(b + 0), 1u);  // the slot it was given
  EXPECT_EQ(ReadU8(b + 4), 0);    // the record block
  EXPECT_EQ(Capacity(), 100u);

  // Bytes from 128 up are not folded and order as unsigned bytes, after every ASCII letter.
  Register("\xE9t\xE9", kHandlerA, 1);
  Register("Z", kHandlerA, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "b", "c", "Z", "\xE9t\xE9"}));
  EXPECT_EQ(Find("\xC9T\xC9", 1), 0u);
  EXPECT_EQ(Find("\xE9T\xE9", 1), SlotItem(4));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SectionTypeTest, ANameAndModeKeepsItsFirstHandler) {
  Register("door", kHandlerA, 1);
  Register("door", kHandlerA, 1);  // the same handler again: no change
  EXPECT_EQ(Count(), 1u);
  EXPECT_TRUE(errors_.empty());

  Register("DOOR", kHandlerB, 1);
  ASSERT_EQ(RaisedCodes(), std::vector<uint32_t>{19});
  EXPECT_EQ(errors_[0].source_line, 188u);
  EXPECT_EQ(errors_[0].location, "section type \"DOOR\"");
  EXPECT_EQ(errors_[0].context, "");
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(ReadU32(SlotItem(0) + kTypeHandler), kHandlerA);

  // Another mode adds an entry beside the first; each mode finds its own whichever entry of the
  // name the halving meets first.
  Register("door", kHandlerB, 3);
  Register("alpha", kHandlerA, 1);
  Register("zulu", kHandlerA, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"alpha", "door", "door", "zulu"}));
  EXPECT_EQ(Find("door", 1), EntryOf("door", 1));
  EXPECT_EQ(Find("door", 3), EntryOf("door", 3));
  EXPECT_EQ(Find("door", 2), 0u);
  EXPECT_EQ(ReadU32(Find("door", 3) + kTypeHandler), kHandlerB);
}

TEST_F(SectionTypeTest, AWholeFileLookupTriesTheLastDottedSuffix) {
  Register(".xyz", kHandlerA, 0);
  Register("plain", kHandlerB, 1);
  const uint32_t xyz = EntryOf(".xyz", 0);
  const struct {
    const char* name;
    uint8_t mode;
    uint32_t found;
  } cases[] = {
      {"level1.xyz", 0, xyz},
      {"level1.xyz", 2, 0},
      {"a.b.xyz", 0, xyz},
      {"a.xyz.b", 0, 0},
      {".XYZ", 0, xyz},
      {"plain", 0, 0},
      {"plain", 1, EntryOf("plain", 1)},
      {"x.plain", 0, 0},
      {"level1.xyz", 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.name, c.mode), c.found) << c.name << " mode " << int{c.mode};
  }
  // Only a whole-file lookup (mode 0) tries the suffix: with .abc registered under the other modes,
  // a dotted name under those modes finds nothing.
  for (const uint8_t mode : {1, 2, 3}) {
    Register(".abc", kHandlerA, mode);
    EXPECT_EQ(Find("level1.abc", mode), 0u) << "mode " << int{mode};
    EXPECT_EQ(Find(".abc", mode), EntryOf(".abc", mode)) << "mode " << int{mode};
  }
  // A name with a dot registered for mode 0 takes its own place (not the suffix's) and is found
  // under its own name; other names of that suffix still reach the suffix's entry.
  Register("level1.xyz", kHandlerB, 0);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Names(),
            (std::vector<std::string>{".abc", ".abc", ".abc", ".xyz", "level1.xyz", "plain"}));
  EXPECT_EQ(Find("level1.xyz", 0), EntryOf("level1.xyz", 0));
  EXPECT_EQ(Find("level2.xyz", 0), xyz);
}

TEST_F(SectionTypeTest, TheSlotArrayGrowsByAHundredClearedSlots) {
  for (int i = 0; i < 100; ++i)
    Register("t" + std::to_string(1000 + i), kHandlerA, 1);
  EXPECT_EQ(Count(), 100u);
  EXPECT_EQ(Capacity(), 100u);
  Register("t0999", kHandlerA, 1);  // before all others
  EXPECT_EQ(Count(), 101u);
  EXPECT_EQ(Capacity(), 200u);
  EXPECT_EQ(NameAt(SlotItem(0)), "t0999");
  EXPECT_EQ(NameAt(SlotItem(100)), "t1099");
  for (uint32_t i = 101; i < 200; ++i) {
    ASSERT_EQ(SlotItem(i), 0u) << i;
    ASSERT_EQ(SlotState(i), 0u) << i;
  }
  for (int i = 0; i < 100; ++i) {
    const std::string name = "T" + std::to_string(1000 + i);
    ASSERT_EQ(Find(name, 1), EntryOf("t" + std::to_string(1000 + i), 1)) << name;
  }
}

TEST_F(SectionTypeTest, RemovalByPatternTakesOutTheSelectedEntries) {
  Register("xa", kHandlerA, 1);
  Register("xb", kHandlerA, 1);
  Register("xc", kHandlerA, 3);
  Register("ya", kHandlerA, 1);
  const uint32_t xa = EntryOf("xa", 1);
  RemoveSectionTypes(Str("X"), 1, 1);
  EXPECT_EQ(Count(), 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"xc", "ya"}));
  EXPECT_EQ(NameAt(xa), "xa");  // taken out, not freed
  EXPECT_EQ(Find("xa", 1), 0u);

  const struct {
    const char* pattern;
    uint8_t mode;
    uint8_t match;
    std::vector<std::string> left;
  } cases[] = {
      {"zz", 1, 7, {"xc", "ya"}},  // an unknown match mode selects nothing
      {"a", 1, 2, {"xc", "ya"}},   // every mode-1 name contains "a"
      {"XC", 1, 0, {"xc", "ya"}},  // xc is a mode-3 entry
      {"XC", 3, 0, {"ya"}},       {"b", 1, 2, {}},
  };
  for (const auto& c : cases) {
    RemoveSectionTypes(Str(c.pattern), c.mode, c.match);
    EXPECT_EQ(Names(), c.left) << c.pattern;
  }
  EXPECT_EQ(Count(), 0u);
}

TEST_F(SectionTypeTest, RemovalAndUnlistingTakeOutTheEntryOfTheirOwnMode) {
  Register("door", kHandlerA, 1);
  Register("door", kHandlerB, 3);
  const uint32_t door1 = EntryOf("door", 1);
  RemoveSectionTypes(Str("door"), 3, 0);
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(SlotItem(0), door1);

  Register("door", kHandlerB, 3);
  UnlistSectionType(vdk::GuestPtr<SectionType>(EntryOf("door", 3)));
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(SlotItem(0), door1);
}

TEST_F(SectionTypeTest, ReleasedBlocksLeaveTheOthersFoundAndTheOrderKept) {
  SetUpBlocks({0, 0, 4096, 0, 0, 0, 0, 0, 0});
  Register("b", kHandlerA, 1);
  SetRecordMemoryBlock(2);
  Register("d", kHandlerA, 1);
  Register("zz", kHandlerA, 0);
  SetRecordMemoryBlock(0);
  Register(".xyz", kHandlerB, 0);
  Register("f", kHandlerA, 1);
  EXPECT_EQ(ReadU8(EntryOf("d", 1) + 4), 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{".xyz", "b", "d", "f", "zz"}));

  ReleaseSectionTypeBlocks(2, 2);
  EXPECT_EQ(Count(), 4u);  // zz was in the top slot
  EXPECT_EQ(SlotState(2), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{".xyz", "b", "f"}));
  for (const char* name : {"b", "f"})
    EXPECT_NE(Find(name, 1), 0u) << name;
  EXPECT_EQ(Find("d", 1), 0u);
  EXPECT_EQ(Find("zz", 0), 0u);
  // A search whose halving ends on the released part of the table still tries the suffix.
  EXPECT_EQ(Find("q.xyz", 0), EntryOf(".xyz", 0));

  Register("e", kHandlerA, 1);
  Register("a", kHandlerA, 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{".xyz", "a", "b", "e", "f"}));
  for (const char* name : {"a", "b", "e", "f"})
    EXPECT_NE(Find(name, 1), 0u) << name;
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SectionTypeTest, ANameLongerThanItsFieldIsRefused) {
  const std::string longest(151, 'n');
  Register(longest, kHandlerA, 1);
  EXPECT_EQ(NameAt(SlotItem(0)), longest);
  Register(std::string(152, 'm'), kHandlerA, 1);
  ASSERT_EQ(RaisedCodes(), std::vector<uint32_t>{43});
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(SectionTypeTest, AFailedAllocationLeavesTheTableAsItWas) {
  FailAllocation(1);  // the first slot array
  Register("m", kHandlerA, 1);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(ReadU32(kTypeList), 0u);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(Capacity(), 0u);

  FailAllocation(2);  // the entry, after the array was made
  Register("m", kHandlerA, 1);
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(Capacity(), 100u);

  Register("m", kHandlerA, 1);
  Register("z", kHandlerA, 1);
  FailAllocation(1);
  Register("a", kHandlerA, 1);
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{18, 18, 18}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"m", "z"}));
  EXPECT_EQ(Find("z", 1), SlotItem(1));

  for (int i = 0; i < 98; ++i)
    Register("k" + std::to_string(100 + i), kHandlerA, 1);
  EXPECT_EQ(Count(), 100u);
  const uint32_t slots = ReadU32(kTypeList);
  FailAllocation(1);  // the growth to 200 slots
  Register("a", kHandlerA, 1);
  EXPECT_EQ(ReadU32(kTypeList), slots);
  EXPECT_EQ(Count(), 100u);
  EXPECT_EQ(Capacity(), 100u);
  EXPECT_EQ(Find("z", 1), SlotItem(99));
}

}  // namespace
}  // namespace tavo::script::parser::test
