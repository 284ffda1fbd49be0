// The framework's HTTP clients (serialisation_http_records.h): the polled client (kind 100),
// advanced by the framework's update step, and the threaded client (kind 101), advanced by a
// worker thread of its own; their parameter objects; the operations on their request records
// and request table; the transfer registry that hands clients out by handle and by kind.
//
// Lock order: a client's request lock (an object lock) before its multi-handle lock (ranked
// kHttpMultiHandle); the registry's lock is taken alone. Every transfer a client runs verifies the
// peer's certificate and host name, uses no signals, speaks HTTPS only (a redirect to plain HTTP
// is refused) and runs under time limits (foundation/http/transfer_options.h). A threaded
// client's teardown waits for its worker at most the threads' join limit
// (shared_objects::JoinLimit, 30 s by default) and, when the worker has not ended, abandons the
// client (logged) rather than free what the worker still reads.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::serialisation {

inline constexpr vdk::own::Block kHttpClientMethods = MethodRun(48, MethodGroup::kHttp);

// Method slots of the clients (slots 1 and 2 are the reference-counted base's AddRef and Release).
inline constexpr uint32_t kHttpDownloadProgressSlot = 3;
inline constexpr uint32_t kHttpUploadProgressSlot = 4;
inline constexpr uint32_t kHttpFinishRequestSlot = 5;
inline constexpr uint32_t kHttpRemoveRequestSlot = 6;
inline constexpr uint32_t kHttpDetachRequestSlot = 7;
inline constexpr uint32_t kHttpSetOptionSlot = 10;
inline constexpr uint32_t kHttpApplySettingsSlot = 11;
// Method slots of the parameter objects.
inline constexpr uint32_t kHttpParametersSetOptionSlot = 1;

inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeletePolledHttpClientEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(1), uint32_t(uint32_t, uint32_t)>
    kDeleteThreadedHttpClientEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(2), uint32_t(uint32_t, uint32_t)>
    kDeleteHttpClientEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(3),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kGetTransferProgressEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(4),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kTransferUploadProgressEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(5), void(uint32_t, uint32_t)>
    kFinishSingleRequestEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(6), void(uint32_t, uint32_t)>
    kFinishRequestAndCheckAllEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(7), void(uint32_t, uint32_t)>
    kTransferTableRemoveEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(8), void(uint32_t, uint32_t)>
    kTransferTableDetachEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(9),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kHttpClientSetOptionEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(10), void(uint32_t, uint32_t)>
    kApplyTransferSettingsEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(11), uint32_t(uint32_t, uint32_t)>
    kDeletePolledParametersEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(12),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kSetPolledParameterEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(13), uint32_t(uint32_t, uint32_t)>
    kDeleteThreadedParametersEntry;
inline constexpr vdk::guest::Entry<kHttpClientMethods.Address(14),
                                   uint32_t(uint32_t, uint32_t, uint32_t)>
    kSetThreadedParameterEntry;

uint32_t HttpClientTable();
uint32_t PolledHttpClientTable();
uint32_t ThreadedHttpClientTable();

// The floor of the progress values: libcurl's -1 ("unknown") is raised to it. Progress is read
// as libcurl's whole byte counts (its 64-bit forms), so no conversion from a double is needed.
inline constexpr int64_t kHttpProgressFloor = 0;

// --- Parameter objects ----------------------------------------------------------------------

// A new parameter object of the kind (category 3): a copy of `source`'s values when it is not 0,
// else the kind's defaults (100: 0, 100; 101: 0, 0xFFFFFFFF, 0). 0 when the allocator refuses it
// or for another kind.
uint32_t NewHttpParameters(uint32_t kind, uint32_t source);
// Option setters (slot 1): the option number and the guest address of its argument word. Kind
// 100: 2 the receive buffer size, 0 the second value; kind 101: 2 the buffer size, 1 the second
// value, 3 the third. 0 when taken, 1 for another option.
uint32_t SetPolledHttpParameter(uint32_t parameters, uint32_t option, uint32_t arguments);
uint32_t SetThreadedHttpParameter(uint32_t parameters, uint32_t option, uint32_t arguments);

// --- Construction and destruction -----------------------------------------------------------

// The base: empty records and request table, both locks (the multi-handle lock ranked
// kHttpMultiHandle), no multi handle, counts and next request id 0, reference count 1.
void ConstructHttpClient(uint32_t client);
void ConstructPolledHttpClient(uint32_t client, uint32_t source);
void ConstructThreadedHttpClient(uint32_t client, uint32_t source);
// The initialisation: the client counted among the HTTP library's users (the shared DNS share
// made by the first) and given its multi handle (strings/http/http_library_setup.h).
void InitialiseHttpClient(uint32_t client);
// The base's destruction: every attached request out of the multi handle, out of the library's
// users (the share taken down with the last), the multi handle closed, the requests the table
// holds deleted (slot 0, flag 1), both locks released, the request records and their vector
// freed.
void DestroyHttpTransferBase(uint32_t client);
// The polled client's destruction: a pending operation finished (state 5, its callback called),
// the parameter object deleted, then the base's.
void DestroyPolledHttpClient(uint32_t client);
uint32_t DeletePolledHttpClient(uint32_t client, uint32_t flags);
// The threaded client's destruction: the worker stopped (stop byte 1, a bounded join, the thread
// object deleted), the parameter object deleted, the worker lock released, then the base's. False
// when the worker did not end in time: the client is then abandoned as it is (logged), and
// DeleteTransferB does not free it.
bool DestroyThreadedTransfer(uint32_t client);
uint32_t DeleteTransferB(uint32_t client, uint32_t flags);
// The base class's own deleting destructor.
uint32_t DeleteHttpClient(uint32_t client, uint32_t flags);

// --- Requests -------------------------------------------------------------------------------

// Adds a request record {call id, word b, request id, word a, not removed} (category 3) at the
// end of the client's records. False when no storage can be had.
bool AddHttpRequestRecord(uint32_t client, uint32_t call_id, uint32_t request_id, uint32_t word_a,
                          uint32_t word_b);
// The request table's entry for the id (an HttpRequest), 0 when absent.
uint32_t FindHttpRequest(uint32_t client, uint32_t request_id);
// Enters the request under the id (replacing an earlier one). False when refused.
bool SetHttpRequest(uint32_t client, uint32_t request_id, uint32_t request);
// The number of request records.
uint32_t HttpRequestRecordCount(uint32_t client);

// Download progress of the first request record of the call: received and total bytes (signed
// 64-bit, at the guest addresses), raised to the floor. 1 when bytes
// were received, 0 none yet, 2 no request for the call (both outputs the floor).
uint32_t GetTransferProgress(uint32_t client, uint32_t call, uint32_t received, uint32_t total);
// On the request's easy handle: CURLOPT_BUFFERSIZE from the parameters (0: libcurl's default),
// no signals, and the framework's proxy setting (collections/proxy_settings.h) when it names a
// host; libcurl's codes in the request's last result. Nothing for an id without a request.
void ApplyTransferSettings(uint32_t client, uint32_t request_id);
// The first record of the request id not yet removed: its easy handle out of the multi handle
// (under the multi-handle lock), its removed flag set. Alias: TransferTableDetach
// (http_transfer_table.h).
void RemoveTransferRequest(uint32_t client, uint32_t request_id);
// RemoveTransferRequest; then with exactly one record the pending operation finished.
void FinishSingleRequest(uint32_t client, uint32_t request_id);
// RemoveTransferRequest; then the all-removed byte set once every record is removed.
void FinishRequestAndCheckAll(uint32_t client, uint32_t request_id);
// The client's option setter (slot 10): the parameter object's slot 1; 1 without parameters.
uint32_t HttpClientSetOption(uint32_t client, uint32_t option, uint32_t arguments);

// --- The transfer registry ------------------------------------------------------------------

// Empty maps, next handle 0, the lock (tag 0x40000000), the two kinds' default parameters.
void ConstructTransferRegistry(uint32_t registry);
// Every client released (slot 2), every handle list and parameter object freed, the lock freed.
void DestroyTransferRegistry(uint32_t registry);
// Under the lock: AddRef the client, the next handle, entered for the kind and the handle.
uint32_t RegisterTransfer(uint32_t registry, uint32_t kind, uint32_t client);
// The kind's first handle, making (and initialising) a client of the kind on first use, under
// the registry's lock (two callers at once make one client); 0xFFFFFFFF for another kind or when
// the client cannot be made.
uint32_t GetOrCreateTransferOfType(uint32_t registry, uint32_t kind);
// The client of the handle; handle 0 unregistered: a new kind-100 client when none is
// registered, else the lowest handle's client; any other unregistered handle 0.
uint32_t FindTransferByHandle(uint32_t registry, uint32_t handle);
// GetOrCreateTransferOfType on the shared HTTP state's registry; 0xFFFFFFFF without one.
uint32_t GetTransferHandleForType(uint32_t kind);
// The handle's client's slot 10 with the option and the guest address of its arguments; 1 when
// no client has the handle. `owner` is the shared HTTP state.
uint32_t SetTransferOption(uint32_t owner, uint32_t handle, uint32_t option, uint32_t arguments);

}  // namespace tavo::online::serialisation
