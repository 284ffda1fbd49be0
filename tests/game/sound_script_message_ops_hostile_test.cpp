// Message instructions of hostile scripts, run by the real loop: handles a script forged from any
// word, and scripts whose entries send messages to their own instance without end.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instructions/message_ops_api.h"
#include "sound/script/instance/script_instance_api.h"

namespace {

namespace script = tavo::sound::script;
using tavo::test::kTestCodeEnd;
using tavo::test::TestCode;

class SoundScriptMessageOpsHostileTest : public tavo::test::SoundScriptRunTest {
 protected:
  // A start block that stores `handle` in data word 1, sends message 5 (numbered) and then a
  // named message to it, and stores 1 in data word 2 once both are behind it.
  uint32_t RunWithHandle(uint32_t handle) {
    ScriptImage image;
    const uint32_t name = image.Text("none");
    ScriptCode start;
    start.Op(TestCode(script::kScriptOpMoveInt)).Data(4).Int(static_cast<int32_t>(handle));
    start.Op(TestCode(script::kScriptOpSendNumberedMessageTo)).Data(4).Int(5);
    start.Op(TestCode(script::kScriptOpSendMessageTo)).Data(4).Word(name);
    start.Op(TestCode(script::kScriptOpMoveInt)).Data(8).Int(1);
    start.Op(kTestCodeEnd);
    image.Block(ScriptImage::kStart, start, 16);
    image.DataSize(12);
    const uint32_t planted = PlantScript(image);
    const uint32_t instance = NewInstance(planted);
    EXPECT_TRUE(script::StartScriptInstance(script::InstancePtr(instance), kContext));
    const uint32_t reached = ReadU32(DataArea(instance) + 8);
    DeleteInstance(instance);
    DeleteScript(planted);
    EXPECT_EQ(ArenaLiveCount(), 0u);
    EXPECT_EQ(LeakedBlocks(), 0);
    return reached;
  }
};

// Words that name no sound object: unmapped memory, memory whose first word is no method table,
// a table whose message slot holds no code. Nothing is sent and the run goes on.
TEST_F(SoundScriptMessageOpsHostileTest, AForgedHandleReceivesNoMessage) {
  PlantU32(kBlocks + 0x40, kBlocks + 0x80);  // a "table" ...
  PlantU32(kBlocks + 0x84, 0x12345678);      // ... whose slot 1 is no code
  PlantU32(kBlocks + 0xC0, 0xFFFFFFF0);      // a table at the end of the address space
  for (uint32_t handle :
       {0x12345678u, 0xFFFFFFFCu, 0x00000004u, kBlocks, kBlocks + 0x40, kBlocks + 0xC0}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(RunWithHandle(handle), 1u) << "the run went on after both sends";
  }
}

// An entry that sends its own name to its host: every message runs the entry again, and an entry
// that sends itself twice doubles the runs at every level. The chain ends (at the depth bound, at
// the bound of messages per chain, or where the arena has no room for another stack) and every
// stack comes back.
TEST_F(SoundScriptMessageOpsHostileTest, AnEntryMessagingItselfWithoutEndStops) {
  const struct {
    uint32_t stack_size;
    uint32_t sends;
    uint32_t most_runs;
  } cases[] = {
      {0, 1, script::kMaxScriptMessageDepth},
      {4, 1, script::kMaxScriptMessageDepth},
      {0, 2, script::kMaxScriptMessagesPerChain},
      {8, 3, script::kMaxScriptMessagesPerChain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stack_size << " bytes, " << c.sends << " sends");
    ScriptImage image;
    const uint32_t loop = image.Text("loop");
    ScriptCode entry;
    entry.Op(TestCode(script::kScriptOpAddAssignInt)).Data(4).Int(1);
    for (uint32_t k = 0; k < c.sends; ++k) {
      entry.Op(TestCode(script::kScriptOpSendMessageTo))
          .Arg(sound_script_test::kArgDataConst, 0)
          .Word(loop);
    }
    entry.Op(kTestCodeEnd);
    image.Entry("loop", entry, c.stack_size);
    ScriptCode start;
    start.Op(TestCode(script::kScriptOpSendMessageTo))
        .Arg(sound_script_test::kArgDataConst, 0)
        .Word(loop);
    start.Op(kTestCodeEnd);
    image.Block(ScriptImage::kStart, start, c.stack_size);
    image.DataSize(8);
    const uint32_t planted = PlantScript(image);
    const uint32_t instance = NewInstance(planted);
    script::StartScriptInstance(script::InstancePtr(instance), kContext);
    const uint32_t runs = ReadU32(DataArea(instance) + 4);
    EXPECT_GT(runs, 0u);
    EXPECT_LE(runs, c.most_runs);
    DeleteInstance(instance);
    DeleteScript(planted);
    EXPECT_EQ(ArenaLiveCount(), 0u);
    EXPECT_EQ(LeakedBlocks(), 0);
  }
}

}  // namespace
