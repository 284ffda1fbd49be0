// The numbered system command built-in and the game region built-in, run from assembled nodes
// through the image's function table.
//   One-shot flag A 0x82839524; looked-up value 0x82B3CB10, registered values 0x82CA0880 with
//   the signed 16-bit count at 0x82CA0918; pad mask 0x82B3C6E0, pad word 0x82B3C6EC, pad
//   assignment byte 0x82B3C6F0; front-end words 0x82876108, 0x8287611C, 0x8287612C.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <vdkruntime/kernel/exports_config.h>

#include "script_builtins_call_fixture.h"
#include "support/log_capture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kTypeCallFunction;
using tavo::test::script::kValue;

// Drives the numbered system command built-in and the game region built-in, checking the result
// word, its type and the side effects in guest memory. SetUp puts the words the commands use into
// a known state, and each test plants only what its command reads. Command wraps a call at index
// 237, the one that runs command codes here; the other indexes are called directly, since they
// consume different numbers of arguments.
constexpr uint32_t kSystemCommand = 0x822558C8;
constexpr uint32_t kGameRegion = 0x82256A10;

struct CommandCase {
  const char* name;
  uint32_t code;
  uint32_t value;
  uint32_t expected;
};

class SystemCommandTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(0x82839524, 0);
    PlantU32(0x82B3CB10, 0x1234);
    PlantU16(0x82CA0918, 0);
    PlantU32(0x82B3C6E0, 0);
    PlantU32(0x82B3C6EC, 0);
    PlantU8(0x82B3C6F0, 0);
    PlantU32(0x82876108, 0);
    PlantU32(0x8287611C, 0);
    PlantU32(0x8287612C, 0);
    vdk::kernel::SetGameRegion(vdk::kernel::kRegionNorthAmerica);
    vdk::kernel::SetUserLanguageSetting(0);
  }
  // Region and language are set through vdk::kernel rather than planted in guest memory, so they
  // are put back here, before the base fixture is torn down.
  void TearDown() override {
    vdk::kernel::SetGameRegion(vdk::kernel::kRegionNorthAmerica);
    vdk::kernel::SetUserLanguageSetting(0);
    BuiltinCallTest::TearDown();
  }
  // Command code and value, a third argument; answers the result word (type 6 checked).
  uint32_t Command(uint32_t code, uint32_t value) {
    // Stale values go in first, so that a result of 0 and type 6 must have been written by the
    // call and cannot be left over from an earlier one.
    PlantU32(kValue, 0xDEAD);
    PlantU32(kValue + 12, 0);
    EXPECT_EQ(CallFunction(237, kSystemCommand,
                           {IntArg(static_cast<int32_t>(code)), IntArg(static_cast<int32_t>(value)),
                            IntArg(9)}),
              AfterArgs(3));
    EXPECT_EQ(ReadU32(kValue + 12), 6u);
    return ReadU32(kValue);
  }
};

// Command 8891 answers a 1-based pad number: mask 0x0C has bit 2 as its lowest set bit, hence 3.
// Command 6002 answers the word at 0x8287611C, here 77, because the gate word at 0x82876108 is
// set.
TEST_F(SystemCommandTest, TheCommandTableAnswers) {
  PlantU32(0x82B3C6EC, 0xCAFEF00D);
  PlantU32(0x82B3C6E0, 0x0C);  // bits 2 and 3: pad 3 is the first
  PlantU32(0x82876108, 1);
  PlantU32(0x8287611C, 77);
  const CommandCase cases[] = {
      {"4001", 4001, 0, 1},         {"6000", 6000, 0, 1},
      {"6002 gate set", 6002, 0, 77}, {"8890", 8890, 0, 0xCAFEF00D},
      {"8891", 8891, 0, 3},         {"unknown 1807000", 1807000, 0, 0},
      {"unknown 0", 0, 0, 0},       {"8888", 8888, 0, 0},
  };
  for (const CommandCase& c : cases) EXPECT_EQ(Command(c.code, c.value), c.expected) << c.name;
}

TEST_F(SystemCommandTest, OneShotFlagAIsAnsweredOnce) {
  PlantU32(0x82839524, 5);
  EXPECT_EQ(Command(4000, 0), 5u);
  // The first call cleared the flag as it answered, so the second reads 0.
  EXPECT_EQ(Command(4000, 0), 0u);
  EXPECT_EQ(ReadU32(0x82839524), 0u);
}

TEST_F(SystemCommandTest, FirstActivePadIsTheMaskItselfWithoutPadBits) {
  // 0x30 sets only bits 4 and 5, which name no pad, so the mask comes back whole; adding bit 0
  // makes the answer pad 1.
  PlantU32(0x82B3C6E0, 0x30);
  EXPECT_EQ(Command(8891, 0), 0x30u);
  PlantU32(0x82B3C6E0, 0x31);
  EXPECT_EQ(Command(8891, 0), 1u);
}

TEST_F(SystemCommandTest, RegisteredValueLookupHonoursTheCount) {
  // The value looked up is 0x1234 from SetUp, held in the second entry, so it is found only once
  // the count reaches 2.
  PlantU32(0x82CA0880, 7);
  PlantU32(0x82CA0884, 0x1234);
  EXPECT_EQ(Command(1000, 0), 0u);  // count 0
  PlantU16(0x82CA0918, 1);
  EXPECT_EQ(Command(1000, 0), 0u);  // only the first entry counts
  PlantU16(0x82CA0918, 2);
  EXPECT_EQ(Command(1000, 0), 1u);
  // The count is signed: -1 searches nothing, even though a matching entry is present.
  PlantU16(0x82CA0918, 0xFFFF);  // -1
  EXPECT_EQ(Command(1000, 0), 0u);
  // The count word lies 0x98 bytes after the first entry, so no more than 38 words fit before it.
  // The sought value is changed as well, since 0x1234 would still match the second entry.
  PlantU16(0x82CA0918, 0x7FFF);  // beyond the array: searched up to the array's end
  PlantU32(0x82B3CB10, 0x5555);
  EXPECT_EQ(Command(1000, 0), 0u);
}

TEST_F(SystemCommandTest, FrontEndRequestSetsItsFlagAndTheValueNeedsTheGate) {
  PlantU32(0x8287611C, 77);
  // The gate word is still 0 from SetUp, so the planted 77 is withheld.
  EXPECT_EQ(Command(6002, 0), 0u);
  EXPECT_EQ(Command(6001, 0), 0u);
  EXPECT_EQ(ReadU32(0x8287612C), 1u);
}

TEST_F(SystemCommandTest, PadSettingTakesTheLowByte) {
  EXPECT_EQ(Command(999, 0x1FF), 0u);
  EXPECT_EQ(ReadU8(0x82B3C6F0), 0xFF);
}

TEST_F(SystemCommandTest, DebugBreakIsLoggedAndTheScriptContinues) {
  const tavo::test::LogCapture capture;
  EXPECT_EQ(Command(8888, 0), 0u);
  int traps = 0;
  // Each matching line adds one, so the check also fails if the trap is logged twice.
  for (const std::string& line : capture.Lines())
    traps += line.find("tw/td trap hit (type 22)") != std::string::npos;
  EXPECT_EQ(traps, 1);
}

struct LanguageCase {
  const char* name;
  uint32_t setting;
  uint32_t region;
  uint32_t language;
};

// Settings 3 and 12 are answered as they are. 0, 13 and 0xFFFFFFFF fall back to the region, where
// Japan gives 2, the rest of Asia 7, and Europe and North America 1.
TEST_F(SystemCommandTest, LanguageIsTheSettingOrFollowsTheRegion) {
  const LanguageCase cases[] = {
      {"setting 3", 3, vdk::kernel::kRegionJapan, 3},
      {"setting 12", 12, vdk::kernel::kRegionEurope, 12},
      {"unset, Japan", 0, vdk::kernel::kRegionJapan, 2},
      {"unset, other Asia", 0, vdk::kernel::kRegionAsiaRest, 7},
      {"unset, Europe", 0, vdk::kernel::kRegionEurope, 1},
      {"unset, North America", 0, vdk::kernel::kRegionNorthAmerica, 1},
      {"13, Japan", 13, vdk::kernel::kRegionJapan, 2},
      {"0xFFFFFFFF, Europe", 0xFFFFFFFF, vdk::kernel::kRegionEurope, 1},
  };
  for (const LanguageCase& c : cases) {
    vdk::kernel::SetUserLanguageSetting(c.setting);
    vdk::kernel::SetGameRegion(c.region);
    EXPECT_EQ(Command(8889, 0), c.language) << c.name;
  }
}

TEST_F(SystemCommandTest, OtherIndexesOfTheCommandBuiltIn) {
  PlantU32(kValue, 0xDEAD);
  PlantU32(kValue + 12, 8);
  EXPECT_EQ(CallFunction(235, kSystemCommand, {FloatArg(2.5f)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kValue), 0u);
  EXPECT_EQ(ReadU32(kValue + 12), 6u);
  PlantU32(kValue, 0xDEAD);
  EXPECT_EQ(CallFunction(440, kSystemCommand, {IntArg(4000)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kValue), 0u);
  PlantU32(kValue, 0xDEAD);
  EXPECT_EQ(CallFunction(236, kSystemCommand, {}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kValue), 0u);
  PlantU32(kValue, 0xDEAD);
  PlantU32(kValue + 12, 8);
  // Command 4000 would answer 5 and clear this flag. Index 238 leaves the flag, the result word
  // and its type untouched, consumes no argument and reports no error.
  PlantU32(0x82839524, 5);
  EXPECT_EQ(CallFunction(238, kSystemCommand, {IntArg(4000), IntArg(0), IntArg(0)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kValue), 0xDEADu);
  EXPECT_EQ(ReadU32(kValue + 12), 8u);
  EXPECT_EQ(ReadU32(0x82839524), 5u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(SystemCommandTest, GameRegionUnderItsIndexAndErrorOtherwise) {
  vdk::kernel::SetGameRegion(vdk::kernel::kRegionEurope);
  EXPECT_EQ(CallFunction(376, kGameRegion, {}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kValue), 0x2FFu);
  EXPECT_EQ(ReadU32(kValue + 12), 6u);
  EXPECT_TRUE(errors().empty());
  // An unserved index still overwrites the result, with 0 of type 6, besides reporting error 39.
  PlantU32(kValue, 0xDEAD);
  EXPECT_EQ(CallFunction(377, kGameRegion, {}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kValue), 0u);
  EXPECT_EQ(ReadU32(kValue + 12), 6u);
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors()[0], 39);
}

}  // namespace
