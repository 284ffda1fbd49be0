// The event track's controls, its work buffer and its node list, called through their guest
// entries as scripts, the object layer and the level steps call them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/lists/engine_lists_records.h"
#include "motion/animation/animation_api.h"
#include "motion_animation_event_track_fixture.h"

namespace {

namespace animation = tavo::motion::animation;

// Runs the event track's entries against planted guest memory and checks the words and bytes they
// leave there. SetUp first lets the base fixture prepare memory, then registers doubles at fixed
// guest addresses for the mode, teardown and memory-phase routines. Most of these doubles append
// to the shared log_, so a test can check the order of calls as well as the final state. A typical
// test plants its starting state, calls one entry and reads the result back. The node-list tests
// derive from this class and so run with the same doubles.
class EventTrackControlsTest : public EventTrackTest {
 protected:
  void SetUp() override {
    EventTrackTest::SetUp();
    RegisterDouble<void(uint8_t)>(0x82101C18, [this](uint8_t mode) { Log("mode " + std::to_string(mode)); });
    RegisterDouble<void()>(0x82100F60, [this] { Log("teardown"); });
    // The 0 returned here is the phase that the node-list tests expect to be put back at the end,
    // logged as "set phase 0".
    RegisterDouble<uint32_t()>(0x821020B8, [this] {
      Log("get phase");
      return 0u;
    });
    // This query writes nothing to the log, so the expected call lists don't show it.
    RegisterDouble<uint32_t()>(0x821020E0, [this] { return phase_one_; });
    RegisterDouble<void()>(0x82102148, [this] { Log("enter phase 1"); });
    RegisterDouble<void(uint32_t)>(0x821033D8, [this](uint32_t p) { Log("set phase " + std::to_string(p)); });
  }

  // The answer given by the double at 0x821020E0. The lambda reads it through this at call time,
  // so a test can change it after SetUp: with 0 a registration is expected to log "enter phase 1",
  // with 1 it skips that call.
  uint32_t phase_one_ = 0;
};

TEST_F(EventTrackControlsTest, StartWithoutDelayBeginsAtTheStreamStart) {
  Fill(8).LoadStream();
  // The cursor, counter and time start at values that differ from the expected ones, so a start
  // that left them alone would fail.
  PlantU32(kCursor, 0x12345678);
  PlantU32(kPositionCounter, 7);
  PlantU32(kTrackTime, 99);
  PlantU32(kEngineClock, 5000);
  PlantU16(kState, 0);
  animation::kStartEventTrack(0);
  EXPECT_EQ(ReadU16(kState), 2u);
  EXPECT_EQ(ReadU32(kCursor), kStream);
  EXPECT_EQ(ReadU32(kPositionCounter), 0u);
  EXPECT_EQ(ReadU32(kTrackTime), 0u);
  EXPECT_EQ(ReadU32(kStartClock), 5000u);
  EXPECT_EQ(ReadU32(kCountdown), 0u);
}

TEST_F(EventTrackControlsTest, StartWithDelayCountsDownBeforeBeginning) {
  Fill(8).LoadStream();
  PlantU32(kCursor, 0x12345678);
  PlantU16(kState, 0);
  // State 2 is set at once even with a delay, so it doesn't prove that the cursor has been placed.
  // Until the countdown of 3 has run out, the cursor keeps its old value.
  animation::kStartEventTrack(3);
  EXPECT_EQ(ReadU16(kState), 2u);
  EXPECT_EQ(ReadU32(kCountdown), 3u);
  EXPECT_EQ(ReadU32(kCursor), 0x12345678u) << "playback begins when the countdown ends";
}

TEST_F(EventTrackControlsTest, PlaybackWithoutALoadedStreamIsRefused) {
  struct Case {
    const char* what;
    uint32_t start;
    uint32_t end;
  };
  // The three cases share one rule: the end must lie above the start. The last case ends 4 bytes
  // below the start, so testing only for equal ends would let it through.
  for (const Case& c : {Case{"no buffer", 0, 0}, Case{"empty buffer", kStream, kStream},
                        Case{"end before start", kStream, kStream - 4}}) {
    PlantU32(kStreamStart, c.start);
    PlantU32(kStreamEnd, c.end);
    PlantU32(kCursor, 0x12345678);
    // A nonzero countdown is planted so that the zero expected at the end of the pass shows a real
    // reset.
    PlantU32(kCountdown, 1);
    animation::kStartEventTrack(0);
    EXPECT_EQ(ReadU16(kState), 0u) << c.what;
    EXPECT_EQ(ReadU32(kCursor), 0x12345678u) << c.what;
    // The refused start has left the state at 0. It is forced back to 2 here, or the next check
    // would hold even if beginning playback did nothing.
    PlantU16(kState, 2);
    animation::kBeginEventTrackPlayback();
    EXPECT_EQ(ReadU16(kState), 0u) << c.what;
    EXPECT_EQ(ReadU32(kCountdown), 0u) << c.what;
  }
}

TEST_F(EventTrackControlsTest, WorkBufferIsAnEmptyStreamOfItsOwnBlock) {
  // Only the first byte of the name is cleared, which is enough to make it an empty string. The
  // 'V' behind it must survive, so bytes after the terminator can be stale.
  PlantU8(kPendingLevel, 'L');
  PlantU8(kPendingLevel + 1, 'V');
  animation::kAllocateWorkBuffer();
  EXPECT_EQ(log_, (std::vector<std::string>{"alloc 2048000 1"}));
  // Start and end both point at the new block. Its size doesn't count as stream data, which is why
  // the start below is refused.
  EXPECT_EQ(ReadU32(kStreamStart), kHeap);
  EXPECT_EQ(ReadU32(kStreamEnd), kHeap);
  EXPECT_EQ(ReadU8(kPendingLevel), 0u);
  EXPECT_EQ(ReadU8(kPendingLevel + 1), 'V');
  animation::kStartEventTrack(0);
  EXPECT_EQ(ReadU16(kState), 0u) << "nothing was loaded into the buffer";
}

TEST_F(EventTrackControlsTest, StopQuitsFirstWhenTheQuitFlagIsOne) {
  struct Case {
    uint16_t flag;
    std::vector<std::string> calls;
    uint16_t flag_after;
  };
  // The flag is compared with exactly 1, not with nonzero. A flag of 1 logs "mode 2" before the
  // teardown and ends as 0, while 3 gives the teardown alone and stays 3.
  for (const Case& c : {Case{1, {"mode 2", "teardown"}, 0}, Case{0, {"teardown"}, 0},
                        Case{3, {"teardown"}, 3}}) {
    // The log accumulates across calls, so each case starts from an empty one.
    log_.clear();
    PlantU16(kState, 2);
    PlantU16(kQuitFlag, c.flag);
    animation::kStopEventTrack();
    EXPECT_EQ(log_, c.calls) << c.flag;
    EXPECT_EQ(ReadU16(kState), 0u);
    EXPECT_EQ(ReadU16(kQuitFlag), c.flag_after);
  }
}

TEST_F(EventTrackControlsTest, QuitClearsTheFlagAndAsksForModeTwo) {
  PlantU16(kQuitFlag, 1);
  // Called by itself, quitting asks for the mode and runs no teardown; stopping adds that step
  // afterwards.
  animation::kQuitFromEventTrack();
  EXPECT_EQ(ReadU16(kQuitFlag), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"mode 2"}));
}

TEST_F(EventTrackControlsTest, TrackNameStaysInsideItsField) {
  struct Case {
    std::string name;
    std::string stored;
  };
  // 45 characters exceed the 32-byte field, so 31 are kept and the last byte holds the terminator.
  const std::string long_name(45, 'N');
  for (const Case& c : {Case{"intro", "intro"}, Case{long_name, std::string(31, 'N')}}) {
    // The guard bytes are refilled for each case, so damage done by one name can't carry over into
    // the check of the next.
    for (uint32_t i = 0; i < 20; ++i) PlantU8(kPendingLevel + i, 'P');
    PlantU16(kNameFlag, 0);
    PlantString(kText, c.name);
    animation::kSetEventTrackName(kText);
    EXPECT_EQ(ReadString(kTrackName, 32), c.stored);
    EXPECT_EQ(ReadU16(kNameFlag), 1u);
    for (uint32_t i = 0; i < 20; ++i)
      EXPECT_EQ(ReadU8(kPendingLevel + i), 'P') << "the pending level name is kept, byte " << i;
  }
}

TEST_F(EventTrackControlsTest, PendingLevelNameKeepsNineteenCharacters) {
  // The field takes 20 bytes: the 19 letters A to S and a terminator. T to Y are dropped.
  PlantString(kText, "ABCDEFGHIJKLMNOPQRSTUVWXY");  // 25 characters
  animation::kSetEventTrackNextLevel(kText);
  EXPECT_EQ(ReadString(kPendingLevel, 20), "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(EventTrackControlsTest, SlotTableWritesOnlyItsThirtyTwoSlots) {
  // The value comes first and the slot number second. Slots are 4 bytes wide, so slot 5 lies at
  // offset 20 and slot 31, the last, at offset 124.
  animation::kSetEventTrackSlot(0xCAFE, 5);
  animation::kSetEventTrackSlot(0xBEEF, 31);
  EXPECT_EQ(ReadU32(kSlotTable + 20), 0xCAFEu);
  EXPECT_EQ(ReadU32(kSlotTable + 124), 0xBEEFu);
  // The first word of the track name acts as a sentinel for writes outside the table. Index 32 is
  // the first one out of range. 0xFFFFFFFF would be -1 in a signed comparison and pass a plain
  // "less than 32" test, so the bound has to be unsigned.
  PlantU32(kTrackName, 0x11111111);
  animation::kSetEventTrackSlot(0xDEAD, 32);
  animation::kSetEventTrackSlot(0xDEAD, 0xFFFFFFFF);
  EXPECT_EQ(ReadU32(kTrackName), 0x11111111u);
  EXPECT_EQ(animation::EventTrackSlot(5), 0xCAFEu);
  // A read out of range gives 0, which can't be told apart from a slot that holds 0.
  EXPECT_EQ(animation::EventTrackSlot(32), 0u);
  animation::kEventTrackNoOp();
}

// ---- The node list ----

class TrackNodeListTest : public EventTrackControlsTest {
 protected:
  // Nodes are identified by address alone. These tests plant nothing inside them.
  static constexpr uint32_t kNodeA = 0x82600000;
  static constexpr uint32_t kNodeB = 0x82600080;
  static constexpr uint32_t kNodeC = 0x82600100;
};

TEST_F(TrackNodeListTest, RegisteredNodesAreIndexedInOrderOnce) {
  animation::kCreateTrackNodeList();
  const uint32_t head = ReadU32(kListHead);
  ASSERT_EQ(head, kHeap);
  animation::kRegisterTrackNode(kNodeA);
  animation::kRegisterTrackNode(kNodeB);
  // Registering A again must change neither the count nor the indices: the count stays 2 and B
  // keeps index 1.
  animation::kRegisterTrackNode(kNodeA);
  EXPECT_EQ(ReadU32(head + 8), 2u);
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeA), 0u);
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeB), 1u);
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeC), 0xFFFFFFFFu);
  const uint32_t entry_b = animation::kFindTrackNodeEntry(kNodeB);
  // The header holds the last entry at offset 4 and the count at offset 8. An entry holds its link
  // at offset 0, its node at offset 4 and its index as a byte at offset 8.
  EXPECT_EQ(ReadU32(head + 4), entry_b);
  EXPECT_EQ(ReadU32(entry_b + 4), kNodeB);
  EXPECT_EQ(ReadU8(entry_b + 8), 1u);
  EXPECT_EQ(animation::kFindTrackNodeEntry(kNodeC), 0u);
  EXPECT_EQ(animation::TrackNodeAt(1), kNodeB);
  EXPECT_EQ(animation::TrackNodeAt(2), 0u) << "beyond the list";
  // The base takes the current count. With A and B at indices 0 and 1 it becomes 2, the index the
  // next new node would get.
  animation::kMarkTrackNodeBase();
  EXPECT_EQ(ReadU32(kIndexBase), 2u);
}

TEST_F(TrackNodeListTest, EntriesAreTakenInMemoryPhaseOne) {
  animation::kCreateTrackNodeList();
  // Creating the list allocates too, so its calls are dropped before the registration is measured.
  log_.clear();
  animation::kRegisterTrackNode(kNodeA);
  // The old phase is read before phase 1 is entered and set again after the 72-byte entry is
  // allocated. In another order the entry would come from the wrong phase, or the caller's phase
  // would be lost.
  EXPECT_EQ(log_, (std::vector<std::string>{"get phase", "enter phase 1", "alloc 72 0", "set phase 0"}));
  log_.clear();
  phase_one_ = 1;
  animation::kRegisterTrackNode(kNodeB);
  // When phase 1 is already active, only the entering step is skipped; the phase that was read is
  // still set afterwards.
  EXPECT_EQ(log_, (std::vector<std::string>{"get phase", "alloc 72 0", "set phase 0"}));
}

TEST_F(TrackNodeListTest, SearchesEndAtAMissingListAnEmptyListAndASelfLink) {
  PlantU32(kListHead, 0);
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeA), 0xFFFFFFFFu);
  animation::kRegisterTrackNode(kNodeA);  // no list: nothing is appended
  EXPECT_EQ(animation::TrackNodeAt(0), 0u);
  animation::kMarkTrackNodeBase();
  EXPECT_EQ(ReadU32(kIndexBase), 0u);
  animation::kCreateTrackNodeList();
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeA), 0xFFFFFFFFu);
  animation::kRegisterTrackNode(kNodeA);
  animation::kRegisterTrackNode(kNodeB);
  // The entry's address is fetched before the link is damaged, because searches find nothing
  // afterwards.
  const uint32_t entry_a = animation::kFindTrackNodeEntry(kNodeA);
  // A first entry that links to itself makes the list count as empty: even A, which that entry
  // holds, is no longer found.
  PlantU32(entry_a, entry_a);  // a self-linked first entry
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeA), 0xFFFFFFFFu);
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeB), 0xFFFFFFFFu);
  EXPECT_EQ(animation::TrackNodeAt(0), 0u);
  EXPECT_EQ(animation::TrackNodeAt(1), 0u);
}

TEST_F(TrackNodeListTest, SearchesOfALoopingListEnd) {
  animation::kCreateTrackNodeList();
  animation::kRegisterTrackNode(kNodeA);
  animation::kRegisterTrackNode(kNodeB);
  const uint32_t entry_a = animation::kFindTrackNodeEntry(kNodeA);
  const uint32_t entry_b = animation::kFindTrackNodeEntry(kNodeB);
  // The links now run A, B, A and so on. A node in the loop is still found at its index, while a
  // search for a missing one must stop instead of circling forever.
  PlantU32(entry_b, entry_a);  // B links back to A
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeB), 1u);
  EXPECT_EQ(animation::kFindTrackNodeIndex(kNodeC), 0xFFFFFFFFu);
  EXPECT_EQ(animation::kFindTrackNodeEntry(kNodeC), 0u);
  animation::kRegisterTrackNode(kNodeC);  // appended after the last entry, B
  // The append overwrites B's link back to A with C's entry, which breaks the loop and makes C
  // reachable.
  EXPECT_EQ(ReadU32(entry_b), animation::kFindTrackNodeEntry(kNodeC));
  EXPECT_EQ(animation::TrackNodeAt(0xFFFF), 0u);
  EXPECT_EQ(animation::TrackNodeAt(0xFFFFFFFF), 0u);
}

TEST_F(TrackNodeListTest, ForgettingTheListKeepsItsEntries) {
  animation::kCreateTrackNodeList();
  animation::kRegisterTrackNode(kNodeA);
  const uint32_t head = ReadU32(kListHead);
  // Only the head pointer is dropped. The header still counts one node, so planting the old head
  // again brings the list back for the next step.
  animation::kForgetTrackNodeList();
  EXPECT_EQ(ReadU32(kListHead), 0u);
  EXPECT_EQ(ReadU32(head + 8), 1u);
  PlantU32(kListHead, head);
  animation::kClearTrackNodeList();
  EXPECT_EQ(ReadU32(kListHead), 0u);
}

TEST_F(TrackNodeListTest, MainAndViewObjectsAreLookedUp) {
  animation::kCreateTrackNodeList();
  animation::kRegisterTrackNode(kNodeA);
  animation::kRegisterTrackNode(kNodeB);
  // The lookup goes through two steps: this word points to the record, and the record holds the
  // node at offset 4. A zero pointer gives 0xFFFFFFFF, the same result as a node that isn't
  // listed.
  PlantU32(0x82C06820, 0x82600400);  // the main-object record
  PlantU32(0x82600404, kNodeB);
  EXPECT_EQ(animation::kFindMainObjectTrackIndex(), 1u);
  PlantU32(0x82C06820, 0);
  EXPECT_EQ(animation::kFindMainObjectTrackIndex(), 0xFFFFFFFFu);
  // The double knows a node for slot 0 only. The expected index 0 therefore shows that slot 0 was
  // asked for, since a node of 0 isn't in the list.
  RegisterDouble<uint32_t(uint32_t)>(0x8211D7F8, [](uint32_t slot) { return slot == 0 ? kNodeA : 0u; });
  EXPECT_EQ(animation::kFindViewObjectTrackIndex(), 0u);
}

// Each routine reached by its address and by the other name its callers use.
TEST_F(TrackNodeListTest, AliasesAreTheSameEntries) {
  // Comparing addresses proves that both names refer to one entry object, which is stronger than
  // two entries that merely behave alike.
  EXPECT_EQ(&animation::kSetTrackPlayerState, &animation::kStartEventTrack);
  EXPECT_EQ(&animation::kSetTrackReturnName, &animation::kSetEventTrackName);
  EXPECT_EQ(&animation::kSetTrackWord, &animation::kSetEventTrackSkippable);
  EXPECT_EQ(&animation::kSetTrackLevelName, &animation::kSetEventTrackNextLevel);
  EXPECT_EQ(&animation::kSetReplayClipSlot, &animation::kSetEventTrackSlot);
  EXPECT_EQ(&animation::kAnimationTeardownB, &animation::kForgetTrackNodeList);
  EXPECT_EQ(&animation::kInitSlotNodeAnimation, &animation::kRegisterTrackNode);
  EXPECT_EQ(&animation::kPrepareLevelAnimation, &animation::kMarkTrackNodeBase);
  animation::kSetReplayClipSlot(0x77, 3);
  EXPECT_EQ(animation::ReplayClipByIndex(3), animation::EventTrackSlot(3));
  EXPECT_EQ(animation::ReplayClipByIndex(3), 0x77u);
  PlantU16(kNameFlag, 1);
  animation::ApplyPendingReplayName();
  EXPECT_EQ(ReadU16(kNameFlag), 0u);
  EXPECT_EQ(&animation::kAnimationPostLoad, &animation::kApplyPendingReplayName);
  EXPECT_EQ(&animation::kResetFrameWordsB, &animation::kClearReplayFrameFlag);
}

// The level load's step after the level-data loader applies a pending name at its entry; without
// one it leaves the flag and the player's words alone.
TEST_F(TrackNodeListTest, ThePostLoadStepAppliesAPendingNameOnlyOnce) {
  PlantU16(kNameFlag, 1);
  animation::kAnimationPostLoad();
  EXPECT_EQ(ReadU16(kNameFlag), 0u);
  // The state is planted only after the first call has used up the flag, so this checks the second
  // call alone.
  PlantU16(kState, 2);
  animation::kAnimationPostLoad();
  EXPECT_EQ(ReadU16(kNameFlag), 0u);
  EXPECT_EQ(ReadU16(kState), 2u);
}

// The frame step's reset clears the 16-bit frame flag and nothing beside it: the countdown before
// it and the quit-on-end flag after it keep their values.
TEST_F(TrackNodeListTest, TheFrameResetClearsOnlyTheFrameFlag) {
  constexpr uint32_t kFrameFlag = 0x8287632C;
  constexpr uint32_t kQuitOnEnd = 0x82876330;
  PlantU32(kCountdown, 7);
  PlantU16(kFrameFlag - 2, 0x1234);
  // Both bytes are set, so clearing only one of them would leave a nonzero flag.
  PlantU16(kFrameFlag, 0xFFFF);
  PlantU16(kQuitOnEnd, 1);
  animation::kResetFrameWordsB();
  EXPECT_EQ(ReadU16(kFrameFlag), 0u);
  EXPECT_EQ(ReadU16(kFrameFlag - 2), 0x1234u);
  EXPECT_EQ(ReadU32(kCountdown), 7u);
  EXPECT_EQ(ReadU16(kQuitOnEnd), 1u);
}

}  // namespace
