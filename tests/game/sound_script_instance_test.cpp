// Script instances: construction and set-up, destruction, the handler lookup, the entry table,
// locked entry runs, and the message operation (events, start and stop, the running query in
// every lifetime mode with child objects, named runs, holds and timers).
#include <algorithm>

#include <gtest/gtest.h>

#include "game/sound_script_run_fixture.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/playback/output/output_services_api.h"
#include "sound/script/instance/entry_table_api.h"
#include "sound/script/instance/instance_timers_api.h"
#include "sound/script/compiled_script/script_header_api.h"
#include "sound/script/runs/script_runs_api.h"

namespace {

using namespace tavo::sound::script;
using tavo::test::kTestCodeEnd;
using tavo::test::SoundScriptRunTest;
using vdk::GuestPtr;
namespace fw = tavo::sound::framework;

// Literal offsets of the instance.
constexpr uint32_t kActive = 56;
constexpr uint32_t kDone = 64;
constexpr uint32_t kContextField = 68;
constexpr uint32_t kLookupWord = 52;
constexpr uint32_t kEntriesArray = 32 + 8 + 4;
// The code sizes of the blocks in the cases' scripts (entry k has 4 (k + 1) bytes).
constexpr uint32_t kStartRun = 40, kRunRun = 44, kStopRun = 48;

class SoundScriptInstanceTest : public SoundScriptRunTest {
 protected:
  static constexpr uint32_t kAnswer = kBlocks + 0x100;  // a ValueRef (12 bytes)
  static constexpr uint32_t kRecordBlock = kBlocks + 0x200;
  static constexpr uint32_t kChildren = kBlocks + 0x400;  // child objects, 16 bytes apart
  static constexpr uint32_t kChildTable = kBlocks + 0x500;
  static constexpr uint32_t kContextTable = kBlocks + 0x600;
  static constexpr uint32_t kListener = kBlocks + 0x700;
  static constexpr uint32_t kListenerTable = kBlocks + 0x720;

  void SetUp() override {
    SoundScriptRunTest::SetUp();
    // Every entry's code: note the run, then end.
    note_ = AddHandler(0, [this](CursorPtr c) {
      noted_.push_back(
          {c->end_position, c->locals_area, c->locals_from_script, c->first_scope, c->locals_size});
      c->read_position = c->read_position + 4;
    });
    fw::kInitLocalValueRef(fw::ValueRefPtr(kAnswer));
    // The context's holds (slots 5 and 6) and a listener (slot 0 end, slot 2 fired).
    PlantU32(kContext, kContextTable);
    PlantU32(kContextTable + 20, kDoubleCode + 0x60);
    PlantU32(kContextTable + 24, kDoubleCode + 0x64);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDoubleCode + 0x60, [this](uint32_t, uint32_t h) {
      holds_.push_back(static_cast<int64_t>(h));
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDoubleCode + 0x64, [this](uint32_t, uint32_t h) {
      holds_.push_back(-static_cast<int64_t>(h));
      return 0u;
    });
    PlantTimerListener(
        kListener, kListenerTable, kDoubleCode + 0x68, [this] { ++ended_; },
        [](uint32_t, uint32_t) {});
    RegisterDouble(tavo::sound::playback::kSoundGetTickCount, []() { return 5000u; });
  }
  void TearDown() override {
    if (instance_ != 0) DeleteInstance(instance_);
    if (script_ != 0) DeleteScript(script_);
    EXPECT_EQ(ArenaLiveCount(), 0u);
    EXPECT_EQ(LeakedBlocks(), 0);
    SoundScriptRunTest::TearDown();
  }

  // An instance of a script whose entries are named by the events given, each noting its run
  // (its code size tells them apart: 4 bytes for the first entry, 8 for the second ...).
  void Make(const std::vector<std::string>& entries, uint32_t flags = 0,
            const std::vector<uint16_t>& children = {}, uint32_t data_size = 32) {
    ScriptImage image;
    image.Text("data");
    for (size_t i = 0; i < entries.size(); ++i) {
      ScriptCode code;
      for (size_t k = 0; k <= i; ++k)
        code.Op(note_);
      image.Entry(entries[i], code);
    }
    image.Block(ScriptImage::kStart, Notes(kStartRun / 4));
    image.Block(ScriptImage::kRun, Notes(kRunRun / 4));
    image.Block(ScriptImage::kStop, Notes(kStopRun / 4));
    image.DataSize(data_size);
    script_ = PlantScript(image, flags, children);
    instance_ = NewInstance(script_);
  }
  ScriptCode Notes(uint32_t count) {
    ScriptCode code;
    for (uint32_t k = 0; k < count; ++k)
      code.Op(note_);
    return code;
  }
  std::string Name(uint32_t event) { return ReadString(ScriptEventNameAddress(event)); }
  bool Answer() { return fw::kGetValueRefBool(fw::ValueRefPtr(kAnswer)) != 0; }
  void SetAnswer(uint32_t value) { fw::kSetValueRefBool(fw::ValueRefPtr(kAnswer), value); }
  // One note per run (the blocks note once per instruction).
  std::vector<uint32_t> DistinctRuns() {
    std::vector<uint32_t> out;
    uint32_t left = 0;
    for (const auto& n : noted_) {
      if (left == 0) {
        out.push_back(n.end);
        left = n.end / 4;
      }
      --left;
    }
    return out;
  }

  struct Note {
    uint32_t end;
    uint32_t locals;
    uint32_t locals_from_script;
    uint32_t first_scope;
    uint32_t locals_size;
  };
  uint16_t note_ = 0;
  std::vector<Note> noted_;
  std::vector<int64_t> holds_;
  int ended_ = 0;
  uint32_t script_ = 0;
  uint32_t instance_ = 0;
};

TEST_F(SoundScriptInstanceTest, ConstructionSetsUpAnActiveInstance) {
  Make({"a", "b", "c"}, 0, {}, 64);
  EXPECT_EQ(ReadU8(instance_ + kActive), 1);
  EXPECT_EQ(ReadU8(instance_ + kDone), 0);
  EXPECT_EQ(ReadU32(instance_ + kLookupWord), kDefaultHandlerLookup.kAddress);
  EXPECT_EQ(registered_, (std::vector<uint32_t>{instance_}));
  const uint32_t area = DataArea(instance_);
  ASSERT_NE(area, 0u);
  for (uint32_t i = 0; i < 64; ++i)
    EXPECT_EQ(ReadU8(area + i), 0) << i;
  // Three entries: entry 2's record and name lie where its record says.
  const uint32_t data = SoundScriptGetData(SoundScriptPtr(script_));
  const uint32_t header = script_ + 20;
  const uint32_t records = data + ReadU32(header + 32 + 8 * 4);
  const uint32_t entries = ReadU32(instance_ + kEntriesArray);
  EXPECT_EQ(ReadU32(entries + 32 + 8), records + 32);
  EXPECT_EQ(ReadU32(entries + 32 + 12), data + ReadU32(header + 32) + ReadU32(records + 32 + 12));
  EXPECT_EQ(ReadU32(entries + 32 + 4), instance_);
  EXPECT_EQ(ReadString(ReadU32(entries + 32 + 12)), "c");
  // The table's lookup: case-sensitive, through its method table.
  PlantString(kBlocks, "b");
  PlantString(kBlocks + 16, "B");
  const uint32_t table = instance_ + 40;
  EXPECT_EQ(kFindScriptEntryByNameSlot(table, kBlocks), entries + 16);
  EXPECT_EQ(kFindScriptEntryByNameSlot(table, kBlocks + 16), 0u);
}

TEST_F(SoundScriptInstanceTest, NoDataAreaIsNoFailure) {
  Make({"a"}, 0, {}, 0);
  EXPECT_EQ(DataArea(instance_), 0u);
  EXPECT_EQ(ReadU8(instance_ + kActive), 1);
}

TEST_F(SoundScriptInstanceTest, BlockTablePointerFollowsTheEntryRecords) {
  const uint32_t header = kBlocks + 0x800;
  const uint32_t record = kBlocks + 0xA00;
  ASSERT_TRUE(SoundScriptHeaderConstruct(GuestPtr<SoundScriptHeader>(header)));
  PlantU32(header + 20, 3);      // word 5
  PlantU32(header + 24, 1);      // word 6
  PlantU32(header + 64, 0x100);  // word 16
  ScriptEntryTableConstruct(GuestPtr<ScriptEntryTable>(record + 8));
  constexpr uint32_t kData = 0x82700000;
  // (The header is not a script's, so no entries are built: the records do not fit anywhere.)
  EXPECT_EQ(InitScriptInstance(GuestPtr<ScriptInstanceRecord>(record),
                               GuestPtr<SoundScriptHeader>(header), kData, 0),
            1u);
  EXPECT_EQ(ReadU32(record + 4), kData + 0x130);
  PlantU32(header + 24, 0);
  InitScriptInstance(GuestPtr<ScriptInstanceRecord>(record), GuestPtr<SoundScriptHeader>(header),
                     kData, 0);
  EXPECT_EQ(ReadU32(record + 4), 0u);
  SoundScriptHeaderDestruct(GuestPtr<SoundScriptHeader>(header));
}

TEST_F(SoundScriptInstanceTest, DataAreaThatCannotBeAllocatedLeavesTheInstanceInactive) {
  ScriptImage image;
  image.Entry("a", ScriptCode().Op(note_));
  image.Block(ScriptImage::kStop, ScriptCode().Op(note_));
  image.DataSize(64);
  script_ = PlantScript(image);
  RefuseAllocationsAfter(2);  // the instance and its timer map; not the data area
  instance_ = NewInstance(script_);
  RefuseAllocationsAfter(-1);
  ASSERT_NE(instance_, 0u);
  EXPECT_EQ(ReadU8(instance_ + kActive), 0);
  EXPECT_TRUE(registered_.empty());
  EXPECT_EQ(ReadU32(instance_ + kEntriesArray), 0u);
  DeleteInstance(instance_);  // runs no script code
  instance_ = 0;
  EXPECT_TRUE(noted_.empty());
}

TEST_F(SoundScriptInstanceTest, InstanceBlockThatCannotBeAllocatedGivesNoInstance) {
  ScriptImage image;
  image.Text("x");
  script_ = PlantScript(image);
  RefuseAllocationsAfter(0);
  EXPECT_EQ(NewInstance(script_), 0u);
  RefuseAllocationsAfter(-1);
}

TEST_F(SoundScriptInstanceTest, DestroyingANeverStartedInstanceRunsItsStopBlockWithoutScopes) {
  Make({"a"});
  DeleteInstance(instance_);
  instance_ = 0;
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{kStopRun}));
  EXPECT_EQ(noted_[0].first_scope, 0u);
}

TEST_F(SoundScriptInstanceTest, SelectHandlerLookupLooksAtTheLowByte) {
  Make({});
  kSelectHandlerLookupSlot(instance_, 1);
  EXPECT_EQ(ReadU32(instance_ + kLookupWord), kExtendedHandlerLookup.kAddress);
  kSelectHandlerLookupSlot(instance_, 256);
  EXPECT_EQ(ReadU32(instance_ + kLookupWord), kDefaultHandlerLookup.kAddress);
}

TEST_F(SoundScriptInstanceTest, StartRunsStartThenRunBlockAndStopClearsTheFlag) {
  Make({});
  const int enters = lock_enters_;
  Send(instance_, kMessageStart, kContext);
  EXPECT_EQ(lock_enters_ - enters, 1);
  EXPECT_EQ(ReadU32(instance_ + kContextField), kContext);
  EXPECT_EQ(DistinctRuns(), (std::vector<uint32_t>{kStartRun, kRunRun}));
  EXPECT_EQ(noted_.back().first_scope, kFirstScope);
  EXPECT_EQ(ReadU32(DataArea(instance_)), instance_);
  Send(instance_, kMessageStop, 0);
  EXPECT_EQ(DistinctRuns().back(), kStopRun);
  EXPECT_EQ(ReadU8(instance_ + kActive), 0);
  EXPECT_EQ(ReadU32(DataArea(instance_)), 0u);
}

TEST_F(SoundScriptInstanceTest, EventsRunTheirEntriesWithTheMessageData) {
  Make({Name(0), Name(1), Name(6), Name(12), Name(2), Name(3)});
  for (uint32_t message : {1u, 6u, 12u, 2u, 3u, 0u})
    Send(instance_, message, kRecordBlock + message);
  EXPECT_EQ(DistinctRuns(), (std::vector<uint32_t>{8, 12, 16, 20, 24, 4}));
  const uint32_t expected_locals[] = {1, 6, 12, 2, 3, 0};
  uint32_t run = 0;
  for (size_t i = 0; i < noted_.size(); i += noted_[i].end / 4, ++run) {
    EXPECT_EQ(noted_[i].locals, kRecordBlock + expected_locals[run]);
    EXPECT_EQ(noted_[i].locals_from_script, 0u);
  }
  EXPECT_EQ(ReadU8(instance_ + kDone), 1);
  ASSERT_EQ(runs_.size(), 6u);
  EXPECT_EQ(runs_[0].tag, ScriptEventNameAddress(1));
  // Messages without an entry do nothing; message 0 still marks the instance done.
  noted_.clear();
  Send(instance_, 7, kRecordBlock);
  Send(instance_, 22, kRecordBlock);
  Send(instance_, 99, kRecordBlock);
  EXPECT_EQ(DistinctRuns(), (std::vector<uint32_t>{12, 16}));  // 22 falls back on 6 and 12
}

TEST_F(SoundScriptInstanceTest, Message22FallsBackOnTheWordsOfItsBlock) {
  Make({Name(6), Name(12)});
  Send(instance_, kMessageEvent22, kRecordBlock);
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{4, 8}));
  EXPECT_EQ(noted_[0].locals, kRecordBlock + 8);
  EXPECT_EQ(noted_[1].locals, kRecordBlock + 4);
  // Each run may touch its word and those after it in the three-word block, no further.
  EXPECT_EQ(noted_[0].locals_size, 4u);
  EXPECT_EQ(noted_[1].locals_size, 8u);
  // Without a block the runs get no argument area (not the words at addresses 8 and 4).
  noted_.clear();
  Send(instance_, kMessageEvent22, 0);
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{4, 8}));
  EXPECT_EQ(noted_[0].locals, 0u);
  EXPECT_EQ(noted_[1].locals, 0u);
}

// The bytes of the argument block a run may touch: a ValueRef for the running query, the
// engine's bound for other events, and a block on a run stack no further than the arena's end.
TEST_F(SoundScriptInstanceTest, ArgumentBlocksAreBoundedByWhatTheyHold) {
  Make({Name(4), Name(1)});
  Send(instance_, kMessageIsRunning, kAnswer);
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{4}));
  EXPECT_EQ(noted_[0].locals_size, 12u);
  noted_.clear();
  Send(instance_, 1, kRecordBlock);
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{8}));
  EXPECT_EQ(noted_[0].locals_size, 256u);
  noted_.clear();
  const GuestPtr<ScratchArena> arena = GetScratchArena();
  const uint32_t near_end = arena->start + arena->capacity - 16;
  Send(instance_, 1, near_end);
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{8}));
  EXPECT_EQ(noted_[0].locals, near_end);
  EXPECT_EQ(noted_[0].locals_size, 16u);
  EXPECT_EQ(noted_[0].locals_from_script, 1u);
}

TEST_F(SoundScriptInstanceTest, Message22WithItsOwnEntryRaisesNothingElse) {
  Make({Name(6), Name(12), Name(22)});
  Send(instance_, kMessageEvent22, kRecordBlock);
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{12}));
  EXPECT_EQ(noted_[0].locals, kRecordBlock);
  EXPECT_EQ(noted_[0].locals_size, 12u);
}

TEST_F(SoundScriptInstanceTest, HasEventAnswersWhetherTheEventHasAnEntry) {
  Make({Name(4)});
  PlantU32(kRecordBlock, kRecordBlock + 16);
  PlantU32(kRecordBlock + 4, kAnswer);
  for (const auto& [event, expected] : {std::pair{4u, true}, {18u, false}, {0u, false}}) {
    PlantU32(kRecordBlock + 16, event);
    SetAnswer(!expected);
    Send(instance_, kMessageHasEvent, kRecordBlock);
    EXPECT_EQ(Answer(), expected) << event;
  }
}

// Recursion through messages: an entry whose instruction sends message 1001 naming itself
// (a record off the run stacks, as the message instruction builds it): once per run, once per
// run while looping on itself, and twice per run (the runs double at every level). The runs nest
// no deeper than the bound, and every run a run's message starts spends the outermost run's
// budget: the whole chain ends within one budget (not one budget per run, nor 2^64 runs).
enum class SelfMessages { kOnce, kOnceLooping, kTwice };

TEST_F(SoundScriptInstanceTest, RunsThatSendThemselvesMessagesAreBounded) {
  uint32_t n = 1;
  for (const SelfMessages kind :
       {SelfMessages::kOnce, SelfMessages::kOnceLooping, SelfMessages::kTwice}) {
    int active = 0, deepest = 0;
    long calls = 0;
    bool runaway = false;
    const uint16_t again = AddHandler(n++, [&, kind](CursorPtr c) {
      ++calls;
      if (calls > 3 * static_cast<long>(kScriptInstructionBudget)) runaway = true;
      if (runaway || kind != SelfMessages::kOnceLooping) c->read_position = c->read_position + 4;
      if (runaway || active >= 200) return;  // the case's own stop
      ++active;
      deepest = std::max(deepest, active);
      Send(c->host_object, kMessageRunNamedSelf, kRecordBlock);
      if (kind == SelfMessages::kTwice) Send(c->host_object, kMessageRunNamedSelf, kRecordBlock);
      --active;
    });
    ScriptImage image;
    image.Entry("self", ScriptCode().Op(again));
    script_ = PlantScript(image);
    instance_ = NewInstance(script_);
    PlantString(kRecordBlock + 64, "self");
    PlantU32(kRecordBlock, kRecordBlock + 64);
    PlantU32(kRecordBlock + 4, 0);
    Send(instance_, kMessageRunNamedSelf, kRecordBlock);
    const int k = static_cast<int>(kind);
    EXPECT_FALSE(runaway) << k;
    EXPECT_LE(deepest, static_cast<int>(kMaxNestedRuns)) << k;
    if (kind != SelfMessages::kOnce) {
      EXPECT_LE(calls, static_cast<long>(kScriptInstructionBudget)) << k;
    }
    DeleteInstance(instance_);
    DeleteScript(script_);
    instance_ = script_ = 0;
  }
}

// Indices the name index or the event table hold that reach the entries counted (the header
// lowered to one entry after the instance was built) name no entry: neither the event nor the
// name lookup hands out the entry at that index.
TEST_F(SoundScriptInstanceTest, IndicesAtTheEntryCountNameNoEntry) {
  Make({Name(1), Name(4)});
  PlantU32(script_ + 20 + 20, 1);  // word 5
  const GuestPtr<ScriptEntryTable> table(instance_ + 40);
  ASSERT_EQ(ScriptEntryCount(table), 1u);
  EXPECT_NE(GetScriptEntryForEvent(table, 1), 0u);
  EXPECT_EQ(GetScriptEntryForEvent(table, 4), 0u);
  PlantString(kBlocks, Name(4));
  EXPECT_EQ(kFindScriptEntryByNameSlot(table.address(), kBlocks), 0u);
  PlantString(kBlocks, Name(1));
  EXPECT_NE(kFindScriptEntryByNameSlot(table.address(), kBlocks), 0u);
  PlantU32(script_ + 20 + 20, 2);
}

// The running query by lifetime mode (no children, no timers): the answer, or kept (-1).
struct ModeCase {
  uint32_t mode;
  int expected;
};
class SoundScriptRunningQueryTest : public SoundScriptInstanceTest,
                                    public ::testing::WithParamInterface<ModeCase> {};
TEST_P(SoundScriptRunningQueryTest, AnswersByMode) {
  Make({}, GetParam().mode);
  for (uint32_t before : {0u, 1u}) {
    SetAnswer(before);
    Send(instance_, kMessageIsRunning, kAnswer);
    const int expected = GetParam().expected < 0 ? static_cast<int>(before) : GetParam().expected;
    EXPECT_EQ(Answer(), expected != 0) << "answer before " << before;
  }
  // Inactive: false whatever the mode.
  PlantU8(instance_ + kActive, 0);
  SetAnswer(1);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_FALSE(Answer());
}
INSTANTIATE_TEST_SUITE_P(Modes, SoundScriptRunningQueryTest,
                         ::testing::Values(ModeCase{0, 1}, ModeCase{1, 1}, ModeCase{2, 0},
                                           ModeCase{3, 1}, ModeCase{4, 0}, ModeCase{5, -1},
                                           ModeCase{6, -1}, ModeCase{7, -1}, ModeCase{8 | 1, 1}));

TEST_F(SoundScriptInstanceTest, ByScriptModeAsksTheEntryOfEvent4) {
  Make({Name(4)}, kLifetimeByScript);
  SetAnswer(0);
  Send(instance_, kMessageIsRunning, kAnswer);
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{4}));
  EXPECT_EQ(noted_[0].locals, kAnswer);
  EXPECT_FALSE(Answer());  // the entry did not write it
}

TEST_F(SoundScriptInstanceTest, UntilDoneModeFollowsStartAndFinish) {
  Make({}, kLifetimeUntilDone);
  Send(instance_, kMessageStart, kContext);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_TRUE(Answer());
  Send(instance_, kMessageFinish, kRecordBlock);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_FALSE(Answer());
  Send(instance_, kMessageStart, kContext);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_TRUE(Answer());
}

TEST_F(SoundScriptInstanceTest, WhileChildrenModeAsksTheChildrenInOrder) {
  // Offsets 4, 8 and 12 of the data area; 28 leaves no room for a pointer in the 30-byte area,
  // 0xFFF0 lies far outside it: both are skipped.
  Make({}, kLifetimeWhileChildren, {0xFFF0, 4, 28, 8, 12}, 30);
  std::vector<uint32_t> asked;
  std::vector<uint32_t> answers = {0, 1, 1};
  // Sound objects come from the sound heap.
  const uint32_t children[3] = {fw::kSoundAlloc(16), fw::kSoundAlloc(16), fw::kSoundAlloc(16)};
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t child = children[k];
    PlantU32(child, kChildTable + 16 * k);
    PlantU32(kChildTable + 16 * k + 4, kDoubleCode + 0x80 + 4 * k);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kDoubleCode + 0x80 + 4 * k, [&, k](uint32_t self, uint32_t message, uint32_t data) {
          EXPECT_EQ(message, 4u);
          asked.push_back(self);
          fw::kSetValueRefBool(fw::ValueRefPtr(data), answers[k]);
        });
  }
  const uint32_t area = DataArea(instance_);
  PlantU32(area + 4, children[0]);
  PlantU32(area + 8, children[1]);
  PlantU32(area + 12, children[2]);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_TRUE(Answer());
  EXPECT_EQ(asked, (std::vector<uint32_t>{children[0], children[1]}));
  // No child answers true: false, unless a timer is active.
  answers = {0, 0, 0};
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_FALSE(Answer());
  PlantU32(area + 8, 0);  // a null child is skipped
  PlantU32(kRecordBlock + 4, kRecordBlock + 32);
  PlantU32(kRecordBlock + 8, 100);
  PlantU32(kRecordBlock + 12, kListener);
  Send(instance_, kMessageStartTimer, kRecordBlock);
  asked.clear();
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_TRUE(Answer());
  EXPECT_EQ(asked, (std::vector<uint32_t>{children[0], children[2]}));
  for (const uint32_t child : children)
    fw::kSoundFree(child);
}

// A child word naming the instance itself (data area word 0, where the start block stores the
// instance) and two instances naming each other: the running query ends, false without timers
// (it used to ask round until the stack ran out).
TEST_F(SoundScriptInstanceTest, ChildWordsThatLeadBackToTheAskerEnd) {
  Make({}, kLifetimeWhileChildren, {0}, 8);
  Send(instance_, kMessageStart, kContext);
  ASSERT_EQ(ReadU32(DataArea(instance_)), instance_);
  SetAnswer(1);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_FALSE(Answer());
  const uint32_t other = NewInstance(script_);
  PlantU32(DataArea(other), instance_);
  PlantU32(DataArea(instance_), other);
  SetAnswer(1);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_FALSE(Answer());
  DeleteInstance(other);
}

// Child words a script wrote into its data area that are no sound object are not sent the
// message (it would be a call through a forged method table): an object inside the data area
// with a table there, a heap block whose table lies in the heap, a table whose message slot
// names no function, a misaligned word, words near 0 and near 2^32, an object outside the heap.
// A genuine child after them is still asked.
TEST_F(SoundScriptInstanceTest, ChildWordsThatAreNoSoundObjectAreNotCalled) {
  Make({}, kLifetimeWhileChildren, {4, 36, 8, 12, 16, 20, 24, 28, 32}, 64);
  const uint32_t area = DataArea(instance_);
  int called = 0;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kDoubleCode + 0x90, [&called](uint32_t, uint32_t, uint32_t data) {
        ++called;
        fw::kSetValueRefBool(fw::ValueRefPtr(data), 0);
      });
  std::vector<uint32_t> asked;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kDoubleCode + 0x94, [&asked](uint32_t self, uint32_t, uint32_t data) {
        asked.push_back(self);
        fw::kSetValueRefBool(fw::ValueRefPtr(data), 1);
      });
  PlantU32(kChildTable + 4, kDoubleCode + 0x90);  // a real table whose slot 1 is forged-to
  PlantU32(kChildTable + 0x24, kDoubleCode + 0x94);
  PlantU32(kChildTable + 0x44, 0x00001234);  // no function there
  // Data area: a forged object at +40 naming a real table, one at +48 with its table at +56
  // (slot 1 at +60).
  PlantU32(area + 40, kChildTable);
  PlantU32(area + 48, area + 56);
  PlantU32(area + 60, kDoubleCode + 0x90);
  PlantU32(area + 4, area + 40);
  PlantU32(area + 36, area + 48);
  const uint32_t heap_table_object = fw::kSoundAlloc(16);
  const uint32_t heap_table = fw::kSoundAlloc(16);
  PlantU32(heap_table + 4, kDoubleCode + 0x90);
  PlantU32(heap_table_object, heap_table);
  PlantU32(area + 8, heap_table_object);
  const uint32_t unserved = fw::kSoundAlloc(16);
  PlantU32(unserved, kChildTable + 0x40);
  PlantU32(area + 12, unserved);
  const uint32_t misaligned = fw::kSoundAlloc(16);
  PlantU32(misaligned, kChildTable);
  PlantU32(misaligned + 4, kChildTable);
  PlantU32(area + 16, misaligned + 2);
  PlantU32(area + 20, 0x10);
  PlantU32(area + 24, 0xFFFFFFFC);
  PlantU32(kChildren, kChildTable);  // outside the heap
  PlantU32(area + 28, kChildren);
  const uint32_t genuine = fw::kSoundAlloc(16);
  PlantU32(genuine, kChildTable + 0x20);
  PlantU32(area + 32, genuine);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_EQ(called, 0);
  EXPECT_EQ(asked, (std::vector<uint32_t>{genuine}));
  EXPECT_TRUE(Answer());
  for (const uint32_t block : {heap_table_object, heap_table, unserved, misaligned, genuine})
    fw::kSoundFree(block);
}

TEST_F(SoundScriptInstanceTest, TimerMessagesTakeTheLock) {
  Make({});
  PlantU32(kRecordBlock + 4, kRecordBlock + 32);  // result place
  PlantU32(kRecordBlock + 8, 250);
  PlantU32(kRecordBlock + 12, 0);
  int enters = lock_enters_;
  Send(instance_, kMessageStartTimer, kRecordBlock);
  EXPECT_EQ(ReadU32(kRecordBlock + 32), 0xFFFFu);  // no listener: no timer
  PlantU32(kRecordBlock + 12, kListener);
  Send(instance_, kMessageStartTimer, kRecordBlock);
  EXPECT_EQ(ReadU32(kRecordBlock + 32), 1u);
  Send(instance_, kMessageStartTimer, kRecordBlock);
  EXPECT_EQ(ReadU32(kRecordBlock + 32), 2u);
  PlantU32(kRecordBlock + 48, 1);
  Send(instance_, kMessageCancelTimer, kRecordBlock + 48);
  EXPECT_EQ(ended_, 1);
  EXPECT_GE(lock_enters_ - enters, 4);  // (the timer map takes its own lock as well)
  EXPECT_EQ(inside_locks_, 0);
  Send(instance_, kMessageStop, 0);
  EXPECT_EQ(ended_, 2);
  // The stop block ran (and the instance is no longer active).
  EXPECT_EQ(DistinctRuns(), (std::vector<uint32_t>{kStopRun}));
}

TEST_F(SoundScriptInstanceTest, NamedRunsAndHolds) {
  Make({"alpha", "beta"});
  // Message 5: {SoundString*, block}, under the lock.
  const uint32_t string = kRecordBlock + 64;
  fw::kSoundStringFromCString(fw::SoundStringPtr(string),
                              (PlantString(kRecordBlock + 80, "beta"), kRecordBlock + 80));
  PlantU32(kRecordBlock, string);
  PlantU32(kRecordBlock + 4, kBlocks + 0xC00);
  int enters = lock_enters_;
  Send(instance_, kMessageRunNamed, kRecordBlock);
  EXPECT_EQ(lock_enters_ - enters, 1);
  // Messages 1001 and 1007: {name text, block}, script-built blocks, no lock.
  PlantU32(kRecordBlock + 16, kRecordBlock + 80);
  PlantU32(kRecordBlock + 20, kBlocks + 0xD00);
  enters = lock_enters_;
  Send(instance_, kMessageRunNamedSelf, kRecordBlock + 16);
  Send(instance_, kMessageRunNamedOther, kRecordBlock + 16);
  EXPECT_EQ(lock_enters_, enters);
  ASSERT_EQ(DistinctRuns(), (std::vector<uint32_t>{8, 8, 8}));
  EXPECT_EQ(noted_[0].locals, kBlocks + 0xC00);
  EXPECT_EQ(noted_[0].locals_from_script, 0u);
  EXPECT_EQ(noted_[2].locals, kBlocks + 0xD00);
  EXPECT_EQ(noted_[2].locals_from_script, 1u);
  ASSERT_EQ(runs_.size(), 3u);
  EXPECT_EQ(runs_[1].tag, kRecordBlock + 80);  // a named run's tag is its name
  // An unknown name runs nothing.
  PlantString(kRecordBlock + 80, "gamma");
  Send(instance_, kMessageRunNamedSelf, kRecordBlock + 16);
  EXPECT_EQ(DistinctRuns().size(), 3u);
  fw::kSoundStringRelease(fw::SoundStringPtr(string));
  // Holds go to the stored context (none before the start).
  Send(instance_, kMessageHold, 0);
  EXPECT_TRUE(holds_.empty());
  Send(instance_, kMessageStart, kContext);
  const uint32_t entry = ReadU32(instance_ + kEntriesArray);
  kScriptEntryHoldSlot(entry);
  kScriptEntryReleaseSlot(entry);
  EXPECT_EQ(holds_, (std::vector<int64_t>{instance_, -static_cast<int64_t>(instance_)}));
}

TEST_F(SoundScriptInstanceTest, LockedEntryRunLeavesTheLockAlsoWhenNothingRuns) {
  Make({"alpha"});
  const uint32_t entry = ReadU32(instance_ + kEntriesArray);
  int enters = lock_enters_;
  kScriptEntryRunLockedSlot(entry, kRecordBlock);
  EXPECT_EQ(lock_enters_ - enters, 1);
  EXPECT_EQ(inside_locks_, 0);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].tag, ReadU32(entry + 12));
  // Without a loaded data block no run binds.
  PlantU8(script_ + 276, 0);
  kScriptEntryRunLockedSlot(entry, kRecordBlock);
  EXPECT_EQ(lock_enters_ - enters, 2);
  EXPECT_EQ(inside_locks_, 0);
  EXPECT_EQ(runs_.size(), 1u);
  PlantU8(script_ + 276, 1);
}

TEST_F(SoundScriptInstanceTest, EntriesAppendToAList) {
  Make({"a", "b", "c"});
  const uint32_t list = kRecordBlock, head = kRecordBlock + 16;
  const uint32_t n1 = kRecordBlock + 32, n2 = kRecordBlock + 48;
  // A list holding two addresses already: head -> n1 -> n2 -> head.
  PlantU32(list, head);
  PlantU32(list + 4, 2);
  for (const auto& [node, next, prev, value] :
       {std::tuple{head, n1, n2, 0u}, {n1, n2, head, 0x111u}, {n2, head, n1, 0x222u}}) {
    PlantU32(node, next);
    PlantU32(node + 4, prev);
    PlantU32(node + 8, value);
  }
  kAppendScriptEntriesToListSlot(instance_ + 40, list);
  EXPECT_EQ(ReadU32(list + 4), 5u);
  std::vector<uint32_t> values;
  for (uint32_t node = ReadU32(head); node != head && values.size() < 10; node = ReadU32(node)) {
    values.push_back(ReadU32(node + 8));
  }
  const uint32_t entries = ReadU32(instance_ + kEntriesArray);
  EXPECT_EQ(values, (std::vector<uint32_t>{0x111, 0x222, entries, entries + 16, entries + 32}));
  for (uint32_t node = ReadU32(n2); node != head;) {
    const uint32_t next = ReadU32(node);
    fw::kSoundFree(node);
    node = next;
  }
}

}  // namespace

namespace {

// An entry count larger than section 4 holds: only the records inside get entries, and lookups
// and listings stay among them.
TEST_F(SoundScriptInstanceTest, EntriesBeyondTheirSectionAreNotBuilt) {
  ScriptImage image;
  image.Entry("only", ScriptCode().Op(kTestCodeEnd));
  script_ = PlantScript(image);
  PlantU32(script_ + 20 + 20, 0x10000000);  // word 5: far more records than the section holds
  instance_ = NewInstance(script_);
  const GuestPtr<ScriptEntryTable> table(instance_ + 40);
  EXPECT_EQ(ScriptEntryCount(table), 1u);
  PlantString(kBlocks, "only");
  EXPECT_NE(kFindScriptEntryByNameSlot(table.address(), kBlocks), 0u);
  EXPECT_EQ(GetScriptEntryForEvent(table, 0), 0u);
}

}  // namespace

namespace {

// Messages that read a record do nothing without one (and without the places it names).
// The running query without its reference (a script's message may carry no block) answers
// nowhere: it used to write the answer at address 0.
TEST_F(SoundScriptInstanceTest, RunningQueryWithoutItsReferenceDoesNothing) {
  Make({}, kLifetimeAlways);
  Send(instance_, kMessageIsRunning, 0);
  SetAnswer(0);
  Send(instance_, kMessageIsRunning, kAnswer);
  EXPECT_TRUE(Answer());
}

TEST_F(SoundScriptInstanceTest, RecordMessagesWithoutTheirRecordDoNothing) {
  Make({"a", Name(4)});
  for (uint32_t message :
       {kMessageIsRunning, kMessageRunNamed, kMessageHasEvent, kMessageRunNamedSelf,
        kMessageRunNamedOther, kMessageStartTimer, kMessageCancelTimer}) {
    Send(instance_, message, 0);
  }
  PlantU32(kRecordBlock, 0);
  PlantU32(kRecordBlock + 4, 0);
  PlantU32(kRecordBlock + 12, kListener);
  for (uint32_t message : {kMessageRunNamed, kMessageHasEvent, kMessageStartTimer}) {
    Send(instance_, message, kRecordBlock);
  }
  EXPECT_TRUE(noted_.empty());
  EXPECT_FALSE(AnyScriptTimerActive(GuestPtr<ScriptTimerTable>(instance_ + 12)));
}

}  // namespace

namespace {

// Data on a run's stack (a script sending a numbered message with its own arguments): no place
// or object is taken from it, and event entries treat it as a script-built block.
TEST_F(SoundScriptInstanceTest, DataOnAScriptStackNamesNoPlaces) {
  Make({Name(1), "alpha"});
  const uint32_t stack = ScratchAlloc(GetScratchArena(), 64);
  ASSERT_NE(stack, 0u);
  PlantU32(kRecordBlock + 32, 0x12345678);
  PlantU32(stack + 4, kRecordBlock + 32);  // 1004's result place
  PlantU32(stack + 8, 100);
  PlantU32(stack + 12, kListener);
  Send(instance_, kMessageStartTimer, stack);
  EXPECT_EQ(ReadU32(kRecordBlock + 32), 0x12345678u);
  EXPECT_FALSE(AnyScriptTimerActive(GuestPtr<ScriptTimerTable>(instance_ + 12)));
  PlantString(kRecordBlock + 80, "alpha");
  PlantU32(stack, kRecordBlock + 80);  // 1001's name
  Send(instance_, kMessageRunNamedSelf, stack);
  fw::kInitLocalValueRef(fw::ValueRefPtr(stack));  // 4's answer
  Send(instance_, kMessageIsRunning, stack);
  EXPECT_EQ(ReadU32(stack + 8), 0u);
  Send(instance_, kMessageStart, stack);
  EXPECT_EQ(ReadU32(instance_ + kContextField), 0u);
  EXPECT_TRUE(noted_.empty());
  // An event runs, its locals marked as written by a script.
  Send(instance_, 1, stack);
  ASSERT_EQ(noted_.size(), 1u);
  EXPECT_EQ(noted_[0].locals, stack);
  EXPECT_EQ(noted_[0].locals_from_script, 1u);
  ScratchFree(GetScratchArena(), stack);
}

}  // namespace
