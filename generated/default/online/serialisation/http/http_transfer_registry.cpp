// The transfer registry: clients by handle and by kind, made on first demand.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/http/framework_access.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/http/http_clients_internal.h"
#include "online/serialisation/http/serialisation_http_records.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// The four accessors here give guest addresses inside the registry record, the form the map and
// lock helpers take. The trees lie at offsets 0, 8 and 16, the lock at 28.
uint32_t ClientsByHandle(uint32_t registry) {
  return registry + offsetof(TransferRegistryRecord, clients_by_handle);
}
uint32_t HandlesByKind(uint32_t registry) {
  return registry + offsetof(TransferRegistryRecord, handles_by_kind);
}
uint32_t ParametersByKind(uint32_t registry) {
  return registry + offsetof(TransferRegistryRecord, parameters_by_kind);
}
uint32_t RegistryLock(uint32_t registry) {
  return registry + offsetof(TransferRegistryRecord, lock);
}

// The kind's first handle, when its list holds one.
std::optional<uint32_t> FirstHandle(uint32_t registry, uint32_t kind) {
  // An unknown kind, a null list and an empty list all count as no handle. RegisterTransfer
  // appends at the back, so word 0 is the kind's earliest handle.
  const auto list = detail::MapFind(HandlesByKind(registry), kind);
  if (!list || *list == 0 || detail::WordCount(*list) == 0) return std::nullopt;
  return detail::WordAt(*list, 0);
}

}  // namespace

void ConstructTransferRegistry(uint32_t registry) {
  vdk::guest::Enter<"ConstructTransferRegistry">();
  collections::ContainerTreeInit(ClientsByHandle(registry));
  collections::ContainerTreeInit(HandlesByKind(registry));
  collections::ContainerTreeInit(ParametersByKind(registry));
  // Numbering starts at 0, so 0 is a real handle and failure has to be reported as 0xFFFFFFFF.
  At<TransferRegistryRecord>(registry).next_handle = 0;
  core_runtime::CriticalSectionObjectInitTagged(RegistryLock(registry));
  // Both kinds get their parameter object up front. A refused one leaves no entry, and
  // GetOrCreateTransferOfType then passes 0 to the client's constructor.
  for (const uint32_t kind : {kPolledHttpClientKind, kThreadedHttpClientKind}) {
    if (const uint32_t parameters = NewHttpParameters(kind, 0); parameters != 0)
      detail::MapSet(ParametersByKind(registry), kind, parameters);
  }
}

// The lock is not taken here, so no other thread may still be using the registry. Clients go
// first, because they were constructed with the parameter objects deleted further down.
void DestroyTransferRegistry(uint32_t registry) {
  vdk::guest::Enter<"DestroyTransferRegistry">();
  collections::ContainerTreeDestroy(ClientsByHandle(registry), [](uint32_t element) {
    if (const uint32_t client = At<detail::WordPair>(element).value; client != 0)
      foundation::RefCountedReleaseCall(client);
  });
  // The lists hold plain handles, not references, so no client is touched. The vector's storage is
  // released before its header, which holds the storage's address.
  collections::ContainerTreeDestroy(HandlesByKind(registry), [](uint32_t element) {
    if (const uint32_t list = At<detail::WordPair>(element).value; list != 0) {
      containers::ContainerVectorRelease(list);
      core_runtime::FrameworkDelete(list);
    }
  });
  collections::ContainerTreeDestroy(ParametersByKind(registry), [](uint32_t element) {
    // The two kinds have different parameter records, so each object is deleted through its own
    // slot 0, with the flag that also frees its storage.
    if (const uint32_t parameters = At<detail::WordPair>(element).value; parameters != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot,
                                                           parameters, foundation::kDeleteStorage);
    }
  });
  if (At<core_runtime::CriticalSectionHolder>(RegistryLock(registry)).section != 0)
    core_runtime::CriticalSectionRelease(RegistryLock(registry));
}

uint32_t RegisterTransfer(uint32_t registry, uint32_t kind, uint32_t client) {
  vdk::guest::Enter<"RegisterTransfer">();
  core_runtime::FrameworkScopedLock lock(RegistryLock(registry));
  // The registry takes a reference of its own; the caller keeps the one it came with and must
  // release it itself.
  foundation::RefCountedAddRefCall(client);
  TransferRegistryRecord& r = At<TransferRegistryRecord>(registry);
  // After the 32-bit wrap a handle may still be in use: it is passed over (a bounded search; the
  // map holds fewer clients than handles exist), so no registered client is replaced.
  const uint32_t clients = ClientsByHandle(registry);
  // With n clients registered, n + 1 successive handles must include a free one, so n steps are
  // enough. Example: handles 0 and 1 in use and next_handle back at 0 give two steps and handle 2.
  const uint32_t registered = At<strings::OrderedTree>(clients).size;
  uint32_t handle = r.next_handle;
  for (uint32_t tries = 0; tries < registered && detail::MapFindNode(clients, handle) != 0; ++tries)
    ++handle;
  r.next_handle = handle + 1;
  // An absent kind and a null list both read as 0, and the MapSet below then enters or replaces
  // the entry.
  uint32_t list = detail::MapFind(HandlesByKind(registry), kind).value_or(0);
  if (list == 0) {
    list = core_runtime::FrameworkNew(sizeof(WordVector), core_runtime::kNoSourceFile, 0);
    if (list != 0) {
      // The new block is set to three zero words, an empty vector, before anything is pushed onto
      // it.
      At<WordVector>(list) = WordVector{};
      detail::MapSet(HandlesByKind(registry), kind, list);
    }
  }
  // Without a list the client is still entered below, so it can be found by handle but not by
  // kind.
  if (list != 0) containers::ContainerVectorPushBack32(list, handle);
  detail::MapSet(clients, handle, client);
  return handle;
}

uint32_t GetOrCreateTransferOfType(uint32_t registry, uint32_t kind) {
  vdk::guest::Enter<"GetOrCreateTransferOfType">();
  if (kind != kPolledHttpClientKind && kind != kThreadedHttpClientKind) return 0xFFFFFFFFu;
  // Under the registry's lock, so that two threads asking at once make one client.
  core_runtime::FrameworkScopedLock lock(RegistryLock(registry));
  // An existing client of the kind is reused, so this path makes a second one only when the kind
  // has no listed handle.
  if (const auto handle = FirstHandle(registry, kind)) return *handle;
  const bool polled = kind == kPolledHttpClientKind;
  const uint32_t client = core_runtime::FrameworkNew(
      polled ? sizeof(PolledHttpClientRecord) : sizeof(ThreadedHttpClientRecord),
      core_runtime::kNoSourceFile, 0);
  if (client == 0) return 0xFFFFFFFFu;
  const uint32_t parameters = detail::MapFind(ParametersByKind(registry), kind).value_or(0);
  if (polled) {
    ConstructPolledHttpClient(client, parameters);
  } else {
    ConstructThreadedHttpClient(client, parameters);
  }
  // The client is initialised before it is registered, so the maps receive only a fully built one.
  InitialiseHttpClient(client);
  // RegisterTransfer takes the registry's lock again while it is held here, so the lock must be
  // one its owning thread can re-enter.
  const uint32_t handle = RegisterTransfer(registry, kind, client);
  // The registry's reference is the one that remains: the client goes with the registry.
  foundation::RefCountedReleaseCall(client);
  // The list was empty before, so its first handle is normally the new one; the fallback serves
  // when the list could not be made.
  return FirstHandle(registry, kind).value_or(handle);
}

// The client returned carries no added reference: it is borrowed from the registry.
uint32_t FindTransferByHandle(uint32_t registry, uint32_t handle) {
  vdk::guest::Enter<"FindTransferByHandle">();
  core_runtime::FrameworkScopedLock lock(RegistryLock(registry));
  if (const auto client = detail::MapFind(ClientsByHandle(registry), handle)) return *client;
  // Handle 0 doubles as a request for a default client. With only 3 and 5 registered, 4 gives 0,
  // while 0 gives the client of 3, the smallest key.
  if (handle != 0) return 0;
  if (const uint32_t first = detail::MapFirstNode(ClientsByHandle(registry)); first != 0)
    return At<detail::WordPair>(strings::TreeElement(first)).value;
  // With no client at all, handle 0 makes a polled one, so this lookup can allocate and register.
  const uint32_t made = GetOrCreateTransferOfType(registry, kPolledHttpClientKind);
  if (made == 0xFFFFFFFFu) return 0;
  return detail::MapFind(ClientsByHandle(registry), made).value_or(0);
}

uint32_t GetTransferHandleForType(uint32_t kind) {
  vdk::guest::Enter<"GetTransferHandleForType">();
  const uint32_t holder = AcquireSharedHttpState();
  if (holder == 0) return 0xFFFFFFFFu;
  const uint32_t state = At<SharedHttpHolderRecord>(holder).state;
  const uint32_t handle =
      state == 0 ? 0xFFFFFFFFu : GetOrCreateTransferOfType(state + kSharedHttpRegistryOffset, kind);
  // The shared state is given back only after the registry inside it has been used; the handle is
  // a plain number and stays readable afterwards.
  ReleaseSharedHttpState();
  return handle;
}

uint32_t SetTransferOption(uint32_t owner, uint32_t handle, uint32_t option, uint32_t arguments) {
  vdk::guest::Enter<"SetTransferOption">();
  // The owner is the state block that contains the registry, not the registry itself. A missing
  // client gives 1; otherwise the result is the client's own.
  const uint32_t client = FindTransferByHandle(owner + kSharedHttpRegistryOffset, handle);
  if (client == 0) return 1;
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(kHttpSetOptionSlot, client,
                                                                        option, arguments);
}

}  // namespace tavo::online::serialisation
