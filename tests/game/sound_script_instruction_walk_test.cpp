// The sound scripts' dispatch tables walked entry by entry: the instruction lookups over every
// operation code (the numbering is the console's table; with none named, only code 101 of the
// extended lookup has a handler), every instruction handler reachable and served once a table
// names it, a table entry or lookup word that names no function ending the run instead of
// calling into nothing, and the 26 built-in numbers each to its own built-in.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/calls.h>
#include <vdkruntime/own_entries.h>

#include "sound/script/builtins/builtins_api.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instructions/operator_entries_api.h"
#include "sound/script/instructions/operator_ops_api.h"
#include "sound_script_handler_fixture.h"

namespace sound_script_test {
namespace {

namespace script = tavo::sound::script;

using SoundScriptInstructionWalkTest = ScriptHandlerTest;

// Every operation code through both lookups over the table a game starts with (every entry
// empty): the default lookup has no handler for any code, the extended one only for 101 (in the
// low 16 bits), the new-string handler.
TEST_F(SoundScriptInstructionWalkTest, WithoutANumberingOnlyCode101HasAHandler) {
  script::ClearScriptHandlers();
  uint32_t served = 0;
  for (uint32_t code = 0; code <= 0xFFFF; ++code) {
    ASSERT_EQ(script::kDefaultHandlerLookup(code), 0u) << code;
    const uint32_t extended = script::kExtendedHandlerLookup(code);
    if (code == 101) {
      EXPECT_EQ(extended, script::kScriptOpNewStringForward.kAddress);
      ++served;
    } else {
      ASSERT_EQ(extended, 0u) << code;
    }
  }
  EXPECT_EQ(served, 1u);
  EXPECT_EQ(script::kExtendedHandlerLookup(0xABCD0065), script::kScriptOpNewStringForward.kAddress);
}

// Every instruction handler of both blocks is a served function, and the lookup reaches it at
// the code a table gives it (here the tests' numbering).
TEST_F(SoundScriptInstructionWalkTest, EveryHandlerIsServedAtTheCodeATableGivesIt) {
  std::vector<uint32_t> handlers;
#define TAVO_TEST_LIST_HANDLER(name, index) handlers.push_back(script::kScriptOp##name.kAddress);
  TAVO_SOUND_SCRIPT_HANDLERS(TAVO_TEST_LIST_HANDLER)
#undef TAVO_TEST_LIST_HANDLER
  for (uint32_t i = 0; i < 5; ++i) {
    handlers.push_back(
        vdk::own::kSoundScriptOperatorHandlers.Address(script::kFirstMessageHandlerIndex + i));
  }
  for (uint32_t i = 0; i < script::kOperatorHandlerCount; ++i) {
    handlers.push_back(
        vdk::own::kSoundScriptOperatorHandlers.Address(script::kFirstOperatorHandlerIndex + i));
  }
  ASSERT_EQ(handlers.size(), 88u + 5u + script::kOperatorHandlerCount);
  for (const uint32_t handler : handlers) {
    const uint16_t code = tavo::test::TestCode(handler);
    ASSERT_NE(code, 0u) << std::hex << handler;
    EXPECT_TRUE(vdk::ppc::HasFunction(base(), handler)) << std::hex << handler;
    EXPECT_EQ(script::kDefaultHandlerLookup(code), handler) << std::hex << handler;
  }
}

// A table entry holding an address no function serves (a table of another image, or a damaged
// one) is no handler: the run ends there, and the instruction after it does not run.
TEST_F(SoundScriptInstructionWalkTest, AnEntryNamingNoFunctionEndsTheRun) {
  constexpr uint32_t kUnserved = kData + 0x80;  // data, not code
  ASSERT_FALSE(vdk::ppc::HasFunction(base(), kUnserved));
  script::SetScriptHandler(0x3FE, kUnserved);
  Run(Instruction(script::kScriptOpConstInt)
          .Data(0)
          .Word(1)
          .Op(0x3FE)
          .Op(tavo::test::TestCode(script::kScriptOpConstInt))
          .Data(4)
          .Word(2));
  EXPECT_EQ(ReadU32(kData), 1u);
  EXPECT_EQ(ReadU32(kData + 4), 0u);
  EXPECT_GE(static_cast<uint32_t>(cursor()->read_position),
            static_cast<uint32_t>(cursor()->end_position));
}

// So is a cursor's handler-lookup word that names no function: nothing runs.
TEST_F(SoundScriptInstructionWalkTest, ALookupNamingNoFunctionEndsTheRun) {
  for (const uint32_t lookup : {kData + 0x80, 0x00000004u, 0xFFFFFFFCu}) {
    PlantU32(kData, 0);
    PlantU32(kLookupWord, lookup);
    Run(Instruction(script::kScriptOpConstInt).Data(0).Word(1));
    EXPECT_EQ(ReadU32(kData), 0u) << std::hex << lookup;
  }
}

// The built-in numbers 1 to 26, each to the built-in its row names; no other number has one.
TEST_F(SoundScriptInstructionWalkTest, EveryBuiltinNumberReachesItsBuiltin) {
  const script::ScriptBuiltin expected[] = {
      script::ScriptBuiltinRandomInt,    script::ScriptBuiltinRandomFloat,
      script::ScriptBuiltinPrint,        script::ScriptBuiltinHandleById,
      script::ScriptBuiltinAbsFloat,     script::ScriptBuiltinAbsInt,
      script::ScriptBuiltinModFloat,     script::ScriptBuiltinModInt,
      script::ScriptBuiltinIntToFloat,   script::ScriptBuiltinPitchToRatio,
      script::ScriptBuiltinNoOpA,        script::ScriptBuiltinNoOpB,
      script::ScriptBuiltinFloor,        script::ScriptBuiltinFloorToInt,
      script::ScriptBuiltinCos,          script::ScriptBuiltinSin,
      script::ScriptBuiltinLog10,        script::ScriptBuiltinLn,
      script::ScriptBuiltinExp,          script::ScriptBuiltinSelf,
      script::ScriptBuiltinPow,          script::ScriptBuiltinTickCount,
      script::ScriptBuiltinStringToInt,  script::ScriptBuiltinLeft,
      script::ScriptBuiltinRight,        script::ScriptBuiltinMid,
  };
  for (int32_t number = 1; number <= 26; ++number) {
    EXPECT_EQ(script::GetScriptBuiltin(number), expected[number - 1]) << number;
  }
  for (const int32_t number : {0, 27, 100, 0x10001, -1, -26}) {
    EXPECT_EQ(script::GetScriptBuiltin(number), nullptr) << number;
  }
}

}  // namespace
}  // namespace sound_script_test
