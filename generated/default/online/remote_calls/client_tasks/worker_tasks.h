// Tasks that own a worker object (WorkerTaskRecord): the start with a completion, the worker's
// completion routine and the clean-up after the worker has finished.
//
// The worker's start operation is its class's kWorkerStartSlot: (result out, worker, callback,
// context, a, done flag, b) with a FrameworkResult returned by value through `result out`; the
// worker calls callback(context, address of its FrameworkResult) once when it ends later, and
// sets the byte at `done flag` to 1 when it has ended at once. A task's completion target is a
// code address called (stored word, address of the result) when the worker has ended.
//
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/remote_calls/service_objects/service_object_methods.h"

namespace tavo::online::remote_calls {

// The worker is a counted object (slots 0 to 2 its destructor and references); its start follows.
inline constexpr uint32_t kWorkerStartSlot = 3;
// The code a start ends with when the task has no worker to start.
inline constexpr uint32_t kWorkerNotStarted = 0x8001000D;

inline constexpr ServiceObjectEntry<17, uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                                 uint32_t, uint32_t)>
    kStartWithCompletionEntry;
inline constexpr ServiceObjectEntry<18, void(uint32_t, uint32_t)> kWorkerTaskCompletionEntry;

// The task's start (its result written at `out`, which is returned): {0x00010001} prepared.
// With a target: the target and the word at `word` (0 when `word` is 0) stored, the worker
// started with WorkerTaskCompletion and the task as its context, `a`, `done_flag` and `b`; its
// result is the answer. When the byte at `done_flag` is then 1 the worker has ended at once: the
// target is cleared (it is not told) and FinishWorkerStep runs. Without a target: the worker
// started with no callback and `word` in the context's place, its result the answer, then
// FinishWorkerStep. A task of 0 or without a worker (or one whose class has no start):
// {0x8001000D}, nothing started.
uint32_t StartWithCompletion(uint32_t out, uint32_t task, uint32_t target, uint32_t word,
                             uint32_t a, uint32_t done_flag, uint32_t b);
// The worker's callback: the target and the worker taken out of the task (so the target is told
// once), the target called with (stored word, result), then the worker given back as
// FinishWorkerStep does; the task is not read after the target's call (the target may end it).
// A task whose target is 0 only cleans up.
void WorkerTaskCompletion(uint32_t task, uint32_t result);
// The word cleared and the task's reference on the worker given back (its slot 2, which ends a
// worker nobody else holds); nothing without a worker.
void FinishWorkerStep(uint32_t task);

}  // namespace tavo::online::remote_calls
