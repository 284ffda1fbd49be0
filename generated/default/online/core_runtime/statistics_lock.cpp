// The process-wide statistics lock.
#include "online/core_runtime/statistics_lock.h"

#include "online/core_runtime/core_runtime_allocation_records.h"
#include "online/core_runtime/framework_lock.h"

namespace tavo::online::core_runtime {
namespace {

// Provides a single lock for the whole process; the lock lies at offset 0 of its record, so
// StatisticsLockAddress can return the record's address unchanged.
constinit ProcessLockedRecord g_statistics_lock{"statistics lock", sizeof(CriticalSectionObject), 0,
                                                1, kProcessLockTag};

}  // namespace

uint32_t StatisticsLockAddress() {
  return g_statistics_lock.Address();
}

}  // namespace tavo::online::core_runtime
