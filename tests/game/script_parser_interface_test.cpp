// The parser's interface entries: the error callback and its flags, reading and
// clearing the error record, the three value blocks of a parse level, and
// counting a zero-ended list.
#include <cstdint>
#include <vector>

#include "script/parser/recovery/interface_entries.h"
#include "script/parser/sections/file_analysis.h"
#include "script/parser/sections/type_table.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

using Handler = uint32_t(uint32_t stream, uint32_t text, uint32_t arguments, uint32_t event);

class InterfaceEntriesTest : public ParserTest {
 protected:
  void TearDown() override {
    ResetParser();
    ParserTest::TearDown();
  }
  static constexpr uint32_t kLevelBlockOffset = 1496;  // ParseLevel: the caller's 40 bytes
};

TEST_F(InterfaceEntriesTest, CallbackSwapReturnsTheOneInstalledBefore) {
  constexpr uint32_t kOther = kTestFunctionBase;
  EXPECT_EQ(SetParseErrorCallback(kOther, 2), kErrorCallback);
  EXPECT_EQ(ReadU32(kErrorStateAddress), kOther);
  EXPECT_EQ(ReadU16(kErrorStateAddress + 4), 2);
  EXPECT_EQ(SetParseErrorCallback(0, 0), kOther);
  EXPECT_EQ(ReadU32(kErrorStateAddress), 0u);
  EXPECT_EQ(ReadU16(kErrorStateAddress + 4), 0);
  EXPECT_EQ(SetParseErrorCallback(kErrorCallback, 0), 0u);
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(InterfaceEntriesTest, ErrorRecordIsHandedOutOnlyWhileACodeIsSet) {
  ClearParseError();
  EXPECT_EQ(GetParseError(), 0u);
  EXPECT_EQ(AnalyseScriptFile(Str(GamePath("missing.txt")), 0), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{13});
  EXPECT_EQ(GetParseError(), kParseErrorAddress);
  EXPECT_EQ(ReadU32(kErrorCodeAddress), 13u);
  ClearParseError();
  EXPECT_EQ(GetParseError(), 0u);
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(InterfaceEntriesTest, TheNextLevelKeepsTheCallerBlockUntilItIsRead) {
  const uint32_t a = Scratch(40), x = Scratch(40);
  for (uint32_t i = 0; i < 40; ++i)
    PlantU8(a + i, static_cast<uint8_t>(0xA0 + i));
  const uint32_t level = SetLevelValueBlocks(1, a, 0, 0);
  ASSERT_NE(level, 0u);
  EXPECT_EQ(LevelCount(), 0u);
  EXPECT_EQ(ReadBytes(level + kLevelBlockOffset, 40), ReadBytes(a, 40));
  EXPECT_EQ(GetLevelValueBlocks(1, x, 0, 0), level);
  EXPECT_EQ(ReadBytes(x, 40), ReadBytes(a, 40));
}

// A level without a file or a section entry has no settings or section block: those copies are
// not made (the caller's blocks are left as they are) and the level block is still copied.
TEST_F(InterfaceEntriesTest, BlocksALevelDoesNotHaveAreNotCopied) {
  const uint32_t a = Scratch(40), b = Scratch(40), c = Scratch(40);
  for (uint32_t i = 0; i < 40; ++i) {
    PlantU8(a + i, 0x11);
    PlantU8(b + i, 0x22);
    PlantU8(c + i, 0x33);
  }
  const uint32_t level = SetLevelValueBlocks(1, a, b, c);
  ASSERT_NE(level, 0u);
  EXPECT_EQ(ReadU32(level + 1484), 0u);  // no file
  EXPECT_EQ(ReadU32(level + 1492), 0u);  // no section entry
  for (uint32_t i = 0; i < 40; ++i)
    PlantU8(a + i, 0);
  EXPECT_EQ(GetLevelValueBlocks(1, a, b, c), level);
  EXPECT_EQ(ReadBytes(a, 40), std::vector<uint8_t>(40, 0x11));
  EXPECT_EQ(ReadBytes(b, 40), std::vector<uint8_t>(40, 0x22));
  EXPECT_EQ(ReadBytes(c, 40), std::vector<uint8_t>(40, 0x33));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(InterfaceEntriesTest, ALevelBlockThatCannotBeAllocatedFailsWithNull) {
  FailAllocation(1);
  EXPECT_EQ(SetLevelValueBlocks(1, Scratch(40), 0, 0), 0u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
  EXPECT_EQ(RecoveryDepth(), -1);
}

// During a walk the settings block of level 0 is the file's: four integers,
// then three doubles.
TEST_F(InterfaceEntriesTest, SettingsBlockDuringAWalkIsTheFilesSettings) {
  PlantFile("set.txt",
            "$SetCIntegerValLong (2, 42)\n"
            "$SetCFloat (1, 2.5)\n"
            "{Probe\n"
            "  Look\n"
            "}\n");
  const uint32_t b = Scratch(40);
  std::vector<uint8_t> seen;
  RegisterDouble<Handler>(kTestFunctionBase, [&](uint32_t, uint32_t, uint32_t, uint32_t event) {
    if (event == 2) {
      EXPECT_NE(GetLevelValueBlocks(0, 0, b, 0), 0u);
      seen = ReadBytes(b, 40);
    }
    return 0u;
  });
  RegisterSectionType(Str("Probe"), kTestFunctionBase, 1);
  EXPECT_NE(AnalyseScriptFile(Str(GamePath("set.txt")), 0), 0u);
  EXPECT_TRUE(errors_.empty());
  ASSERT_EQ(seen.size(), 40u);
  const std::vector<uint8_t> ints(seen.begin(), seen.begin() + 16);
  EXPECT_EQ(ints, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 42, 0, 0, 0, 0}));
  const std::vector<uint8_t> second(seen.begin() + 24, seen.begin() + 32);
  EXPECT_EQ(second, (std::vector<uint8_t>{0x40, 0x04, 0, 0, 0, 0, 0, 0}));  // 2.5
}

TEST_F(InterfaceEntriesTest, CountListEntriesCountsWordsBeforeTheZero) {
  struct Case {
    uint32_t words;  // non-zero words before the terminating zero
    uint8_t count;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {3, 3}, {255, 255}, {300, 255}};
  for (const Case& c : cases) {
    const uint32_t list = Scratch(4 * (c.words + 1));
    for (uint32_t i = 0; i < c.words; ++i)
      PlantU32(list + 4 * i, 0x82000000 + i);
    EXPECT_EQ(CountListEntries(list), c.count) << c.words;
  }
}

}  // namespace
}  // namespace tavo::script::parser::test
