// Records of the foundation's state machines, as they lie in guest memory (big-endian, 32-bit
// guest pointers): the events handed to state handlers, the hierarchical machine, the recorded
// transition, the lifecycle object with its use guard and composite, and the asynchronous-call
// record whose state rules the foundation holds.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::foundation {

// --- Hierarchical state machines ------------------------------------------------------------

// A state is a handler function at a guest code address, called as (machine, event) -> handler:
// 0 when it handled the event, else its enclosing state (the top state answers 0 to everything).
using StateHandlerSignature = uint32_t(uint32_t machine, uint32_t event);

// Reserved signals; applications number theirs from 4.
inline constexpr uint16_t kSignalEmpty = 0;  // asks for the enclosing state
inline constexpr uint16_t kSignalInit = 1;   // take the initial transition, if any
inline constexpr uint16_t kSignalEntry = 2;
inline constexpr uint16_t kSignalExit = 3;

// The event base: its class identity and the re-dispatch byte (a handler sets it to have the
// event offered again after a transition).
struct EventRecord {
  vdk::be_u32 table;
  vdk::be_u8 redispatch;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(EventRecord, 8);

// An event carrying a signal (also the engine's reserved-signal events).
struct SignalEventRecord {
  vdk::be_u32 table;
  vdk::be_u8 redispatch;
  vdk::Pad<1> pad;
  vdk::be_u16 signal;
};
VDK_RECORD_SIZE(SignalEventRecord, 8);
VDK_RECORD_OFFSET(SignalEventRecord, signal, 6);

// An event carrying a word given to its constructor.
struct ValueEventRecord {
  vdk::be_u32 table;
  vdk::be_u8 redispatch;
  vdk::be_u8 second;
  vdk::Pad<2> pad;
  vdk::be_u32 word;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(ValueEventRecord, 16);
VDK_RECORD_OFFSET(ValueEventRecord, word, 8);
VDK_RECORD_OFFSET(ValueEventRecord, value, 12);

// A machine: the active leaf state and the source state (before the start, the initial
// pseudo-state; during a dispatch, the state whose handler runs).
struct StateMachineRecord {
  vdk::be_u32 table;
  vdk::be_u32 current_state;
  vdk::be_u32 source_state;
};
VDK_RECORD_SIZE(StateMachineRecord, 12);

// A transition recorded once and replayed afterwards: the handlers called after leaving the
// source, the state the machine ends in after the last of them, and the calls' signals (bit 0
// set once recorded; call k's 2-bit signal in bits 2k + 1 and 2k + 2).
inline constexpr uint32_t kTransitionChainSlots = 8;
inline constexpr uint32_t kMaxRecordedCalls = kTransitionChainSlots - 1;
struct TransitionRecord {
  vdk::be_u32 chain[kTransitionChainSlots];
  vdk::be_u16 actions;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(TransitionRecord, 36);
VDK_RECORD_OFFSET(TransitionRecord, actions, 32);

// --- Lifecycle objects ----------------------------------------------------------------------

// The bit-valued service states (sets of them are OR-ed).
enum class LifecycleState : uint32_t {
  kCreated = 1,
  kStarting = 2,
  kRunning = 4,
  kInUse = 8,
  kStopping = 16,
  kStopPending = 32,
  kStopped = 64,
  kFaulted = 128,
  kIndeterminate = 256,
};

// A long-lived service: its class identity, two words of its base part the machine does not use,
// the state, the number of open uses (plain increments) and a word of its own.
struct LifecycleObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 base_words[2];
  vdk::be_u32 state;
  vdk::be_u32 use_count;
  vdk::be_u32 word;
};
VDK_RECORD_SIZE(LifecycleObjectRecord, 24);
VDK_RECORD_OFFSET(LifecycleObjectRecord, state, 12);
VDK_RECORD_OFFSET(LifecycleObjectRecord, use_count, 16);

// Owners that embed a lifecycle object put it this far into themselves.
inline constexpr uint32_t kEmbeddedLifecycleOffset = 8;

// Method slots of a lifecycle object's class (0 to 6 are its base's).
inline constexpr uint32_t kLifecycleOnStateChangingSlot = 7;
inline constexpr uint32_t kLifecycleOnStartRequestedSlot = 8;
inline constexpr uint32_t kLifecycleOnStopRequestedSlot = 9;
inline constexpr uint32_t kLifecycleBeginStartSlot = 10;
inline constexpr uint32_t kLifecycleContinueStartSlot = 11;
inline constexpr uint32_t kLifecycleBeginStopSlot = 12;
inline constexpr uint32_t kLifecycleContinueStopSlot = 13;
inline constexpr uint32_t kLifecycleCanChangeStateSlot = 14;
inline constexpr uint32_t kLifecycleCanBeginUseSlot = 15;
inline constexpr uint32_t kLifecycleGetStateSlot = 16;
inline constexpr uint32_t kLifecycleUpdateSlot = 17;

// A use held for a scope: granted when acquired is 1.
struct UseGuardRecord {
  vdk::be_u32 object;
  vdk::be_u32 tag;
  vdk::be_u8 acquired;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(UseGuardRecord, 12);

// A lifecycle object whose state follows its children's: after the base, the hold word (non-zero:
// the combined state is told as InUse / StopPending in place of Running / Stopping) and the list
// of its child lifecycle objects.
struct CompositeLifecycleRecord {
  LifecycleObjectRecord base;
  vdk::be_u32 hold;
  strings::LinkedList children;  // of child lifecycle object addresses
};
VDK_RECORD_SIZE(CompositeLifecycleRecord, 36);
VDK_RECORD_OFFSET(CompositeLifecycleRecord, hold, 24);
VDK_RECORD_OFFSET(CompositeLifecycleRecord, children, 28);

// --- Asynchronous-call record ---------------------------------------------------------------

// The states of a call: Idle -> InProgress -> Succeeded / Failed / Cancelled -> Idle.
enum class CallState : uint32_t {
  kIdle = 0,
  kInProgress = 1,
  kSucceeded = 2,
  kFailed = 3,
  kCancelled = 4,
};

// Flags of a call record.
inline constexpr uint32_t kCallStateLocked = 0x1;
inline constexpr uint32_t kCallReleaseOnEnd = 0x2;

// The record of one asynchronous operation: the reference-counted base, flags, state, completion
// callbacks, result words, the outcome, the pending-call id (0 = not registered), the connection
// the request went out on with a word taken from it, and the time stamp (the deadline; 0 = none).
struct CallContextRecord {
  RefCountedRecord base;
  vdk::be_u32 flags;
  vdk::be_u32 state;
  strings::LinkedList callbacks;  // of {function, user word}
  strings::Vector result_words;
  FrameworkResult result;
  vdk::be_u32 call_id;
  vdk::be_u32 connection;
  vdk::be_u32 connection_tag;
  // The method number of the request a remote call sent (low 16 bits), so that only a reply of
  // that method is read into its out-parameters; 0 when none was recorded.
  vdk::be_u32 request_method;
  vdk::be_u64 time_stamp;
};
VDK_RECORD_SIZE(CallContextRecord, 72);
VDK_RECORD_OFFSET(CallContextRecord, flags, 8);
VDK_RECORD_OFFSET(CallContextRecord, callbacks, 16);
VDK_RECORD_OFFSET(CallContextRecord, result, 36);
VDK_RECORD_OFFSET(CallContextRecord, call_id, 48);
VDK_RECORD_OFFSET(CallContextRecord, connection_tag, 56);
VDK_RECORD_OFFSET(CallContextRecord, request_method, 60);
VDK_RECORD_OFFSET(CallContextRecord, time_stamp, 64);

}  // namespace tavo::online::foundation
