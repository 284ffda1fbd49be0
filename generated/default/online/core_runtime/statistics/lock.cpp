// The process-wide statistics lock.
#include "online/core_runtime/statistics/lock.h"

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/locks/framework_lock.h"

namespace tavo::online::core_runtime {
namespace {

// Holds one process-wide record whose lock sits at offset 0, so the record's address, which
// StatisticsLockAddress returns, is also the address to lock.
constinit ProcessLockedRecord g_statistics_lock{"statistics lock", sizeof(CriticalSectionObject), 0,
                                                1, kProcessLockTag};

}  // namespace

uint32_t StatisticsLockAddress() {
  return g_statistics_lock.Address();
}

}  // namespace tavo::online::core_runtime
