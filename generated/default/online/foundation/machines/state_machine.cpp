// Hierarchical state machines: the event classes, dispatch, the one-off transition and the
// transition that records its calls.
#include "online/foundation/machines/state_machine.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_methods.h"
#include "online/foundation/machines/machines_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Runs state machines whose states are guest handler functions, nested by each handler naming its
// enclosing state. DispatchEvent offers an event to the active leaf and then outward until a
// handler answers 0, keeping the running handler's state in source_state. A handler changes state
// by calling TransitionTo or RecordTransition, which rely on that source_state to find the states
// to exit and enter, so it must be set first. The hierarchy is stored nowhere: it is discovered by
// sending handlers the empty signal. The rest builds, copies and destroys the events and the
// machine base.
constexpr std::array<uint32_t, 1> kEventSlots{kEventDeletingDestructorEntry.kAddress};
constinit const FrameworkClass kEventClass{"Event", kEventSlots};
constinit const FrameworkClass kSignalEventClass{"SignalEvent", kEventSlots};
constinit const FrameworkClass kValueEventClass{"ValueEvent", kEventSlots};
constexpr std::array<uint32_t, 1> kStateMachineSlots{kStateMachineDeletingDestructorEntry.kAddress};
constinit const FrameworkClass kStateMachineClass{"StateMachine", kStateMachineSlots};

// The entry path of a transition: slot 0 the null sentinel, slot 1 the target, then the target's
// ancestors upward.
constexpr uint32_t kPathSlots = 8;

// The handler calls of one transition, recorded when a record is being filled: every exit and
// entry (and each initial transition) a handler handled.
class TransitionRun {
 public:
  // With recording off the run only forwards the signals and keeps nothing, so TransitionTo and
  // RecordTransition share the same transition code.
  TransitionRun(uint32_t machine, bool recording) : machine_(machine), recording_(recording) {}

  uint32_t Exit(uint32_t state) { return Trigger(state, kSignalExit); }
  uint32_t Enter(uint32_t state) { return Trigger(state, kSignalEntry); }
  uint32_t Init(uint32_t state) { return Trigger(state, kSignalInit); }
  // Goes around Trigger on purpose of the record: asking for a parent is no action, and the 0 that
  // a top state answers would otherwise be stored as a handled call.
  uint32_t Parent(uint32_t state) { return TriggerState(machine_, state, kSignalEmpty); }

  // Writes the record: the calls, the final state after them and the packed signals.
  void Store(uint32_t record, uint32_t final_state) const {
    TransitionRecord& out = At<TransitionRecord>(record);
    // The transition itself has already run in full; only the record is left untouched, including
    // its recorded bit.
    if (overflow_) {
      VDK_LOG_WARN(OnlineLog(), "transition of more than {} calls left unrecorded",
                   kMaxRecordedCalls);
      return;
    }
    uint32_t accumulator = 0;
    for (uint32_t k = 0; k < count_; ++k) {
      out.chain[k] = calls_[k];
      // Each new signal enters at bits 14 and 15 and pushes the earlier ones down by two. Exit (3)
      // then entry (2) gives 0xC000, then 0x3000 + 0x8000 = 0xB000.
      accumulator = ((accumulator >> 2) & 0x3FFF) + (uint32_t{signals_[k]} << 14);
    }
    // At most seven calls are counted, so the final state still fits into the eighth slot.
    out.chain[count_] = final_state;
    // The shift brings the first call's signal down to bit 1, and bit 0 marks the record as
    // filled. For the two calls above the shift is 11: 0xB000 becomes 0x16, and with bit 0 set
    // 0x17. Without any calls the result is just 1.
    out.actions = static_cast<uint16_t>((accumulator >> (15 - 2 * count_)) | 1);
  }

 private:
  uint32_t Trigger(uint32_t state, uint16_t signal) {
    const uint32_t answer = TriggerState(machine_, state, signal);
    // An answer other than 0 means the handler had no action for this signal, so a replay can
    // leave the call out.
    if (recording_ && answer == 0) {
      if (count_ < kMaxRecordedCalls) {
        calls_[count_] = state;
        signals_[count_] = signal;
        ++count_;
      } else {
        overflow_ = true;
      }
    }
    return answer;
  }

  uint32_t machine_;
  bool recording_;
  std::array<uint32_t, kMaxRecordedCalls> calls_{};
  std::array<uint16_t, kMaxRecordedCalls> signals_{};
  uint32_t count_ = 0;
  bool overflow_ = false;
};

// Finds where the entry down to the target starts, exiting the states between the source and the
// least common ancestor on the way. Returns the path slot to enter from (0: nothing to enter).
uint32_t ExitToCommonAncestor(TransitionRun& run, uint32_t source, uint32_t target,
                              std::array<uint32_t, kPathSlots>& path) {
  // The 0 ends the caller's entry loop, which walks the slots downward.
  path[0] = 0;
  path[1] = target;
  uint32_t e = 1;
  // A transition to itself leaves the state and enters it again.
  if (source == target) {
    run.Exit(source);
    return e;
  }
  const uint32_t p = run.Parent(target);
  // The source directly encloses the target, so it stays active and only the target is entered.
  if (source == p) return e;
  const uint32_t q = run.Parent(source);
  // Siblings share their parent, which is neither exited nor entered.
  if (q == p) {
    run.Exit(source);
    return e;
  }
  // The target encloses the source and is already active, so slot 0 is returned and it gets no
  // second entry.
  if (q == target) {
    run.Exit(source);
    return 0;
  }
  // The target's ancestors, until the source turns out to be one of them.
  const auto store = [&](uint32_t state) {
    // Keeps the write inside the array: slots 1 to 7 hold the target and up to six of its
    // ancestors.
    if (e + 1 >= kPathSlots) {
      VDK_LOG_ERROR(OnlineLog(), "state {:#010x} lies more than {} levels below the common state",
                    target, kPathSlots - 1);
      return false;
    }
    path[++e] = state;
    return true;
  };
  if (!store(p)) return e;
  for (uint32_t s = run.Parent(p); s != 0; s = run.Parent(s)) {
    // The source is a more distant ancestor of the target. The path holds just the states below
    // it, so all of them are entered and nothing is exited.
    if (source == s) return e;
    if (!store(s)) return e;
  }
  // The climb ended without meeting the source, so the source does not enclose the target and has
  // to be left.
  run.Exit(source);
  const auto find = [&](uint32_t state, uint32_t& from) {
    for (uint32_t k = e; k > 0; --k) {
      if (path[k] == state) {
        // One slot below the match, because the common ancestor stays active. If the match is the
        // target itself in slot 1, this gives 0 and nothing is entered.
        from = k - 1;
        return true;
      }
    }
    return false;
  };
  uint32_t from = e;
  if (find(q, from)) return from;
  // Climbs from the source's parent, exiting each state that is not on the target's path. With S
  // in Q in G and T in P in G, the path is T, P, G and upward: S and Q are exited, G is found in
  // slot 3, and entry starts at slot 2 with P, then T.
  for (uint32_t s = q; s != 0; s = run.Parent(s)) {
    if (find(s, from)) return from;
    run.Exit(s);
  }
  VDK_LOG_ERROR(OnlineLog(), "no common state of {:#010x} and {:#010x}", source, target);
  return e;
}

// Steps 2 to 5 of a transition: the exits to the common ancestor, the entries down to the target
// and the target's initial transitions. Returns the state the machine ends in.
uint32_t PerformTransition(TransitionRun& run, uint32_t machine, uint32_t target) {
  StateMachineRecord& record = At<StateMachineRecord>(machine);
  std::array<uint32_t, kPathSlots> path{};
  // The path was collected from the target upward, so counting down enters the outermost state
  // first and the target last.
  for (uint32_t e = ExitToCommonAncestor(run, record.source_state, target, path); path[e] != 0;
       --e) {
    run.Enter(path[e]);
  }
  // Stored before the init signal, because a handler that takes an initial transition replaces
  // this value with the substate it chose.
  record.current_state = target;
  // An answer of 0 means an initial transition was taken, and the loop goes on from the new state
  // until a handler declines. A handler answering 0 must have stored a deeper state. Only that one
  // state is entered, so it should lie directly below.
  while (run.Init(target) == 0) {
    target = record.current_state;
    run.Enter(target);
  }
  return target;
}

}  // namespace

uint32_t EventTable() {
  return kEventClass.Table();
}
uint32_t SignalEventTable() {
  return kSignalEventClass.Table();
}
uint32_t ValueEventTable() {
  return kValueEventClass.Table();
}
uint32_t StateMachineTable() {
  return kStateMachineClass.Table();
}

void EventInit(uint32_t event) {
  vdk::guest::Enter<"EventInit">();
  EventRecord& record = At<EventRecord>(event);
  record.table = EventTable();
  record.redispatch = 0;
}

void EventCopyInit(uint32_t event, uint32_t other) {
  vdk::guest::Enter<"EventCopyInit">();
  EventRecord& record = At<EventRecord>(event);
  // The copy gets the base event class whatever class the source has; only the re-dispatch byte is
  // carried over.
  record.table = EventTable();
  record.redispatch = At<EventRecord>(other).redispatch;
}

void EventClearByte(uint32_t event) {
  At<EventRecord>(event).redispatch = 0;
}

uint8_t EventGetByte(uint32_t event) {
  return At<EventRecord>(event).redispatch;
}

void EventDestroy(uint32_t event) {
  vdk::guest::Enter<"EventDestroy">();
  At<EventRecord>(event).table = EventTable();
}

// The one slot of all three event classes. It puts the base table back, frees the storage only if
// the flag asks for it, and returns the address, which after freeing is no longer usable as an
// event.
uint32_t EventDeletingDestructor(uint32_t event, uint32_t flags) {
  vdk::guest::Enter<"EventDeletingDestructor">();
  EventDestroy(event);
  if ((flags & kDeleteStorage) != 0) core_runtime::FrameworkDelete(event);
  return event;
}
VDK_GUEST_FUNCTION(kEventDeletingDestructorEntry, EventDeletingDestructor);

void SignalEventInit(uint32_t event, uint16_t signal) {
  vdk::guest::Enter<"SignalEventInit">();
  SignalEventRecord& record = At<SignalEventRecord>(event);
  record.table = SignalEventTable();
  record.redispatch = 0;
  record.signal = signal;
}

uint16_t SignalEventGetSignal(uint32_t event) {
  return At<SignalEventRecord>(event).signal;
}

void ValueEventInit(uint32_t event, uint32_t value) {
  vdk::guest::Enter<"ValueEventInit">();
  ValueEventRecord& record = At<ValueEventRecord>(event);
  record.table = ValueEventTable();
  record.redispatch = 0;
  record.second = 0;
  record.word = 0;
  record.value = value;
}

void ValueEventCopyInit(uint32_t event, uint32_t other) {
  vdk::guest::Enter<"ValueEventCopyInit">();
  const ValueEventRecord& source = At<ValueEventRecord>(other);
  ValueEventRecord& record = At<ValueEventRecord>(event);
  record.table = ValueEventTable();
  record.redispatch = source.redispatch;
  record.second = source.second;
  record.word = source.word;
  record.value = source.value;
}

uint32_t StateMachineDeletingDestructor(uint32_t machine, uint32_t flags) {
  vdk::guest::Enter<"StateMachineDeletingDestructor">();
  At<StateMachineRecord>(machine).table = StateMachineTable();
  if ((flags & kDeleteStorage) != 0) core_runtime::FrameworkDelete(machine);
  return machine;
}
VDK_GUEST_FUNCTION(kStateMachineDeletingDestructorEntry, StateMachineDeletingDestructor);

uint32_t StateMachineTopState(uint32_t /*machine*/, uint32_t /*event*/) {
  vdk::guest::Enter<"StateMachineTopState">();
  return 0;
}
VDK_GUEST_FUNCTION(kStateMachineTopStateEntry, StateMachineTopState);

uint32_t StateMachineTopStateAddress() {
  return kStateMachineTopStateEntry.kAddress;
}

// Sends one reserved signal to a handler in a temporary event and returns its answer: 0 for
// handled, otherwise the enclosing state. The event lives only for this call, so a handler must
// not keep its address.
uint32_t TriggerState(uint32_t machine, uint32_t handler, uint16_t signal) {
  vdk::guest::Enter<"TriggerState">();
  vdk::guest::StackLocal<SignalEventRecord> event;
  event->table = SignalEventTable();
  event->signal = signal;
  const uint32_t answer =
      vdk::guest::Call<StateHandlerSignature>(handler, machine, event.address());
  event->table = EventTable();
  return answer;
}

void DispatchEvent(uint32_t machine, uint32_t event) {
  vdk::guest::Enter<"DispatchEvent">();
  StateMachineRecord& record = At<StateMachineRecord>(machine);
  do {
    // Cleared in every round, so another round happens only if a handler asks for it during this
    // one.
    EventClearByte(event);
    // Read again in each round, so a repeated event starts at the leaf that the transition left
    // active.
    record.source_state = record.current_state;
    // If leaf A answers B and B answers 0, both handlers have run and the loop ends with
    // source_state 0. While B runs, source_state is B, which is what a transition made there
    // starts from.
    while (record.source_state != 0) {
      record.source_state =
          vdk::guest::Call<StateHandlerSignature>(record.source_state, machine, event);
    }
  } while (EventGetByte(event) != 0);
}

void StateMachineExitToSource(uint32_t machine) {
  vdk::guest::Enter<"StateMachineExitToSource">();
  StateMachineRecord& record = At<StateMachineRecord>(machine);
  uint32_t s = record.current_state;
  while (s != record.source_state) {
    if (s == 0) {
      VDK_LOG_ERROR(OnlineLog(), "source state {:#010x} does not enclose the current state",
                    static_cast<uint32_t>(record.source_state));
      return;
    }
    // An unhandled exit already answers with the enclosing state. A handled one answers 0, so the
    // parent has to be asked for separately.
    const uint32_t up = TriggerState(machine, s, kSignalExit);
    s = up != 0 ? up : TriggerState(machine, s, kSignalEmpty);
  }
}

void TransitionTo(uint32_t machine, uint32_t target) {
  vdk::guest::Enter<"TransitionTo">();
  // The active leaf may lie deeper than the state whose handler asked for the transition. Those
  // inner states are exited first; the source itself is left to the steps that follow.
  StateMachineExitToSource(machine);
  TransitionRun run(machine, false);
  PerformTransition(run, machine, target);
}

// Performs the transition and fills the record with the calls that were handled. It starts at
// source_state and does not exit states between the active leaf and the source, so a caller with a
// deeper leaf has to run StateMachineExitToSource first; those exits depend on the leaf and are
// not part of the record.
void RecordTransition(uint32_t machine, uint32_t record, uint32_t target) {
  vdk::guest::Enter<"RecordTransition">();
  TransitionRun run(machine, true);
  const uint32_t final_state = PerformTransition(run, machine, target);
  run.Store(record, final_state);
}

}  // namespace tavo::online::foundation
