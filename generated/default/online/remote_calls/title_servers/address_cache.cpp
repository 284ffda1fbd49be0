// The framework's address cache, its resolved records and the title-server connect operation.
#include "online/remote_calls/title_servers/address_cache.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdk/guest/registry.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/title_servers.h>

#include "online/call_handlers/utilities/atomic_words.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/call_handlers/utilities/counted_references.h"
#include "online/collections/container_lists.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/numbers/mersenne_twister.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/text/c_string.h"
#include "online/foundation/time/performance_clock.h"
#include "online/remote_calls/named_records.h"
#include "online/remote_calls/remote_calls_named_records.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/request_steps.h"
#include "online/remote_calls/service_objects/small_service_routines.h"
#include "online/remote_calls/singleton_access.h"
#include "online/remote_calls/title_servers/title_server_records.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// The 0x0001xxxx and 0x8001xxxx words go into FrameworkResult values, while 996 and 997 are the
// Windows codes for an overlapped request that is not yet complete and one that was accepted and
// is still pending. The two pairs belong to different calls: 997 is compared with the return of
// the enumerate call, 996 with the return of the later result query.
constexpr uint32_t kSucceededCode = 0x00010001;
constexpr uint32_t kCallNotStartedCode = 0x8001000D;
constexpr uint32_t kConnectStatusPending = 1;
constexpr uint32_t kConnectStatusConnected = 2;
constexpr uint32_t kOverlappedIncomplete = 996;
constexpr uint32_t kOverlappedPending = 997;
constexpr uint32_t kNoHandle = 0xFFFFFFFF;

// --- The platform ---------------------------------------------------------------------------

uint32_t CreateEnumeratorThunk(uint32_t filter, uint32_t item_count, uint32_t buffer_size_word,
                               uint32_t handle_word) {
  // The thunks in this section take plain 32-bit guest words and wrap the pointer ones in GuestPtr
  // before calling the runtime. The rest of the code calls the platform through the matching entry
  // constants, not through these functions directly.
  vdk::guest::Enter(kCreateTitleServerEnumeratorEntry);
  return vdk::system::CreateTitleServerEnumerator(filter, item_count,
                                                  vdk::GuestPtr<vdk::be_u32>(buffer_size_word),
                                                  vdk::GuestPtr<vdk::be_u32>(handle_word));
}
VDK_GUEST_FUNCTION(kCreateTitleServerEnumeratorEntry, CreateEnumeratorThunk);

uint32_t EnumerateThunk(uint32_t handle, uint32_t buffer, uint32_t buffer_size,
                        uint32_t overlapped) {
  vdk::guest::Enter(kEnumerateTitleServersEntry);
  // The items-returned pointer is null because the request runs overlapped: the count is fetched
  // later through OverlappedResultThunk, which writes it to the word it is given.
  return vdk::system::XamEnumerate(handle, 0, buffer, buffer_size, vdk::GuestPtr<vdk::be_u32>(0),
                                   vdk::GuestPtr<vdk::files::XOverlapped>(overlapped));
}
VDK_GUEST_FUNCTION(kEnumerateTitleServersEntry, EnumerateThunk);

uint32_t OverlappedResultThunk(uint32_t overlapped, uint32_t result_word) {
  vdk::guest::Enter(kTitleServerOverlappedResultEntry);
  // The last argument is the wait flag. With 0 the query returns at once, giving 996 while the
  // request is unfinished, which lets WaitServerEnumeration poll without blocking the scheduler.
  return vdk::files::XGetOverlappedResult(vdk::GuestPtr<vdk::files::XOverlapped>(overlapped),
                                          vdk::GuestPtr<vdk::be_u32>(result_word), 0);
}
VDK_GUEST_FUNCTION(kTitleServerOverlappedResultEntry, OverlappedResultThunk);

void WithdrawRequestThunk(uint32_t overlapped) {
  vdk::guest::Enter(kWithdrawTitleServerRequestEntry);
  vdk::system::CancelPendingRequest(vdk::GuestPtr<vdk::files::XOverlapped>(overlapped));
}
VDK_GUEST_FUNCTION(kWithdrawTitleServerRequestEntry, WithdrawRequestThunk);

uint32_t CloseEnumeratorThunk(uint32_t handle) {
  vdk::guest::Enter(kCloseTitleServerEnumeratorEntry);
  return vdk::kernel::CloseHandle(handle);
}
VDK_GUEST_FUNCTION(kCloseTitleServerEnumeratorEntry, CloseEnumeratorThunk);

uint32_t ServerToInAddrThunk(uint32_t caller, uint32_t server, uint32_t key, uint32_t out_word) {
  vdk::guest::Enter(kTitleServerToSecureAddressEntry);
  return static_cast<uint32_t>(vdk::net::NetDll_XNetServerToInAddr(
      caller, server, key, vdk::GuestPtr<vdk::be_u32>(out_word)));
}
VDK_GUEST_FUNCTION(kTitleServerToSecureAddressEntry, ServerToInAddrThunk);

uint32_t ConnectThunk(uint32_t caller, uint32_t address) {
  vdk::guest::Enter(kSecureConnectEntry);
  return static_cast<uint32_t>(vdk::net::NetDll_XNetConnect(caller, address));
}
VDK_GUEST_FUNCTION(kSecureConnectEntry, ConnectThunk);

uint32_t ConnectStatusThunk(uint32_t caller, uint32_t address) {
  vdk::guest::Enter(kSecureConnectStatusEntry);
  return vdk::net::NetDll_XNetGetConnectStatus(caller, address);
}
VDK_GUEST_FUNCTION(kSecureConnectStatusEntry, ConnectStatusThunk);

uint32_t UnregisterThunk(uint32_t caller, uint32_t address) {
  vdk::guest::Enter(kUnregisterSecureAddressEntry);
  return static_cast<uint32_t>(vdk::net::NetDll_XNetUnregisterInAddr(caller, address));
}
VDK_GUEST_FUNCTION(kUnregisterSecureAddressEntry, UnregisterThunk);

// --- Classes ----------------------------------------------------------------------------------

constexpr std::array<uint32_t, 2> kRecordSlots{kDeleteResolvedAddressRecordEntry.kAddress,
                                               kDestroyUnusedAddressRecordEntry.kAddress};
// Slot order is part of the contract: DestroyUnusedAddressRecord calls slot 0 by number and
// expects the delete function there, so the two entries of kRecordSlots cannot be swapped.
constinit const foundation::FrameworkClass kRecordClass{"ResolvedAddressRecord", kRecordSlots};

// The step runner and the delete function are the two entries supplied by this class;
// AsyncOperationSlots places them in the table that the scheduler's virtual calls go through.
constexpr auto kConnectSlots = core_runtime::AsyncOperationSlots(
    kRunTitleServerConnectStepEntry.kAddress, kDeleteTitleServerConnectOperationEntry.kAddress);
constinit const foundation::FrameworkClass kConnectClass{"TitleServerConnectOperation",
                                                         kConnectSlots};

// --- The cache --------------------------------------------------------------------------------

constexpr uint32_t ResolvedList(uint32_t cache) {
  return cache + static_cast<uint32_t>(offsetof(AddressCacheRecord, resolved_records));
}
constexpr uint32_t PendingList(uint32_t cache) {
  return cache + static_cast<uint32_t>(offsetof(AddressCacheRecord, pending_lookups));
}
constexpr uint32_t CacheLock(uint32_t cache) {
  return cache + static_cast<uint32_t>(offsetof(AddressCacheRecord, cache_lock));
}
// A list node carries its payload word 8 bytes in. FindNodeInList hands out node addresses, so its
// callers add this offset, while FindInWordList passes the payload word itself.
constexpr uint32_t kListElementOffset = 8;

// The cache of the current generation: made on first use, taken by the exit step. Host state of
// this guest memory, forgotten with the framework's state.
std::mutex g_cache_mutex;
uint64_t g_cache_built = 0;  // (generation << 32) | address

// Callers hold g_cache_mutex. With g_cache_built holding (3 << 32) | 0x40001000, generation 3 gets
// 0x40001000 back; once the framework moves to generation 4 the upper half no longer matches and
// the result is 0, so an address from an earlier generation is not reused.
uint32_t CurrentCache() {
  const uint32_t generation = foundation::FrameworkGeneration();
  return static_cast<uint32_t>(g_cache_built >> 32) == generation
             ? static_cast<uint32_t>(g_cache_built)
             : 0;
}

// Returns 0 when the record, its lock or either list cannot be made, after undoing what was built.
// The one caller, GlobalAddressCache, holds g_cache_mutex and stores the address only when it is
// not 0, so a later request tries again.
uint32_t MakeCache() {
  const uint32_t cache =
      core_runtime::FrameworkAllocate(sizeof(AddressCacheRecord), core_runtime::AllocationCategory::kObject);
  if (cache == 0) return 0;
  // Zeroing comes before any initialisation because the error path below tears down all three
  // parts. The condition stops at its first failure, so a list may reach ContainerListDestroy with
  // nothing but these zeros in it.
  At<AddressCacheRecord>(cache) = {};
  core_runtime::CriticalSectionHolderInit(CacheLock(cache));
  if (At<AddressCacheRecord>(cache).cache_lock.section == 0 ||
      !collections::ContainerListInit(ResolvedList(cache)) ||
      !collections::ContainerListInit(PendingList(cache))) {
    collections::ContainerListDestroy(PendingList(cache));
    collections::ContainerListDestroy(ResolvedList(cache));
    core_runtime::CriticalSectionRelease(CacheLock(cache));
    core_runtime::FrameworkRelease(cache, core_runtime::AllocationCategory::kObject);
    return 0;
  }
  return cache;
}

// The connect operations alive (constructed, not yet deleted), each with whether it still reports
// to the cache: the exit step marks every one it stops, and a marked operation's end records
// nothing (recording would make a new cache after the exit). Guarded by g_cache_mutex.
std::unordered_map<uint32_t, bool> g_live_operations;

// Drops the host's bookkeeping without freeing anything, since the addresses refer to guest memory
// that goes away with the framework's state. Orderly teardown with releases is the work of
// DestroyGlobalAddressCache.
void ForgetCache() {
  const std::lock_guard held(g_cache_mutex);
  g_cache_built = 0;
  g_live_operations.clear();
}
// The initialiser registers ForgetCache during static initialisation; the constant itself is never
// read, hence maybe_unused.
[[maybe_unused]] const bool kCacheReset = foundation::OnFrameworkReset(&ForgetCache);

// The name's characters (0 for a name word of 0 or outside guest memory: the empty text).
uint32_t NameChars(uint32_t name) {
  if (name == 0 || !vdk::guest::Holds<vdk::be_u32>(name)) return 0;
  return At<vdk::be_u32>(name);
}

// Key and name must both agree, so the same name under two keys gives two separate records. The
// Holds check makes a list word that does not point at a whole record a non-match instead of a bad
// read.
bool RecordMatches(uint32_t record, uint32_t key, uint32_t name_chars) {
  if (!vdk::guest::Holds<ResolvedAddressRecord>(record)) return false;
  const ResolvedAddressRecord& r = At<ResolvedAddressRecord>(record);
  return r.key == key && foundation::StringEquals(r.name.chars, name_chars);
}
// The same test as RecordMatches, for an entry of the pending list. Both lists use the same
// identity, which lets a finished lookup be traced to its waiters by key and name alone.
bool LookupMatches(uint32_t entry, uint32_t key, uint32_t name_chars) {
  if (!vdk::guest::Holds<KeyedNamedMap>(entry)) return false;
  const KeyedNamedMap& e = At<KeyedNamedMap>(entry);
  return e.key == key && foundation::StringEquals(e.name.chars, name_chars);
}
uint32_t LookupMap(uint32_t entry) {
  return entry + static_cast<uint32_t>(offsetof(KeyedNamedMap, map));
}

// Appends the word to the list; false when the list refuses it.
bool AppendWord(uint32_t list, uint32_t word) {
  // The insert call copies from a guest address, so the word first goes into a guest stack slot; 4
  // is its size in bytes. The list's head is the insert position.
  StackLocal<vdk::be_u32> element;
  *element = word;
  return collections::ContainerListInsert(list, At<strings::LinkedList>(list).head,
                                          element.address(), 4) != 0;
}

void DeleteLookup(uint32_t entry) {
  // Flag 1 asks for the storage to be freed as well as the contents. The entry must already be off
  // the pending list, or never have been put on it, since a walk would otherwise reach freed
  // memory.
  DeleteKeyedNamedMap(entry, 1);
}

// Ends a call that was already begun, for the paths where no lookup will report to it. The result
// lives on the guest stack because MarkCallFailed takes a guest address.
void FailCaller(uint32_t caller, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  connections::MarkCallFailed(caller, result.address());
}

// --- The connect operation ---------------------------------------------------------------------

TitleServerConnectOperationRecord& Op(uint32_t operation) {
  return At<TitleServerConnectOperationRecord>(operation);
}
uint32_t OpField(uint32_t operation, size_t offset) {
  return operation + static_cast<uint32_t>(offset);
}

// The common exit of the connect steps, for success and failure alike. It finishes the operation,
// so a step returns straight afterwards and arms nothing more.
void FinishResolutionWithCode(uint32_t operation, uint32_t code) {
  StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  FinishAddressResolution(operation, result.address());
}

}  // namespace

// The mutex covers both the test and the creation, so two threads asking at once get one cache. A
// return of 0 means no storage. g_cache_mutex is not recursive, so this must not be called with it
// held.
uint32_t GlobalAddressCache() {
  const std::lock_guard held(g_cache_mutex);
  if (const uint32_t cache = CurrentCache(); cache != 0) return cache;
  const uint32_t cache = MakeCache();
  if (cache != 0)
    g_cache_built = (static_cast<uint64_t>(foundation::FrameworkGeneration()) << 32) | cache;
  return cache;
}

// Teardown runs in a fixed order: unpublish the cache, copy out its contents, stop the connect
// operations, end the waiters, release the records, then free the lock and the cache. Waiters and
// records are handled after the lists are gone, so code they trigger cannot walk a half-emptied
// list.
void DestroyGlobalAddressCache() {
  uint32_t cache = 0;
  {
    // The cache is unpublished before anything is torn down. From here GlobalAddressCache no
    // longer returns this address, and a second call of this function finds 0 and leaves.
    const std::lock_guard held(g_cache_mutex);
    cache = CurrentCache();
    g_cache_built = 0;
  }
  if (cache == 0) return;
  std::vector<uint32_t> records;
  std::vector<uint32_t> lookups;
  // Every scheduler step holds the master lock, so no connect step runs while it is held here.
  const connections::MasterLockScope master;
  {
    // This scope ends before CriticalSectionRelease below, because the lock has to be let go
    // before its section is given up.
    const core_runtime::FrameworkScopedLock lock(CacheLock(cache));
    // The callback returns false for each entry so that the walk does not stop at a match and
    // visits the whole list. The words are copied out because destroying the list frees its nodes,
    // while the entries are still needed for ending their waiters.
    strings::FindInWordList(PendingList(cache), [&lookups](uint32_t entry) {
      if (vdk::guest::Holds<KeyedNamedMap>(entry)) lookups.push_back(entry);
      return false;
    });
    strings::FindInWordList(ResolvedList(cache), [&records](uint32_t record) {
      if (vdk::guest::Holds<ResolvedAddressRecord>(record)) records.push_back(record);
      return false;
    });
    collections::ContainerListDestroy(PendingList(cache));
    collections::ContainerListDestroy(ResolvedList(cache));
  }
  // The connect operations still scheduled are stopped: finished, they leave the scheduler on its
  // next pass, and their end records nothing. A secure address one holds is given back.
  std::vector<uint32_t> stopped;
  {
    // The mutex is held just long enough to mark and collect. The work on each operation follows
    // without it, since other functions here, such as DeleteTitleServerConnectOperation, lock the
    // same non-recursive mutex.
    const std::lock_guard held(g_cache_mutex);
    for (auto& [operation, orphaned] : g_live_operations) {
      if (orphaned) continue;
      orphaned = true;
      stopped.push_back(operation);
    }
  }
  for (const uint32_t operation : stopped) {
    if (!vdk::guest::Holds<TitleServerConnectOperationRecord>(operation)) continue;
    TitleServerConnectOperationRecord& op = Op(operation);
    // A finished operation can still carry a secure address after a success, and the same address
    // was copied into a resolved record that a caller's slot may hold. Skipping it leaves that
    // address registered.
    if (op.base.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kFinished)) continue;
    if (op.secure_address != 0) {
      kUnregisterSecureAddressEntry(kTitleNetworkCaller, op.secure_address);
      // Cleared together with the unregister call, so a later look at this operation cannot give
      // the same address back twice.
      op.secure_address = 0;
    }
    core_runtime::AsyncOperationFinish(operation);
  }
  // The lookups' waiters end Failed (with an empty word) rather than wait for an outcome nobody
  // will record; the lists are gone, so a waiter asking again meets a new cache.
  for (const uint32_t entry : lookups) {
    StackLocal<foundation::FrameworkResult> failure;
    foundation::InitResultFailure(failure.address());
    CompleteRecordedCalls(entry + 4, failure.address(), 0);
    DeleteLookup(entry);
  }
  // The list's references given back once no list names the records any more.
  for (const uint32_t record : records)
    call_handlers::CountedRelease(record);
  core_runtime::CriticalSectionRelease(CacheLock(cache));
  core_runtime::FrameworkRelease(cache, core_runtime::AllocationCategory::kObject);
}

// A cache of 0, which GlobalAddressCache returns when storage runs out, counts as empty.
uint32_t ResolvedAddressRecordCount(uint32_t cache) {
  return cache == 0 ? 0 : static_cast<uint32_t>(At<strings::LinkedList>(ResolvedList(cache)).size);
}
uint32_t PendingAddressLookupCount(uint32_t cache) {
  return cache == 0 ? 0 : static_cast<uint32_t>(At<strings::LinkedList>(PendingList(cache)).size);
}

// Ends in one of three ways: a connected record fills the slot at once, the caller joins a lookup
// already under way, or a new lookup is started. If two callers ask for the same key and name in
// turn, the first creates the entry and schedules one operation, the second only adds its call id
// and slot to that entry's map, and RecordAddressResolution ends both.
void RequestResolvedAddress(uint32_t cache, uint32_t caller, uint32_t key, uint32_t name,
                            uint32_t slot) {
  vdk::guest::Enter<"RequestResolvedAddress">();
  if (cache == 0 || !vdk::guest::Holds<foundation::CallContextRecord>(caller) ||
      !vdk::guest::Holds<vdk::be_u32>(slot)) {
    return;
  }
  // The master lock first: every step of the scheduler runs under it, and the connect
  // operation's end records into the cache from a step, so the cache's lock comes after it.
  const connections::MasterLockScope master;
  const core_runtime::FrameworkScopedLock lock(CacheLock(cache));
  // BeginCall has to precede the search because the call id it leaves in the caller is the key
  // under which the caller waits in a lookup's map. Past the id check, each path either marks the
  // call ended or leaves it recorded in a map.
  connections::BeginCall(caller);
  const uint32_t call_id = At<foundation::CallContextRecord>(caller).call_id;
  // A caller that never got a call id could not be found again by any completion.
  if (call_id == 0) return;
  const uint32_t name_chars = NameChars(name);

  // The node is looked up, not just the record, because taking a stale record out of the list
  // needs the node's address.
  const uint32_t node = strings::FindNodeInList(ResolvedList(cache), [&](uint32_t n) {
    return RecordMatches(At<vdk::be_u32>(n + kListElementOffset), key, name_chars);
  });
  if (node != 0) {
    const uint32_t record = At<vdk::be_u32>(node + kListElementOffset);
    // The slot gets its own reference while the list's reference still keeps the record alive. The
    // order matters for a stale record, whose list reference is dropped a few lines further down.
    StackLocal<vdk::be_u32> temporary;
    call_handlers::InitCountedRef(temporary.address(), record);
    call_handlers::AssignCountedRef(slot, temporary.address());
    call_handlers::ExchangeCountedRef(temporary.address());
    // A cached address may have lost its connection since it was recorded, so the platform is
    // asked on each request. Any status but connected, pending included, counts as stale and leads
    // to a fresh lookup.
    const uint32_t status = kSecureConnectStatusEntry(
        kTitleNetworkCaller, At<ResolvedAddressRecord>(record).secure_address);
    if (status == kConnectStatusConnected) {
      call_handlers::MarkCallSucceededDefault(caller);
      return;
    }
    // Stale: out of the cache (the slot still holds it until the new lookup fills the slot).
    collections::ContainerListErase(ResolvedList(cache), node);
    // Erasing the node does not touch the record's count, so the reference added in
    // RecordAddressResolution is given back by hand here.
    call_handlers::CountedRelease(record);
  }

  // Reached with no usable record. Joining the pending entry keeps one connect operation per key
  // and name, however many callers ask meanwhile.
  const uint32_t waiting = strings::FindInWordList(PendingList(cache), [&](uint32_t entry) {
    return LookupMatches(entry, key, name_chars);
  });
  if (waiting != 0) {
    // If the map cannot take another waiter, only this caller fails; the lookup and those already
    // waiting on it carry on.
    if (!SetMapEntry(LookupMap(waiting), call_id, slot)) FailCaller(caller, kCallNotStartedCode);
    return;
  }

  // A new lookup; without storage for any part of it the caller ends now instead of waiting for
  // an outcome nobody would report.
  const uint32_t core = GetFrameworkCore();
  // The core is fetched before anything is allocated because ScheduleJob needs it at the end.
  // Without a core the entry stays 0 and the caller fails through the same path as a failed
  // allocation.
  const uint32_t entry = core != 0 ? core_runtime::FrameworkNew(sizeof(KeyedNamedMap), 0, 0) : 0;
  if (entry == 0) {
    FailCaller(caller, kCallNotStartedCode);
    return;
  }
  ConstructKeyedNamedMap(entry, key, name);
  // The caller goes into the map first, and the operation's storage is requested only if that
  // worked. The waiter is thus in place before any step can run and record an outcome.
  const uint32_t operation =
      SetMapEntry(LookupMap(entry), call_id, slot)
          ? core_runtime::FrameworkNew(sizeof(TitleServerConnectOperationRecord), 0, 0)
          : 0;
  if (operation == 0 || !AppendWord(PendingList(cache), entry)) {
    // The storage is released directly, without DeleteTitleServerConnectOperation, because the
    // operation has not been constructed: its handle and block fields hold nothing that could be
    // closed or freed.
    if (operation != 0) core_runtime::FrameworkDelete(operation);
    DeleteLookup(entry);
    FailCaller(caller, kCallNotStartedCode);
    return;
  }
  // Construction waits until the entry is on the pending list, since nothing after that point has
  // a failure path here. The operation keeps its own key and name and no pointer to the entry; the
  // two meet again by comparing those values.
  ConstructTitleServerConnectOperation(operation, key, name);
  shared_objects::ScheduleJob(core, operation, false);
}

// Called once a connect operation has its outcome. It lists a record on success, then takes the
// matching lookup off the pending list and ends its waiters. The master lock comes before the
// cache's lock, as in RequestResolvedAddress; the opposite order in either could deadlock.
void RecordAddressResolution(uint32_t cache, uint32_t result, uint32_t address, uint32_t key,
                             uint32_t name) {
  vdk::guest::Enter<"RecordAddressResolution">();
  if (cache == 0) return;
  const connections::MasterLockScope master;
  const core_runtime::FrameworkScopedLock lock(CacheLock(cache));
  uint32_t record = 0;
  bool listed = false;
  // The address word is read only for a success, so a failing caller may pass a word that holds 0.
  if (foundation::ResultSucceeded(result) && vdk::guest::Holds<vdk::be_u32>(address)) {
    record = core_runtime::FrameworkNew(sizeof(ResolvedAddressRecord), 0, 0);
    if (record != 0) {
      // The record starts with a count of 0, and the CountedAddRef below raises it to 1 on the
      // list's behalf. Without that reference the first holder to let go would destroy a record
      // the cache still lists.
      ConstructResolvedAddressRecord(record, address, name, key);
      // The list's own reference keeps the record while the cache may hand it out again. A list
      // that refuses it leaves that reference held here until the waiters have theirs.
      call_handlers::CountedAddRef(record);
      listed = AppendWord(ResolvedList(cache), record);
    }
  }
  const uint32_t name_chars = NameChars(name);
  // Finding no lookup is allowed: the waiter part is skipped, and a record that was listed stays
  // available for the next request.
  const uint32_t node = strings::FindNodeInList(PendingList(cache), [&](uint32_t n) {
    return LookupMatches(At<vdk::be_u32>(n + kListElementOffset), key, name_chars);
  });
  if (node != 0) {
    const uint32_t entry = At<vdk::be_u32>(node + kListElementOffset);
    // Out of the list before its waiters end: a waiter's callback that asks again at once finds
    // the new record or starts a new lookup, never this entry about to be freed.
    collections::ContainerListErase(PendingList(cache), node);
    // A success without storage for its record still ends the waiters, with the default failure
    // rather than a success whose word holds nothing.
    if (record == 0 && foundation::ResultSucceeded(result)) {
      StackLocal<foundation::FrameworkResult> failure;
      foundation::InitResultFailure(failure.address());
      CompleteRecordedCalls(entry + 4, failure.address(), 0);
    } else {
      // A failure arrives here with record still 0, so the waiters get the original result code
      // and no record.
      CompleteRecordedCalls(entry + 4, result, record);
    }
    // The entry is freed only after CompleteRecordedCalls is done with the map inside it.
    DeleteLookup(entry);
  }
  // Gives back the reference taken above when the list refused the record. If no waiter took one
  // of its own, this is the last and the record is destroyed.
  if (record != 0 && !listed) call_handlers::CountedRelease(record);
}

uint32_t ConstructResolvedAddressRecord(uint32_t record, uint32_t address, uint32_t name,
                                        uint32_t key) {
  vdk::guest::Enter<"ConstructResolvedAddressRecord">();
  ResolvedAddressRecord& r = At<ResolvedAddressRecord>(record);
  // The count starts at 0, so the creator must add a reference before passing the record to code
  // that takes and drops them. The address is passed as the guest address of a word and its value
  // is copied, which lets the record outlive the operation the word sits in.
  r.table = kRecordClass.Table();
  r.count = 0;
  r.secure_address = At<vdk::be_u32>(address);
  // StringCopy then works on a word already set to the empty text, not on whatever the new storage
  // held.
  r.name.chars = 0;
  strings::StringCopy(record + static_cast<uint32_t>(offsetof(ResolvedAddressRecord, name)), name);
  r.key = key;
  return record;
}

uint32_t DeleteResolvedAddressRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDeleteResolvedAddressRecordEntry);
  // The table is set back to this class before the teardown, the usual first act of a destructor,
  // so virtual calls made meanwhile resolve to this class.
  At<ResolvedAddressRecord>(record).table = kRecordClass.Table();
  // The cache's list holds a reference on each record it lists, so a record whose destruction
  // runs is listed nowhere: nothing to take out, and no cache lock is taken here.
  const uint32_t name = record + static_cast<uint32_t>(offsetof(ResolvedAddressRecord, name));
  strings::StringDestroy(name);
  At<vdk::be_u32>(name) = 0;
  // Bit 0 of the flags asks for the storage to be freed too; without it only the contents are torn
  // down. After a free, the returned address is just a number and must not be read through.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(record);
  return record;
}
VDK_GUEST_FUNCTION(kDeleteResolvedAddressRecordEntry, DeleteResolvedAddressRecord);

// Slot 1: the last reference gone.
void DestroyUnusedAddressRecord(uint32_t record) {
  vdk::guest::Enter(kDestroyUnusedAddressRecordEntry);
  // Goes through table slot 0 with flag 1, which tears the record down and frees it. The record
  // must not be touched after this call.
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, record, 1u);
}
VDK_GUEST_FUNCTION(kDestroyUnusedAddressRecordEntry, DestroyUnusedAddressRecord);

uint32_t TitleServerConnectOperationTable() {
  return kConnectClass.Table();
}

uint32_t ConstructTitleServerConnectOperation(uint32_t operation, uint32_t key, uint32_t name) {
  vdk::guest::Enter<"ConstructTitleServerConnectOperation">();
  // The base initialisation comes first and the class table is written after it, so the operation
  // ends up with this class's step runner and delete function.
  core_runtime::TimedOperationInit(operation, 0);
  TitleServerConnectOperationRecord& op = Op(operation);
  op.base.base.table = TitleServerConnectOperationTable();
  op.key = key;
  op.server_filter.chars = 0;
  strings::StringCopy(OpField(operation, offsetof(TitleServerConnectOperationRecord, server_filter)),
                      name);
  // These are the values that mean nothing is held yet. The delete function tests the handle
  // against kNoHandle and the block against 0, so it works at whatever step the operation stopped.
  op.enum_handle = kNoHandle;
  op.server_count = 0;
  op.secure_address = 0;
  op.overlapped = 0;
  // Arms the first step of the chain: start the enumeration, wait for it, connect to one server,
  // poll the connection. Each step either arms a next one or finishes the operation.
  ArmRequestStep(operation, kStartServerEnumerationStepEntry.kAddress,
                 kStartServerEnumerationDescriptor);
  {
    // Registered as not orphaned, which lets the exit step find it. RequestResolvedAddress gets
    // here holding the master and cache locks, so g_cache_mutex is the innermost of the three;
    // code holding it must not wait for either of the others.
    const std::lock_guard held(g_cache_mutex);
    g_live_operations[operation] = false;
  }
  return operation;
}

uint32_t DeleteTitleServerConnectOperation(uint32_t operation, uint32_t flags) {
  vdk::guest::Enter(kDeleteTitleServerConnectOperationEntry);
  {
    // Off the live list before any field is torn down, so the exit step does not collect an
    // operation that is being deleted. The erase is harmless if ForgetCache has already emptied
    // the map.
    const std::lock_guard held(g_cache_mutex);
    g_live_operations.erase(operation);
  }
  TitleServerConnectOperationRecord& op = Op(operation);
  op.base.base.table = TitleServerConnectOperationTable();
  if (const uint32_t overlapped = op.overlapped; overlapped != 0) {
    // No completion may write the block once it is freed.
    kWithdrawTitleServerRequestEntry(overlapped);
    op.overlapped = 0;
    core_runtime::FrameworkRelease(overlapped, core_runtime::AllocationCategory::kObject);
  }
  // Closed after the pending request has been withdrawn, so the enumerator is not shut under a
  // request that still uses it. The field is reset first, which keeps a handle from being closed
  // twice.
  if (const uint32_t handle = op.enum_handle; handle != kNoHandle) {
    op.enum_handle = kNoHandle;
    kCloseTitleServerEnumeratorEntry(handle);
  }
  const uint32_t filter = OpField(operation, offsetof(TitleServerConnectOperationRecord, server_filter));
  strings::StringDestroy(filter);
  At<vdk::be_u32>(filter) = 0;
  // The base part goes last, after everything this class added, and the storage is freed only when
  // bit 0 of the flags is set.
  foundation::RefCountedDestroy(operation);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(operation);
  return operation;
}
VDK_GUEST_FUNCTION(kDeleteTitleServerConnectOperationEntry, DeleteTitleServerConnectOperation);

// Slot 3: the armed step; a step that armed another and left the operation Running runs again
// on the scheduler's next pass.
uint32_t RunTitleServerConnectStep(uint32_t operation) {
  vdk::guest::Enter(kRunTitleServerConnectStepEntry);
  auto& timed = At<core_runtime::TimedOperationRecord>(operation);
  // The armed step is kept as a guest function address in the first callback word. A 0 there means
  // none was armed, and the chain starts from its first step.
  const uint32_t step = timed.callback_record[0];
  if (step == 0) {
    StartServerEnumerationStep(operation);
  } else {
    vdk::guest::Call<void(uint32_t)>(step, operation);
  }
  // A step that finished the operation has changed the state, so no yield follows. The state is
  // read after the step returns, which means a step may finish the operation but must not delete
  // it.
  if (timed.base.state == static_cast<uint32_t>(core_runtime::AsyncState::kRunning))
    core_runtime::AsyncOperationYield(operation);
  return 0;
}
VDK_GUEST_FUNCTION(kRunTitleServerConnectStepEntry, RunTitleServerConnectStep);

// Alias: StartEnumerationStep (the enumeration task's first step).
void StartServerEnumerationStep(uint32_t operation) {
  vdk::guest::Enter(kStartServerEnumerationStepEntry);
  TitleServerConnectOperationRecord& op = Op(operation);
  StackLocal<vdk::be_u32> buffer_size;
  *buffer_size = 0;
  // The new handle is written straight into the operation, so the delete function closes it even
  // when a later part of this step fails. The reported buffer size is not used; the list goes into
  // the fixed server_list array.
  const uint32_t created = kCreateTitleServerEnumeratorEntry(
      op.server_filter.chars, kTitleServerListCount, buffer_size.address(),
      OpField(operation, offsetof(TitleServerConnectOperationRecord, enum_handle)));
  if (created != 0) {
    FinishResolutionWithCode(operation, kEnumerationNotStartedCode);
    return;
  }
  // The block is allocated apart from the operation and kept in op.overlapped, which makes the
  // delete function responsible for withdrawing the request and freeing it.
  if (op.overlapped == 0) {
    const uint32_t overlapped = core_runtime::FrameworkAllocate(
        kEnumerationOverlappedBytes, core_runtime::AllocationCategory::kObject);
    if (overlapped == 0) {
      FinishResolutionWithCode(operation, kEnumerationNotStartedCode);
      return;
    }
    // Cleared one 4-byte word at a time so the platform starts from an empty request block.
    for (uint32_t i = 0; i < kEnumerationOverlappedBytes; i += 4)
      At<vdk::be_u32>(overlapped + i) = 0;
    op.overlapped = overlapped;
  }
  // The request writes into the list and the block after this step has returned, so both must stay
  // in place until it completes or is withdrawn. A stack buffer would be gone by then.
  const uint32_t started = kEnumerateTitleServersEntry(
      op.enum_handle, OpField(operation, offsetof(TitleServerConnectOperationRecord, server_list)),
      sizeof(op.server_list), op.overlapped);
  // Only 997 leads on to the waiting step. Any other return, 0 included, ends the lookup as not
  // started.
  if (started != kOverlappedPending) {
    FinishResolutionWithCode(operation, kEnumerationNotStartedCode);
    return;
  }
  ArmRequestStep(operation, kWaitServerEnumerationEntry.kAddress,
                 kWaitServerEnumerationDescriptor);
}
VDK_GUEST_FUNCTION(kStartServerEnumerationStepEntry, StartServerEnumerationStep);

void WaitServerEnumeration(uint32_t operation) {
  vdk::guest::Enter(kWaitServerEnumerationEntry);
  TitleServerConnectOperationRecord& op = Op(operation);
  // When the request is complete this writes the number of servers found into server_count, which
  // ConnectToTitleServer reads next. A return of 996 arms this same step again through
  // PollRequestStep with kTitleServerPollMs, and any other code ends the lookup as failed.
  const uint32_t rc = kTitleServerOverlappedResultEntry(
      op.overlapped, OpField(operation, offsetof(TitleServerConnectOperationRecord, server_count)));
  if (rc == 0) {
    ArmRequestStep(operation, kConnectToTitleServerEntry.kAddress,
                   kConnectToTitleServerDescriptor);
  } else if (rc == kOverlappedIncomplete) {
    PollRequestStep(operation, kWaitServerEnumerationEntry.kAddress,
                    kWaitServerEnumerationDescriptor, kTitleServerPollMs);
  } else {
    FinishResolutionWithCode(operation, kEnumerationFailedCode);
  }
}
VDK_GUEST_FUNCTION(kWaitServerEnumerationEntry, WaitServerEnumeration);

// Picks one server from the list and tries only that one; if it cannot be used, the lookup fails
// and no second entry is tried.
void ConnectToTitleServer(uint32_t operation) {
  vdk::guest::Enter(kConnectToTitleServerEntry);
  TitleServerConnectOperationRecord& op = Op(operation);
  const uint32_t count = op.server_count;
  if (count == 0) {
    FinishResolutionWithCode(operation, kNoUsableTitleServerCode);
    return;
  }
  // The list has room for 10: a larger count from the platform picks among those.
  const uint32_t usable = count < kTitleServerListCount ? count : kTitleServerListCount;
  // With a single server the index stays 0 and no generator is set up. With several, a
  // clock-seeded random pick spreads clients over the list: a reported count of 14 gives usable
  // 10, so the choice falls among entries 0 to 9.
  uint32_t index = 0;
  if (usable > 1) {
    foundation::MersenneTwisterState generator;
    foundation::MersenneTwisterInitIn(generator);
    foundation::MersenneTwisterSeedIn(generator,
                                      static_cast<uint32_t>(foundation::ClockMicroseconds()));
    index = foundation::MersenneTwisterNextIn(generator, usable);
  }
  // Cleared first, so that if the translation fails without writing an address
  // FinishAddressResolution finds 0 and has nothing to unregister.
  op.secure_address = 0;
  const uint32_t secure = OpField(operation, offsetof(TitleServerConnectOperationRecord, secure_address));
  uint32_t rc = kTitleServerToSecureAddressEntry(kTitleNetworkCaller, op.server_list[index].address,
                                            op.key, secure);
  if (rc == 0) {
    // If the connect call fails here, the address is already registered. It stays in
    // op.secure_address on purpose, because FinishAddressResolution gives it back for any failing
    // result.
    rc = kSecureConnectEntry(kTitleNetworkCaller, op.secure_address);
    if (rc == 0) {
      ArmRequestStep(operation, kPollTitleServerConnectEntry.kAddress,
                     kPollTitleServerConnectDescriptor);
      return;
    }
  }
  FinishResolutionWithCode(operation, kNoUsableTitleServerCode);
}
VDK_GUEST_FUNCTION(kConnectToTitleServerEntry, ConnectToTitleServer);

void PollTitleServerConnect(uint32_t operation) {
  vdk::guest::Enter(kPollTitleServerConnectEntry);
  // Pending polls again after kTitleServerPollMs, connected finishes with success, and any other
  // status finishes with failure, which also unregisters the address.
  const uint32_t status = kSecureConnectStatusEntry(kTitleNetworkCaller, Op(operation).secure_address);
  if (status == kConnectStatusPending) {
    PollRequestStep(operation, kPollTitleServerConnectEntry.kAddress,
                    kPollTitleServerConnectDescriptor, kTitleServerPollMs);
  } else if (status == kConnectStatusConnected) {
    FinishResolutionWithCode(operation, kSucceededCode);
  } else {
    FinishResolutionWithCode(operation, kNoUsableTitleServerCode);
  }
}
VDK_GUEST_FUNCTION(kPollTitleServerConnectEntry, PollTitleServerConnect);

// The single end of a lookup that ran its steps: give back an address nobody will use, record the
// outcome in the cache, then finish the operation.
void FinishAddressResolution(uint32_t operation, uint32_t result) {
  vdk::guest::Enter<"FinishAddressResolution">();
  TitleServerConnectOperationRecord& op = Op(operation);
  bool orphaned = false;
  {
    // The flag is copied out and the mutex released before the rest, because GlobalAddressCache
    // locks the same mutex and would deadlock on it. An operation missing from the map counts as
    // not orphaned.
    const std::lock_guard held(g_cache_mutex);
    const auto found = g_live_operations.find(operation);
    orphaned = found != g_live_operations.end() && found->second;
  }
  // An operation the exit step stopped has no cache to report to: whatever it resolved is given
  // back, and no cache is made for it.
  if ((orphaned || !foundation::ResultSucceeded(result)) && op.secure_address != 0) {
    kUnregisterSecureAddressEntry(kTitleNetworkCaller, op.secure_address);
    op.secure_address = 0;
  }
  if (orphaned) {
    core_runtime::AsyncOperationFinish(operation);
    return;
  }
  // Recording comes before AsyncOperationFinish because it reads the address and name inside the
  // operation, and a finished operation leaves the scheduler and may be deleted.
  RecordAddressResolution(
      GlobalAddressCache(), result,
      OpField(operation, offsetof(TitleServerConnectOperationRecord, secure_address)), op.key,
      OpField(operation, offsetof(TitleServerConnectOperationRecord, server_filter)));
  core_runtime::AsyncOperationFinish(operation);
}

// Chooses the next step of a caller's operation: one if no address is wanted, another if a record
// is already in hand, and otherwise a lookup followed by step_after_lookup. The three step
// addresses come from the operation itself, so different operations can share this step.
void RequestTitleServerAddressStep(uint32_t operation) {
  vdk::guest::Enter(kRequestTitleServerAddressStepEntry);
  TitleServerAddressOperationRecord& op = At<TitleServerAddressOperationRecord>(operation);
  const uint32_t descriptor = op.step_descriptor;
  if (op.want_address == 0) {
    ArmRequestStep(operation, op.step_without_address, descriptor);
    return;
  }
  if (op.address_record != 0) {
    ArmRequestStep(operation, op.step_with_address, descriptor);
    return;
  }
  StackLocal<vdk::be_u32> name;
  *name = 0;
  StackLocal<std::array<char, 32>> text;
  const std::string_view built_in{kTitleServiceName};
  // Copies the name into a 32-byte guest buffer and fills the rest with zeros. StringFromCString
  // needs a terminator, so kTitleServiceName must stay at 31 characters or fewer.
  for (size_t i = 0; i < text->size(); ++i)
    (*text)[i] = i < built_in.size() ? built_in[i] : '\0';
  strings::StringFromCString(name.address(), text.address());
  // With a connected record in the cache, address_record is filled before this returns; otherwise
  // it is filled when the lookup ends. The call context and the slot both lie inside the
  // operation, which must therefore stay alive until then.
  RequestResolvedAddress(
      GlobalAddressCache(),
      operation + static_cast<uint32_t>(offsetof(TitleServerAddressOperationRecord, lookup_context)),
      kTitleServiceKey, name.address(),
      operation + static_cast<uint32_t>(offsetof(TitleServerAddressOperationRecord, address_record)));
  // The local name can go at once, because the connect operation took its own copy when it was
  // constructed.
  strings::StringDestroy(name.address());
  // Armed whether the lookup ended at once or is still running, so the next step has to take the
  // outcome from lookup_context and not assume that address_record is set.
  ArmRequestStep(operation, op.step_after_lookup, descriptor);
}
VDK_GUEST_FUNCTION(kRequestTitleServerAddressStepEntry, RequestTitleServerAddressStep);

}  // namespace tavo::online::remote_calls
