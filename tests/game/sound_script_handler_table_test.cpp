// The handler lookups over the handler table of our own.
#include <cstdint>

#include <gtest/gtest.h>

#include "sound/script/instructions/handler_table_api.h"
#include "sound_script_handler_fixture.h"

namespace sound_script_test {
namespace {

namespace script = tavo::sound::script;

// Our own table: 1,024 words at the handler block's first address.
constexpr uint32_t kTable = 0x82C83200;
constexpr uint32_t kPastTable = kTable + 4 * 1024;

using ScriptHandlerTableTest = ScriptHandlerTest;

TEST_F(ScriptHandlerTableTest, DefaultLookupUsesTheLowSixteenBits) {
  PlantU32(kTable + 4 * 3, 0x82100100);
  EXPECT_EQ(script::kDefaultHandlerLookup(3), 0x82100100u);
  EXPECT_EQ(script::kDefaultHandlerLookup(0x00050003), 0x82100100u);
  PlantU32(kTable + 4 * 101, 0x82100200);
  EXPECT_EQ(script::kDefaultHandlerLookup(101), 0x82100200u);
}

TEST_F(ScriptHandlerTableTest, CodesWithoutAnEntryHaveNoHandler) {
  PlantU32(kTable + 4 * 0x3FF, 0);
  PlantU32(kPastTable, 0x82100300);
  EXPECT_EQ(script::kDefaultHandlerLookup(0x3FF), 0u);
  EXPECT_EQ(script::kDefaultHandlerLookup(0x400), 0u);  // past the table's length
  EXPECT_EQ(script::kDefaultHandlerLookup(0xFFFF), 0u);
}

TEST_F(ScriptHandlerTableTest, ExtendedLookupServesNewStringForCode101) {
  PlantU32(kTable + 4 * 101, 0x82100200);
  PlantU32(kTable + 4 * 7, 0x82100400);
  EXPECT_EQ(script::kExtendedHandlerLookup(101), script::kScriptOpNewStringForward.kAddress);
  EXPECT_EQ(script::kExtendedHandlerLookup(7), 0x82100400u);
  EXPECT_EQ(script::kExtendedHandlerLookup(0x400), 0u);
  // Only the low 16 bits name the operation, as for the default lookup.
  EXPECT_EQ(script::kExtendedHandlerLookup(0x00050065), script::kScriptOpNewStringForward.kAddress);
  EXPECT_EQ(script::kExtendedHandlerLookup(0x00650007), 0x82100400u);
}

TEST_F(ScriptHandlerTableTest, SettingAHandlerWritesOnlyInsideTheTable) {
  PlantU32(kPastTable, 0x600DF00D);
  script::SetScriptHandler(5, 0x82100500);
  script::SetScriptHandler(1024, 0x82100600);
  EXPECT_EQ(ReadU32(kTable + 4 * 5), 0x82100500u);
  EXPECT_EQ(ReadU32(kPastTable), 0x600DF00Du);
  script::ClearScriptHandlers();
  EXPECT_EQ(ReadU32(kTable + 4 * 5), 0u);
  EXPECT_EQ(ReadU32(kPastTable), 0x600DF00Du);
}

// An operation code without a handler ends the run: the instruction after it does not run.
TEST_F(ScriptHandlerTableTest, ARunEndsAtACodeWithoutHandler) {
  Run(Instruction(script::kScriptOpConstInt)
          .Data(0)
          .Word(1)
          .Op(0x3FF)
          .Op(tavo::test::TestCode(script::kScriptOpConstInt))
          .Data(4)
          .Word(2));
  EXPECT_EQ(ReadU32(kData), 1u);
  EXPECT_EQ(ReadU32(kData + 4), 0u);
}

}  // namespace
}  // namespace sound_script_test
