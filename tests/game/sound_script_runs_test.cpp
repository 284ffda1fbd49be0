// Script runs: the instruction loop, cursor preparation and the run entry points, with hostile
// code (no handler, a jump to itself, code and blocks outside the data block, stacks that do not
// fit the arena).
#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/script/instance/entry_table_api.h"
#include "sound/script/runs/script_runs_api.h"

namespace {

using namespace tavo::sound::script;
using tavo::test::kTestCodeEnd;
using tavo::test::SoundScriptRunTest;
using vdk::GuestPtr;

class SoundScriptRunsTest : public SoundScriptRunTest {
 protected:
  // Runs the bytes as the start block of a fresh instance (data area of 16 bytes); returns the
  // start block's result.
  bool RunStart(const ScriptCode& code, uint32_t stack = 0) {
    ScriptImage image;
    image.Text("data block");
    image.Block(ScriptImage::kStart, code, stack);
    image.DataSize(16);
    script_ = PlantScript(image);
    instance_ = NewInstance(script_);
    return StartScriptInstance(InstancePtr(instance_), kContext);
  }
  void TearDown() override {
    if (instance_ != 0) DeleteInstance(instance_);
    if (script_ != 0) DeleteScript(script_);
    EXPECT_EQ(ArenaLiveCount(), 0u);
    EXPECT_EQ(LeakedBlocks(), 0);
    SoundScriptRunTest::TearDown();
  }
  uint32_t script_ = 0;
  uint32_t instance_ = 0;
};

TEST_F(SoundScriptRunsTest, LoopAlignsAfterEachHandlerAndReadsOnlyTheLowHalf) {
  std::vector<uint32_t> seen;
  // Code 0x10 steps over 5 bytes (its word and one byte), code 0x11 over 4.
  const uint16_t odd = AddHandler(0, [&seen](CursorPtr c) {
    seen.push_back(c->read_position);
    c->read_position = c->read_position + 5;
  });
  const uint16_t plain = AddHandler(1, [&seen](CursorPtr c) {
    seen.push_back(c->read_position);
    c->read_position = c->read_position + 4;
  });
  ScriptCode code;
  code.Op(odd).Word(0).Op(plain, 0x0101).Op(odd).Word(0);
  EXPECT_TRUE(RunStart(code));
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 8, 12}));
}

TEST_F(SoundScriptRunsTest, EmptyBlockRunsNothingAndStartStoresTheInstance) {
  int count = 0;
  AddCountingHandler(0, count);
  EXPECT_TRUE(RunStart(ScriptCode()));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ReadU32(DataArea(instance_)), instance_);
  PlantU32(DataArea(instance_), 0);
  EXPECT_TRUE(
      RunScriptStartBlock(instance_, kContext, InstanceScriptHeader(InstancePtr(instance_))));
  EXPECT_EQ(ReadU32(DataArea(instance_)), instance_);
  // The stop block clears it although the script has none.
  EXPECT_TRUE(
      RunScriptStopBlock(instance_, kContext, InstanceScriptHeader(InstancePtr(instance_))));
  EXPECT_EQ(ReadU32(DataArea(instance_)), 0u);
  EXPECT_EQ(InstancePtr(instance_)->active, 0);
}

TEST_F(SoundScriptRunsTest, CursorOfARunSeesTheContextAndTheAreas) {
  uint32_t first = 0, second = 0, source = 0, pool = 0, area = 0, lookup = 0;
  const uint16_t look = AddHandler(0, [&](CursorPtr c) {
    first = c->first_scope;
    second = c->second_scope;
    source = c->source_record;
    pool = c->string_pool_size;
    area = c->data_area_size;
    lookup = c->handler_lookup;
    c->read_position = c->read_position + 4;
  });
  ScriptImage image;
  image.Text("pool text");
  image.Block(ScriptImage::kStart, ScriptCode().Op(look));
  image.DataSize(16);
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  EXPECT_TRUE(StartScriptInstance(InstancePtr(instance_), kContext));
  EXPECT_EQ(first, kFirstScope);
  EXPECT_EQ(second, kSecondScope);
  EXPECT_EQ(source, kContext);
  EXPECT_EQ(pool, 10u);
  EXPECT_EQ(area, 16u);
  EXPECT_EQ(lookup, instance_ + 52);
}

TEST_F(SoundScriptRunsTest, CodeWithoutHandlerEndsTheRun) {
  int count = 0;
  const uint16_t counted = AddCountingHandler(0, count);
  ScriptCode code;
  code.Op(counted).Op(0x0FFF).Op(counted);  // 0x0FFF: no handler in the table
  EXPECT_TRUE(RunStart(code));
  EXPECT_EQ(count, 1);
}

TEST_F(SoundScriptRunsTest, JumpToItselfEndsAtTheBudget) {
  int count = 0;
  const uint16_t stay = AddHandler(0, [&count](CursorPtr) { ++count; });  // never moves
  EXPECT_TRUE(RunStart(ScriptCode().Op(stay)));
  EXPECT_EQ(count, static_cast<int>(kScriptInstructionBudget));
}

// A handler that leaves the read position in the last three values below 2^32 (a hostile
// length stepped over): raising it to a multiple of 4 would wrap to 0 and run the block again;
// the run ends instead.
TEST_F(SoundScriptRunsTest, AReadPositionThatWouldWrapEndsTheRun) {
  uint32_t n = 0;
  for (const uint32_t position : {0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    int count = 0;
    const uint16_t far = AddHandler(n++, [&count, position](CursorPtr c) {
      ++count;
      c->read_position = position;
    });
    EXPECT_TRUE(RunStart(ScriptCode().Op(far).Op(far)));
    EXPECT_EQ(count, 1) << std::hex << position;
    DeleteInstance(instance_);
    DeleteScript(script_);
    instance_ = script_ = 0;
  }
}

TEST_F(SoundScriptRunsTest, ALastWordThatDoesNotFitIsNotRead) {
  int count = 0;
  const uint16_t counted = AddCountingHandler(0, count);
  ScriptImage image;
  image.Block(ScriptImage::kStart, ScriptCode().Op(counted).Op(counted));
  image.DataSize(4);
  script_ = PlantScript(image);
  // Cut the start block to 6 bytes: the second word is only half inside.
  PlantU32(script_ + 20 + 32 + 8 * 2 + 4, 6);
  instance_ = NewInstance(script_);
  EXPECT_TRUE(StartScriptInstance(InstancePtr(instance_), 0));
  EXPECT_EQ(count, 1);
}

TEST_F(SoundScriptRunsTest, StackThatDoesNotFitTheArenaRefusesTheStart) {
  int count = 0;
  const uint16_t counted = AddCountingHandler(0, count);
  EXPECT_FALSE(RunStart(ScriptCode().Op(counted), 6000));
  EXPECT_EQ(count, 0);
  // The start block's failure leaves the flag as StartScriptInstance set it.
  EXPECT_EQ(InstancePtr(instance_)->active, 1);
}

TEST_F(SoundScriptRunsTest, StackOfTheRunComesFromTheArenaAndGoesBack) {
  uint32_t base = 0, size = 0, live = 0;
  const uint16_t look = AddHandler(0, [&](CursorPtr c) {
    base = c->stack_base;
    size = c->stack_size;
    live = GetScratchArena()->live_count;
    c->read_position = c->read_position + 4;
  });
  EXPECT_TRUE(RunStart(ScriptCode().Op(look), 64));
  EXPECT_EQ(base, static_cast<uint32_t>(GetScratchArena()->start));
  EXPECT_EQ(size, 64u);
  EXPECT_EQ(live, 1u);
  EXPECT_EQ(ArenaLiveCount(), 0u);
}

// Preparation of the header's blocks, directly on a bound cursor.
TEST_F(SoundScriptRunsTest, SectionPreparations) {
  ScriptImage image;
  image.Block(ScriptImage::kRun, ScriptCode().Op(kTestCodeEnd), 8);
  image.DataSize(8);
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  const GuestPtr<SoundScriptHeader> header = InstanceScriptHeader(InstancePtr(instance_));
  vdk::guest::StackLocal<SoundScriptCursor> local;
  const CursorPtr cursor(local.address());
  SoundScriptCursorConstruct(cursor, instance_, instance_ + 52);
  ASSERT_EQ(BindScriptCursor(cursor, header, SoundScriptGetData(SoundScriptPtr(script_)),
                             GetInstanceRecord(InstancePtr(instance_)), 0),
            1u);
  // Absent start block, size 0: an empty run; size 8: refused.
  EXPECT_EQ(PrepareSection2Run(cursor, header), 1u);
  EXPECT_EQ(cursor->end_position, 0u);
  header->sections[kSectionStartCode].size = 8;
  EXPECT_EQ(PrepareSection2Run(cursor, header), 0u);
  header->sections[kSectionStartCode].size = 0;
  // The run block: code, end and an arena stack of 8 bytes.
  EXPECT_EQ(PrepareSection3Run(cursor, header), 1u);
  EXPECT_EQ(cursor->end_position, 4u);
  EXPECT_EQ(cursor->stack_size, 8u);
  EXPECT_EQ(ArenaLiveCount(), 1u);
  // Preparing again gives the first stack back first.
  EXPECT_EQ(PrepareSection3Run(cursor, header), 1u);
  EXPECT_EQ(ArenaLiveCount(), 1u);
  // Code outside the data block is refused and takes no stack.
  header->sections[kSectionRunCode].offset = 0x10000;
  EXPECT_EQ(PrepareSection3Run(cursor, header), 0u);
  EXPECT_EQ(ArenaLiveCount(), 0u);
  // Releasing twice gives the block back once (the stale stack block word is not returned).
  header->sections[kSectionRunCode].offset = 0;
  EXPECT_EQ(PrepareSection3Run(cursor, header), 1u);
  ReleaseScriptCursorStack(cursor);
  ReleaseScriptCursorStack(cursor);
  EXPECT_EQ(ArenaLiveCount(), 0u);
  EXPECT_NE(cursor->stack_block, 0u);
  // An unbound cursor: the entry, stop and extra preparations refuse.
  vdk::guest::StackLocal<ScriptEntry> entry;
  EXPECT_EQ(PrepareEntryRun(cursor, GuestPtr<ScriptEntry>(entry.address())), 0u);
  EXPECT_EQ(PrepareSection7Run(cursor, header), 1u);  // absent with size 0 first
  header->sections[kSectionExtraCode].offset = 0;
  header->sections[kSectionExtraCode].size = 4;
  EXPECT_EQ(PrepareSection7Run(cursor, header), 0u);
  header->sections[kSectionExtraCode].offset = kSectionAbsent;
  header->sections[kSectionExtraCode].size = 0;
  EXPECT_EQ(ArenaLiveCount(), 0u);
}

TEST_F(SoundScriptRunsTest, NestedBlockPreparation) {
  ScriptImage image;
  image.Entry("main", ScriptCode().Op(kTestCodeEnd), 32);
  image.TableBlock(ScriptCode().Op(kTestCodeEnd).Op(kTestCodeEnd), 0);
  image.TableBlock(ScriptCode(), 16);
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  const GuestPtr<SoundScriptHeader> header = InstanceScriptHeader(InstancePtr(instance_));
  vdk::guest::StackLocal<SoundScriptCursor> parent_local, child_local;
  const CursorPtr parent(parent_local.address()), child(child_local.address());
  SoundScriptCursorConstruct(parent, instance_, instance_ + 52);
  ASSERT_EQ(BindScriptCursor(parent, header, SoundScriptGetData(SoundScriptPtr(script_)),
                             GetInstanceRecord(InstancePtr(instance_)), 0),
            1u);
  EXPECT_EQ(parent->block_count, 2u);
  const uint32_t entry = GetInstanceRecord(InstancePtr(instance_))->entries.entries;
  ASSERT_EQ(PrepareEntryRun(parent, GuestPtr<ScriptEntry>(entry)), 1u);
  parent->stack_top = 12;
  parent->argument_base = 4;
  // Block 0: stack size 0 still takes a (zero-length) arena block.
  ASSERT_EQ(PrepareBlockRun(child, parent, 0), 1u);
  EXPECT_EQ(ArenaLiveCount(), 2u);
  EXPECT_EQ(child->end_position, 8u);
  EXPECT_EQ(child->locals_area, parent->stack_base + 4);
  EXPECT_EQ(child->locals_size, 8u);
  EXPECT_EQ(child->locals_from_script, 1u);
  EXPECT_EQ(child->parent, parent.address());
  EXPECT_EQ(child->data_area, parent->data_area);
  EXPECT_EQ(child->code_base_size, parent->code_base_size);
  ReleaseScriptCursorStack(child);
  // Argument base at the stack size: no locals.
  parent->argument_base = 32;
  ASSERT_EQ(PrepareBlockRun(child, parent, 1), 1u);
  EXPECT_EQ(child->locals_area, 0u);
  ReleaseScriptCursorStack(child);
  // An index past the block table is refused.
  EXPECT_EQ(PrepareBlockRun(child, parent, 2), 0u);
  EXPECT_EQ(PrepareBlockRun(child, parent, 0x40000000), 0u);
  // The heap form gives its stack to the heap, not to the arena.
  ASSERT_EQ(PrepareBlockRunHeap(child, parent, 1), 1u);
  EXPECT_EQ(ArenaLiveCount(), 1u);
  ReleaseScriptCursorStack(child);
  EXPECT_EQ(ArenaLiveCount(), 1u);
  ReleaseScriptCursorStack(parent);
}

TEST_F(SoundScriptRunsTest, EntryRunReportsItsTagAndLocals) {
  int count = 0;
  const uint16_t counted = AddCountingHandler(0, count);
  ScriptImage image;
  image.Entry("named", ScriptCode().Op(counted).Op(kTestCodeEnd).Op(counted));
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  const uint32_t entry = GetInstanceRecord(InstancePtr(instance_))->entries.entries;
  RunScriptEntry(instance_, GuestPtr<ScriptEntry>(entry), kBlocks, 0x1234);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].tag, 0x1234u);
  EXPECT_EQ(runs_[0].host, instance_);
  EXPECT_EQ(runs_[0].locals, kBlocks);
  // An entry of another instance is ignored.
  PlantU32(entry + 4, 0x82700000);
  RunScriptEntry(instance_, GuestPtr<ScriptEntry>(entry), kBlocks, 0);
  EXPECT_EQ(count, 1);
  PlantU32(entry + 4, instance_);
}

TEST_F(SoundScriptRunsTest, EntryCodeOutsideTheDataBlockIsNotRun) {
  int count = 0;
  const uint16_t counted = AddCountingHandler(0, count);
  ScriptImage image;
  image.Entry("far", ScriptCode().Op(counted));
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  const uint32_t entry = GetInstanceRecord(InstancePtr(instance_))->entries.entries;
  const uint32_t record = ReadU32(entry + 8);
  PlantU32(record + 4, 0xFFFFFFF0);  // code size wrapping past the block
  RunScriptEntry(instance_, GuestPtr<ScriptEntry>(entry), 0, 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(runs_.empty());
}

TEST_F(SoundScriptRunsTest, AlignWordUp4) {
  for (const auto& [in, out] :
       {std::pair{0u, 0u}, {1u, 4u}, {4u, 4u}, {5u, 8u}, {0xFFFFFFFDu, 0u}}) {
    PlantU32(kBlocks, in);
    AlignWordUp4(kBlocks);
    EXPECT_EQ(ReadU32(kBlocks), out) << in;
  }
}

}  // namespace

namespace {

// The reset keeps the stack block word; a later preparation must not give that stale block back
// while another run's stack is out (the arena would start over under it).
TEST_F(SoundScriptRunsTest, AStaleStackBlockIsNotGivenBackAgain) {
  ScriptImage image;
  image.Block(ScriptImage::kRun, ScriptCode().Op(kTestCodeEnd), 16);
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  const GuestPtr<SoundScriptHeader> header = InstanceScriptHeader(InstancePtr(instance_));
  vdk::guest::StackLocal<SoundScriptCursor> first_local, second_local;
  const CursorPtr first(first_local.address()), second(second_local.address());
  for (const CursorPtr cursor : {first, second}) {
    SoundScriptCursorConstruct(cursor, instance_, instance_ + 52);
    ASSERT_EQ(BindScriptCursor(cursor, header, SoundScriptGetData(SoundScriptPtr(script_)),
                               GetInstanceRecord(InstancePtr(instance_)), 0),
              1u);
  }
  ASSERT_EQ(PrepareSection3Run(first, header), 1u);
  ASSERT_EQ(PrepareSection3Run(second, header), 1u);
  ReleaseScriptCursorStack(second);
  EXPECT_EQ(ArenaLiveCount(), 1u);
  // Bound again and prepared with no stack (the start block is absent): the first stack stays.
  ASSERT_EQ(BindScriptCursor(second, header, SoundScriptGetData(SoundScriptPtr(script_)),
                             GetInstanceRecord(InstancePtr(instance_)), 0),
            1u);
  EXPECT_EQ(PrepareSection2Run(second, header), 1u);
  EXPECT_EQ(ArenaLiveCount(), 1u);
  ReleaseScriptCursorStack(first);
  ReleaseScriptCursorStack(second);
}

// A data area of fewer than 4 bytes has no room for the running instance's word.
TEST_F(SoundScriptRunsTest, ADataAreaTooSmallForTheInstanceWordIsNotWritten) {
  ScriptImage image;
  image.Text("x");
  image.Block(ScriptImage::kStart, ScriptCode().Op(kTestCodeEnd));
  image.DataSize(2);
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  EXPECT_TRUE(StartScriptInstance(InstancePtr(instance_), 0));
  EXPECT_EQ(ReadU16(DataArea(instance_)), 0u);
  // (The checking heap reports a write past the 2-byte block at tear-down otherwise.)
}

}  // namespace

namespace {

TEST_F(SoundScriptRunsTest, BlockRunsWithoutTheirBlocksOrWithoutData) {
  ScriptImage image;
  image.Text("x");
  image.DataSize(8);
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  const auto header = InstanceScriptHeader(InstancePtr(instance_));
  // No run block: still true. No start block: the start succeeds with an empty run. No extra
  // block: true (absent, size 0). No stop block: the stop clears the active flag.
  EXPECT_TRUE(RunScriptRunBlock(instance_, kContext, header));
  EXPECT_TRUE(RunScriptStartBlock(instance_, kContext, header));
  EXPECT_TRUE(RunScriptExtraBlock(instance_, kContext, header));
  EXPECT_TRUE(RunScriptStopBlock(instance_, kContext, header));
  EXPECT_EQ(InstancePtr(instance_)->active, 0);
  // Without a loaded data block nothing binds: every block run reports false (the run block
  // too), and the flags stay.
  PlantU8(script_ + 276, 0);
  InstancePtr(instance_)->active = 1;
  EXPECT_FALSE(RunScriptRunBlock(instance_, kContext, header));
  EXPECT_FALSE(RunScriptStartBlock(instance_, kContext, header));
  EXPECT_FALSE(RunScriptStopBlock(instance_, kContext, header));
  EXPECT_FALSE(kRunScriptExtraBlockSlot(instance_, kContext, header));
  EXPECT_EQ(InstancePtr(instance_)->active, 1);
  PlantU8(script_ + 276, 1);
}

TEST_F(SoundScriptRunsTest, TheEntryTellsItsHost) {
  ScriptImage image;
  image.Entry("e", ScriptCode().Op(kTestCodeEnd));
  script_ = PlantScript(image);
  instance_ = NewInstance(script_);
  const uint32_t entry = GetInstanceRecord(InstancePtr(instance_))->entries.entries;
  PlantU32(kBlocks, 0);
  kScriptEntryGetHost(kBlocks, entry);
  EXPECT_EQ(ReadU32(kBlocks), instance_);
}

}  // namespace
