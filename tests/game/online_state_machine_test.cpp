// Hierarchical state machines: start, containment, dispatch with its source
// state, transitions between every kind of source and target, and recorded
// transitions replayed (handler calls logged by test doubles standing for the
// states).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/machines/state_machine_engine.h"
#include "online/foundation/machines/state_machine.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace foundation = tavo::online::foundation;

constexpr uint32_t kMachine = 0x82600000;  // table +0, current +4, source +8
// The action word keeps bit 0 as a mark that the record is filled and packs the signals from bit 1
// upwards, two bits each, first call lowest, with init 1, entry 2 and exit 3. Two exits and two
// entries pack to 0xAF, stored as 0xAF * 2 + 1 = 0x15F. The chain holds the state called for each
// signal, followed by the end state.
constexpr uint32_t kRecord = 0x82600100;   // chain +0 (8 words), actions +32
constexpr uint32_t kEvent = 0x82600200;
// The nine state doubles take offsets 0x00 to 0x80, so a test can put a further handler at a
// higher offset such as 0x400.
constexpr uint32_t kHandlers = 0x82100000;  // one handler double every 16 bytes

// The test's states: top > A > {A1, A2 > A21}, top > B > B1 > B11 > B111; A's
// initial transition goes to A1, A2's to A21. kInitial is the machine's initial
// pseudo-state.
enum Id { kInitial, kA, kA1, kA2, kA21, kB, kB1, kB11, kB111, kStates };
// Indexed by Id, so the order here must follow the enum.
constexpr std::array<const char*, kStates> kNames{"initial", "A",  "A1",  "A2",  "A21",
                                                  "B",       "B1", "B11", "B111"};

// A state is identified by its handler's address: kA21 is 4, which gives 0x82100040.
constexpr uint32_t Addr(Id id) {
  return kHandlers + 16 * static_cast<uint32_t>(id);
}

// Both int fields hold Id values, or -1 for none. A cleared flag makes the double answer that
// signal with its superstate, which the engine reads as not handled.
struct StateShape {
  int parent;  // -1: the top state
  int init;    // -1: no initial transition
  bool handles_entry = true;
  bool handles_exit = true;
};

using Log = std::vector<std::string>;

// Each state is a double that logs the signal it gets and answers from shapes_, so a test states
// its expectation as the exact sequence of handler calls. A handler returns 0 when it handled the
// signal and its superstate's address when it did not.
class StateMachineTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    for (int id = 0; id < kStates; ++id) {
      RegisterDouble<uint32_t(uint32_t, uint32_t)>(
          Addr(static_cast<Id>(id)), [this, id](uint32_t machine, uint32_t event) {
            // The id is captured by value, so each double keeps its own state after the loop moves
            // on, while shapes_ and application_ are looked up at call time and a test may change
            // them after SetUp.
            return Handle(static_cast<Id>(id), machine, event);
          });
    }
  }

  uint32_t ParentOf(Id id) const {
    const int parent = shapes_[id].parent;
    return parent < 0 ? foundation::StateMachineTopStateAddress() : Addr(static_cast<Id>(parent));
  }

  uint32_t Handle(Id id, uint32_t machine, uint32_t event) {
    // The 16-bit signal sits at +6 of the event. Values 0 to 3 are the machine's own signals, and
    // application signals start at 4.
    const uint16_t signal = ReadU16(event + 6);
    static constexpr std::array<const char*, 4> kSignals{"empty", "init", "entry", "exit"};
    log_.push_back(std::string(kNames[id]) + ":" +
                   (signal < 4 ? kSignals[signal] : "sig" + std::to_string(signal)));
    // The pseudo-state answers whatever the signal is by writing A as the current state, and it
    // logs as "initial:empty" because the start calls it with signal 0.
    if (id == kInitial) {  // the top-level initial transition
      PlantU32(machine + 4, Addr(kA));
      return 0;
    }
    const StateShape& shape = shapes_[id];
    switch (signal) {
      case 0:
        return ParentOf(id);
      case 1:
        // A nonzero answer to init ends the descent, which makes this state the leaf. Writing a
        // new current state and returning 0 makes the engine enter that state and send it init in
        // turn.
        if (shape.init < 0) return ParentOf(id);
        PlantU32(machine + 4, Addr(static_cast<Id>(shape.init)));
        return 0;
      case 2:
        return shape.handles_entry ? 0 : ParentOf(id);
      case 3:
        return shape.handles_exit ? 0 : ParentOf(id);
      default:
        // The empty function is tested first because calling an unset std::function throws. Tests
        // that set no application_ thus see every application signal passed up.
        return application_ && application_(id, machine, event) ? 0 : ParentOf(id);
    }
  }

  // The log without the enclosing-state queries.
  Log Actions() const {
    Log actions;
    for (const std::string& line : log_) {
      if (!line.ends_with(":empty")) actions.push_back(line);
    }
    return actions;
  }

  // Puts the machine directly into a configuration without running any handler. The source may
  // enclose the current state, as it does when an outer state handles an event. The log is cleared
  // so that it holds just the calls that follow.
  void Place(Id current, Id source) {
    PlantU32(kMachine, foundation::StateMachineTable());
    PlantU32(kMachine + 4, Addr(current));
    PlantU32(kMachine + 8, Addr(source));
    log_.clear();
  }

  uint32_t Current() const { return ReadU32(kMachine + 4); }

  // Indexed by Id in enum order. Tests alter single entries to add an initial transition or to
  // make a state ignore entry or exit.
  std::array<StateShape, kStates> shapes_{{
      {-1, -1},    // initial (not in the tree)
      {-1, kA1},   // A
      {kA, -1},    // A1
      {kA, kA21},  // A2
      {kA2, -1},   // A21
      {-1, -1},    // B
      {kB, -1},    // B1
      {kB1, -1},   // B11
      {kB11, -1},  // B111
  }};
  Log log_;
  // Application signals: true when the state handled it.
  std::function<bool(Id, uint32_t machine, uint32_t event)> application_;
};

TEST_F(StateMachineTest, StartRunsTheInitialPseudoStateThenEntersAndInitialisesDownToALeaf) {
  core::StateMachineInit(kMachine, Addr(kInitial));
  EXPECT_EQ(ReadU32(kMachine), foundation::StateMachineTable());
  EXPECT_EQ(Current(), foundation::StateMachineTopStateAddress());
  // Until the start, the source field carries the initial pseudo-state's handler, which is where
  // the start finds it.
  EXPECT_EQ(ReadU32(kMachine + 8), Addr(kInitial));
  core::StateMachineStart(kMachine);
  EXPECT_EQ(log_, (Log{"initial:empty", "A:entry", "A:init", "A1:entry", "A1:init"}));
  EXPECT_EQ(Current(), Addr(kA1));
}

TEST_F(StateMachineTest, IsInHoldsForTheCurrentStateAndEveryEnclosingOne) {
  core::StateMachineInit(kMachine, Addr(kInitial));
  core::StateMachineStart(kMachine);
  EXPECT_EQ(core::StateMachineIsIn(kMachine, foundation::StateMachineTopStateAddress()), 1u);
  EXPECT_EQ(core::StateMachineIsIn(kMachine, Addr(kA)), 1u);
  EXPECT_EQ(core::StateMachineIsIn(kMachine, Addr(kA1)), 1u);
  EXPECT_EQ(core::StateMachineIsIn(kMachine, Addr(kA2)), 0u);  // a sibling
  EXPECT_EQ(core::StateMachineIsIn(kMachine, Addr(kB)), 0u);
}

// A transition first exits from the current state up to the source, then from the source up to the
// state shared with the target. It enters down to the target and follows init from there. States
// passed on the way get entry but no init: A2 to reach A21, for instance.
TEST_F(StateMachineTest, TransitionsExitToTheCommonStateAndEnterDownToTheTargetsLeaf) {
  struct Case {
    const char* what;
    Id current;
    Id source;
    Id target;
    Log actions;
    Id final_state;
  };
  const Case kCases[] = {
      {"self", kA1, kA1, kA1, {"A1:exit", "A1:entry", "A1:init"}, kA1},
      {"direct child", kA, kA, kA1, {"A1:entry", "A1:init"}, kA1},
      {"sibling", kA1, kA1, kA2, {"A1:exit", "A2:entry", "A2:init", "A21:entry", "A21:init"}, kA21},
      {"parent (not entered again)",
       kA1,
       kA1,
       kA,
       {"A1:exit", "A:init", "A1:entry", "A1:init"},
       kA1},
      {"grandchild", kA, kA, kA21, {"A2:entry", "A21:entry", "A21:init"}, kA21},
      {"sibling's child", kA1, kA1, kA21, {"A1:exit", "A2:entry", "A21:entry", "A21:init"}, kA21},
      {"across the top",
       kA21,
       kA21,
       kB1,
       {"A21:exit", "A2:exit", "A:exit", "B:entry", "B1:entry", "B1:init"},
       kB1},
      {"grandparent",
       kA21,
       kA21,
       kA,
       {"A21:exit", "A2:exit", "A:init", "A1:entry", "A1:init"},
       kA1},
      {"from an enclosing source",
       kA21,
       kA,
       kB,
       {"A21:exit", "A2:exit", "A:exit", "B:entry", "B:init"},
       kB},
  };
  for (const Case& c : kCases) {
    Place(c.current, c.source);
    foundation::TransitionTo(kMachine, Addr(c.target));
    EXPECT_EQ(Actions(), c.actions) << c.what;
    EXPECT_EQ(Current(), Addr(c.final_state)) << c.what;
  }
}

// A handled exit returns 0 and so does not say where to go next, which costs an extra empty signal
// to learn the superstate. An unhandled exit already returns it. The source itself, A, is not
// exited here.
TEST_F(StateMachineTest, LeavingAStateAsksForItsSuperstateOnlyWhenTheExitWasHandled) {
  Place(kA21, kA);
  foundation::StateMachineExitToSource(kMachine);
  EXPECT_EQ(log_, (Log{"A21:exit", "A21:empty", "A2:exit", "A2:empty"}));
  shapes_[kA21].handles_exit = false;  // the exit answers with the superstate itself
  Place(kA21, kA);
  foundation::StateMachineExitToSource(kMachine);
  EXPECT_EQ(log_, (Log{"A21:exit", "A2:exit", "A2:empty"}));
}

TEST_F(StateMachineTest, DispatchPassesTheEventUpAndATransitionStartsFromTheHandlingState) {
  uint32_t source_seen = 0;
  application_ = [&](Id id, uint32_t machine, uint32_t) {
    if (id != kA) return false;
    // The source field names the state now being asked, so it reads A here although the current
    // state is still A21. The transition relies on this to exit A21 and A2 before leaving A.
    source_seen = ReadU32(machine + 8);
    foundation::TransitionTo(machine, Addr(kB));
    return true;
  };
  Place(kA21, kA21);
  foundation::SignalEventInit(kEvent, 10);
  foundation::DispatchEvent(kMachine, kEvent);
  EXPECT_EQ(source_seen, Addr(kA));
  EXPECT_EQ(Actions(), (Log{"A21:sig10", "A2:sig10", "A:sig10", "A21:exit", "A2:exit", "A:exit",
                            "B:entry", "B:init"}));
  EXPECT_EQ(Current(), Addr(kB));
  // Dispatch clears the source once the event is done.
  EXPECT_EQ(ReadU32(kMachine + 8), 0u);
}

TEST_F(StateMachineTest, AnEventIsDispatchedAgainWhileAHandlerSetsItsByte) {
  int calls = 0;
  application_ = [&](Id id, uint32_t, uint32_t event) {
    if (id != kA1) return false;
    // The byte at +4 asks for another pass. Dispatch clears it before calling again, so the second
    // call, which leaves it alone, ends the loop after two calls.
    if (++calls == 1) PlantU8(event + 4, 1);
    return true;
  };
  Place(kA1, kA1);
  foundation::SignalEventInit(kEvent, 11);
  foundation::DispatchEvent(kMachine, kEvent);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ReadU8(kEvent + 4), 0u);
}

TEST_F(StateMachineTest, ARecordedTransitionReplaysItsHandledCallsWithoutSearching) {
  Place(kA21, kA21);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kB1));
  EXPECT_EQ(Actions(), (Log{"A21:exit", "A2:exit", "A:exit", "B:entry", "B1:entry", "B1:init"}));
  // The packed signals are 0x2BF, and 0x2BF * 2 + 1 is 0x57F. B1's init is missing because B1 did
  // not handle it.
  EXPECT_EQ(ReadU16(kRecord + 32), 0x057Fu);  // exit x3, entry x2
  // Five calls and then the end state, which is why B1 appears twice.
  const std::array<Id, 6> chain{kA21, kA2, kA, kB, kB1, kB1};
  for (size_t k = 0; k < chain.size(); ++k)
    EXPECT_EQ(ReadU32(kRecord + 4 * k), Addr(chain[k]));

  Place(kA21, kA21);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kB1));
  // The whole log is compared, not Actions(), to show that the replay sends no empty signals and
  // skips the unhandled init.
  EXPECT_EQ(log_, (Log{"A21:exit", "A2:exit", "A:exit", "B:entry", "B1:entry"}));
  EXPECT_EQ(Current(), Addr(kB1));
}

TEST_F(StateMachineTest, FourRecordedCallsPackTheirSignalsInTheActionWord) {
  Place(kA1, kA1);
  foundation::RecordTransition(kMachine, kRecord, Addr(kB1));
  EXPECT_EQ(Actions(), (Log{"A1:exit", "A:exit", "B:entry", "B1:entry", "B1:init"}));
  EXPECT_EQ(ReadU16(kRecord + 32), 0x015Fu);
}

TEST_F(StateMachineTest, AnUnhandledEntryIsLeftOutOfTheRecordAndTheReplay) {
  shapes_[kB].handles_entry = false;
  Place(kA1, kA1);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kB1));
  EXPECT_EQ(ReadU16(kRecord + 32), 0x005Fu);  // exit, exit, entry
  // B takes no slot, so B1's entry follows the two exits directly and the end state comes in the
  // next word.
  EXPECT_EQ(ReadU32(kRecord + 8), Addr(kB1));
  EXPECT_EQ(ReadU32(kRecord + 12), Addr(kB1));
  Place(kA1, kA1);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kB1));
  EXPECT_EQ(log_, (Log{"A1:exit", "A:exit", "B1:entry"}));
}

TEST_F(StateMachineTest, AHandledInitialTransitionIsRecordedAndReplayed) {
  Place(kA21, kA21);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kA));
  EXPECT_EQ(ReadU16(kRecord + 32), 0x013Fu);  // exit, exit, init, entry
  Place(kA21, kA21);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kA));
  EXPECT_EQ(log_, (Log{"A21:exit", "A2:exit", "A:init", "A1:entry"}));
  // The replayed init writes A1 as current, which is also the recorded end state.
  EXPECT_EQ(Current(), Addr(kA1));
}

TEST_F(StateMachineTest, SevenCallsFillTheRecordAndMoreLeaveItToBeSearchedAgain) {
  shapes_[kB1].init = kB11;
  Place(kA21, kA21);
  foundation::RecordTransition(kMachine, kRecord, Addr(kB1));
  EXPECT_EQ(ReadU16(kRecord + 32), 0x4D7Fu);  // exit x3, entry x2, init, entry
  // Seven signals use bits 1 to 14 and seven chain words. The eighth word holds the end state, so
  // the record is full.
  EXPECT_EQ(ReadU32(kRecord + 28), Addr(kB11));

  shapes_[kB11].init = kB111;
  // Clears the chain, the action word and two bytes after it. A zero action word means nothing is
  // recorded, so the next call searches.
  PlantBytes(kRecord, std::vector<uint8_t>(36, 0));
  Place(kA21, kA21);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kB1));
  EXPECT_EQ(Current(), Addr(kB111));
  // Nine handled calls do not fit, so the transition still completes but the word stays 0 and the
  // second run searches again, as the unhandled B111:init in its log shows.
  EXPECT_EQ(ReadU16(kRecord + 32), 0u);
  Place(kA21, kA21);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kB1));
  EXPECT_EQ(Actions(), (Log{"A21:exit", "A2:exit", "A:exit", "B:entry", "B1:entry", "B1:init",
                            "B11:entry", "B11:init", "B111:entry", "B111:init"}));
}

TEST_F(StateMachineTest, EventRecordsAndTheTemporarySignalEvents) {
  foundation::SignalEventInit(kEvent, 0x1234);
  EXPECT_EQ(ReadU32(kEvent), foundation::SignalEventTable());
  EXPECT_EQ(ReadU8(kEvent + 4), 0u);
  EXPECT_EQ(foundation::SignalEventGetSignal(kEvent), 0x1234u);

  foundation::ValueEventInit(kEvent, 0xCAFEF00D);
  EXPECT_EQ(ReadU32(kEvent), foundation::ValueEventTable());
  EXPECT_EQ(ReadU32(kEvent + 8), 0u);
  EXPECT_EQ(ReadU32(kEvent + 12), 0xCAFEF00Du);
  PlantU8(kEvent + 4, 1);
  PlantU8(kEvent + 5, 2);
  PlantU32(kEvent + 8, 3);
  foundation::ValueEventCopyInit(kEvent + 16, kEvent);
  EXPECT_EQ(ReadU8(kEvent + 20), 1u);
  EXPECT_EQ(ReadU8(kEvent + 21), 2u);
  EXPECT_EQ(ReadU32(kEvent + 24), 3u);
  EXPECT_EQ(ReadU32(kEvent + 28), 0xCAFEF00Du);

  // Copying to a base event takes the byte at +4 but sets the base table, even though the source
  // is a value event.
  foundation::EventCopyInit(kEvent + 32, kEvent);
  EXPECT_EQ(ReadU32(kEvent + 32), foundation::EventTable());
  EXPECT_EQ(foundation::EventGetByte(kEvent + 32), 1u);
  EXPECT_EQ(foundation::EventDeletingDestructor(kEvent + 16, 0), kEvent + 16);
  EXPECT_EQ(ReadU32(kEvent + 16), foundation::EventTable());

  // A handler gets a signal event on the guest stack; afterwards it holds the
  // base table.
  uint32_t seen_event = 0;
  uint32_t seen_table = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kHandlers + 0x400, [&](uint32_t, uint32_t event) {
    seen_event = event;
    seen_table = ReadU32(event);
    return 0x5A5A0000u + ReadU16(event + 6);
  });
  // The handler's own answer comes back unchanged: 0x5A5A0000 plus signal 7.
  EXPECT_EQ(foundation::TriggerState(kMachine, kHandlers + 0x400, 7), 0x5A5A0007u);
  EXPECT_EQ(seen_table, foundation::SignalEventTable());
  EXPECT_EQ(ReadU32(seen_event), foundation::EventTable());
}

TEST_F(StateMachineTest, ATransitionWithoutHandledCallsRecordsOnlyItsEndState) {
  shapes_[kB1].handles_entry = false;
  Place(kB, kB);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kB1));
  // No signals are packed, yet bit 0 keeps the word nonzero, so the second run replays by just
  // setting the end state and does not search again.
  EXPECT_EQ(ReadU16(kRecord + 32), 0x0001u);
  EXPECT_EQ(ReadU32(kRecord), Addr(kB1));
  Place(kB, kB);
  core::StateMachineTransitionRecorded(kMachine, kRecord, Addr(kB1));
  EXPECT_TRUE(log_.empty());  // no handler is called
  EXPECT_EQ(Current(), Addr(kB1));
}

}  // namespace
