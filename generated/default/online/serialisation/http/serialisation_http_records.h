// Records of the framework's HTTP clients, their parameter objects, the transfer registry and the
// shared HTTP state, as they lie in guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/core_runtime/allocation/allocation_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::serialisation {

// The two client kinds.
inline constexpr uint32_t kPolledHttpClientKind = 100;
inline constexpr uint32_t kThreadedHttpClientKind = 101;

// One request issued through a client: the owning call's id, a word of the caller's, the request
// id, a second word of the caller's, and whether its easy handle has been taken out of the multi
// handle.
struct HttpRequestRecordEntry {
  vdk::be_u32 call_id;
  vdk::be_u32 word_b;
  vdk::be_u32 request_id;
  vdk::be_u32 word_a;
  vdk::be_u8 removed;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(HttpRequestRecordEntry, 20);
VDK_RECORD_OFFSET(HttpRequestRecordEntry, request_id, 8);
VDK_RECORD_OFFSET(HttpRequestRecordEntry, removed, 16);

// A vector of 32-bit words: first, last, end of storage (category 7).
struct WordVector {
  vdk::be_u32 first;
  vdk::be_u32 last;
  vdk::be_u32 end;
};
VDK_RECORD_SIZE(WordVector, 12);

// The client base. Reference counted (slot 0 its deleting destructor, 1 AddRef, 2 Release). The
// multi-handle lock, the multi handle and the running-transfer count lie where the core runtime's
// multi operations (core_runtime/http/transfer_group.h) and the HTTP library set-up
// (strings/http/http_library_setup.h) read them, so both work on a client. The request table maps
// request ids to HttpRequest objects (which start with foundation::HttpTransferRecord).
struct HttpClientRecord {
  foundation::RefCountedRecord base;
  WordVector records;  // HttpRequestRecordEntry pointers, in issue order
  vdk::be_u32 parameters;
  core_runtime::CriticalSectionObject request_lock;
  vdk::be_u8 opened;  // the client counts among the library set-up's users
  vdk::Pad<3> pad;
  core_runtime::CriticalSectionObject multi_lock;
  vdk::be_u32 multi;
  vdk::be_u32 running_transfers;
  vdk::be_u32 previous_running_transfers;
  strings::OrderedTree request_table;  // {u32 request id, u32 HttpRequest}
  vdk::be_u32 next_request_id;
};
VDK_RECORD_SIZE(HttpClientRecord, 92);
VDK_RECORD_OFFSET(HttpClientRecord, parameters, 20);
VDK_RECORD_OFFSET(HttpClientRecord, request_lock, 24);
VDK_RECORD_OFFSET(HttpClientRecord, multi_lock, 48);
VDK_RECORD_OFFSET(HttpClientRecord, multi, 68);
VDK_RECORD_OFFSET(HttpClientRecord, running_transfers, 72);
VDK_RECORD_OFFSET(HttpClientRecord, request_table, 80);
static_assert(offsetof(HttpClientRecord, multi_lock) ==
              offsetof(core_runtime::HttpTransferGroupRecord, lock));
static_assert(offsetof(HttpClientRecord, multi) ==
              offsetof(core_runtime::HttpTransferGroupRecord, multi_handle));
static_assert(offsetof(HttpClientRecord, running_transfers) ==
              offsetof(core_runtime::HttpTransferGroupRecord, running_transfers));

// The polled client (kind 100): one pending operation (an asynchronous operation record) that is
// finished when its last request ends.
struct PolledHttpClientRecord {
  HttpClientRecord client;
  vdk::be_u32 pending_operation;
};
VDK_RECORD_SIZE(PolledHttpClientRecord, 96);

// The threaded client (kind 101): its worker thread (a thread object) and the worker's words.
struct ThreadedHttpClientRecord {
  HttpClientRecord client;
  core_runtime::CriticalSectionObject worker_lock;
  vdk::be_u32 worker_thread;
  vdk::be_u32 worker_word;    // 0 at construction
  vdk::be_u32 worker_period;  // 100 at construction
  vdk::be_u8 stop;
  vdk::be_u8 all_removed;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(ThreadedHttpClientRecord, 128);
VDK_RECORD_OFFSET(ThreadedHttpClientRecord, worker_thread, 112);
VDK_RECORD_OFFSET(ThreadedHttpClientRecord, stop, 124);

// Parameter objects: slot 0 the deleting destructor, slot 1 the option setter.
struct PolledHttpParametersRecord {
  vdk::be_u32 table;
  vdk::be_u32 receive_buffer_size;  // CURLOPT_BUFFERSIZE of every request; 0 libcurl's default
  vdk::be_u32 second;               // 100
};
VDK_RECORD_SIZE(PolledHttpParametersRecord, 12);
struct ThreadedHttpParametersRecord {
  vdk::be_u32 table;
  vdk::be_u32 receive_buffer_size;
  vdk::be_u32 second;  // 0xFFFFFFFF
  vdk::be_u32 third;   // 0
};
VDK_RECORD_SIZE(ThreadedHttpParametersRecord, 16);

// The registry handing clients out by handle and by kind.
struct TransferRegistryRecord {
  strings::OrderedTree clients_by_handle;   // {u32 handle, u32 client}
  strings::OrderedTree handles_by_kind;     // {u32 kind, u32 handle list (category 3)}
  strings::OrderedTree parameters_by_kind;  // {u32 kind, u32 parameter object}
  vdk::be_u32 next_handle;
  core_runtime::CriticalSectionObject lock;
};
VDK_RECORD_SIZE(TransferRegistryRecord, 48);
VDK_RECORD_OFFSET(TransferRegistryRecord, next_handle, 24);
VDK_RECORD_OFFSET(TransferRegistryRecord, lock, 28);

}  // namespace tavo::online::serialisation
