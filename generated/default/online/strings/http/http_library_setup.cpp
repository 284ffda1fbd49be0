// libcurl's global set-up, the process-wide share handle and the transports' multi handles.
#include "online/strings/http/http_library_setup.h"

#include <atomic>
#include <cstdint>

#include <curl/curl.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::strings {
namespace {

using core_runtime::CriticalSectionObject;
using core_runtime::HttpTransferGroupRecord;
using vdk::guest::At;

// Counts the open HTTP transports and keeps one libcurl share handle alive while there are any, so
// that their transfers can use a common DNS cache. HttpTransportOpen creates the share when none
// is ready, adds a user and stores a new multi handle in the transport's record;
// HttpTransportClose undoes this and drops the share with the last user. Both hold the set-up lock
// throughout, while the query functions read the atomics without it. Opens and closes must be
// paired, or the user count no longer tells when the share can go.
constinit core_runtime::ProcessLockedRecord g_setup_lock{
    "HTTP set-up lock", sizeof(CriticalSectionObject), 0, 1, 0};

// Written only under HttpSetupLock; the handle is read without it.
struct ShareState {
  std::atomic<bool> ready{false};
  std::atomic<int32_t> users{0};
  std::atomic<uint32_t> handle{0};
};
ShareState g_share;

// Only forgets the values; no libcurl handle is closed here.
void ResetShareState() {
  g_share.ready = false;
  g_share.users = 0;
  g_share.handle = 0;
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetShareState);

void LogRefusal(const char* what, CURLSHcode code) {
  VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP share handle: {} refused: {} ({})", what,
                curl_share_strerror(code), static_cast<int>(code));
}

// The share handle with the transport as its user data, the framework's lock functions and the
// DNS data shared; 0 (logged) when libcurl refuses any step.
uint32_t MakeShare(uint32_t transport) {
  const uint32_t handle = core_runtime::NewCurlShareHandle();
  // The handle is a number from the handle table; libcurl calls need the pointer behind it.
  CURLSH* share = core_runtime::CurlShareOf(handle);
  if (share == nullptr) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP share handle refused: no shared DNS cache");
    return 0;
  }
  // The share outlives the transport that made it if others are still open, but the lock callbacks
  // ignore this pointer, so it is never followed there.
  CURLSHcode code = curl_share_setopt(share, CURLSHOPT_USERDATA,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(transport)));
  if (code == CURLSHE_OK) {
    code = curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &HttpShareLockCallback);
  }
  // Each step runs only after the previous one succeeded, so `code` still holds the first refusal
  // when it is logged.
  if (code == CURLSHE_OK) {
    code = curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &HttpShareUnlockCallback);
  }
  if (code == CURLSHE_OK) code = curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  if (code != CURLSHE_OK) {
    LogRefusal("its set-up", code);
    core_runtime::CloseCurlHandle(handle);
    return 0;
  }
  return handle;
}

void DropShare() {
  if (CURLSH* share = core_runtime::CurlShareOf(g_share.handle)) {
    // libcurl refuses this while a transfer is still attached to the share; the refusal is logged
    // and the close below is attempted regardless.
    const CURLSHcode code = curl_share_setopt(share, CURLSHOPT_UNSHARE, CURL_LOCK_DATA_DNS);
    if (code != CURLSHE_OK) LogRefusal("unsharing the DNS data", code);
  }
  core_runtime::CloseCurlHandle(g_share.handle);
  g_share.handle = 0;
  g_share.ready = false;
}

}  // namespace

bool HttpLibraryInitOnce() {
  vdk::guest::Enter<"HttpLibraryInitOnce">();
  return core_runtime::EnsureCurlMemoryFunctions();
}

uint32_t HttpSetupLock() {
  return g_setup_lock.Address();
}

void ReleaseHttpSetupLock() {
  vdk::guest::Enter<"ReleaseHttpSetupLock">();
  const uint32_t lock = g_setup_lock.Address();
  if (lock != 0 && At<core_runtime::CriticalSectionHolder>(lock).section != 0)
    core_runtime::CriticalSectionRelease(lock);
}

bool HttpShareReady() {
  // Each query is a separate atomic read, so two of them in a row are not one consistent snapshot.
  return g_share.ready;
}

int32_t HttpShareUsers() {
  return g_share.users;
}

uint32_t HttpShareHandle() {
  return g_share.handle;
}

void HttpTransportOpen(uint32_t transport) {
  vdk::guest::Enter<"HttpTransportOpen">();
  core_runtime::FrameworkScopedLock lock(HttpSetupLock());
  if (!g_share.ready && HttpLibraryInitOnce()) {
    g_share.handle = MakeShare(transport);
    // Set after the handle, so a reader that sees a newly made share as ready also finds its
    // handle.
    g_share.ready = g_share.handle != 0;
  }
  // Counted even when the share was refused, to match the decrement in HttpTransportClose. If the
  // first open fails to make a share and the second succeeds, users is 2 and the share lasts until
  // both have closed.
  ++g_share.users;
  const uint32_t multi = core_runtime::NewCurlMultiHandle();
  if (multi == 0) VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP transport: multi handle refused");
  At<HttpTransferGroupRecord>(transport).multi_handle = multi;
}

void HttpTransportClose(uint32_t transport) {
  vdk::guest::Enter<"HttpTransportClose">();
  core_runtime::FrameworkScopedLock lock(HttpSetupLock());
  // The count stays at 0 for a close that arrives after a framework reset, so the next open still
  // counts from 1.
  if (g_share.users > 0) --g_share.users;
  if (g_share.ready && g_share.users == 0) DropShare();
  HttpTransferGroupRecord& record = At<HttpTransferGroupRecord>(transport);
  // Only a multi handle: a word naming another libcurl handle (a transfer's, the share) closes
  // nothing.
  if (core_runtime::CurlMultiOf(record.multi_handle) != nullptr) {
    core_runtime::CloseCurlHandle(record.multi_handle);
  }
  record.multi_handle = 0;
}

}  // namespace tavo::online::strings
