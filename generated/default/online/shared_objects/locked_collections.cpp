// The locked object list's removals and the object pointer set's release-all.
#include "online/shared_objects/locked_collections.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/container_accessors.h"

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
  // The smallest element each time: released, then erased; at most as many as the set counted.
  const uint32_t count = At<strings::OrderedTree>(set).size;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t head = At<strings::OrderedTree>(set).head;
    if (!vdk::guest::Holds<strings::TreeNode>(head)) return;
    const uint32_t first = At<strings::TreeNode>(head).left;
    if (first == head || !vdk::guest::Holds<strings::TreeNode>(first)) break;
    const uint32_t object = At<vdk::be_u32>(first + strings::kTreeElement);
    if (object != 0) kRelease(object);
    const uint32_t size_before = At<strings::OrderedTree>(set).size;
    collections::ContainerTreeErase(set, first);
    if (At<strings::OrderedTree>(set).size == size_before) break;  // a damaged node stays
  }
}

}  // namespace tavo::online::shared_objects
