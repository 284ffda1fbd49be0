// The process-wide reference to the shared service object and its release.
#include "online/core_runtime/instances/shared_service.h"

#include <atomic>

#include <vdk/guest/guest.h>

#include "online/core_runtime/instances/slot_tables.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::core_runtime {
namespace {

std::atomic<uint32_t> g_shared_service{0};

void ForgetSharedService() {
  g_shared_service.store(0, std::memory_order_relaxed);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ForgetSharedService);

}  // namespace

uint32_t SharedServiceObject() {
  return g_shared_service.load(std::memory_order_acquire);
}

void SetSharedServiceObject(uint32_t object) {
  g_shared_service.store(object, std::memory_order_release);
}

void ReleaseSharedService() {
  vdk::guest::Enter<"ReleaseSharedService">();
  const FrameworkScopedLock scope(FrameworkGlobalLockAddress());
  const uint32_t object = SharedServiceObject();
  if (object == 0) return;
  const uint32_t count_before = foundation::GetSecondWord(object);
  foundation::RefCountedReleaseCall(object);
  if (count_before == 1) SetSharedServiceObject(0);
}

}  // namespace tavo::online::core_runtime
