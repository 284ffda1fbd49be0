// The job scheduler's queries and held jobs (strings_async_records.h, JobSchedulerQueues): whether
// a job is queued, how many jobs an owner has queued, and the held list that keeps jobs alive
// until shutdown. Walks visit at most as many entries as each container counts.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// Under the scheduler's lock: true when `job` (by identity) is in the deadline queue, the ready,
// the waiting or the fourth list. The held list is not searched.
bool IsJobQueued(uint32_t scheduler, uint32_t job);
// Under the scheduler's lock: the jobs whose owner word is `owner` over the ready list, the
// waiting list, the deadline queue and the fourth list (the held list not counted; a
// deadline-queue entry without a job counts for no owner).
uint32_t CountJobsOfOwner(uint32_t scheduler, uint32_t owner);
// Links the job at the held list's tail; the list keeps the reference the caller hands over. No
// lock. A job whose links are not both null, or that is already the head of the held list or of
// another of the scheduler's lists, is refused (logged): linking it again would corrupt the lists.
void HoldJob(uint32_t scheduler, uint32_t job);
// Finds the job in the held list from its head; when found, unlinks it and releases the list's
// reference (the job's slot 2). A job not held changes nothing.
void ReleaseHeldJob(uint32_t scheduler, uint32_t job);

}  // namespace tavo::online::strings
