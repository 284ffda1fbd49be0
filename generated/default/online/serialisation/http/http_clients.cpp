// The HTTP clients' classes, parameter objects, construction and destruction.
#include "online/serialisation/http/http_clients.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/connections/http/http_transfers.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/http/http_clients_internal.h"
#include "online/serialisation/http/http_transfer_table.h"
#include "online/serialisation/http/serialisation_http_records.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/strings/http/http_library_setup.h"

namespace tavo::online::serialisation {
namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// All three client classes share the reference-counted base's AddRef and Release, so slots 1 and 2
// are the same in every client table below.
constexpr uint32_t kAddRef = foundation::kRefCountedAddRefEntry.kAddress;
constexpr uint32_t kRelease = foundation::kRefCountedReleaseEntry.kAddress;

// Slots 12 and 13 (the transfer-done operation and the perform thread's body) are the HTTP
// calls' (connections/http/http_transfers.h).
constexpr std::array<uint32_t, 14> ClientSlots(uint32_t destructor, uint32_t finish,
                                               uint32_t transfer_done = 0, uint32_t worker = 0) {
  // Position is the slot number, so the order must match the slot constants in http_clients.h: the
  // finish method is element 5, the option setter element 10, the settings method element 11. The
  // zeros keep slots 8 and 9 empty; dropping one would shift each later method to the wrong slot.
  return {destructor,
          kAddRef,
          kRelease,
          kGetTransferProgressEntry.kAddress,
          kTransferUploadProgressEntry.kAddress,
          finish,
          kTransferTableRemoveEntry.kAddress,
          kTransferTableDetachEntry.kAddress,
          0,
          0,
          kHttpClientSetOptionEntry.kAddress,
          kApplyTransferSettingsEntry.kAddress,
          transfer_done,
          worker};
}
// The base class has no finish method, transfer-done operation or worker body, so slots 5, 12 and
// 13 stay 0; code that calls them needs a polled or threaded client.
constexpr auto kHttpClientSlots = ClientSlots(kDeleteHttpClientEntry.kAddress, 0);
constexpr auto kPolledSlots =
    ClientSlots(kDeletePolledHttpClientEntry.kAddress, kFinishSingleRequestEntry.kAddress,
                connections::kHttpTransferDoneScheduledEntry.kAddress);
// Only this class fills slot 13, as only the threaded client has a worker thread to run.
constexpr auto kThreadedSlots =
    ClientSlots(kDeleteThreadedHttpClientEntry.kAddress, kFinishRequestAndCheckAllEntry.kAddress,
                connections::kHttpTransferDoneThreadedEntry.kAddress,
                connections::kRunHttpWorkerEntry.kAddress);
// Slot 0 is the deleting destructor and slot 1 the option setter. HttpClientSetOption calls slot 1
// without knowing the kind, so both parameter tables must keep this order.
constexpr std::array<uint32_t, 2> kPolledParameterSlots{kDeletePolledParametersEntry.kAddress,
                                                        kSetPolledParameterEntry.kAddress};
constexpr std::array<uint32_t, 2> kThreadedParameterSlots{kDeleteThreadedParametersEntry.kAddress,
                                                          kSetThreadedParameterEntry.kAddress};

constinit const foundation::FrameworkClass kHttpClientClass{"HttpClient", kHttpClientSlots};
constinit const foundation::FrameworkClass kPolledClass{"PolledHttpClient", kPolledSlots};
constinit const foundation::FrameworkClass kThreadedClass{"ThreadedHttpClient", kThreadedSlots};
constinit const foundation::FrameworkClass kPolledParametersClass{"PolledHttpParameters",
                                                                  kPolledParameterSlots};
constinit const foundation::FrameworkClass kThreadedParametersClass{"ThreadedHttpParameters",
                                                                    kThreadedParameterSlots};

// Used only to check that the whole thread object lies in guest memory before it is joined.
constexpr uint32_t kThreadObjectSize = 28;
constexpr uint32_t kNoJoinTimeout = 0xFFFFFFFFu;

// Serves both kinds of parameter object: they hold plain words and own nothing, so there is only
// the storage to free, and only when the flag asks for it. The returned address is just a value
// once the storage is gone.
uint32_t ParametersDelete(uint32_t parameters, uint32_t flags) {
  vdk::guest::Enter<"HttpParametersDelete">();
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(parameters);
  return parameters;
}

// Deletes the object at the word through its slot 0 with flag 1 and clears the word.
void DeleteHeld(vdk::be_u32& word) {
  const uint32_t object = word;
  if (object == 0) return;
  // Cleared before the destructor runs, so code that reads the field meanwhile finds 0 instead of
  // an object being deleted, and a second DeleteHeld on the word does nothing.
  word = 0;
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot, object,
                                                       foundation::kDeleteStorage);
}

void ReleaseLock(uint32_t lock) {
  // Of the locks passed here, only the multi-handle lock was given another rank, kHttpMultiHandle,
  // in ConstructHttpClient.
  core_runtime::AssignLockRank(lock, core_runtime::LockRank::kObject);
  // A holder without a critical section has nothing to release.
  if (At<core_runtime::CriticalSectionHolder>(lock).section != 0)
    core_runtime::CriticalSectionRelease(lock);
}

}  // namespace

uint32_t HttpClientTable() {
  return kHttpClientClass.Table();
}
uint32_t PolledHttpClientTable() {
  // The table address also serves as the type test: TakePendingOperation compares a client's table
  // with it before it touches the pending operation, a field that only the polled record has.
  return kPolledClass.Table();
}
uint32_t ThreadedHttpClientTable() {
  return kThreadedClass.Table();
}

// --- Parameter objects ----------------------------------------------------------------------

uint32_t NewHttpParameters(uint32_t kind, uint32_t source) {
  vdk::guest::Enter<"NewHttpParameters">();
  if (kind == kPolledHttpClientKind) {
    const uint32_t object = core_runtime::FrameworkNew(sizeof(PolledHttpParametersRecord),
                                                       core_runtime::kNoSourceFile, 0);
    if (object == 0) return 0;
    PolledHttpParametersRecord& p = At<PolledHttpParametersRecord>(object);
    p.table = kPolledParametersClass.Table();
    p.receive_buffer_size = 0;
    p.second = 100;
    // The source is read as a record of the requested kind and its table is not checked, so it
    // must be of that kind. With kind 100, no source gives 0 and 100, while a source holding 4096
    // and 50 gives 4096 and 50.
    if (source != 0) {
      p.receive_buffer_size = At<PolledHttpParametersRecord>(source).receive_buffer_size;
      p.second = At<PolledHttpParametersRecord>(source).second;
    }
    return object;
  }
  if (kind == kThreadedHttpClientKind) {
    const uint32_t object = core_runtime::FrameworkNew(sizeof(ThreadedHttpParametersRecord),
                                                       core_runtime::kNoSourceFile, 0);
    if (object == 0) return 0;
    ThreadedHttpParametersRecord& p = At<ThreadedHttpParametersRecord>(object);
    p.table = kThreadedParametersClass.Table();
    // ApplyTransferSettings reads this field through the polled record whatever the client's kind,
    // so both parameter records must keep it at the same offset.
    p.receive_buffer_size = 0;
    p.second = 0xFFFFFFFFu;
    p.third = 0;
    if (source != 0) {
      const ThreadedHttpParametersRecord& s = At<ThreadedHttpParametersRecord>(source);
      p.receive_buffer_size = s.receive_buffer_size;
      p.second = s.second;
      p.third = s.third;
    }
    return object;
  }
  return 0;
}

// An argument address outside guest memory gives 1, just as an unknown option does, and changes
// nothing. Option 2 with the word 65536 stores 65536 and returns 0; the size reaches a transfer
// when ApplyTransferSettings next runs for its request.
uint32_t SetPolledHttpParameter(uint32_t parameters, uint32_t option, uint32_t arguments) {
  vdk::guest::Enter<"SetPolledHttpParameter">();
  if (!vdk::guest::Holds<vdk::be_u32>(arguments)) return 1;
  PolledHttpParametersRecord& p = At<PolledHttpParametersRecord>(parameters);
  const uint32_t value = At<vdk::be_u32>(arguments);
  switch (option) {
    case 2:
      p.receive_buffer_size = value;
      return 0;
    case 0:
      p.second = value;
      return 0;
    default:
      return 1;
  }
}

// The numbers differ from the polled kind's: the second value is option 1 here and option 0 there.
// Option 0 is therefore refused with 1 here, as option 1 is for a polled object.
uint32_t SetThreadedHttpParameter(uint32_t parameters, uint32_t option, uint32_t arguments) {
  vdk::guest::Enter<"SetThreadedHttpParameter">();
  if (!vdk::guest::Holds<vdk::be_u32>(arguments)) return 1;
  ThreadedHttpParametersRecord& p = At<ThreadedHttpParametersRecord>(parameters);
  const uint32_t value = At<vdk::be_u32>(arguments);
  switch (option) {
    case 2:
      p.receive_buffer_size = value;
      return 0;
    case 1:
      p.second = value;
      return 0;
    case 3:
      p.third = value;
      return 0;
    default:
      return 1;
  }
}

// One function is bound to two entries, so each parameter class has a slot 0 address of its own.
VDK_GUEST_FUNCTION(kDeletePolledParametersEntry, ParametersDelete);
VDK_GUEST_FUNCTION(kDeleteThreadedParametersEntry, ParametersDelete);
VDK_GUEST_FUNCTION(kSetPolledParameterEntry, SetPolledHttpParameter);
VDK_GUEST_FUNCTION(kSetThreadedParameterEntry, SetThreadedHttpParameter);

// --- Construction ---------------------------------------------------------------------------

void ConstructHttpClient(uint32_t client) {
  vdk::guest::Enter<"ConstructHttpClient">();
  HttpClientRecord& c = At<HttpClientRecord>(client);
  foundation::RefCountedInit(client);
  c.records.first = 0;
  c.records.last = 0;
  c.records.end = 0;
  c.parameters = 0;
  // Written after RefCountedInit, so this table stands whatever the base's set-up leaves in the
  // field. The derived constructors then replace it with their own.
  c.base.table = HttpClientTable();
  core_runtime::CriticalSectionObjectInit(client + offsetof(HttpClientRecord, request_lock), 0);
  // Records whether the client joined the transport. While it is 0, destruction skips
  // HttpTransportClose, so a client that was constructed but never initialised can still be
  // destroyed.
  c.opened = 0;
  const uint32_t multi_lock = client + offsetof(HttpClientRecord, multi_lock);
  core_runtime::CriticalSectionObjectInit(multi_lock, 0);
  // It needs a rank of its own because it is taken while the request lock is held, as when
  // RemoveTransferRequest takes a transfer out of the multi handle.
  core_runtime::AssignLockRank(multi_lock, core_runtime::LockRank::kHttpMultiHandle);
  c.multi = 0;
  c.running_transfers = 0;
  c.previous_running_transfers = 0;
  collections::ContainerTreeInit(client + offsetof(HttpClientRecord, request_table));
  c.next_request_id = 0;
}

void ConstructPolledHttpClient(uint32_t client, uint32_t source) {
  vdk::guest::Enter<"ConstructPolledHttpClient">();
  // The base comes first because it writes the base table and a zero parameter word; both are
  // replaced below, and the other order would lose them.
  ConstructHttpClient(client);
  PolledHttpClientRecord& c = At<PolledHttpClientRecord>(client);
  c.pending_operation = 0;
  c.client.base.table = PolledHttpClientTable();
  // This may be 0 when the allocator refuses, and the constructor does not report it. The client
  // still works with that: HttpClientSetOption then returns 1 and ApplyTransferSettings leaves
  // libcurl's buffer size alone.
  c.client.parameters = NewHttpParameters(kPolledHttpClientKind, source);
}

void ConstructThreadedHttpClient(uint32_t client, uint32_t source) {
  vdk::guest::Enter<"ConstructThreadedHttpClient">();
  ConstructHttpClient(client);
  ThreadedHttpClientRecord& c = At<ThreadedHttpClientRecord>(client);
  c.client.base.table = ThreadedHttpClientTable();
  core_runtime::CriticalSectionObjectInit(client + offsetof(ThreadedHttpClientRecord, worker_lock),
                                          0);
  // No worker is started here. While the word is 0, DestroyThreadedTransfer skips the stop and the
  // join.
  c.worker_thread = 0;
  c.worker_word = 0;
  c.worker_period = 100;
  c.stop = 0;
  c.all_removed = 0;
  c.client.parameters = NewHttpParameters(kThreadedHttpClientKind, source);
}

void InitialiseHttpClient(uint32_t client) {
  vdk::guest::Enter<"InitialiseHttpClient">();
  HttpClientRecord& c = At<HttpClientRecord>(client);
  // A repeated call does nothing, so each client opens the transport once, matching the single
  // close in DestroyHttpTransferBase.
  if (c.opened != 0) return;
  strings::HttpTransportOpen(client);
  c.opened = 1;
}

// --- Destruction ----------------------------------------------------------------------------

void DestroyHttpTransferBase(uint32_t client) {
  vdk::guest::Enter<"DestroyHttpTransferBase">();
  HttpClientRecord& c = At<HttpClientRecord>(client);
  // The derived part is already torn down when a derived destructor gets here. With the base table
  // in place, the table comparisons in the request methods no longer match, so they leave the
  // derived fields alone.
  c.base.table = HttpClientTable();
  // Calls still in progress end Failed before their records go (they would wait for ever).
  connections::EndHttpCallsOfClient(client);
  // Every request still attached leaves the multi handle first: an easy handle must be out of it
  // before either is closed.
  const uint32_t records = client + offsetof(HttpClientRecord, records);
  // The count can be taken once: RemoveTransferRequest marks a record as removed but does not
  // erase it, so the indexes stay valid throughout the loop.
  const uint32_t record_count = detail::WordCount(records);
  for (uint32_t i = 0; i < record_count; ++i) {
    if (const uint32_t record = detail::RecordAt(client, i);
        record != 0 && At<HttpRequestRecordEntry>(record).removed == 0) {
      // This finds the easy handle through the request table, so it has to run before the table is
      // destroyed. With records for ids 7 (removed) and 8 (attached), only 8 is detached here.
      RemoveTransferRequest(client, At<HttpRequestRecordEntry>(record).request_id);
    }
  }
  // The requests the table owns, then its nodes: before the share handle may go with the
  // transport, as a request's easy handle that still uses it would keep it in use.
  const uint32_t table = client + offsetof(HttpClientRecord, request_table);
  collections::ContainerTreeDestroy(table, [](uint32_t element) {
    // The element is an id and request pair; an id entered with request 0 has nothing to delete.
    if (const uint32_t request = At<detail::WordPair>(element).value; request != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot,
                                                           request, foundation::kDeleteStorage);
    }
  });
  // Out of the library's users (the shared DNS share goes with the last), the multi handle closed.
  if (c.opened != 0) {
    strings::HttpTransportClose(client);
    c.opened = 0;
  }
  // The locks go only after the last step that takes them: detaching requests above enters the
  // request lock. What follows runs without a lock, so no other thread may still use the client.
  ReleaseLock(client + offsetof(HttpClientRecord, multi_lock));
  ReleaseLock(client + offsetof(HttpClientRecord, request_lock));
  // The request records and the vector's storage.
  const uint32_t count = detail::WordCount(records);
  for (uint32_t i = 0; i < count; ++i) {
    // The vector stores only addresses, so each record is freed on its own, and before the storage
    // that lists it.
    if (const uint32_t record = detail::WordAt(records, i); record != 0)
      core_runtime::FrameworkDelete(record);
  }
  containers::ContainerVectorRelease(records);
}

void DestroyPolledHttpClient(uint32_t client) {
  vdk::guest::Enter<"DestroyPolledHttpClient">();
  PolledHttpClientRecord& c = At<PolledHttpClientRecord>(client);
  c.client.base.table = PolledHttpClientTable();
  if (const uint32_t operation = c.pending_operation; operation != 0) {
    // Taken out of the client before it is finished, so anything that looks at the client during
    // the callback finds no operation and cannot finish it a second time.
    c.pending_operation = 0;
    // The callback may take the master lock, which comes before a request lock, so a polled client
    // with a pending operation must not be destroyed while a request lock is held.
    core_runtime::ExpectNoLockOfRank(core_runtime::LockRank::kMaster, "completion callbacks");
    core_runtime::AsyncOperationFinish(operation);
  }
  DeleteHeld(c.client.parameters);
  DestroyHttpTransferBase(client);
}

// Without the storage flag the client is destroyed but its memory stays with the caller. The
// address is returned in both cases.
uint32_t DeletePolledHttpClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter<"DeletePolledHttpClient">();
  DestroyPolledHttpClient(client);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(client);
  return client;
}

bool DestroyThreadedTransfer(uint32_t client) {
  vdk::guest::Enter<"DestroyThreadedTransfer">();
  ThreadedHttpClientRecord& c = At<ThreadedHttpClientRecord>(client);
  c.client.base.table = ThreadedHttpClientTable();
  if (const uint32_t thread = c.worker_thread; thread != 0) {
    // Set before the join, since a worker that has not been told to stop would keep the join
    // waiting up to its limit.
    c.stop = 1;
    // Joined whether or not its running byte is set yet: a worker started but not yet in its body
    // would otherwise outlive the client. A thread never started has nothing to join. A join
    // without a time-out is bounded by the threads' join limit.
    const bool held = vdk::guest::HoldsBytes(thread, kThreadObjectSize);
    if (held && !shared_objects::JoinThread(thread, kNoJoinTimeout)) {
      // The worker still runs and reads this client: nothing of it may go.
      VDK_LOG_ERROR(foundation::OnlineLog(),
                    "HTTP client {:#x}: its worker did not end within the join limit; client "
                    "abandoned",
                    client);
      // The thread object, parameters, locks and records all stay in place for the worker; only
      // the stop byte and the table have been written.
      return false;
    }
    // Reached only once the worker is no longer running, so its thread object can go, followed by
    // the parameters and locks it might have used.
    DeleteHeld(c.worker_thread);
  }
  DeleteHeld(c.client.parameters);
  ReleaseLock(client + offsetof(ThreadedHttpClientRecord, worker_lock));
  DestroyHttpTransferBase(client);
  return true;
}

uint32_t DeleteTransferB(uint32_t client, uint32_t flags) {
  vdk::guest::Enter<"DeleteTransferB">();
  const bool destroyed = DestroyThreadedTransfer(client);
  // Both conditions are needed: with flag 1 and a worker that outlasted the join, the storage is
  // kept. The return value is the same either way, so the caller cannot tell the two apart.
  if (destroyed && (flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(client);
  return client;
}

// No parameter object is deleted here, because ConstructHttpClient leaves that word 0 and only the
// derived constructors fill it.
uint32_t DeleteHttpClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter<"DeleteHttpClient">();
  DestroyHttpTransferBase(client);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(client);
  return client;
}

VDK_GUEST_FUNCTION(kDeletePolledHttpClientEntry, DeletePolledHttpClient);
VDK_GUEST_FUNCTION(kDeleteThreadedHttpClientEntry, DeleteTransferB);
VDK_GUEST_FUNCTION(kDeleteHttpClientEntry, DeleteHttpClient);

uint32_t HttpClientSetOption(uint32_t client, uint32_t option, uint32_t arguments) {
  vdk::guest::Enter<"HttpClientSetOption">();
  const uint32_t parameters = At<HttpClientRecord>(client).parameters;
  if (parameters == 0) return 1;
  // The parameter object's own table picks the setter, so one call serves both kinds: option 1
  // sets the second value of a threaded client, while a polled client answers 1. A caller cannot
  // tell that refusal from missing parameters.
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kHttpParametersSetOptionSlot, parameters, option, arguments);
}
VDK_GUEST_FUNCTION(kHttpClientSetOptionEntry, HttpClientSetOption);

}  // namespace tavo::online::serialisation
