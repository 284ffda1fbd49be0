// Teardown of the owned-object map and of the list holder made by the C runtime's allocator.
#include "online/connections/framework_objects/object_teardown.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/guest/frame.h>
#include <vdkruntime/heap/allocation.h>

#include "online/collections/container_trees.h"
#include "online/connections/connections_teardown_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/shared_objects/classes/class_teardown.h"
#include "online/shared_objects/shared_objects_member_records.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

// The map: its class identity, then the multimap {head, count} whose elements are {key
// FrameworkString, object}.
inline constexpr uint32_t kMapTree = 4;
inline constexpr uint32_t kEntryKey = 0;
inline constexpr uint32_t kEntryObject = 4;
inline constexpr uint32_t kEntrySize = 8;

// Slot 0 is the map's only operation, so code that deletes the map through its class arrives at
// DeleteOwnedObjectMap.
constexpr std::array<uint32_t, 1> kOwnedObjectMapSlots{kDeleteOwnedObjectMapEntry.kAddress};
constinit const foundation::FrameworkClass kOwnedObjectMapClass{"OwnedObjectMap",
                                                                kOwnedObjectMapSlots};
// The plain polymorphic base the map's destructor leaves behind: no operation of its own.
constexpr std::array<uint32_t, 1> kOwnedObjectMapBaseSlots{0};
constinit const foundation::FrameworkClass kOwnedObjectMapBaseClass{"OwnedObjectMapBase",
                                                                    kOwnedObjectMapBaseSlots};

}  // namespace

uint32_t OwnedObjectMapTable() {
  return kOwnedObjectMapClass.Table();
}

uint32_t OwnedObjectMapBaseTable() {
  return kOwnedObjectMapBaseClass.Table();
}

bool ConstructOwnedObjectMap(uint32_t map) {
  vdk::guest::Enter<"ConstructOwnedObjectMap">();
  At<vdk::be_u32>(map) = OwnedObjectMapTable();
  // The multimap starts one word past the map, after the class word: a map at 0x1000 has its tree
  // record at 0x1004.
  return collections::ContainerTreeInit(map + kMapTree);
}

bool OwnedObjectMapInsert(uint32_t map, uint32_t key, uint32_t object) {
  vdk::guest::Enter<"OwnedObjectMapInsert">();
  // The tree's insertion takes an element by guest address, so the pair is built on the guest
  // stack: key word at 0, object word at 4, 8 bytes in all.
  vdk::guest::StackLocal<std::array<vdk::be_u32, 2>> entry;
  strings::DuplicateString(entry.address() + kEntryKey, key);
  // A copied word of 0 counts as a failure only when there was a key to copy; with key 0 the
  // insertion goes on. Nothing has been made at this return, so nothing needs undoing.
  if (At<vdk::be_u32>(entry.address() + kEntryKey) == 0 && key != 0) return false;
  (*entry)[1] = object;
  // The test asks whether the new key is less than an element's, which is false for an equal key,
  // so the new entry lands behind its equals. Adding "b" to a, b, c answers false, false, true and
  // puts it between b and c.
  const uint32_t node = collections::ContainerTreeInsertEqual(
      map + kMapTree, entry.address(), kEntrySize, [&](uint32_t element) {
        return strings::StringLess(entry.address() + kEntryKey, element + kEntryKey);
      });
  // On success the node has taken over the copied key, which is why only this branch destroys it;
  // destroying it in both would leave the node with a freed string.
  if (node == 0) {
    strings::StringDestroy(entry.address() + kEntryKey);
    return false;
  }
  return true;
}

void DestroyOwnedObjectMap(uint32_t map) {
  vdk::guest::Enter<"DestroyOwnedObjectMap">();
  At<vdk::be_u32>(map) = OwnedObjectMapTable();
  const uint32_t tree = map + kMapTree;
  // The smallest entry each round, so equal keys go in the order they were inserted; at most the
  // count the map had, so a damaged tree ends the teardown.
  for (uint32_t left = At<strings::OrderedTree>(tree).size; left != 0; --left) {
    const uint32_t head = At<strings::OrderedTree>(tree).head;
    if (head == 0 || At<strings::OrderedTree>(tree).size == 0) break;
    // The step after the head node gives the first entry in key order; getting the head itself
    // back means that no entry is left.
    const uint32_t first = collections::ContainerTreeNext(tree, head);
    if (first == head) break;
    const uint32_t element = first + strings::kTreeElement;
    // The object goes while its entry is still in the tree, so its address is read from the
    // element first. An entry with object 0 skips the call but still loses its key and node.
    if (const uint32_t object = At<vdk::be_u32>(element + kEntryObject); object != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot,
                                                           object, foundation::kDeleteStorage);
    }
    strings::StringDestroy(element + kEntryKey);
    // If the erase removed nothing, the next round would find the same node and delete its object
    // a second time; comparing the size before and after ends the loop instead.
    const uint32_t before = At<strings::OrderedTree>(tree).size;
    collections::ContainerTreeErase(tree, first);
    if (At<strings::OrderedTree>(tree).size == before) break;  // refused: a damaged tree
  }
  // Reached after a complete loop and after each early break alike, so the tree's own storage is
  // given up in both cases.
  collections::ContainerTreeDestroy(tree);
  At<vdk::be_u32>(map) = OwnedObjectMapBaseTable();
}

uint32_t DeleteOwnedObjectMap(uint32_t map, uint32_t flags) {
  vdk::guest::Enter<"DeleteOwnedObjectMap">();
  DestroyOwnedObjectMap(map);
  // Only bit 0 counts: flags 1 or 3 free the block, flags 0 or 2 leave it to the caller. After a
  // free, the returned address is just a number and must not be read through.
  if ((flags & foundation::kDeleteStorage) != 0) {
    core_runtime::FrameworkRelease(map, core_runtime::AllocationCategory::kObject);
  }
  return map;
}
VDK_GUEST_FUNCTION(kDeleteOwnedObjectMapEntry, DeleteOwnedObjectMap);

uint32_t DeleteListHolder(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter<"DeleteListHolder">();
  shared_objects::ListHolderDestroy(holder);
  // The storage must go back to the allocator it came from, so this holder does not use
  // FrameworkRelease as the map does.
  if ((flags & foundation::kDeleteStorage) != 0) vdk::crt::OperatorDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kDeleteListHolderEntry, DeleteListHolder);

}  // namespace tavo::online::connections
