// The framework core's worker pool (core_runtime::WorkerPoolRecord): its class (slot 0 the
// deleting destructor, 1 the thread-start hook, 2 the thread-end hook, 3 one work step), the start
// of its threads, their loop and the stop that joins them. A pool thread is a member-function
// thread (shared_objects::MethodThread) bound to the pool's loop; the loop calls slot 1, then
// slot 3 while the pool's mode is 0 (running), then slot 2. Slot 3 runs the owning core's
// scheduler for at most 100 ms, waiting on the core's wake-up event while idle, so a stop is seen
// within that time.
//
// Other names of these operations: a pool thread's StartBoundThread is StartBoundPoolThread; the
// worker thread's StartThread, StartWorkerThread, WorkerThreadEntry and RunWorkerThread are the
// thread objects' ThreadObjectStart and ThreadObjectMain (shared_objects/threads/framework_threads.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kWorkerMethods = MethodRun(49, MethodGroup::kTasks);

inline constexpr vdk::guest::Entry<kWorkerMethods.Address(0), uint32_t(uint32_t)>
    kWorkerPoolThreadStartEntry;
inline constexpr vdk::guest::Entry<kWorkerMethods.Address(1), uint32_t(uint32_t)>
    kWorkerPoolThreadEndEntry;
inline constexpr vdk::guest::Entry<kWorkerMethods.Address(2), void(uint32_t)>
    kWorkerPoolStepEntry;
// The bound operation of every pool thread: (pool, argument) -> 0.
inline constexpr vdk::guest::Entry<kWorkerMethods.Address(3), uint32_t(uint32_t, uint32_t)>
    kRunPoolLoopEntry;

inline constexpr uint32_t kWorkerPoolThreadStartSlot = 1;
inline constexpr uint32_t kWorkerPoolThreadEndSlot = 2;
inline constexpr uint32_t kWorkerPoolStepSlot = 3;

// The longest one work step runs the scheduler (and so the longest a stop waits for a loop).
inline constexpr int32_t kWorkerStepLimitMs = 100;
// The most threads one StartPoolThreads starts (a larger count is cut to it, logged).
inline constexpr uint32_t kMaxPoolThreads = 64;
// Pool threads are named "framework worker <i>", i from 1.
inline constexpr const char* kPoolThreadNamePrefix = "framework worker ";

// Under the pool's lock, only while the pool is stopped (mode 2): mode 0, then `count` pool
// threads (category 3, 48 bytes each) named from 1, each bound to RunPoolLoop on the pool with
// argument 0 and flag byte 1, started and listed in creation order. A thread whose block cannot be
// had is skipped; a thread that cannot be listed is not started. True. Any other mode: false,
// nothing started.
bool StartPoolThreads(uint32_t pool, uint32_t count);
// Stores the run target (the bound operation's code and this-adjustment, its object, argument and
// flag byte) in the member-function thread, then starts it; the start's result. Also
// `StartThreadWith(thread, object, entry record, argument, flag)`.
bool StartBoundThread(uint32_t thread, uint32_t object, uint32_t code, int32_t adjustment,
                      uint32_t argument, uint8_t flag);

// The loop each pool thread runs (slots 1, 3 while running, 2). Returns 0.
uint32_t RunPoolLoop(uint32_t pool, uint32_t argument);
// Slot 3: RunScheduler on the owning core (kWorkerStepLimitMs, waiting when idle); a pool without
// an owner does nothing.
void WorkerPoolStep(uint32_t pool);
// Slot 1: in multi-instance mode the calling thread's instance becomes the owning core's
// instance number (SetCurrentInstance's result, 1 or 0); otherwise nothing, 0.
uint32_t WorkerPoolBindThreadInstance(uint32_t pool);
// Slot 2: nothing. Returns 0.
uint32_t WorkerPoolThreadEnd(uint32_t pool);

// Joins and deletes the pool's threads (StopThreadGroup's part outside the pool's lock): each
// listed thread, the count read again after each, is joined without a time-out (the join limit
// bounds it) and deleted through its slot 0; a thread whose join fails (one that does not end, or
// the calling thread itself) is left running with its object kept (logged), never freed under it,
// and stays listed. The list keeps only those; its storage stays. The pool's deleting destructor
// keeps the whole pool (logged) while any is listed.
void JoinPoolThreads(uint32_t pool);

}  // namespace tavo::online::connections
