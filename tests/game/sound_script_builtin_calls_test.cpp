// The built-ins reached from real runs: the script pushes the arguments, sets the argument base on
// the first of them and runs the call instruction, whose destination argument follows it in the
// code; the run goes on after that argument.
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instance/script_instance_api.h"

namespace {

namespace script = tavo::sound::script;
using tavo::test::kTestCodeEnd;
using tavo::test::TestCode;

class SoundScriptBuiltinCallsTest : public tavo::test::SoundScriptRunTest {
 protected:
  // The start block runs the code; data area word 0 holds the instance, results go after it.
  uint32_t RunStart(const ScriptCode& code) {
    ScriptImage image;
    image.Block(ScriptImage::kStart, code, 32);
    image.DataSize(16);
    script_ = PlantScript(image);
    instance_ = NewInstance(script_);
    EXPECT_TRUE(script::StartScriptInstance(script::InstancePtr(instance_), kContext));
    return DataArea(instance_);
  }
  void TearDown() override {
    DeleteInstance(instance_);
    DeleteScript(script_);
    EXPECT_EQ(ArenaLiveCount(), 0u);
    EXPECT_EQ(LeakedBlocks(), 0);
    SoundScriptRunTest::TearDown();
  }

  static ScriptCode& Call(ScriptCode& code, int32_t number, uint32_t destination) {
    return code.Op(TestCode(script::kScriptOpCallBuiltin)).Int(number).Data(destination);
  }

  uint32_t script_ = 0;
  uint32_t instance_ = 0;
};

TEST_F(SoundScriptBuiltinCallsTest, PushedArgumentsReachTheBuiltinAndTheRunGoesOn) {
  ScriptCode code;
  code.Op(TestCode(script::kScriptOpPushFloat)).Float(12.0f);
  code.Op(TestCode(script::kScriptOpSetArgBaseImmediate)).Word(4);
  Call(code, 10, 4);  // pitch 12 to ratio
  code.Op(TestCode(script::kScriptOpPopBytesImmediate)).Word(4);
  code.Op(TestCode(script::kScriptOpPushInt)).Int(-7);
  code.Op(TestCode(script::kScriptOpPushInt)).Int(3);
  code.Op(TestCode(script::kScriptOpSetArgBaseImmediate)).Word(8);
  Call(code, 8, 8);  // -7 mod 3
  code.Op(TestCode(script::kScriptOpPopBytesImmediate)).Word(8);
  code.Op(TestCode(script::kScriptOpMoveInt)).Data(12).Int(99);
  code.Op(kTestCodeEnd);
  const uint32_t data = RunStart(code);
  EXPECT_EQ(ReadU32(data + 4), std::bit_cast<uint32_t>(2.0f));
  EXPECT_EQ(ReadU32(data + 8), static_cast<uint32_t>(-1));
  EXPECT_EQ(ReadU32(data + 12), 99u) << "the instruction after the calls ran";
}

TEST_F(SoundScriptBuiltinCallsTest, AnArgumentBasePastTheStackGivesTheBuiltinNoArguments) {
  ScriptCode code;
  code.Op(TestCode(script::kScriptOpPushInt)).Int(-5);
  // Stack top 4 minus 8 wraps: the argument base lies past the stack, the area is absent.
  code.Op(TestCode(script::kScriptOpSetArgBaseImmediate)).Word(8);
  Call(code, 6, 4);  // abs of no argument: 0, the destination still taken
  code.Op(TestCode(script::kScriptOpMoveInt)).Data(8).Int(1);
  code.Op(kTestCodeEnd);
  const uint32_t data = RunStart(code);
  EXPECT_EQ(ReadU32(data + 4), 0u);
  EXPECT_EQ(ReadU32(data + 8), 1u);
}

TEST_F(SoundScriptBuiltinCallsTest, HandleByIdWithoutArgumentsLeavesItsDestinationToTheLoop) {
  ScriptCode code;
  code.Op(TestCode(script::kScriptOpSetArgBaseImmediate)).Word(4);  // 0 - 4: no area
  Call(code, 4, 4);  // the destination is not read: the loop meets code 7, which has no handler
  code.Op(TestCode(script::kScriptOpMoveInt)).Data(8).Int(1);
  code.Op(kTestCodeEnd);
  const uint32_t data = RunStart(code);
  EXPECT_EQ(ReadU32(data + 4), 0u);
  EXPECT_EQ(ReadU32(data + 8), 0u) << "the run ended at the unread destination";
}

TEST_F(SoundScriptBuiltinCallsTest, ANumberOutsideTheTableCallsNothingAndTheRunGoesOn) {
  ScriptCode code;
  for (const int32_t number : {0, 27, -1}) {
    code.Op(TestCode(script::kScriptOpCallBuiltin)).Int(number);
  }
  code.Op(TestCode(script::kScriptOpMoveInt)).Data(8).Int(1);
  code.Op(kTestCodeEnd);
  const uint32_t data = RunStart(code);
  EXPECT_EQ(ReadU32(data + 8), 1u);
}

}  // namespace
