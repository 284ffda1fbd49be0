// The tracked operation: the base of the asynchronous operations that work for a target object,
// stay attached to a holder's held object while they exist and tell how long they have run. Its
// record and class are the job operation's (client_proxies_job_records.h JobOperationRecord,
// posted_jobs.h: target = `host` +56, holder +60, start time +64, mark time = `reserved` +72),
// and its tracking switch is the job operations' detach-suppression switch
// (JobDetachSuppressed, also OperationTrackingOff): while it is set, construction neither
// attaches nor stamps the start time and destruction does not detach. SetTrackedTarget and
// MicrosecondsSinceMark are protocol_types/small_types/step_and_target_accessors.h's.
//
// The repeating-call operation derives from it (RepeatingCallOperationRecord): its poll calls the
// target's slot 1 with (the argument block's address, the holder, the extra argument), then waits
// `interval` milliseconds when `repeat` is set, else finishes (its completion callback runs).
// Times are microseconds of foundation::ClockMicroseconds, unsigned 64-bit. Addresses are guest
// addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/jobs/posted_jobs.h"
#include "online/online_methods.h"

namespace tavo::online::client_proxies {

// The entries of the tracked operations and the scheduled-call family's small classes (the run
// of subsystem 52 that the async-and-instances group takes, online_methods.h); 48 to 63 are left
// to test doubles.
inline constexpr vdk::own::Block kTrackedOperationMethods =
    MethodRun(52, MethodGroup::kAsyncAndInstances);
inline constexpr uint32_t kFirstTrackedOperationTestEntry = 48;
inline constexpr vdk::guest::Entry<kTrackedOperationMethods.Address(0), uint32_t(uint32_t op)>
    kPollRepeatingCallEntry;
inline constexpr vdk::guest::Entry<kTrackedOperationMethods.Address(1),
                                   uint32_t(uint32_t op, uint32_t flags)>
    kDeleteRepeatingCallOperationEntry;

// The operation base's owner word of every tracked operation.
inline constexpr uint32_t kTrackedOperationOwner = 2;
// The slot of the target a repeating call calls: (target, argument block, holder, extra).
inline constexpr uint32_t kRepeatingCallTargetSlot = 1;

// --- The tracked operation ----------------------------------------------------------------------

inline bool OperationTrackingOff() { return JobDetachSuppressed(); }
// ConstructJobOperation(op, kTrackedOperationOwner, target, holder). Returns the operation.
uint32_t TrackedOperationInit(uint32_t op, uint32_t target, uint32_t holder);
// The destructor body (DestroyJobOperation): its table, the detach unless tracking is off, the
// bare reference-counted base with count 0.
void TrackedOperationDestroy(uint32_t op);
uint32_t GetTrackedTarget(uint32_t op);
uint32_t GetTrackedHolder(uint32_t op);
// ClockMicroseconds() less the start time.
uint64_t MicrosecondsSinceStart(uint32_t op);
// The mark time = ClockMicroseconds().
void MarkTrackedTime(uint32_t op);

// --- The repeating-call operation ----------------------------------------------------------------

uint32_t RepeatingCallOperationTable();
// The tracked operation, the class's table, the argument block zeroed, `repeat`, `interval` and
// `extra` stored. Returns the operation.
uint32_t ConstructRepeatingCallOperation(uint32_t op, uint32_t target, uint32_t holder,
                                         uint32_t repeat, uint32_t interval, uint32_t extra);
// Slot 0: the tracked operation's destructor, then FrameworkDelete on flag bit 0.
uint32_t DeleteRepeatingCallOperation(uint32_t op, uint32_t flags);
// The class's step (slot 3): one poll as above. Returns 0.
uint32_t PollRepeatingCall(uint32_t op);

}  // namespace tavo::online::client_proxies
