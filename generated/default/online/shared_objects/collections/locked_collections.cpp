// The locked object list's removals and the object pointer set's release-all.
#include "online/shared_objects/collections/locked_collections.h"

#include <algorithm>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/containers/container_accessors.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

inline constexpr vdk::guest::Method<foundation::kReleaseSlot, void(uint32_t)> kRelease;

uint32_t Items(uint32_t list) {
  return list + offsetof(LockedObjectListRecord, items);
}

uint32_t NodeValue(uint32_t node) {
  return At<vdk::be_u32>(node + strings::kListElement);
}

}  // namespace

void LockedListRemoveAll(uint32_t list, uint32_t object) {
  vdk::guest::Enter<"LockedListRemoveAll">();
  const core_runtime::FrameworkScopedLock lock(list);
  const uint32_t items = Items(list);
  // Each pass finds the next entry from the front and erases it; the passes end when none is
  // left, or after as many as the list counted (each erasure shortens it by one).
  const uint32_t count = At<strings::LinkedList>(items).size;
  for (uint32_t pass = 0; pass < count; ++pass) {
    const uint32_t node = strings::WalkReferenceNodes(
        items, [object](uint32_t n) { return NodeValue(n) == object; });
    if (node == 0) break;
    const uint32_t size_before = At<strings::LinkedList>(items).size;
    collections::ContainerListErase(items, node);
    if (At<strings::LinkedList>(items).size == size_before) break;  // a damaged node stays
  }
}

bool LockedListTakeAndRelease(uint32_t list, uint32_t object) {
  vdk::guest::Enter<"LockedListTakeAndRelease">();
  const core_runtime::FrameworkScopedLock lock(list);
  const uint32_t items = Items(list);
  const uint32_t node = strings::WalkReferenceNodes(
      items, [object](uint32_t n) { return NodeValue(n) == object; });
  if (node == 0) return false;
  const uint32_t size_before = At<strings::LinkedList>(items).size;
  collections::ContainerListErase(items, node);
  if (At<strings::LinkedList>(items).size == size_before) return false;  // not unlinked
  if (object != 0) kRelease(object);
  return true;
}

void ObjectPointerSetReleaseAll(uint32_t set) {
  vdk::guest::Enter<"ObjectPointerSetReleaseAll">();
  // The set is emptied by the one walk that visits each node once (a damaged tree whose links
  // cycle included), then its objects are released in ascending order: erasing node by node
  // through a damaged tree would write into nodes already freed.
  std::vector<uint32_t> objects;
  collections::ContainerTreeClear(set, [&objects](uint32_t element) {
    objects.push_back(At<vdk::be_u32>(element));
  });
  std::sort(objects.begin(), objects.end());
  for (const uint32_t object : objects) {
    if (object != 0) kRelease(object);
  }
}

}  // namespace tavo::online::shared_objects
