// The HTTP client's calls: start, drivers, pumping and the completion of finished transfers.
#include "online/connections/http/http_transfers.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include <curl/curl.h>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/http/curl_handles.h"
#include "online/core_runtime/http/transfer_group.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/framework/switches.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/shared_objects/jobs/completion_callbacks.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/threads/shared_objects_thread_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::connections {
namespace {

using serialisation::HttpClientRecord;
using serialisation::HttpRequestRecordEntry;
using vdk::guest::At;

constexpr uint32_t kHttpResultLine = 27;
constexpr uint32_t kHttpCallFailed = 0x8005000B;
// The most messages one ProcessFinishedTransfers reads: more than a client runs transfers.
constexpr uint32_t kMessagesPerPass = 4096;

constexpr auto kPumpJobSlots = core_runtime::AsyncOperationSlots(kHttpPumpJobStepEntry.kAddress,
                                                                 kHttpPumpJobDeleteEntry.kAddress);
constinit const foundation::FrameworkClass kPumpJobClass{"HttpPumpJob", kPumpJobSlots};
constinit const foundation::FrameworkConstantText kWorkerName{kHttpWorkerThreadName};

uint32_t RequestLock(uint32_t client) {
  return client + offsetof(HttpClientRecord, request_lock);
}

// The client's request record at `index`, 0 when it is not readable.
uint32_t RecordAt(uint32_t client, uint32_t index) {
  const uint32_t first =
      At<serialisation::WordVector>(client + offsetof(HttpClientRecord, records)).first;
  const uint32_t record = At<vdk::be_u32>(first + 4 * index);
  return vdk::guest::Holds<HttpRequestRecordEntry>(record) ? record : 0;
}

// Whether every request record of the client is done (true with none). The caller holds the
// request lock.
bool AllRecordsDone(uint32_t client) {
  const uint32_t count = serialisation::HttpRequestRecordCount(client);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = RecordAt(client, i);
    if (record != 0 && At<HttpRequestRecordEntry>(record).removed == 0) return false;
  }
  return true;
}

// Whether a record of the request id is not done yet. The caller holds the request lock.
bool RecordRunning(uint32_t client, uint32_t request_id) {
  const uint32_t count = serialisation::HttpRequestRecordCount(client);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = RecordAt(client, i);
    if (record == 0) continue;
    const HttpRequestRecordEntry& r = At<HttpRequestRecordEntry>(record);
    if (r.request_id == request_id && r.removed == 0) return true;
  }
  return false;
}

// The easy handle of the request filed under the id, 0 for none.
uint32_t EasyHandleOf(uint32_t client, uint32_t request_id) {
  const uint32_t request = serialisation::FindHttpRequest(client, request_id);
  if (!vdk::guest::Holds<HttpRequest>(request)) return 0;
  return At<HttpRequest>(request).head.transfer.easy_handle;
}

// The handle of the request record whose transfer libcurl names by `easy`; 0 for none.
uint32_t HandleOfTransfer(uint32_t client, CURL* easy) {
  const uint32_t count = serialisation::HttpRequestRecordCount(client);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = RecordAt(client, i);
    if (record == 0) continue;
    const uint32_t handle = EasyHandleOf(client, At<HttpRequestRecordEntry>(record).request_id);
    if (handle != 0 && core_runtime::CurlEasyOf(handle) == easy) return handle;
  }
  return 0;
}

// What an HTTP call's end needs of its request record, kept from the start on.
struct StartedCall {
  uint32_t client;
  uint32_t call_id;
  uint32_t request_id;
  uint32_t owner_reference;
};
std::mutex g_started_mutex;
std::unordered_map<uint32_t, StartedCall> g_started;  // by request record

void ForgetStartedCalls() {
  std::lock_guard lock(g_started_mutex);
  g_started.clear();
}
[[maybe_unused]] const bool g_started_registered =
    foundation::OnFrameworkReset(&ForgetStartedCalls);

// Ends the call Succeeded or Failed with the HTTP call's result.
void EndCall(uint32_t call, bool succeeded) {
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  result->code = succeeded ? foundation::kResultSuccess : kHttpCallFailed;
  result->location = 0;
  result->line = kHttpResultLine;
  if (succeeded) {
    MarkCallSucceeded(call, result.address());
  } else {
    MarkCallFailed(call, result.address());
  }
}

// The hardware-thread word of the client's configuration (-1 any): the word after the receive
// buffer size in either kind's parameter object; -1 without one.
int32_t ConfiguredHardwareThread(uint32_t client) {
  const uint32_t parameters = At<HttpClientRecord>(client).parameters;
  if (!vdk::guest::Holds<serialisation::PolledHttpParametersRecord>(parameters)) return -1;
  static_assert(offsetof(serialisation::PolledHttpParametersRecord, second) ==
                offsetof(serialisation::ThreadedHttpParametersRecord, second));
  return static_cast<int32_t>(
      static_cast<uint32_t>(At<serialisation::PolledHttpParametersRecord>(parameters).second));
}
// The threaded client's further setting: the word after its hardware-thread word.
uint32_t ConfiguredFurtherWord(uint32_t client) {
  const uint32_t parameters = At<HttpClientRecord>(client).parameters;
  if (At<HttpClientRecord>(client).base.table != serialisation::ThreadedHttpClientTable() ||
      !vdk::guest::Holds<serialisation::ThreadedHttpParametersRecord>(parameters)) {
    return 0;
  }
  return At<serialisation::ThreadedHttpParametersRecord>(parameters).third;
}

// A new perform job for the client (count 1, the caller's), 0 when no block can be had.
uint32_t NewPumpJob(uint32_t client) {
  const uint32_t job =
      core_runtime::FrameworkNew(sizeof(HttpPumpJob), core_runtime::kNoSourceFile, 0);
  if (job == 0) return 0;
  core_runtime::AsyncOperationInit(job, 0);
  HttpPumpJob& j = At<HttpPumpJob>(job);
  j.base.table = kPumpJobClass.Table();
  j.base.state = shared_objects::kJobDelayed;
  j.base.delay_ms = 0;
  j.base.group_flag = 1;
  j.job_word = 2;
  j.hardware_thread = static_cast<uint32_t>(ConfiguredHardwareThread(client));
  j.client = client;
  return job;
}

// Binds the thread to a hardware thread (0 to 5); any other value is refused.
void BindToHardwareThread(uint32_t thread, int32_t hardware_thread) {
  if (hardware_thread < 0 || hardware_thread > 5) {
    VDK_LOG_WARN(foundation::OnlineLog(), "HTTP worker: hardware thread {} refused",
                 hardware_thread);
    return;
  }
  foundation::ThreadSetAffinity(thread, 1u << hardware_thread);
}

// The threaded client's perform thread made and started (the client's worker thread while it
// runs); 0, logged, when it cannot be made or started.
uint32_t StartPerformThread(uint32_t client) {
  serialisation::ThreadedHttpClientRecord& c = At<serialisation::ThreadedHttpClientRecord>(client);
  const uint32_t thread = core_runtime::FrameworkNew(sizeof(shared_objects::MethodThread),
                                                     core_runtime::kNoSourceFile, 0);
  if (thread == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP client {:#x}: no perform thread", client);
    return 0;
  }
  vdk::guest::StackLocal<strings::FrameworkString> name;
  name->chars = kWorkerName.Address();
  shared_objects::MethodThreadInit(thread, name.address(), 0);
  shared_objects::MethodThread& t = At<shared_objects::MethodThread>(thread);
  c.worker_thread = thread;
  c.worker_word = ConfiguredFurtherWord(client);
  t.target = client;
  t.method.code = kHttpWorkerThreadBodyEntry.kAddress;
  t.method.adjustment = 0;
  t.argument = 0;
  t.flag = 1;
  if (shared_objects::ThreadObjectStart(thread)) return thread;
  VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP client {:#x}: its perform thread did not start",
                client);
  c.worker_thread = 0;
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot, thread,
                                                       foundation::kDeleteStorage);
  return 0;
}

// A started call that no perform job or thread will drive: the client's slot 7 detaches its
// transfer, and the call ends Failed (under the master lock, taken with no client lock held).
void EndUndrivenCall(uint32_t client, uint32_t call, uint32_t request_id) {
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(serialisation::kHttpDetachRequestSlot, client,
                                                   request_id);
  MasterLockScope master;
  EndCall(call, false);
}

}  // namespace

uint32_t HttpPumpJobTable() {
  return kPumpJobClass.Table();
}

bool StartHttpCall(uint32_t client, uint32_t call, uint32_t request_id, uint32_t response,
                   uint32_t owner_reference) {
  vdk::guest::Enter<"StartHttpCall">();
  // The call's state changes under the master lock, which comes before the request lock.
  MasterLockScope master;
  core_runtime::FrameworkScopedLock lock(RequestLock(client));
  const uint32_t request = serialisation::FindHttpRequest(client, request_id);
  if (!vdk::guest::Holds<HttpRequest>(request)) return false;
  // A request whose transfer runs already is not started twice: its easy handle is in the multi
  // handle once, and the second call's end would forget the first call's record.
  if (RecordRunning(client, request_id)) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP request {} is started already", request_id);
    return false;
  }
  BeginCall(call);
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kHttpRequestStartedSlot, client, request_id);
  const uint32_t call_id = At<foundation::CallContextRecord>(call).call_id;
  if (!serialisation::AddHttpRequestRecord(client, call_id, request_id, response,
                                           owner_reference)) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP request {}: no record for its call", request_id);
    EndCall(call, false);
    return false;
  }
  const uint32_t count = serialisation::HttpRequestRecordCount(client);
  vdk::guest::StackLocal<vdk::be_u32> record;
  *record = count == 0 ? 0 : RecordAt(client, count - 1);
  {
    std::lock_guard started(g_started_mutex);
    g_started[*record] = {client, call_id, request_id, owner_reference};
  }
  shared_objects::AddCompletionCallback(call, kHttpCallEndedEntry.kAddress, record.address(), true);
  const uint32_t easy = At<HttpRequest>(request).head.transfer.easy_handle;
  if (core_runtime::HttpMultiAdd(client, easy) != CURLM_OK) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP request {}: its transfer could not start",
                  request_id);
    EndCall(call, false);
    return false;
  }
  return true;
}

void HttpCallEnded(uint32_t context, uint32_t argument_pointer) {
  vdk::guest::Enter<"HttpCallEnded">();
  if (!vdk::guest::Holds<vdk::be_u32>(argument_pointer)) return;
  StartedCall started{};
  {
    std::lock_guard lock(g_started_mutex);
    const auto it = g_started.find(At<vdk::be_u32>(argument_pointer));
    if (it == g_started.end()) return;  // its record is gone: nothing of it is read
    started = it->second;
    g_started.erase(it);
  }
  if (!vdk::guest::Holds<vdk::be_u32>(started.owner_reference)) return;
  const uint32_t owner = At<vdk::be_u32>(started.owner_reference);
  if (owner == 0) return;
  if (At<foundation::CallContextRecord>(context).state ==
      static_cast<uint32_t>(CallState::kCancelled)) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kHttpOwnerAbortSlot, owner,
                                                     started.request_id);
  }
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kHttpOwnerReleaseSlot, owner,
                                                   started.request_id);
}
VDK_GUEST_FUNCTION(kHttpCallEndedEntry, HttpCallEnded);

void ForgetHttpCallRecord(uint32_t record) {
  std::lock_guard lock(g_started_mutex);
  g_started.erase(record);
}

void EndHttpCallsOfClient(uint32_t client) {
  vdk::guest::Enter<"EndHttpCallsOfClient">();
  std::vector<uint32_t> call_ids;
  {
    std::lock_guard lock(g_started_mutex);
    for (auto it = g_started.begin(); it != g_started.end();) {
      if (it->second.client != client) {
        ++it;
        continue;
      }
      call_ids.push_back(it->second.call_id);
      it = g_started.erase(it);
    }
  }
  const uint32_t table = remote_calls::GetPendingCallTable();
  if (table == 0) return;
  for (const uint32_t call_id : call_ids) {
    const uint32_t call = call_id == 0 ? 0 : serialisation::LookUpPendingCall(table, call_id);
    if (call == 0 || At<foundation::CallContextRecord>(call).state !=
                         static_cast<uint32_t>(CallState::kInProgress)) {
      continue;
    }
    VDK_LOG_WARN(foundation::OnlineLog(), "HTTP client {:#x} torn down: call {} ends Failed",
                 client, call_id);
    EndCall(call, false);
  }
}

bool SubmitHttpRequestWithJob(uint32_t client, uint32_t call, uint32_t request_id, uint32_t word_a,
                              uint32_t word_b) {
  vdk::guest::Enter<"SubmitHttpRequestWithJob">();
  bool result = StartHttpCall(client, call, request_id, word_a, word_b);
  bool undriven = false;
  {
    core_runtime::FrameworkScopedLock lock(RequestLock(client));
    serialisation::PolledHttpClientRecord& c = At<serialisation::PolledHttpClientRecord>(client);
    // A started transfer needs a perform job: also when records of ended calls that no owner
    // released are still filed (the pending list is then never back to one record).
    if (result && c.pending_operation == 0) {
      const uint32_t core = remote_calls::GetFrameworkCore();
      const uint32_t job = core == 0 ? 0 : NewPumpJob(client);
      if (job == 0) {
        VDK_LOG_ERROR(foundation::OnlineLog(), "HTTP client {:#x}: no perform job", client);
        undriven = true;
        result = false;
      } else {
        c.pending_operation = job;
        shared_objects::ScheduleJob(core, job, false);
      }
    }
    if (const uint32_t job = c.pending_operation; job != 0) {
      At<HttpPumpJob>(job).hardware_thread =
          static_cast<uint32_t>(ConfiguredHardwareThread(client));
    }
  }
  if (undriven) EndUndrivenCall(client, call, request_id);
  return result;
}

bool SubmitHttpRequestWithThread(uint32_t client, uint32_t call, uint32_t request_id,
                                 uint32_t word_a, uint32_t word_b) {
  vdk::guest::Enter<"SubmitHttpRequestWithThread">();
  bool result = StartHttpCall(client, call, request_id, word_a, word_b);
  serialisation::ThreadedHttpClientRecord& c = At<serialisation::ThreadedHttpClientRecord>(client);
  uint32_t thread = 0;
  bool undriven = false;
  {
    core_runtime::FrameworkScopedLock lock(
        client + offsetof(serialisation::ThreadedHttpClientRecord, worker_lock));
    thread = c.worker_thread;
    if (thread != 0) {
      if (result) c.all_removed = 0;
    } else {
      thread = StartPerformThread(client);
      if (thread == 0) {
        undriven = result;
        result = false;
      }
    }
  }
  if (undriven) EndUndrivenCall(client, call, request_id);
  const int32_t hardware_thread = ConfiguredHardwareThread(client);
  if (hardware_thread != -1 && thread != 0) BindToHardwareThread(thread, hardware_thread);
  return result;
}

uint32_t PumpHttpTransfers(uint32_t client) {
  vdk::guest::Enter<"PumpHttpTransfers">();
  HttpClientRecord& c = At<HttpClientRecord>(client);
  c.previous_running_transfers = c.running_transfers;
  const CURLMcode code = core_runtime::HttpMultiPerform(client);
  // Also when the count did not fall: a transfer that ends within the perform that starts it
  // (a refused scheme, a refused connection) was never counted as running.
  ProcessFinishedTransfers(client);
  return static_cast<uint32_t>(code);
}

uint32_t PumpOwnedHttpTransfers(uint32_t job) {
  vdk::guest::Enter<"PumpOwnedHttpTransfers">();
  const uint32_t client = At<HttpPumpJob>(job).client;
  if (client != 0) {
    PumpHttpTransfers(client);
    // A last transfer taken out of the multi handle without finishing there (its call ended
    // first, at its deadline or by its connection's failure) leaves no message to finish the job
    // on: it finishes once no record is running.
    bool idle = false;
    {
      core_runtime::FrameworkScopedLock lock(RequestLock(client));
      serialisation::PolledHttpClientRecord& c = At<serialisation::PolledHttpClientRecord>(client);
      if (c.pending_operation == job && AllRecordsDone(client)) {
        c.pending_operation = 0;
        idle = true;
      }
    }
    if (idle) core_runtime::AsyncOperationFinish(job);
  }
  // Finished by the pump when its last transfer ended; else it runs again.
  if (At<HttpPumpJob>(job).base.state != shared_objects::kJobFinished)
    core_runtime::AsyncOperationWaitDelay(job, kHttpPumpIntervalMs);
  return 0;
}
VDK_GUEST_FUNCTION(kHttpPumpJobStepEntry, PumpOwnedHttpTransfers);

uint32_t DeleteHttpPumpJob(uint32_t job, uint32_t flags) {
  vdk::guest::Enter<"DeleteHttpPumpJob">();
  At<HttpPumpJob>(job).base.table = core_runtime::AsyncOperationTable();
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(job);
  return job;
}
VDK_GUEST_FUNCTION(kHttpPumpJobDeleteEntry, DeleteHttpPumpJob);

uint32_t RunHttpWorker(uint32_t client) {
  vdk::guest::Enter<"RunHttpWorker">();
  serialisation::ThreadedHttpClientRecord& c = At<serialisation::ThreadedHttpClientRecord>(client);
  while (c.stop == 0) {
    if (c.all_removed != 0) {
      foundation::FrameworkSleep(c.worker_period);
      continue;
    }
    PumpHttpTransfers(client);
    {
      // Idle also when the last transfer was taken out without finishing (its call ended first):
      // no message comes for it.
      core_runtime::FrameworkScopedLock lock(RequestLock(client));
      if (AllRecordsDone(client)) c.all_removed = 1;
    }
    foundation::FrameworkSleep(kHttpWorkerActiveMs);
  }
  return 0;
}
VDK_GUEST_FUNCTION(kRunHttpWorkerEntry, RunHttpWorker);

// The perform thread's method: the client's slot 13.
uint32_t HttpWorkerThreadBody(uint32_t client, uint32_t /*argument*/) {
  vdk::guest::Enter<"HttpWorkerThreadBody">();
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kHttpWorkerSlot, client);
}
VDK_GUEST_FUNCTION(kHttpWorkerThreadBodyEntry, HttpWorkerThreadBody);

void ProcessFinishedTransfers(uint32_t client) {
  vdk::guest::Enter<"ProcessFinishedTransfers">();
  for (uint32_t pass = 0; pass < kMessagesPerPass; ++pass) {
    CURLMSG kind = CURLMSG_NONE;
    CURLcode transport = CURLE_OK;
    uint32_t handle = 0;
    {
      core_runtime::FrameworkScopedLock lock(RequestLock(client));
      const CURLMsg* message = core_runtime::HttpMultiInfoRead(client, 0);
      if (message == nullptr) return;
      kind = message->msg;
      transport = message->data.result;
      if (kind == CURLMSG_DONE) handle = HandleOfTransfer(client, message->easy_handle);
    }
    MasterLockScope master;
    uint32_t call_id = 0;
    bool succeeded = true;
    {
      core_runtime::FrameworkScopedLock lock(RequestLock(client));
      if (kind == CURLMSG_DONE) {
        call_id = vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kHttpTransferDoneSlot,
                                                                       client, handle);
        succeeded = transport == CURLE_OK;
      }
    }
    const uint32_t table = remote_calls::GetPendingCallTable();
    if (table == 0 || call_id == 0) continue;
    if (const uint32_t call = serialisation::LookUpPendingCall(table, call_id); call != 0)
      EndCall(call, succeeded);
  }
  VDK_LOG_WARN(foundation::OnlineLog(), "HTTP client {:#x}: more than {} messages in one pass",
               client, kMessagesPerPass);
}

uint32_t CompleteHttpTransfer(uint32_t client, uint32_t easy_handle) {
  vdk::guest::Enter<"CompleteHttpTransfer">();
  core_runtime::HttpMultiRemove(client, easy_handle);
  const uint32_t count = serialisation::HttpRequestRecordCount(client);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = RecordAt(client, i);
    if (record == 0) continue;
    HttpRequestRecordEntry& r = At<HttpRequestRecordEntry>(record);
    if (r.removed != 0) continue;
    const uint32_t request = serialisation::FindHttpRequest(client, r.request_id);
    if (!vdk::guest::Holds<HttpRequest>(request) ||
        At<HttpRequest>(request).head.transfer.easy_handle != easy_handle || easy_handle == 0) {
      continue;
    }
    long status = 0;
    At<HttpRequest>(request).head.transfer.last_result = static_cast<uint32_t>(
        core_runtime::HttpMultiGetInfo(client, easy_handle, CURLINFO_RESPONSE_CODE, &status));
    if (const uint32_t response = r.word_a; vdk::guest::Holds<HttpResponse>(response)) {
      At<HttpResponse>(response).status = static_cast<uint32_t>(status);
      CopyHttpHeaderLines(response + offsetof(HttpResponse, header_lines),
                          request + offsetof(HttpRequest, response_headers));
    }
    r.removed = 1;
    return r.call_id;
  }
  return 0;
}

uint32_t OnHttpTransferDoneScheduled(uint32_t client, uint32_t easy_handle) {
  vdk::guest::Enter<"OnHttpTransferDoneScheduled">();
  const uint32_t call_id = CompleteHttpTransfer(client, easy_handle);
  uint32_t job = 0;
  {
    core_runtime::FrameworkScopedLock lock(RequestLock(client));
    serialisation::PolledHttpClientRecord& c = At<serialisation::PolledHttpClientRecord>(client);
    // Finished once no transfer is left: every record done (one record left, when owners
    // release their records as their calls end).
    if (AllRecordsDone(client)) {
      job = c.pending_operation;
      c.pending_operation = 0;
    }
  }
  if (job != 0) core_runtime::AsyncOperationFinish(job);
  return call_id;
}
VDK_GUEST_FUNCTION(kHttpTransferDoneScheduledEntry, OnHttpTransferDoneScheduled);

uint32_t OnHttpTransferDoneThreaded(uint32_t client, uint32_t easy_handle) {
  vdk::guest::Enter<"OnHttpTransferDoneThreaded">();
  const uint32_t call_id = CompleteHttpTransfer(client, easy_handle);
  core_runtime::FrameworkScopedLock lock(RequestLock(client));
  if (AllRecordsDone(client)) At<serialisation::ThreadedHttpClientRecord>(client).all_removed = 1;
  return call_id;
}
VDK_GUEST_FUNCTION(kHttpTransferDoneThreadedEntry, OnHttpTransferDoneThreaded);

}  // namespace tavo::online::connections
