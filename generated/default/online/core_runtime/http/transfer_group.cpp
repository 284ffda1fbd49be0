// The HTTP transfer group's locked libcurl multi operations.
#include "online/core_runtime/http/transfer_group.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/locks/framework_lock.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

// Runs libcurl's multi calls for a transfer group held in guest memory. The lock is part of the
// group's record, and its guest address is the group's address plus the field's offset. Each
// operation takes that lock first, then turns table handles into libcurl pointers and makes its
// call, because libcurl does not allow one multi handle to be used by two threads at once.
uint32_t LockOf(uint32_t group) {
  return group + offsetof(HttpTransferGroupRecord, lock);
}

CURLM* MultiOf(uint32_t group) {
  return CurlMultiOf(At<HttpTransferGroupRecord>(group).multi_handle);
}

}  // namespace

CURLMcode HttpMultiAdd(uint32_t group, uint32_t easy_handle) {
  vdk::guest::Enter<"HttpMultiAdd">();
  FrameworkScopedLock lock(LockOf(group));
  CURLM* multi = MultiOf(group);
  CURL* easy = CurlEasyOf(easy_handle);
  // The multi handle is checked first, so when both are unknown the answer is CURLM_BAD_HANDLE.
  if (multi == nullptr) return CURLM_BAD_HANDLE;
  if (easy == nullptr) return CURLM_BAD_EASY_HANDLE;
  return curl_multi_add_handle(multi, easy);
}

CURLMcode HttpMultiRemove(uint32_t group, uint32_t easy_handle) {
  vdk::guest::Enter<"HttpMultiRemove">();
  FrameworkScopedLock lock(LockOf(group));
  CURLM* multi = MultiOf(group);
  CURL* easy = CurlEasyOf(easy_handle);
  if (multi == nullptr) return CURLM_BAD_HANDLE;
  if (easy == nullptr) return CURLM_BAD_EASY_HANDLE;
  return curl_multi_remove_handle(multi, easy);
}

CURLMcode HttpMultiPerform(uint32_t group) {
  vdk::guest::Enter<"HttpMultiPerform">();
  FrameworkScopedLock lock(LockOf(group));
  CURLM* multi = MultiOf(group);
  if (multi == nullptr) return CURLM_BAD_HANDLE;
  int running = 0;
  const CURLMcode code = curl_multi_perform(multi, &running);
  // The count is stored whatever the code says, but an unknown multi handle has returned above and
  // leaves the record's old count.
  At<HttpTransferGroupRecord>(group).running_transfers = static_cast<uint32_t>(running);
  return code;
}

CURLMsg* HttpMultiInfoRead(uint32_t group, uint32_t queued) {
  vdk::guest::Enter<"HttpMultiInfoRead">();
  FrameworkScopedLock lock(LockOf(group));
  CURLM* multi = MultiOf(group);
  // Starts at 0 so that `queued` still gets a defined count when the multi handle is unknown and
  // libcurl is not asked.
  int left = 0;
  CURLMsg* message = multi == nullptr ? nullptr : curl_multi_info_read(multi, &left);
  if (queued != 0) At<vdk::be_u32>(queued) = static_cast<uint32_t>(left);
  return message;
}

CURLcode HttpMultiGetInfo(uint32_t group, uint32_t easy_handle, CURLINFO info, void* out) {
  vdk::guest::Enter<"HttpMultiGetInfo">();
  FrameworkScopedLock lock(LockOf(group));
  // The multi handle is not looked up here; the group serves only for its lock, which keeps the
  // query from overlapping a perform on the same group.
  CURL* easy = CurlEasyOf(easy_handle);
  if (easy == nullptr) return CURLE_BAD_FUNCTION_ARGUMENT;
  return curl_easy_getinfo(easy, info, out);
}

}  // namespace tavo::online::core_runtime
