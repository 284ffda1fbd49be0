// The HTTP client's calls (serialisation_http_records.h: HttpClientRecord, also
// `HttpTransferManager`): a prepared request started as a call bound to a call context, the
// multi handle driven by a perform job of the framework core (the polled client) or by a perform
// thread of the client's own (the threaded client), finished transfers matched to their
// request records and their calls completed.
//
// A call ends Succeeded or Failed by libcurl's transport result alone: {0x00010001, 0, 27} or
// {0x8005000B, 0, 27}; the HTTP status and the response's header lines reach the caller's
// HttpResponse, the body its sink. A call that was begun but cannot be started (no request
// record, the multi handle refusing the transfer) ends Failed at once.
//
// Lock order: the master lock, then the client's request lock, then its multi-handle lock.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/connections/http/http_requests.h"
#include "online/core_runtime/async/async_records.h"

namespace tavo::online::connections {

// The clients' slots these operations call or fill.
inline constexpr uint32_t kHttpRequestStartedSlot = 11;  // (client, request id)
inline constexpr uint32_t kHttpTransferDoneSlot = 12;    // (client, easy handle) -> call id
inline constexpr uint32_t kHttpWorkerSlot = 13;          // (client): the perform thread's body
// The owner's operations when an HTTP call ends (the owner is read through the owner reference):
// the abort of a cancelled call's request, then the release of its request.
inline constexpr uint32_t kHttpOwnerAbortSlot = 7;
inline constexpr uint32_t kHttpOwnerReleaseSlot = 6;

inline constexpr vdk::guest::Entry<kHttpMethods.Address(5), uint32_t(uint32_t, uint32_t)>
    kHttpTransferDoneScheduledEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(6), uint32_t(uint32_t, uint32_t)>
    kHttpTransferDoneThreadedEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(7), uint32_t(uint32_t)> kRunHttpWorkerEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(8), uint32_t(uint32_t)>
    kHttpPumpJobStepEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(9), uint32_t(uint32_t, uint32_t)>
    kHttpPumpJobDeleteEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(10), void(uint32_t, uint32_t)>
    kHttpCallEndedEntry;
inline constexpr vdk::guest::Entry<kHttpMethods.Address(11), uint32_t(uint32_t, uint32_t)>
    kHttpWorkerThreadBodyEntry;

// The perform job: an asynchronous operation of the core's scheduler that pumps its client.
struct HttpPumpJob {
  core_runtime::AsyncOperationRecord base;
  vdk::be_u32 job_word;         // 2
  vdk::be_u32 hardware_thread;  // the client's configured hardware thread, -1 any
  vdk::be_u32 client;
};
VDK_RECORD_SIZE(HttpPumpJob, 68);
VDK_RECORD_OFFSET(HttpPumpJob, client, 64);

// The perform job's step between two pumps, and the perform thread's waits (active: transfers
// running; idle: every record done), in milliseconds.
inline constexpr uint32_t kHttpPumpIntervalMs = 10;
inline constexpr uint32_t kHttpWorkerActiveMs = 10;

// The perform thread's name.
inline constexpr char kHttpWorkerThreadName[] = "online HTTP worker";

uint32_t HttpPumpJobTable();

// Under the master lock and the request lock: the request of `request_id` (false, nothing begun,
// when there is none or its transfer runs already); the call begun; the client's slot 11 with the
// id; a request record {call id, owner reference, request id, response, not done} with the
// completion entry HttpCallEnded on the call; the request's easy handle added to the multi handle.
// True when started. Aliases: SubmitHttpRequest (word A the response, word B the owner reference).
bool StartHttpCall(uint32_t client, uint32_t call, uint32_t request_id, uint32_t response,
                   uint32_t owner_reference);
inline bool SubmitHttpRequest(uint32_t client, uint32_t call, uint32_t request_id, uint32_t word_a,
                              uint32_t word_b) {
  return StartHttpCall(client, call, request_id, word_a, word_b);
}
// The completion entry: the owner (the word at the owner reference) gets slot 7 with the request
// id when the call ended Cancelled, then slot 6 with it in every case. `argument_pointer` holds
// the request record's address. The record's owner reference and request id are kept on the host
// from the start on, so an entry whose record was freed meanwhile does nothing.
void HttpCallEnded(uint32_t context, uint32_t argument_pointer);
// A request record freed by its client (TransferTableRemove): a later end of its call reads
// nothing of it.
void ForgetHttpCallRecord(uint32_t record);
// The client's teardown: each of its calls still in progress ends Failed ({0x8005000B, 0, 27}),
// without its owner's steps, before its records go.
void EndHttpCallsOfClient(uint32_t client);

// The polled client's submission: StartHttpCall, then under the request lock a perform job made
// and queued on the current core when a call started and the client has none, and the job's
// hardware thread refreshed from the configuration. StartHttpCall's result; false when no job can
// be had for a started call (the client's slot 7 told of the request, and the call ended Failed).
bool SubmitHttpRequestWithJob(uint32_t client, uint32_t call, uint32_t request_id, uint32_t word_a,
                              uint32_t word_b);
// The threaded client's submission: StartHttpCall, then under the client's worker lock the
// perform thread made and started when it has none (a successful submission clears its idle
// byte when it has one); a thread that cannot be made or started makes the submission false
// (a started call: the client's slot 7 told of the request, and the call ended Failed).
bool SubmitHttpRequestWithThread(uint32_t client, uint32_t call, uint32_t request_id,
                                 uint32_t word_a, uint32_t word_b);

// One pump: curl_multi_perform under the multi-handle lock (the running count before it kept as
// the previous one), then ProcessFinishedTransfers. libcurl's multi result.
uint32_t PumpHttpTransfers(uint32_t client);
// The perform job's step: PumpHttpTransfers on its client, then again after kHttpPumpIntervalMs
// unless the pump finished the job or no record of the client is running any more (the job is
// then finished and forgotten).
uint32_t PumpOwnedHttpTransfers(uint32_t job);
// The perform thread's body: until the client's stop byte is set, pumps and waits
// kHttpWorkerActiveMs, or waits the client's period while its idle byte is set (set after a pump
// that leaves no record running).
uint32_t RunHttpWorker(uint32_t client);

// Every message libcurl has for the client (read under the request lock, then the multi-handle
// lock): a finished transfer's call id from the client's slot 12 under the master lock and the
// request lock, and the call of that id in the current root's pending-call table moved to
// Succeeded or Failed. Alias: CompleteFinishedHttpRequests.
void ProcessFinishedTransfers(uint32_t client);
inline constexpr auto CompleteFinishedHttpRequests = &ProcessFinishedTransfers;

// The transfer of `easy_handle` out of the multi handle; the first record not done whose request
// has it gets the status and a copy of the request's header lines in its response, and is done.
// Its call id, 0 when no record matched. The caller holds the request lock.
uint32_t CompleteHttpTransfer(uint32_t client, uint32_t easy_handle);
// The polled client's slot 12: CompleteHttpTransfer, then with every record done (one record
// left, when owners release theirs) the perform job finished and forgotten.
uint32_t OnHttpTransferDoneScheduled(uint32_t client, uint32_t easy_handle);
// The threaded client's slot 12: CompleteHttpTransfer, then the idle byte set once every record
// is done.
uint32_t OnHttpTransferDoneThreaded(uint32_t client, uint32_t easy_handle);

}  // namespace tavo::online::connections
