// Run stacks from the scratch arena inside real runs: a run or a nested block whose stack does not
// fit in what is left of the 5,000 bytes is not run, and every stack taken comes back.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instance/script_instance_api.h"

namespace {

namespace script = tavo::sound::script;
using tavo::test::kTestCodeEnd;
using tavo::test::TestCode;

using SoundScriptScratchArenaRunsTest = tavo::test::SoundScriptRunTest;

// Data word 1 counts the start block's runs, word 2 the nested block's.
TEST_F(SoundScriptScratchArenaRunsTest, StacksThatDoNotFitAreNotRun) {
  const struct {
    uint32_t start_stack;
    uint32_t nested_stack;
    uint32_t start_runs;
    uint32_t nested_runs;
  } cases[] = {
      {5000, 0, 1, 1},  // 0 bytes left: a nested block without a stack still runs
      {5001, 0, 0, 0},  // the start block itself does not fit
      {4000, 1000, 1, 1},    {4000, 1001, 1, 0},      // the caller goes on after the refused call
      {0xFFFFFFFF, 0, 0, 0}, {16, 0xFFFFFFF8, 1, 0},  // a size that would wrap the bump position
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start_stack << " then " << c.nested_stack);
    ScriptImage image;
    ScriptCode nested;
    nested.Op(TestCode(script::kScriptOpAddAssignInt)).Data(8).Int(1);
    nested.Op(TestCode(script::kScriptOpReturn));
    const uint32_t index = image.TableBlock(nested, c.nested_stack);
    ScriptCode start;
    start.Op(TestCode(script::kScriptOpAddAssignInt)).Data(4).Int(1);
    start.Op(TestCode(script::kScriptOpCallBlock)).Word(index);
    start.Op(kTestCodeEnd);
    image.Block(ScriptImage::kStart, start, c.start_stack);
    image.DataSize(12);
    const uint32_t planted = PlantScript(image);
    const uint32_t instance = NewInstance(planted);
    script::StartScriptInstance(script::InstancePtr(instance), kContext);
    EXPECT_EQ(ReadU32(DataArea(instance) + 4), c.start_runs);
    EXPECT_EQ(ReadU32(DataArea(instance) + 8), c.nested_runs);
    EXPECT_EQ(ArenaLiveCount(), 0u);
    DeleteInstance(instance);
    DeleteScript(planted);
    EXPECT_EQ(LeakedBlocks(), 0);
  }
}

}  // namespace
