// The process-wide statistics lock.
#include "online/core_runtime/statistics_lock.h"

#include <mutex>

#include <vdkruntime/logging.h>

#include "online/core_runtime/core_runtime_allocation_records.h"
#include "online/core_runtime/framework_allocator.h"
#include "online/core_runtime/framework_lock.h"
#include "online/foundation/framework_state.h"

namespace tavo::online::core_runtime {
namespace {

struct LockState {
  std::mutex mutex;
  uint32_t address = 0;
  uint32_t generation = 0;
};

LockState& State() {
  static LockState state;
  return state;
}

}  // namespace

uint32_t StatisticsLockAddress() {
  LockState& state = State();
  std::lock_guard guard(state.mutex);
  if (state.address == 0 || state.generation != foundation::FrameworkGeneration()) {
    state.generation = foundation::FrameworkGeneration();
    state.address = FrameworkAllocate(sizeof(CriticalSectionObject), AllocationCategory::kObject);
    if (state.address == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the statistics lock");
      return 0;
    }
    CriticalSectionObjectInit(state.address, kProcessLockTag);
  }
  return state.address;
}

}  // namespace tavo::online::core_runtime
