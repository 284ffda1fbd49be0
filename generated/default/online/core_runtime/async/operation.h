// Asynchronous operations: reference-counted units of background work that the job scheduler
// runs one step at a time (async_records.h). A step says by the state it leaves
// what comes next; the setters here are plain stores without a lock (serialising them with the
// scheduler is the callers' business). Setting state 5 through AsyncOperationFinish or
// AsyncOperationSetState calls the completion callback at once, on the calling thread, with the
// operation and the address of its callback-context word.
//
// Every class's slots 0 to 2 are the reference-counted base's; the base's Step does nothing, its
// Poll leaves state 2, BeforeStep does nothing, IsDue answers 0 and EndStep finishes the
// operation: a step that neither rescheduled nor ended it was its last.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// --- The base -------------------------------------------------------------------------------

// The base class's method table.
uint32_t AsyncOperationTable();

// The constructor: the base table, count 1, links, callback and context 0, `owner` stored, state
// 0, delay 0, run count 0, last run time 0, flag bytes 0 and 0, group flag 1. Returns `op`.
uint32_t AsyncOperationInit(uint32_t op, uint32_t owner);

// Stores `state`; state 5 with a callback set then calls the callback.
void AsyncOperationSetState(uint32_t op, uint32_t state);
// State 1 with `delay_ms`: run again after that many milliseconds.
void AsyncOperationWaitDelay(uint32_t op, uint32_t delay_ms);
// State 2: wait for an outstanding call's completion.
void AsyncOperationWaitCompletion(uint32_t op);
// State 3: run again as soon as the scheduler gets to it; the completion paths of the remote
// calls resume an operation they find in state 2 with it. Alias: AsyncOperationResume.
void AsyncOperationMarkReady(uint32_t op);
inline void AsyncOperationResume(uint32_t op) {
  AsyncOperationMarkReady(op);
}
// State 4.
void AsyncOperationSetRunning(uint32_t op);
// State 5, then the callback when one is set (each call calls it again). Alias:
// AsyncOperationFinishAlt (a second copy in the console image).
void AsyncOperationFinish(uint32_t op);
inline void AsyncOperationFinishAlt(uint32_t op) {
  AsyncOperationFinish(op);
}
// State 0.
void AsyncOperationReset(uint32_t op);
// State 1 with delay 0: run again on the scheduler's next timer pass, not at once.
void AsyncOperationYield(uint32_t op);

// For the operation classes that carry a FrameworkResult after their own fields (at
// `result_offset` from the operation): copies the 12-byte result at guest address `result`
// into it, sets state 3, then releases one reference through the operation's slot 2.
void AsyncOperationCompleteWithResult(uint32_t op, uint32_t result_offset, uint32_t result);

// The base's slots (also what derived classes keep). Step returns 0.
uint32_t AsyncOperationStep(uint32_t op);
void AsyncOperationPoll(uint32_t op);
void AsyncOperationBeforeStep(uint32_t op, uint32_t argument);
void AsyncOperationEndStep(uint32_t op);
uint32_t AsyncOperationIsDue(uint32_t op);

// --- Derived operations ---------------------------------------------------------------------

// Periodic: state 1 with delay 0 and period 0 (its owner sets the period). Its step re-arms for
// `period` milliseconds while the period is positive, else finishes the operation.
uint32_t PeriodicOperationTable();
uint32_t PeriodicOperationInit(uint32_t op, uint32_t owner);
uint32_t PeriodicOperationStep(uint32_t op);

// Periodic with a parameter word: as PeriodicOperationInit with owner 2.
uint32_t PeriodicParamOperationTable();
uint32_t PeriodicParamOperationInit(uint32_t op, uint32_t param);

// The job of one remote call: state 0, the call id and the object it works for, done 0, extra 0.
// (The connection layer's call job with a deadline is another class of the same name.) Also
// `ConstructOwnerJob(job, call id, owner, value)`: the owner job of connections/calls/call_jobs.h is
// this record under its own class.
uint32_t CallJobTable();
uint32_t CallJobInit(uint32_t op, uint32_t call_id, uint32_t owner_object, uint32_t owner);

// The bound member call: state 1 with delay 0, the member {function, adjustment} from the high
// and low words of `method`, the object, the argument and the group flag; `spare` is not read.
// Its step calls function(object + adjustment, argument) and returns the result without changing
// the state, so EndStep then finishes it.
uint32_t BoundCallOperationTable();
uint32_t BoundCallOperationInit(uint32_t op, uint32_t owner, uint32_t spare, uint32_t object,
                                uint64_t method, uint32_t argument, uint32_t group_flag);
uint32_t BoundCallOperationStep(uint32_t op);

// Delayed: the base as AsyncOperationInit makes it, its own class, then state 1 with `delay_ms`;
// the third argument is not read.
uint32_t DelayedOperationTable();
uint32_t DelayedOperationInit(uint32_t op, uint32_t owner, uint32_t ignored, uint32_t delay_ms);

// Timed: the base, its own class, and 0 for the start time, the word after it, the first three
// words of the callback record and the final word (the record's fourth word is left as it is);
// arming fills the start time and the record later.
uint32_t TimedOperationTable();
uint32_t TimedOperationInit(uint32_t op, uint32_t owner);

// With a parameter word: the base, its own class, the parameter.
uint32_t ParameterOperationTable();
uint32_t ParameterOperationInit(uint32_t op, uint32_t owner, uint32_t parameter);

}  // namespace tavo::online::core_runtime
