// Small framework objects: the text-slot table, word lists by key, the named-value snapshot, the
// boxed HTTP transfer handle and the service-reference holder's teardown.
#include "online/connections/framework_objects/small_framework_objects.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/collections/secret_strings.h"
#include "online/connections/framework_objects/connections_small_methods.h"
#include "online/connections/framework_objects/connections_small_records.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/http/framework_access.h"
#include "online/serialisation/http/http_clients.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/logging/trace_ring.h"
#include "online/strings/registries/framework_registries.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kTextSlotSlots{kDeleteTextSlotTableEntry.kAddress};
constexpr std::array<uint32_t, 1> kWordListSlots{kDeleteWordListEntry.kAddress};
constinit const foundation::FrameworkClass kTextSlotClass{"TextSlotTable", kTextSlotSlots};
constinit const foundation::FrameworkClass kWordListClass{"WordList", kWordListSlots};

constexpr uint32_t kWord = 4;

// The same address serves two readers: the container functions treat it as a vector, and the trace
// log code as the log record.
uint32_t LogOf(uint32_t table) {
  return table + offsetof(TextSlotTable, log);
}

}  // namespace

uint32_t TextSlotTableTable() {
  return kTextSlotClass.Table();
}

uint32_t WordListTable() {
  return kWordListClass.Table();
}

// --- The text-slot table --------------------------------------------------------------------

uint32_t ConstructTextSlotTable(uint32_t table) {
  vdk::guest::Enter<"ConstructTextSlotTable">();
  TextSlotTable& record = At<TextSlotTable>(table);
  record.table = TextSlotTableTable();
  // Everything is zero before storage is asked for, so a refused reservation leaves an empty log:
  // first is 0, and the destructor then counts no slots.
  record.log.slots_first = 0;
  record.log.slots_last = 0;
  record.log.slots_end = 0;
  record.log.next = 0;
  record.bookkeeping = 0;
  record.reserved = 0;
  // The log's vector {first, last, end} is the containers' vector layout.
  if (containers::ContainerVectorReserve(LogOf(table), kTextSlotCount, kWord)) {
    // The reservation supplies storage but no elements, so first is read only after it and the 40
    // words are zeroed by hand.
    const uint32_t first = record.log.slots_first;
    for (uint32_t i = 0; i < kTextSlotCount; ++i) At<vdk::be_u32>(first + kWord * i) = 0;
    // The end moves only after the slots are zeroed, so the vector never covers words with old
    // contents. It becomes first + 160, which is 40 slots of 4 bytes.
    record.log.slots_last = first + kWord * kTextSlotCount;
  }
  return table;
}

uint32_t DestroyTextSlotTable(uint32_t table, uint32_t flags) {
  vdk::guest::Enter(kDeleteTextSlotTableEntry);
  TextSlotTable& record = At<TextSlotTable>(table);
  record.table = TextSlotTableTable();
  // The log is withdrawn before the slots go, so that writers arriving from here on do not pick it
  // up; the lock below deals with those that already had it.
  shared_objects::SetCurrentTraceLog(0);
  {
    // A writer that took the log just before cannot be storing into a slot being freed.
    const core_runtime::FrameworkScopedLock lock(shared_objects::TraceLockAddress());
    // A vector without storage counts as 0 slots and is not measured. With first at 0x1000 and
    // last at 0x10A0 the count is 160 / 4 = 40.
    const uint32_t first = record.log.slots_first;
    const uint32_t count =
        first == 0 ? 0 : strings::VectorElementCount(first, record.log.slots_last, kWord);
    // The byte count is widened to 64 bits so that a large count cannot wrap to a small one and
    // pass. Strings and storage are touched only when the whole range lies in guest memory.
    if (count != 0 && vdk::guest::HoldsBytes(first, uint64_t{count} * kWord)) {
      // Each slot owns a string, so these go first; once the vector's storage is released, their
      // addresses can no longer be read.
      for (uint32_t i = 0; i < count; ++i) collections::SecretStringDestroy(first + kWord * i);
      containers::ContainerVectorRelease(LogOf(table));
    }
    // The words are cleared while the lock is still held, also when the release above was skipped,
    // so a later look at the log sees no slots.
    record.log.slots_first = 0;
    record.log.slots_last = 0;
    record.log.slots_end = 0;
  }
  // The block is freed after the lock scope has closed and the log's words are no longer needed.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(table);
  return table;
}
VDK_GUEST_FUNCTION(kDeleteTextSlotTableEntry, DestroyTextSlotTable);

void UseTextSlotTable(uint32_t table) {
  vdk::guest::Enter<"UseTextSlotTable">();
  // Only the address of the embedded log is handed over, so the table has to stay in place while
  // it is current; its destructor withdraws the log before freeing anything.
  shared_objects::SetCurrentTraceLog(LogOf(table));
}

// --- Word lists -----------------------------------------------------------------------------

uint32_t CreateWordListIfAbsent(uint32_t map, uint32_t key) {
  vdk::guest::Enter<"CreateWordListIfAbsent">();
  // The tree needs the order from both sides: this one asks whether an element comes before the
  // key, the other whether the key comes before an element. Both compare unsigned words, so key
  // 0x80000000 sorts after 1. The find and the insertion take them in opposite order, so they must
  // not be swapped.
  const auto element_before_key = [key](uint32_t element) {
    return At<WordListMapElement>(element).key < key;
  };
  const auto key_before_element = [key](uint32_t element) {
    return key < At<WordListMapElement>(element).key;
  };
  // A key already present keeps its list untouched and the call answers 0. A failure answers 0
  // too, so the result alone does not tell the two apart.
  if (strings::TreeFind(map, element_before_key, key_before_element) != strings::TreeEnd(map))
    return 0;
  // The block is 16 bytes, the class word and a three-word vector. If it is refused, the key is
  // still entered with list 0, so an element's list word can be 0.
  const uint32_t list = core_runtime::FrameworkNew(sizeof(WordList), core_runtime::kNoSourceFile, 0);
  if (list != 0) {
    WordList& record = At<WordList>(list);
    record.table = WordListTable();
    record.words.first = 0;
    record.words.last = 0;
    record.words.storage_end = 0;
  }
  // The callback fills the new element in place, key and list address, so the map refers to the
  // list only once a node exists.
  const collections::TreeInsertResult inserted = collections::ContainerTreeEmplaceUnique(
      map, sizeof(WordListMapElement), key_before_element, element_before_key,
      [key, list](uint32_t element) {
        At<WordListMapElement>(element).key = key;
        At<WordListMapElement>(element).list = list;
      });
  // The vector has no storage yet, so freeing the block alone undoes the creation; DeleteWordList
  // is not needed.
  if (!inserted.inserted) {
    // No node: the list would be reachable from nowhere.
    if (list != 0) core_runtime::FrameworkDelete(list);
    return 0;
  }
  return list;
}

uint32_t DeleteWordList(uint32_t list, uint32_t flags) {
  vdk::guest::Enter(kDeleteWordListEntry);
  // The vector's storage address is kept inside the list's block, so it is released before the
  // block. The words are plain values and nothing they may refer to is followed.
  containers::ContainerVectorRelease(list + offsetof(WordList, words));
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(list);
  return list;
}
VDK_GUEST_FUNCTION(kDeleteWordListEntry, DeleteWordList);

// --- The named-value snapshot ---------------------------------------------------------------

uint32_t SnapshotNamedRegistry(uint32_t result) {
  vdk::guest::Enter<"SnapshotNamedRegistry">();
  At<strings::LinkedList>(result).head = 0;
  At<strings::LinkedList>(result).size = 0;
  // The caller gets a valid record either way: a list that could not be made comes back with no
  // entries, and a missing registry gives a list that is made but empty.
  if (!collections::ContainerListInit(result)) return result;
  const uint32_t registry = strings::GetNamedRegistry();
  if (registry == 0) return result;
  const uint32_t head = At<strings::LinkedList>(result).head;
  core_runtime::IntrusiveListWalk<core_runtime::ListLinks::kWords1And2>(
      registry, [&](uint32_t entry) {
        // True ends the walk. An entry outside guest memory and a refused node both answer true,
        // so the snapshot keeps the values copied up to that point.
        if (!vdk::guest::Holds<foundation::RegisteredValue>(entry)) return true;
        const uint32_t value = At<foundation::RegisteredValue>(entry).stored_value;
        // The insertion reads its element from guest memory, so the value passes through a word on
        // the guest stack. Only the 32-bit word is copied, not anything it may refer to.
        vdk::guest::StackLocal<vdk::be_u32> copy;
        At<vdk::be_u32>(copy.address()) = value;
        return collections::ContainerListInsert(result, head, copy.address(), kWord) == 0;
      });
  return result;
}

// --- The boxed HTTP transfer handle ---------------------------------------------------------

void NewHttpTransferHandle(uint32_t result, uint32_t id) {
  vdk::guest::Enter<"NewHttpTransferHandle">();
  // Written first, so that each early return below leaves the caller with 0 and not with an old
  // address.
  At<vdk::be_u32>(result) = 0;
  uint32_t holder = serialisation::PeekSharedHttpState();
  // Made on first use: the making's reference is the state's own until the framework's exit.
  if (holder == 0) holder = serialisation::AcquireSharedHttpState();
  // The holder is checked before its state is read, which also covers an acquisition that gave no
  // usable address.
  if (!vdk::guest::Holds<serialisation::SharedHttpHolderRecord>(holder)) return;
  const uint32_t state = At<serialisation::SharedHttpHolderRecord>(holder).state;
  if (state == 0) return;
  // The lookup's answer is boxed without a test, so a result other than 0 says that a box was
  // made, not that a transfer with this id was found.
  const uint32_t transfer =
      serialisation::FindTransferByHandle(state + serialisation::kSharedHttpRegistryOffset, id);
  const uint32_t box =
      core_runtime::FrameworkNew(sizeof(HttpTransferHandle), core_runtime::kNoSourceFile, 0);
  if (box == 0) return;
  At<HttpTransferHandle>(box).transfer = transfer;
  At<vdk::be_u32>(result) = box;
}

// --- The service-reference holder -----------------------------------------------------------

uint32_t DestroyServiceReferenceHolder(uint32_t holder, uint32_t flags, uint32_t own_table,
                                       uint32_t base_table) {
  vdk::guest::Enter<"DestroyServiceReferenceHolder">();
  // The caller supplies both tables, so holder classes that differ only in their class words can
  // share this teardown.
  At<vdk::be_u32>(holder) = own_table;
  // The service is looked up in slot 1 now, not read from the holder, so the reference given back
  // is on whatever object that slot answers at this moment. An empty slot skips the release.
  if (const uint32_t service = serialisation::GetSlot1Object(); service != 0)
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, service);
  // The base's table goes in after the release, so the holder still has its own class while the
  // service's code runs, and before the storage can be freed.
  At<vdk::be_u32>(holder) = base_table;
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(holder);
  return holder;
}

}  // namespace tavo::online::connections
