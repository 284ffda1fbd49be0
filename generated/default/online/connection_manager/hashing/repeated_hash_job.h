// The repeated hashing job (hash_cache_records.h): an operation of the core's scheduler that
// applies a hasher to its digest round after round, as many rounds per run as its time budget
// allows, then completes its call with the final digest (CompleteCallFromReply) and caches it
// under the round count and the input bytes (hash_result_cache.h). The creator builds the record:
// the operation base with this class, the call id and output record, the hasher, the digest and
// the input as two buffers holding the input bytes, the round count and the cache (or 0).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kHashJobMethods = MethodRun(50, MethodGroup::kSmallMembers);

inline constexpr vdk::guest::Entry<kHashJobMethods.Address(0), uint32_t(uint32_t)>
    kRepeatedHashJobStepEntry;
inline constexpr vdk::guest::Entry<kHashJobMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kRepeatedHashJobDeleteEntry;

// The most rounds one run applies when the job has no time budget (0): the bound HashRepeatedly
// keeps for a whole digest, so a run without a deadline never holds the update longer than it.
uint32_t RepeatedHashJobRoundsPerRun();

// The job's class: the operation base's slots with RepeatedHashJobStep as its step and
// DeleteRepeatedHashJob in slot 0.
uint32_t RepeatedHashJobTable();

// The run step (the scheduler's, master lock held). Before any round, a cache hit for the rounds
// and input completes the call with the cached digest. Otherwise rounds are applied (the digest
// replaced by the hasher's digest of it) until all are done, the time budget is used up after a
// round, or the run's bound is reached. With every round done the digest is stored in the cache
// (when the job has one) and then the call is completed with it; else the job runs again at the
// next opportunity (state 1, delay 0). A record whose rounds done lie past its rounds completes
// its call with the digest it holds and caches nothing. Returns 0.
uint32_t RepeatedHashJobStep(uint32_t job);

// The destructor body: the digest and the input wiped and released, the operation left a bare
// reference-counted base (count 0).
void DestroyRepeatedHashJob(uint32_t job);
// Slot 0: DestroyRepeatedHashJob, then with bit 0 of `flags` the job goes back (category 3).
uint32_t DeleteRepeatedHashJob(uint32_t job, uint32_t flags);

}  // namespace tavo::online::connection_manager
