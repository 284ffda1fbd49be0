// The lifecycle machine: polled start and stop through the derived class's
// slots, uses counted while running, the default transition check, state texts
// and the combination of states; and composite objects whose state follows
// their children's.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/machines/lifecycle.h"
#include "online/strings/registries/lifecycle_children.h"

namespace {

namespace foundation = tavo::online::foundation;
namespace strings = tavo::online::strings;

// Runs a state machine kept in guest memory by planting its state and reading back the calls it
// makes. The object's table leads to doubles that write to log_, so a test compares one list with
// the expected path; slot 14 holds the real default transition check. Start and stop are polled: a
// step whose double answers false leaves the object in between, and the next call goes on with the
// matching Continue step. The composite tests link children that use the same table and log.
constexpr uint32_t kObject = 0x82600000;  // table +0, state +12, use count +16, word +20
constexpr uint32_t kTable = 0x82610000;
constexpr uint32_t kSlotCode = 0x82100000;  // the double of slot n at + 4 n
constexpr uint32_t kGuard = 0x82600100;

// States are single bits, so several fit in one mask: Running and InUse together are 4 | 8 = 12.
// An object's own state word holds one of them at a time.
constexpr uint32_t kCreated = 1, kStarting = 2, kRunning = 4, kInUse = 8, kStopping = 16,
                   kStopPending = 32, kStopped = 64, kFaulted = 128, kIndeterminate = 256;
constexpr uint32_t kAllStates[] = {kCreated,     kStarting, kRunning, kInUse,        kStopping,
                                   kStopPending, kStopped,  kFaulted, kIndeterminate};

using Log = std::vector<std::string>;

class LifecycleTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    for (uint32_t slot = 0; slot < 18; ++slot)
      PlantU32(kTable + 4 * slot, kSlotCode + 4 * slot);
    // Has to follow the loop, which would otherwise overwrite the real check with a double's
    // address.
    PlantU32(kTable + 4 * 14, foundation::LifecycleCanChangeStateDefaultAddress());
    // Logs the state word as it is during the call. An entry such as "changing 1->2" therefore
    // also proves that the announcement comes before the new state is stored.
    RegisterDouble<void(uint32_t, uint32_t)>(kSlotCode + 4 * 7, [this](uint32_t o, uint32_t s) {
      log_.push_back("changing " + std::to_string(ReadU32(o + 12)) + "->" + std::to_string(s));
    });
    // The answer is passed as a pointer so that a test can change the flag after SetUp has
    // registered the doubles. Null is for slots that are only logged; their double returns false.
    const auto logged = [this](uint32_t slot, const char* name, const bool* answer) {
      RegisterDouble<bool(uint32_t)>(kSlotCode + 4 * slot, [this, name, answer](uint32_t) {
        log_.push_back(name);
        return answer != nullptr && *answer;
      });
    };
    logged(8, "OnStartRequested", nullptr);
    logged(9, "OnStopRequested", nullptr);
    logged(10, "BeginStart", &begin_start_done_);
    logged(11, "ContinueStart", &continue_start_done_);
    logged(12, "BeginStop", &begin_stop_done_);
    logged(13, "ContinueStop", &continue_stop_done_);
    RegisterDouble<bool(uint32_t, uint32_t)>(kSlotCode + 4 * 15, [this](uint32_t, uint32_t tag) {
      log_.push_back("CanBeginUse " + std::to_string(tag));
      return can_begin_use_;
    });
    RegisterDouble<void(uint32_t)>(kSlotCode + 4 * 17,
                                   [this](uint32_t) { log_.push_back("Update"); });
    Make(kObject, kCreated);
  }

  // Writes the words directly, past the transition check, so a test can begin in whatever state it
  // needs. It also empties the log, so it has to come before the calls whose log is checked.
  void Make(uint32_t object, uint32_t state, uint32_t uses = 0) {
    PlantU32(object, kTable);
    PlantU32(object + 12, state);
    PlantU32(object + 16, uses);
    log_.clear();
  }
  uint32_t State(uint32_t object = kObject) const { return ReadU32(object + 12); }
  uint32_t Uses() const { return ReadU32(kObject + 16); }

  Log log_;
  bool begin_start_done_ = true;
  bool continue_start_done_ = true;
  bool begin_stop_done_ = true;
  bool continue_stop_done_ = true;
  bool can_begin_use_ = true;
};

TEST_F(LifecycleTest, StartFromCreatedRunsBeginStartAndReachesRunning) {
  EXPECT_EQ(foundation::LifecycleStart(kObject), kRunning);
  // BeginStart answered true, so the same call goes straight on from 2 to 4 and ContinueStart is
  // not asked.
  EXPECT_EQ(log_, (Log{"OnStartRequested", "changing 1->2", "BeginStart", "changing 2->4"}));
}

TEST_F(LifecycleTest, AStartNotDoneAtOnceContinuesOnTheNextCall) {
  // With BeginStart answering false, the first call returns in Starting. The second announces the
  // request again but asks ContinueStart, so the beginning of a start is not run twice.
  begin_start_done_ = false;
  EXPECT_EQ(foundation::LifecycleStart(kObject), kStarting);
  log_.clear();
  EXPECT_EQ(foundation::LifecycleStart(kObject), kRunning);
  EXPECT_EQ(log_, (Log{"OnStartRequested", "ContinueStart", "changing 2->4"}));
}

TEST_F(LifecycleTest, StartWhileRunningInUseOrStoppingOnlyAnnouncesTheRequest) {
  // A start does not cancel a stop that is under way and does not bring a faulted object back; the
  // state is returned as it was.
  for (const uint32_t state : {kRunning, kInUse, kStopping, kStopPending, kFaulted}) {
    Make(kObject, state);
    EXPECT_EQ(foundation::LifecycleStart(kObject), state);
    EXPECT_EQ(log_, (Log{"OnStartRequested"})) << state;
  }
}

TEST_F(LifecycleTest, StopFromStartingIsForcedPastTheDefaultCheck) {
  Make(kObject, kStarting);
  EXPECT_EQ(foundation::LifecycleStop(kObject), kStopped);
  // From Starting the default check accepts Running, Faulted and Indeterminate but not Stopping,
  // so the move 2->16 gets through only because the stop forces it.
  EXPECT_EQ(log_, (Log{"OnStopRequested", "changing 2->16", "BeginStop", "changing 16->64"}));
}

TEST_F(LifecycleTest, StopWhileInUseWaitsForTheLastUseThenContinues) {
  Make(kObject, kRunning);
  ASSERT_TRUE(foundation::LifecycleBeginUse(kObject, 7));
  EXPECT_EQ(State(), kInUse);
  log_.clear();
  // With a use open, the stop parks the object in StopPending instead of Stopping, and further
  // stops only announce themselves until the use ends.
  EXPECT_EQ(foundation::LifecycleStop(kObject), kStopPending);
  EXPECT_EQ(log_, (Log{"OnStopRequested", "changing 8->32"}));  // no BeginStop
  log_.clear();
  EXPECT_EQ(foundation::LifecycleStop(kObject),
            kStopPending);  // uses still open
  EXPECT_EQ(log_, (Log{"OnStopRequested"}));
  // Closing the last use moves the object from 32 to 16. The next stop then finds Stopping already
  // set and goes on with ContinueStop, so a derived class cannot count on BeginStop having run on
  // this path.
  foundation::LifecycleEndUse(kObject);
  EXPECT_EQ(State(), kStopping);
  EXPECT_EQ(Uses(), 0u);
  log_.clear();
  EXPECT_EQ(foundation::LifecycleStop(kObject), kStopped);
  EXPECT_EQ(log_, (Log{"OnStopRequested", "ContinueStop", "changing 16->64"}));
}

TEST_F(LifecycleTest, OnlyTheLastOfSeveralUsesLeavesInUse) {
  Make(kObject, kRunning);
  ASSERT_TRUE(foundation::LifecycleBeginUse(kObject, 1));
  ASSERT_TRUE(foundation::LifecycleBeginUse(kObject, 2));
  EXPECT_EQ(State(), kInUse);
  EXPECT_EQ(Uses(), 2u);
  foundation::LifecycleEndUse(kObject);
  EXPECT_EQ(State(), kInUse);  // one use still open
  EXPECT_EQ(Uses(), 1u);
  foundation::LifecycleEndUse(kObject);
  EXPECT_EQ(State(), kRunning);
  EXPECT_EQ(Uses(), 0u);
}

TEST_F(LifecycleTest, AUseOpenedWhileStartingEndsByTheDefaultCheck) {
  Make(kObject, kStarting);
  ASSERT_TRUE(foundation::LifecycleBeginUse(kObject, 1));
  // A use opened during the start is counted, but the state stays Starting and does not become
  // InUse.
  EXPECT_EQ(State(), kStarting);
  EXPECT_EQ(Uses(), 1u);
  foundation::LifecycleEndUse(kObject);  // Starting -> Stopping is refused
  EXPECT_EQ(State(), kStarting);
  ASSERT_TRUE(foundation::LifecycleBeginUse(kObject, 1));
  // The use is still open, yet the state is Running and not InUse. Ending it asks for Stopping,
  // which the check accepts from Running, so the object begins to stop. A use opened in Running
  // would have brought it back to Running instead.
  PlantU32(kObject + 12, kRunning);  // reached Running meanwhile
  log_.clear();
  foundation::LifecycleEndUse(kObject);
  EXPECT_EQ(State(), kStopping);
  EXPECT_EQ(log_, (Log{"changing 4->16"}));  // without BeginStop
}

TEST_F(LifecycleTest, ARefusedUseLeavesTheCountAndTheGuardClosesOnlyAGrantedOne) {
  Make(kObject, kRunning);
  can_begin_use_ = false;
  // The guard holds the object at +0, the tag at +4 and a byte at +8 that says whether the use was
  // granted.
  foundation::UseGuardInit(kGuard, kObject, 5);
  EXPECT_EQ(ReadU32(kGuard), kObject);
  EXPECT_EQ(ReadU32(kGuard + 4), 5u);
  EXPECT_EQ(ReadU8(kGuard + 8), 0u);
  EXPECT_EQ(Uses(), 0u);
  // The granted byte is 0, so the release must not end a use. The count is already 0, and taking
  // one off an unsigned word would wrap it to 0xFFFFFFFF.
  foundation::UseGuardRelease(kGuard);
  EXPECT_EQ(State(), kRunning);
  EXPECT_EQ(Uses(), 0u);

  can_begin_use_ = true;
  foundation::UseGuardInit(kGuard, kObject, 5);
  EXPECT_EQ(ReadU8(kGuard + 8), 1u);
  EXPECT_EQ(State(), kInUse);
  foundation::UseGuardRelease(kGuard);
  EXPECT_EQ(State(), kRunning);
  EXPECT_EQ(Uses(), 0u);
}

TEST_F(LifecycleTest, SetStateChecksUnlessForcedAndAnnouncesBeforeStoring) {
  Make(kObject, kCreated);
  // Going from 1 to 4 skips Starting and is refused. The empty log shows that the check comes
  // before the announcement; forced, the same move is announced and stored.
  EXPECT_FALSE(foundation::LifecycleSetState(kObject, kRunning, false));
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(foundation::LifecycleSetState(kObject, kRunning, true));
  EXPECT_EQ(log_, (Log{"changing 1->4"}));
  EXPECT_EQ(State(), kRunning);
}

TEST_F(LifecycleTest, TheDefaultCheckAcceptsTheMachinesMovesOnly) {
  struct Row {
    uint32_t current;
    uint32_t accepted;  // OR of the accepted new states besides Faulted and
                        // Indeterminate
  };
  // The Running row accepts 8 | 16 = 24, so InUse and Stopping pass and the other states fail,
  // apart from Faulted and Indeterminate, which are open to all rows. 0x1FF is the nine states
  // together. The values 0 and 3 are not states and lead only to those two.
  const Row kRows[] = {
      {kCreated, kStarting | kStopping | kStopped},
      {kStarting, kRunning},
      {kRunning, kInUse | kStopping},
      {kInUse, kRunning | kStopPending},
      {kStopping, kStopped},
      {kStopPending, kStopping},
      {kStopped, kCreated | kStarting},
      {kFaulted, 0x1FF},
      {kIndeterminate, 0x1FF},
      {0, 0},
      {3, 0},
  };
  for (const Row& row : kRows) {
    for (const uint32_t to : kAllStates) {
      Make(kObject, row.current);
      const bool expected = (row.accepted & to) != 0 || to == kFaulted || to == kIndeterminate;
      EXPECT_EQ(foundation::LifecycleCanChangeStateDefault(kObject, to), expected)
          << row.current << " -> " << to;
    }
  }
  Make(kObject, kStopPending,
       1);  // StopPending -> Stopping only once no use is open
  EXPECT_FALSE(foundation::LifecycleCanChangeStateDefault(kObject, kStopping));
  Make(kObject, kRunning);
  // The target is compared as a whole word: 0x10000 | 128 contains the Faulted bit but is not
  // Faulted, so it is refused.
  EXPECT_FALSE(foundation::LifecycleCanChangeStateDefault(kObject, 0x10000 | kFaulted));
}

TEST_F(LifecycleTest, PollUpdatesFirstAndTheSmallQueries) {
  Make(kObject, kInUse);
  EXPECT_EQ(foundation::LifecyclePoll(kObject), kInUse);
  EXPECT_EQ(log_, (Log{"Update"}));
  EXPECT_TRUE(foundation::LifecycleIsActive(kObject));
  Make(kObject, kStopping);
  EXPECT_FALSE(foundation::LifecycleIsActive(kObject));
  foundation::LifecycleSetWord(kObject, 0x12345678);
  EXPECT_EQ(ReadU32(kObject + 20), 0x12345678u);

  // An owner embedding the object two words in.
  constexpr uint32_t kOwner = 0x82600200;
  // The embedded calls take the owner's address and add 8, which puts the state word at owner + 8
  // + 12 = owner + 20.
  Make(kOwner + 8, kStopPending);
  EXPECT_TRUE(foundation::EmbeddedLifecycleIsStopping(kOwner));
  EXPECT_FALSE(foundation::EmbeddedLifecycleIsStopped(kOwner));
  Make(kOwner + 8, kRunning);
  // The stop steps answer true by default, so one call runs from Running through Stopping to
  // Stopped.
  EXPECT_EQ(foundation::EmbeddedLifecycleStop(kOwner), kStopped);
  EXPECT_TRUE(foundation::EmbeddedLifecycleIsStopped(kOwner));
}

TEST_F(LifecycleTest, StateNamesAreOnePerStateAndOneForEveryOtherValue) {
  std::vector<std::string> names;
  for (const uint32_t state : kAllStates) {
    names.push_back(ReadString(foundation::LifecycleStateName(state)));
    EXPECT_FALSE(names.back().empty());
  }
  for (size_t a = 0; a < names.size(); ++a) {
    for (size_t b = a + 1; b < names.size(); ++b)
      EXPECT_NE(names[a], names[b]);
  }
  const uint32_t other = foundation::LifecycleStateName(0);
  // These comparisons are between addresses, not texts: values that are not a single state have to
  // share the very same string.
  EXPECT_EQ(foundation::LifecycleStateName(3), other);
  EXPECT_EQ(foundation::LifecycleStateName(512), other);
  EXPECT_NE(foundation::LifecycleStateName(kCreated), other);
}

TEST_F(LifecycleTest, StatesCombineAndReadWhileInUse) {
  struct Case {
    uint32_t mask;
    uint32_t combined;
  };
  // The mask is the OR of several objects' states. Running and InUse both count as running;
  // Created with Running, 1 | 4 = 5, reads as Starting, and Running with Stopped, 4 | 64 = 68, as
  // Stopping. Created with Stopped has no common reading and gives Indeterminate. Faulted wins
  // over Running and Indeterminate, and an empty mask reads as Running.
  constexpr Case kCases[] = {
      {0, kRunning},
      {kRunning, kRunning},
      {kRunning | kInUse, kRunning},
      {kCreated, kCreated},
      {kStopped, kStopped},
      {kCreated | kRunning, kStarting},
      {kStarting, kStarting},
      {kRunning | kStopped, kStopping},
      {kStopPending, kStopping},
      {kCreated | kStopped, kIndeterminate},
      {kFaulted | kRunning, kFaulted},
      {kFaulted | kIndeterminate, kFaulted},
      {kIndeterminate | kCreated, kIndeterminate},
      {512, kIndeterminate},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(foundation::LifecycleCombineStates(c.mask), c.combined) << c.mask;
  }
  // Running and Stopping have a form for an object in use, InUse and StopPending, and those two
  // map to themselves. The other states tried here, Created and Faulted, become Indeterminate.
  EXPECT_EQ(foundation::LifecycleStateWhileInUse(kRunning), kInUse);
  EXPECT_EQ(foundation::LifecycleStateWhileInUse(kInUse), kInUse);
  EXPECT_EQ(foundation::LifecycleStateWhileInUse(kStopping), kStopPending);
  EXPECT_EQ(foundation::LifecycleStateWhileInUse(kStopPending), kStopPending);
  EXPECT_EQ(foundation::LifecycleStateWhileInUse(kCreated), kIndeterminate);
  EXPECT_EQ(foundation::LifecycleStateWhileInUse(kFaulted), kIndeterminate);
}

// --- Composites
// -----------------------------------------------------------------------------

constexpr uint32_t kComposite = 0x82620000;  // base, hold word +24, children list +28
constexpr uint32_t kSentinel = 0x82620100;
constexpr uint32_t kNodes = 0x82620200;     // next, prev, child: 12 bytes each
constexpr uint32_t kChildren = 0x82630000;  // 32 bytes apart

class CompositeLifecycleTest : public LifecycleTest {
 protected:
  void SetUp() override {
    LifecycleTest::SetUp();
    // Slot 16 of the children answers their state word; slot 17 of the
    // composite is its update.
    RegisterDouble<uint32_t(uint32_t)>(kSlotCode + 4 * 16,
                                       [this](uint32_t o) { return ReadU32(o + 12); });
  }

  // A composite in `state` with children in `states`, linked in order.
  void MakeComposite(uint32_t state, const std::vector<uint32_t>& states, uint32_t hold = 0) {
    // Builds a ring through a sentinel: +28 of the composite names the sentinel and +32 holds the
    // number of children. Without children the sentinel's links both point at itself, so a walk
    // ends at once.
    Make(kComposite, state);
    PlantU32(kComposite + 24, hold);
    PlantU32(kComposite + 28, kSentinel);
    PlantU32(kComposite + 32, static_cast<uint32_t>(states.size()));
    uint32_t prev = kSentinel;
    for (size_t k = 0; k < states.size(); ++k) {
      const uint32_t node = kNodes + 12 * static_cast<uint32_t>(k);
      const uint32_t child = kChildren + 32 * static_cast<uint32_t>(k);
      Make(child, states[k]);
      PlantU32(node + 4, prev);
      PlantU32(node + 8, child);
      // On the first pass prev is the sentinel, so this also sets the list's first link.
      PlantU32(prev, node);
      prev = node;
    }
    PlantU32(prev, kSentinel);
    PlantU32(kSentinel + 4, prev);
    log_.clear();
  }
  uint32_t Child(size_t k) const { return kChildren + 32 * static_cast<uint32_t>(k); }
};

TEST_F(CompositeLifecycleTest, ChildStatesAggregateWithAndWithoutTheHoldWord) {
  struct Case {
    std::vector<uint32_t> children;
    uint32_t ored;
    uint32_t aggregate;
    uint32_t held;
  };
  // The mask is combined first and then, with the hold word set, mapped to its in-use form.
  // Running and Stopped give 68, which combines to Stopping and is held as StopPending. Created
  // and Running give 5, which is Starting, and end up Indeterminate when held.
  const Case kCases[] = {
      {{}, 0, kRunning, kInUse},
      {{kRunning, kInUse}, 12, kRunning, kInUse},
      {{kCreated, kRunning}, 5, kStarting, kIndeterminate},
      {{kRunning, kStopped}, 68, kStopping, kStopPending},
      {{kRunning, kStopping}, 20, kStopping, kStopPending},
      {{kCreated, kStopped}, 65, kIndeterminate, kIndeterminate},
      {{kRunning, kFaulted, kRunning}, 132, kFaulted, kIndeterminate},
      {{kCreated}, 1, kCreated, kIndeterminate},
      {{kStopped}, 64, kStopped, kIndeterminate},
  };
  for (const Case& c : kCases) {
    MakeComposite(kRunning, c.children);
    EXPECT_EQ(strings::LifecycleOrChildStates(kComposite), c.ored) << c.ored;
    EXPECT_EQ(strings::AggregateChildState(kComposite), c.aggregate) << c.ored;
    MakeComposite(kRunning, c.children, 1);
    EXPECT_EQ(strings::AggregateChildState(kComposite), c.held) << c.ored << " held";
  }
}

TEST_F(CompositeLifecycleTest, TheRunningAndStoppedTestsUpdateFirst) {
  PlantU32(kTable + 4 * 17, kSlotCode + 4 * 17);
  MakeComposite(kRunning, {});
  EXPECT_TRUE(strings::LifecycleUpdateAndCheckRunning(kComposite));
  EXPECT_EQ(log_, (Log{"Update"}));
  // Both children are up, but the hold word turns the aggregate from Running into InUse, and the
  // running test accepts only Running.
  MakeComposite(kRunning, {kRunning, kInUse}, 1);
  EXPECT_FALSE(strings::LifecycleUpdateAndCheckRunning(kComposite));
  // The Update double only writes to the log, so the composite's own word stays at Stopping; the
  // answer comes from the children, 64 | 64 = 64.
  MakeComposite(kStopping, {kStopped, kStopped});
  EXPECT_TRUE(strings::LifecycleUpdateAndCheckStopped(kComposite));
  MakeComposite(kStopping, {kStopped, kRunning});
  EXPECT_FALSE(strings::LifecycleUpdateAndCheckStopped(kComposite));
}

TEST_F(CompositeLifecycleTest, TheUpdateDrivesTheChildrenOrSettlesTheComposite) {
  // An empty list combines to Running, so a stopping composite without children could not finish
  // by that value. It has to settle to Stopped by its own rule, while a starting one settles to
  // Running.
  MakeComposite(kStopping, {});
  strings::LifecycleCompositeUpdate(kComposite);
  EXPECT_EQ(State(kComposite), kStopped);
  MakeComposite(kStarting, {});
  strings::LifecycleCompositeUpdate(kComposite);
  EXPECT_EQ(State(kComposite), kRunning);

  // Only the child not yet stopped is stopped; the composite stays stopping.
  begin_stop_done_ = false;
  // With BeginStop answering false, the running child gets only as far as Stopping, which keeps
  // the composite from finishing. The log holds a single stop request, so the child already
  // stopped was left alone.
  MakeComposite(kStopping, {kStopped, kRunning});
  strings::LifecycleCompositeUpdate(kComposite);
  EXPECT_EQ(log_, (Log{"OnStopRequested", "changing 4->16", "BeginStop"}));
  EXPECT_EQ(State(Child(1)), kStopping);
  EXPECT_EQ(State(kComposite), kStopping);

  // Children that are all running let a starting composite run.
  MakeComposite(kStarting, {kRunning, kRunning});
  strings::LifecycleCompositeUpdate(kComposite);
  EXPECT_EQ(State(kComposite), kRunning);
}

TEST_F(CompositeLifecycleTest, TheChildWalkStopsAtTheListsCount) {
  MakeComposite(kRunning, {kRunning, kStopped});
  // The links still lead on to the stopped child, and following them would give 4 | 64 = 68. The
  // count limits the walk, so it ends even if the links do not lead back to the sentinel.
  PlantU32(kComposite + 32, 1);  // the count says one child
  EXPECT_EQ(strings::LifecycleOrChildStates(kComposite), kRunning);
}

}  // namespace
