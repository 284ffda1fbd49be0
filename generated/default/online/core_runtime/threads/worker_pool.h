// Queries on the framework's worker pool (instances/instances_records.h): whether a thread is
// one of the pool's, placing the pool's first thread on a hardware thread, and the test the
// framework's blocking waits make to decide whether they may wait where they are. They take no
// lock: the words they read change only when the pool starts or stops its threads.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// 1 when one of the pool's threads (walked from the first) has the id `thread_id`; 0 when none
// has (and for an empty pool).
uint32_t WorkerPoolHasThread(uint32_t pool, uint32_t thread_id);
// WorkerPoolHasThread with the calling thread's id.
uint32_t WorkerPoolHasCurrentThread(uint32_t pool);

// Pins the pool's first thread to hardware thread `processor` through the thread's handle;
// processors above 5, a pool without threads and a thread not yet made are left alone.
void WorkerPoolSetProcessor(uint32_t pool, uint32_t processor);

// 0 while the pool's mode is not 0 (its threads do not run); otherwise 1 when the calling thread
// is not the core's thread `core_thread_id`, 0 when it is. The core passes its pool and the
// thread id it records.
uint32_t IsOtherThreadWhenPoolIdle(uint32_t pool, uint32_t core_thread_id);

// 1 when the worker pool's mode is 0 (the core passes its pool); 1 when the calling thread is the
// core's thread (the core passes the id it records).
uint32_t IsWorkerPoolIdle(uint32_t pool);
uint32_t IsCoreThread(uint32_t core_thread_id);

}  // namespace tavo::online::core_runtime
