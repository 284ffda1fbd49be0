/*
 * Weak definitions of the scheduler's entry points that abort the process when called. At link
 * time a strong definition with the same signature takes precedence over the one here without a
 * duplicate-symbol error, so a call reaches abort only in a program that links no strong
 * definition.
 */
#include "online/shared_objects/job_scheduler.h"

#include <cstdlib>

namespace tavo::online::shared_objects {

[[gnu::weak]] bool JobSelected(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void ScheduleJob(uint32_t, uint32_t, bool) { std::abort(); }
[[gnu::weak]] bool PromoteDueJobs(uint32_t) { std::abort(); }
[[gnu::weak]] void RunJob(uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void RunJobStep(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void RunStandingJobs(uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] bool CancelJob(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t CountQueuedJobs(uint32_t) { std::abort(); }
[[gnu::weak]] void RunStoppedStandingJobs() { std::abort(); }
[[gnu::weak]] void RunStoppedInstancesStandingJobs() { std::abort(); }
[[gnu::weak]] bool AllInstancesPolling() { std::abort(); }
[[gnu::weak]] void SetAllInstancesPolling(bool) { std::abort(); }

}  // namespace tavo::online::shared_objects
