// The locked object set: construction, membership, clearing under the master lock and its own
// lock, destruction.
#include "online/serialisation/master_lock/locked_object_set.h"

#include <algorithm>
#include <array>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_storage.h"
#include "online/collections/container_trees.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/word_key_trees.h"
#include "online/strings/containers/container_walks.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kLockedObjectSetSlots{kLockedObjectSetDeleteEntry.kAddress};
constinit const foundation::FrameworkClass kLockedObjectSetClass{"LockedObjectSet",
                                                                 kLockedObjectSetSlots};

inline constexpr vdk::guest::Method<foundation::kDeletingDestructorSlot,
                                    uint32_t(uint32_t, uint32_t)>
    kDelete;

LockedObjectSetRecord& Set(uint32_t set) {
  return At<LockedObjectSetRecord>(set);
}

uint32_t Members(uint32_t set) {
  return set + offsetof(LockedObjectSetRecord, members);
}

uint32_t Lock(uint32_t set) {
  return set + offsetof(LockedObjectSetRecord, lock);
}

// The set's own lock inside the master lock, in that order; left in the reverse order.
class SetLocks {
 public:
  explicit SetLocks(uint32_t set) : own_(Set(set).lock != 0 ? Lock(set) : 0) {}

 private:
  connections::MasterLockScope master_;
  core_runtime::FrameworkScopedLock own_;
};

}  // namespace

uint32_t LockedObjectSetTable() {
  return kLockedObjectSetClass.Table();
}

uint32_t ConstructLockedObjectSet(uint32_t set, uint32_t owns) {
  vdk::guest::Enter<"ConstructLockedObjectSet">();
  LockedObjectSetRecord& record = Set(set);
  record.table = LockedObjectSetTable();
  record.lock = 0;
  core_runtime::CriticalSectionHolderInit(Lock(set));
  collections::ContainerTreeInit(Members(set));
  record.owns_members = static_cast<uint8_t>(owns);
  return set;
}

void ClearLockedObjectSet(uint32_t set, bool delete_members) {
  vdk::guest::Enter<"ClearLockedObjectSet">();
  const SetLocks locks(set);
  // The set is emptied first, by the one walk that visits each node once (a damaged tree whose
  // links cycle included), and its members are then deleted in set order: a member's deletion
  // that comes back into the set (the locks are re-entrant) finds it empty, and no erasure runs
  // through a damaged tree.
  std::vector<uint32_t> taken;
  collections::ContainerTreeClear(Members(set), [&taken](uint32_t element) {
    taken.push_back(WordKeyOf(element));
  });
  if (!delete_members) return;
  std::sort(taken.begin(), taken.end());
  for (const uint32_t member : taken) {
    if (member != 0) kDelete(member, foundation::kDeleteStorage);
  }
}

bool ObjectSetRemove(uint32_t set, uint32_t object, bool destroy) {
  vdk::guest::Enter<"ObjectSetRemove">();
  const SetLocks locks(set);
  if (!WordTreeErase(Members(set), object)) return false;
  if (destroy && object != 0) kDelete(object, foundation::kDeleteStorage);
  return true;
}

void DestroyLockedObjectSet(uint32_t set) {
  vdk::guest::Enter<"DestroyLockedObjectSet">();
  LockedObjectSetRecord& record = Set(set);
  record.table = LockedObjectSetTable();
  ClearLockedObjectSet(set, record.owns_members != 0);
  collections::ContainerTreeDestroy(Members(set));
  collections::CriticalSectionBlockFree(record.lock);
  record.lock = 0;
  record.table = 0;
}

uint32_t DeleteLockedObjectSet(uint32_t set, uint32_t flags) {
  vdk::guest::Enter(kLockedObjectSetDeleteEntry);
  DestroyLockedObjectSet(set);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(set);
  return set;
}
VDK_GUEST_FUNCTION(kLockedObjectSetDeleteEntry, DeleteLockedObjectSet);

bool LockedObjectSetInsert(uint32_t set, uint32_t object) {
  vdk::guest::Enter<"LockedObjectSetInsert">();
  const SetLocks locks(set);
  return WordSetInsert(Members(set), object);
}

bool LockedObjectSetContains(uint32_t set, uint32_t object) {
  vdk::guest::Enter<"LockedObjectSetContains">();
  const SetLocks locks(set);
  return WordTreeHas(Members(set), object);
}

uint32_t LockedObjectSetCount(uint32_t set) {
  return At<strings::OrderedTree>(Members(set)).size;
}

}  // namespace tavo::online::serialisation
