// Hostile scripts against the steering instructions inside real runs: a script entry that runs
// itself by name through its own instance, directly or through nested block calls, must end and
// give every stack block back.
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/script/runs/block_calls_api.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instructions/message_ops_api.h"
#include "sound/script/instance/script_instance_api.h"
#include "sound/script/runs/script_runs_api.h"

namespace {

namespace script = tavo::sound::script;
using tavo::test::kTestCodeEnd;
using tavo::test::TestCode;

// The entry and block counts a chain leaves in data words 1 and 2 (word 0 holds the instance).
struct ChainCounts {
  uint32_t entries;
  uint32_t blocks;
};

class ScriptFlowOpsHostileTest : public tavo::test::SoundScriptRunTest {
 protected:
  // Plants the image with a start block that asks its own instance to run `again` once (message
  // 1001), starts an instance and answers the counts once the chain ended; the chain must leave
  // no block call open and give every stack block and every sound block back.
  ChainCounts RunChain(ScriptImage& image, uint32_t again) {
    ScriptCode start;
    start.Op(TestCode(script::kScriptOpSendSelfMessage)).Word(again);
    start.Op(kTestCodeEnd);
    image.Block(ScriptImage::kStart, start);
    image.DataSize(12);
    const uint32_t s = PlantScript(image);
    const uint32_t instance = NewInstance(s);
    script::StartScriptInstance(script::InstancePtr(instance), kContext);
    const ChainCounts counts{ReadU32(DataArea(instance) + 4), ReadU32(DataArea(instance) + 8)};
    EXPECT_EQ(script::NestedBlockCallDepth(), 0u);
    EXPECT_EQ(ArenaLiveCount(), 0u);
    DeleteInstance(instance);
    DeleteScript(s);
    EXPECT_EQ(LeakedBlocks(), 0);
    return counts;
  }
};

// The entry "again" counts itself, then asks its own instance to run "again".
TEST_F(ScriptFlowOpsHostileTest, AnEntryThatRunsItselfByNameEnds) {
  for (const uint32_t stack_size : {0u, 16u}) {
    SCOPED_TRACE(stack_size);
    ScriptImage image;
    const uint32_t again = image.Text("again");
    ScriptCode entry;
    entry.Op(TestCode(script::kScriptOpAddAssignInt)).Data(4).Int(1);
    entry.Op(TestCode(script::kScriptOpSendSelfMessage)).Word(again);
    entry.Op(kTestCodeEnd);
    image.Entry("again", entry, stack_size);
    // The start block's run is the first of the runs the thread may nest and sends the first
    // message; whichever of the run and message bounds is lower ends the chain.
    EXPECT_EQ(RunChain(image, again).entries,
              std::min(script::kMaxScriptMessageDepth, script::kMaxNestedRuns - 1));
  }
}

// The same recursion through a nested block: the entry calls block 0, which runs the entry by
// name. Every entry run starts at call depth 0: the block calls are bounded on the thread.
TEST_F(ScriptFlowOpsHostileTest, RecursionThroughBlocksAndMessagesEnds) {
  ScriptImage image;
  const uint32_t again = image.Text("again");
  ScriptCode block;
  block.Op(TestCode(script::kScriptOpAddAssignInt)).Data(8).Int(1);
  block.Op(TestCode(script::kScriptOpSendSelfMessage)).Word(again);
  const uint32_t index = image.TableBlock(block, 8);
  ScriptCode entry;
  entry.Op(TestCode(script::kScriptOpAddAssignInt)).Data(4).Int(1);
  entry.Op(TestCode(script::kScriptOpCallBlock)).Word(index);
  image.Entry("again", entry, 8);
  const ChainCounts counts = RunChain(image, again);
  // One block call per entry run: the thread's run bound (the start block's run counted) or the
  // block call bound, whichever is lower, ends the chain.
  EXPECT_EQ(counts.blocks, std::min(script::kMaxNestedBlockDepth, script::kMaxNestedRuns - 1));
  EXPECT_EQ(counts.entries, counts.blocks);
}

// A block that calls itself as deep as calls may nest and then runs the entry by name, whose
// run calls the block again: the calls of every message's run count against the one bound on
// the thread, so the guest stack holds.
TEST_F(ScriptFlowOpsHostileTest, DeepCallsInEveryMessageRunStayBounded) {
  ScriptImage image;
  const uint32_t again = image.Text("again");
  ScriptCode block;
  block.Op(TestCode(script::kScriptOpAddAssignInt)).Data(8).Int(1);
  block.Op(TestCode(script::kScriptOpCallBlock)).Word(0);
  block.Op(TestCode(script::kScriptOpSendSelfMessage)).Word(again);
  image.TableBlock(block, 4);
  ScriptCode entry;
  entry.Op(TestCode(script::kScriptOpAddAssignInt)).Data(4).Int(1);
  entry.Op(TestCode(script::kScriptOpCallBlock)).Word(0);
  image.Entry("again", entry, 4);
  const uint32_t entries = RunChain(image, again).entries;
  EXPECT_GT(entries, 1u);
  EXPECT_LE(entries, script::kMaxScriptMessagesPerChain);
}

}  // namespace
