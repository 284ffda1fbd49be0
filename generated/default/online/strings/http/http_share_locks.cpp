// The HTTP share locks and libcurl's share lock callbacks.
#include "online/strings/http/http_share_locks.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::strings {
namespace {

using core_runtime::CriticalSectionObject;

constexpr uint32_t kShareLockCount = 3;
constexpr uint32_t kDnsKind = 3;  // CURL_LOCK_DATA_DNS

constinit core_runtime::ProcessLockedRecord g_share_locks{
    "HTTP share locks", kShareLockCount * sizeof(CriticalSectionObject), 0, kShareLockCount, 0};

uint32_t LockAt(uint32_t index) {
  const uint32_t locks = HttpShareLocks();
  return locks == 0 ? 0 : locks + index * static_cast<uint32_t>(sizeof(CriticalSectionObject));
}

void Step(uint32_t index, bool enter) {
  if (core_runtime::FrameworkLockingDisabled()) return;
  const uint32_t lock = LockAt(index);
  if (lock == 0) return;
  if (enter) {
    // libcurl takes a share lock inside curl_multi_perform, under the client's multi-handle lock.
    if (core_runtime::LockOrderChecking())
      core_runtime::AssignLockRank(lock, core_runtime::LockRank::kHttpShare);
    core_runtime::FrameworkLock(lock);
  } else {
    core_runtime::FrameworkUnlock(lock);
  }
}

// A critical section belongs to the guest thread that entered it, so the callbacks need the
// calling thread's own guest thread: a guest thread made for one call would enter as one owner
// and leave as another. Transfers run on the framework's threads, which have one.
bool OnGuestThread() {
  if (vdk::runtime::GuestThread::Current() != nullptr) return true;
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "HTTP share lock step on a thread without a guest thread: not taken");
  return false;
}

}  // namespace

uint32_t HttpShareLocks() {
  return g_share_locks.Address();
}

void HttpShareLockByKind(uint32_t kind, uint32_t /*user_data*/, uint32_t enter) {
  vdk::guest::Enter<"HttpShareLockByKind">();
  Step(kind == kDnsKind ? 1 : 0, (enter & 0xFF) != 0);
}

void HttpShareLock(uint32_t /*handle*/, uint32_t kind, uint32_t /*access*/, uint32_t user_data) {
  vdk::guest::Enter<"HttpShareLock">();
  HttpShareLockByKind(kind, user_data, 1);
}

void HttpShareUnlock(uint32_t /*handle*/, uint32_t kind, uint32_t user_data) {
  vdk::guest::Enter<"HttpShareUnlock">();
  HttpShareLockByKind(kind, user_data, 0);
}

void HttpShareLockByIndex(uint32_t /*context*/, uint32_t index, uint32_t enter) {
  vdk::guest::Enter<"HttpShareLockByIndex">();
  if (index >= kShareLockCount) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP share lock {} does not exist", index);
    return;
  }
  Step(index, (enter & 0xFF) != 0);
}

void HttpShareLockCallback(CURL* /*handle*/, curl_lock_data kind, curl_lock_access /*access*/,
                           void* /*user_data*/) {
  if (OnGuestThread()) HttpShareLockByKind(static_cast<uint32_t>(kind), 0, 1);
}

void HttpShareUnlockCallback(CURL* /*handle*/, curl_lock_data kind, void* /*user_data*/) {
  if (OnGuestThread()) HttpShareLockByKind(static_cast<uint32_t>(kind), 0, 0);
}

}  // namespace tavo::online::strings
