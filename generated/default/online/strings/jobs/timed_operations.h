// Timed operations and the call jobs with deadlines (strings_async_records.h): arming a timed
// operation (core_runtime/async/async_records.h, TimedOperationRecord) with the current time and a
// 16-byte callback record, the polling step of an operation that waits for a lifecycle object to
// stop, and the two call jobs' constructors. Time-outs are signed milliseconds, -1 for none.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The delay a stop step waits before it runs again.
inline constexpr uint32_t kStopStepRetryMs = 50;

// start time = now; the callback record = a copy of the 16 bytes at `callback_record`. The state
// is not changed.
void TimedOperationArm(uint32_t operation, uint32_t callback_record);
// LifecycleStop(target); once the target's state is Stopped (64) arms the operation with the
// record, else leaves it in state 1 with a delay of 50 ms so the scheduler runs the step again.
void StopTargetStep(uint32_t operation, uint32_t target, uint32_t callback_record);

// The classes of the two jobs (the operation base's slots).
uint32_t DeadlineCallJobTable();
uint32_t BulkCallJobTable();
// The operation base's fields (count 1, state 0, group flag 1, the owner), the class's table, the
// parameters in order and deadline = MakeDeadline(timeout_ms). The core runtime's CallJobInit is
// another class of the same name. Return `job`.
uint32_t CallJobInit(uint32_t job, uint32_t p1, uint32_t p2, uint32_t p3, int32_t timeout_ms,
                     uint32_t owner);
// The same with two parameters; the final word cleared and the payload area left as it is.
uint32_t BulkCallJobInit(uint32_t job, uint32_t p1, uint32_t p2, int32_t timeout_ms,
                         uint32_t owner);

}  // namespace tavo::online::strings
