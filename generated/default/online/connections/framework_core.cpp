/*
 * Supplies weak definitions of the framework core's functions, so a strong definition of the same
 * name takes precedence at link time, and a call that lands on one of these aborts the process,
 * except for the lock scope's empty destructor.
 */
#include "online/connections/framework_core.h"

#include <cstdlib>

namespace tavo::online::connections {

[[gnu::weak]] uint32_t FrameworkCoreDelete(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] uint32_t FrameworkCoreTable() { std::abort(); }
[[gnu::weak]] void ConstructFrameworkCore(uint32_t, uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void RunScheduler(uint32_t, int32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void RunReadyJobs(uint32_t, uint64_t, uint32_t) { std::abort(); }
[[gnu::weak]] void RunCurrentJob(uint32_t, uint32_t) { std::abort(); }
[[gnu::weak]] void WaitForCoreIdle(uint32_t) { std::abort(); }
[[gnu::weak]] bool StopCoreWorkers(uint32_t) { std::abort(); }
[[gnu::weak]] MasterLockScope::MasterLockScope() : core_(0) { std::abort(); }
[[gnu::weak]] MasterLockScope::MasterLockScope(uint32_t core) : core_(core) { std::abort(); }
// Both constructors above abort, so no scope they begin ever reaches this body.
[[gnu::weak]] MasterLockScope::~MasterLockScope() {}
[[gnu::weak]] bool InsideSchedulerRun(uint32_t) { std::abort(); }

}  // namespace tavo::online::connections
