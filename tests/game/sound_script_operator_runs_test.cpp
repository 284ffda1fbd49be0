// Operator and message instructions inside real runs: the instruction loop realigns after the
// handlers whose last operand leaves the read position unaligned, and a message a script sends
// to its own instance runs the named entry.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/script/instructions/message_ops_api.h"
#include "sound/script/instructions/operator_ops_api.h"
#include "sound/script/instance/script_instance_api.h"

namespace {

namespace script = tavo::sound::script;
using tavo::test::kTestCodeEnd;
using tavo::test::TestCode;

using SoundScriptOperatorRunsTest = tavo::test::SoundScriptRunTest;

// Data area word 0 holds the instance (the start block stores it); the results go after it.
TEST_F(SoundScriptOperatorRunsTest, AStartBlockComputesAndRunsANamedEntryOnItsOwnInstance) {
  ScriptImage image;
  const uint32_t a = image.Text("a");
  const uint32_t b = image.Text("b");
  const uint32_t sub = image.Text("sub");
  ScriptCode entry;
  entry.Op(TestCode(script::kScriptOpMulInt)).Data(16).Int(6).Int(-7).Op(kTestCodeEnd);
  image.Entry("sub", entry);
  ScriptCode start;
  start.Op(TestCode(script::kScriptOpSubInt)).Data(4).Int(10).Int(3);
  start.Op(TestCode(script::kScriptOpShiftLeftByte)).Data(8).Byte(1).Byte(7);
  start.Op(TestCode(script::kScriptOpLessString))
      .Data(12)
      .Arg(sound_script_test::kArgString, a)
      .Arg(sound_script_test::kArgString, b);
  start.Op(TestCode(script::kScriptOpSendMessageTo))
      .Arg(sound_script_test::kArgDataConst, 0)
      .Word(sub);
  start.Op(kTestCodeEnd);
  start.Op(TestCode(script::kScriptOpNegateInt)).Data(4).Int(1);  // past the end: not run
  image.Block(ScriptImage::kStart, start);
  image.DataSize(20);
  const uint32_t script = PlantScript(image);
  const uint32_t instance = NewInstance(script);
  ASSERT_TRUE(script::StartScriptInstance(script::InstancePtr(instance), kContext));
  const uint32_t data = DataArea(instance);
  EXPECT_EQ(ReadU32(data), instance);
  EXPECT_EQ(ReadU32(data + 4), 7u);
  EXPECT_EQ(ReadU32(data + 8), 0x80000000u) << "the byte 128, the cell's other bytes zero";
  EXPECT_EQ(ReadU32(data + 12), 0x01000000u) << "a sorts before b";
  EXPECT_EQ(ReadU32(data + 16), static_cast<uint32_t>(-42)) << "the entry ran";
  DeleteInstance(instance);
  DeleteScript(script);
  EXPECT_EQ(ArenaLiveCount(), 0u) << "both runs gave their stacks back";
  EXPECT_EQ(LeakedBlocks(), 0);
}

}  // namespace
