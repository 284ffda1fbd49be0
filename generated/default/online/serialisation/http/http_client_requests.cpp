// The HTTP clients' request records and request table: progress, settings, detaching, finishing
// and forgetting requests.
#include <cstdint>

#include <curl/curl.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/collections_web_records.h"
#include "online/collections/http_request_options.h"
#include "online/collections/proxy_settings.h"
#include "online/connections/http/http_transfers.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/http/transfer_group.h"
#include "online/core_runtime/http/transfer_setters.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/http/http_records.h"
#include "online/foundation/http/transfer_options.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/http_clients_internal.h"
#include "online/serialisation/http/http_transfer_table.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

uint32_t RequestLock(uint32_t client) {
  return client + offsetof(HttpClientRecord, request_lock);
}
uint32_t Records(uint32_t client) {
  return client + offsetof(HttpClientRecord, records);
}
uint32_t RequestTable(uint32_t client) {
  return client + offsetof(HttpClientRecord, request_table);
}

// The easy handle of the request entered under the id, 0 when there is none.
uint32_t EasyHandleOf(uint32_t client, uint32_t request_id) {
  const uint32_t request = FindHttpRequest(client, request_id);
  if (!vdk::guest::Holds<foundation::HttpTransferRecord>(request)) return 0;
  return At<foundation::HttpTransferRecord>(request).easy_handle;
}

// The progress of the call's first request: libcurl's total and done counts of one direction.
uint32_t Progress(uint32_t client, uint32_t call, uint32_t done, uint32_t total,
                  CURLINFO total_info, CURLINFO done_info) {
  uint32_t result = 2;
  curl_off_t done_value = kHttpProgressFloor;
  curl_off_t total_value = kHttpProgressFloor;
  {
    core_runtime::FrameworkScopedLock lock(RequestLock(client));
    // A call that is not in guest memory has no request.
    const bool held = vdk::guest::Holds<foundation::CallContextRecord>(call);
    const uint32_t call_id = held ? At<foundation::CallContextRecord>(call).call_id : 0u;
    const uint32_t count = held ? detail::WordCount(Records(client)) : 0;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t record = detail::RecordAt(client, i);
      if (record == 0 || At<HttpRequestRecordEntry>(record).call_id != call_id) continue;
      const uint32_t request_id = At<HttpRequestRecordEntry>(record).request_id;
      core_runtime::HttpMultiGetInfo(client, EasyHandleOf(client, request_id), total_info,
                                     &total_value);
      core_runtime::HttpMultiGetInfo(client, EasyHandleOf(client, request_id), done_info,
                                     &done_value);
      result = done_value > kHttpProgressFloor ? 1 : 0;
      break;
    }
  }
  // libcurl's -1 ("not known") and anything below the floor are raised to it.
  if (total_value < kHttpProgressFloor) total_value = kHttpProgressFloor;
  if (done_value < kHttpProgressFloor) done_value = kHttpProgressFloor;
  // An output that names no guest memory is not written.
  if (vdk::guest::Holds<vdk::be_u64>(total))
    At<vdk::be_u64>(total) = static_cast<uint64_t>(total_value);
  if (vdk::guest::Holds<vdk::be_u64>(done))
    At<vdk::be_u64>(done) = static_cast<uint64_t>(done_value);
  return result;
}

// Takes the polled client's pending operation out of it (0 when it has none).
uint32_t TakePendingOperation(uint32_t client) {
  if (At<HttpClientRecord>(client).base.table != PolledHttpClientTable()) return 0;
  PolledHttpClientRecord& c = At<PolledHttpClientRecord>(client);
  const uint32_t operation = c.pending_operation;
  c.pending_operation = 0;
  return operation;
}

// Whether the FrameworkString at `string` holds a non-empty text.
bool HasText(uint32_t string) {
  const uint32_t chars = At<strings::FrameworkString>(string).chars;
  return chars != 0 && vdk::guest::HoldsBytes(chars, 1) && At<uint8_t>(chars) != 0;
}

}  // namespace

bool AddHttpRequestRecord(uint32_t client, uint32_t call_id, uint32_t request_id, uint32_t word_a,
                          uint32_t word_b) {
  vdk::guest::Enter<"AddHttpRequestRecord">();
  const uint32_t record =
      core_runtime::FrameworkNew(sizeof(HttpRequestRecordEntry), core_runtime::kNoSourceFile, 0);
  if (record == 0) return false;
  HttpRequestRecordEntry& r = At<HttpRequestRecordEntry>(record);
  r.call_id = call_id;
  r.word_b = word_b;
  r.request_id = request_id;
  r.word_a = word_a;
  r.removed = 0;
  core_runtime::FrameworkScopedLock lock(RequestLock(client));
  if (!containers::ContainerVectorPushBack32(Records(client), record)) {
    core_runtime::FrameworkDelete(record);
    return false;
  }
  return true;
}

uint32_t FindHttpRequest(uint32_t client, uint32_t request_id) {
  return detail::MapFind(RequestTable(client), request_id).value_or(0);
}

bool SetHttpRequest(uint32_t client, uint32_t request_id, uint32_t request) {
  vdk::guest::Enter<"SetHttpRequest">();
  core_runtime::FrameworkScopedLock lock(RequestLock(client));
  return detail::MapSet(RequestTable(client), request_id, request);
}

uint32_t HttpRequestRecordCount(uint32_t client) {
  return detail::WordCount(Records(client));
}

uint32_t GetTransferProgress(uint32_t client, uint32_t call, uint32_t received, uint32_t total) {
  vdk::guest::Enter<"GetTransferProgress">();
  return Progress(client, call, received, total, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                  CURLINFO_SIZE_DOWNLOAD_T);
}
VDK_GUEST_FUNCTION(kGetTransferProgressEntry, GetTransferProgress);

uint32_t TransferTableUploadProgress(uint32_t table, uint32_t call, uint32_t sent, uint32_t total) {
  vdk::guest::Enter<"TransferTableUploadProgress">();
  return Progress(table, call, sent, total, CURLINFO_CONTENT_LENGTH_UPLOAD_T,
                  CURLINFO_SIZE_UPLOAD_T);
}
VDK_GUEST_FUNCTION(kTransferUploadProgressEntry, TransferTableUploadProgress);

void ApplyTransferSettings(uint32_t client, uint32_t request_id) {
  vdk::guest::Enter<"ApplyTransferSettings">();
  const uint32_t request = FindHttpRequest(client, request_id);
  if (!vdk::guest::Holds<foundation::HttpTransferRecord>(request)) return;
  const uint32_t parameters = At<HttpClientRecord>(client).parameters;
  const uint32_t buffer_size =
      parameters == 0 ? 0 : At<PolledHttpParametersRecord>(parameters).receive_buffer_size;
  // 0 is libcurl's default size.
  if (buffer_size != 0) core_runtime::HttpTransferSetBufferSize(request, buffer_size);
  foundation::HttpTransferSetOptionValue(request, CURLOPT_NOSIGNAL, 1);
  // The proxy comes from the framework's proxy setting (the program's, never the image's: its
  // login stays out of guest data until the transfer needs it); none when its host is empty.
  const uint32_t settings = core_runtime::FrameworkNew(sizeof(collections::ProxySettings),
                                                       core_runtime::kNoSourceFile, 0);
  if (settings == 0) return;
  collections::ProxySettingsFromSetting(settings);
  if (HasText(settings + offsetof(collections::ProxySettings, host)))
    collections::HttpTransferSetProxy(request, settings);
  collections::ProxySettingsDestroy(settings);
  core_runtime::FrameworkDelete(settings);
}
VDK_GUEST_FUNCTION(kApplyTransferSettingsEntry, ApplyTransferSettings);

void RemoveTransferRequest(uint32_t client, uint32_t request_id) {
  vdk::guest::Enter<"RemoveTransferRequest">();
  core_runtime::FrameworkScopedLock lock(RequestLock(client));
  const uint32_t count = detail::WordCount(Records(client));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = detail::RecordAt(client, i);
    if (record == 0) continue;
    HttpRequestRecordEntry& r = At<HttpRequestRecordEntry>(record);
    if (r.request_id != request_id || r.removed != 0) continue;
    core_runtime::HttpMultiRemove(client, EasyHandleOf(client, request_id));
    r.removed = 1;
    return;
  }
}
VDK_GUEST_FUNCTION(kTransferTableDetachEntry, RemoveTransferRequest);

void FinishSingleRequest(uint32_t client, uint32_t request_id) {
  vdk::guest::Enter<"FinishSingleRequest">();
  RemoveTransferRequest(client, request_id);
  uint32_t operation = 0;
  {
    core_runtime::FrameworkScopedLock lock(RequestLock(client));
    if (detail::WordCount(Records(client)) == 1) operation = TakePendingOperation(client);
  }
  // The completion callback may take the master lock, which comes before the request lock: it
  // runs once the request lock is left.
  if (operation != 0) {
    core_runtime::ExpectNoLockOfRank(core_runtime::LockRank::kMaster, "completion callbacks");
    core_runtime::AsyncOperationFinish(operation);
  }
}
VDK_GUEST_FUNCTION(kFinishSingleRequestEntry, FinishSingleRequest);

void FinishRequestAndCheckAll(uint32_t client, uint32_t request_id) {
  vdk::guest::Enter<"FinishRequestAndCheckAll">();
  RemoveTransferRequest(client, request_id);
  core_runtime::FrameworkScopedLock lock(RequestLock(client));
  const uint32_t count = detail::WordCount(Records(client));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = detail::RecordAt(client, i);
    if (record != 0 && At<HttpRequestRecordEntry>(record).removed == 0) return;
  }
  // Only a threaded client has the byte.
  if (At<HttpClientRecord>(client).base.table == ThreadedHttpClientTable())
    At<ThreadedHttpClientRecord>(client).all_removed = 1;
}
VDK_GUEST_FUNCTION(kFinishRequestAndCheckAllEntry, FinishRequestAndCheckAll);

void TransferTableRemove(uint32_t table, uint32_t request_key) {
  vdk::guest::Enter<"TransferTableRemove">();
  core_runtime::FrameworkScopedLock lock(RequestLock(table));
  // A transfer still attached (its call ended before its transfer did) leaves the multi handle
  // under the multi-handle lock first: closing its easy handle would detach it without that lock,
  // while the perform thread may be inside curl_multi_perform.
  RemoveTransferRequest(table, request_key);
  if (const uint32_t request = FindHttpRequest(table, request_key); request != 0) {
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot,
                                                         request, foundation::kDeleteStorage);
  }
  detail::MapErase(RequestTable(table), request_key);
  const uint32_t count = detail::WordCount(Records(table));
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = detail::RecordAt(table, i);
    if (record == 0 || At<HttpRequestRecordEntry>(record).request_id != request_key) continue;
    connections::ForgetHttpCallRecord(record);
    core_runtime::FrameworkDelete(record);
    detail::EraseWordAt(Records(table), i);
    return;
  }
}
VDK_GUEST_FUNCTION(kTransferTableRemoveEntry, TransferTableRemove);

}  // namespace tavo::online::serialisation
