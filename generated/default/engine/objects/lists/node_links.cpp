// Linking a scene node under a new parent at the front or the back of its children (the object
// layer's copies of the scene tree's link operations: those that also give the parent's new child
// count, and the plain ones the image's handler tables name), the n-th item of a singly linked
// list, and the removal of tagged items from the engine state block's tagged list.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/objects_services_records.h"
#include "engine/objects/services/services_internal.h"
#include "engine/scene/scene_api.h"

namespace tavo::engine::objects {

namespace {

// The entries of the copies of the append operation.
inline constexpr vdk::guest::EntrySet<kLinkNodeLastChild, 0x82126E38, 0x82128658, 0x82128728>
    kLinkNodeLastChildCopies;

}  // namespace

vdk::LogCategoryId ObjectServicesLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("objects");
  return id;
}

uint32_t LinkNodeFirstChild(scene::NodePtr parent, scene::NodePtr child) {
  vdk::guest::Enter(kLinkNodeFirstChild);
  scene::kLinkNodeAsFirstChild(parent, child);
  return static_cast<uint32_t>(parent->child_count);
}
VDK_GUEST_FUNCTION(kLinkNodeFirstChild, LinkNodeFirstChild);

uint32_t LinkNodeLastChild(scene::NodePtr parent, scene::NodePtr child) {
  vdk::guest::Enter(kLinkNodeLastChildCopies);
  scene::kLinkNodeAsLastChild(parent, child);
  return static_cast<uint32_t>(parent->child_count);
}
VDK_GUEST_FUNCTION(kLinkNodeLastChildCopies, LinkNodeLastChild);

void AppendChildNode(NodePtr parent, NodePtr node) {
  vdk::guest::Enter(kAppendChildNode);
  scene::kLinkNodeAsLastChild(parent, node);
}
VDK_GUEST_FUNCTION(kAppendChildNode, AppendChildNode);

void PrependChildNode(NodePtr parent, NodePtr node) {
  vdk::guest::Enter(kPrependChildNode);
  scene::kLinkNodeAsFirstChild(parent, node);
}
VDK_GUEST_FUNCTION(kPrependChildNode, PrependChildNode);

uint32_t LinkedListItemAt(vdk::GuestPtr<LinkedItemHolder> record, int16_t n) {
  vdk::guest::Enter(kLinkedListItemAt);
  uint32_t item = record->first_item;
  for (int32_t k = 0; k < n; ++k) {
    // Past the last item there is no next word to follow: no item.
    if (item == 0) {
      VDK_LOG_ERROR(ObjectServicesLog(), "list item {} of {:08X} is past the end of its list", n,
                    record.address());
      return 0;
    }
    item = vdk::guest::At<LinkedListLinks>(item).next;
  }
  return item;
}
VDK_GUEST_FUNCTION(kLinkedListItemAt, LinkedListItemAt);

void UnlinkListItemAt(uint32_t item, uint32_t links_address) {
  LinkedListLinks& links = vdk::guest::At<LinkedListLinks>(links_address);
  const uint32_t offset = links_address - item;
  const uint32_t next = links.next;
  const uint32_t previous = links.previous;
  if (next != 0) vdk::guest::At<LinkedListLinks>(next + offset).previous = previous;
  if (previous != 0) vdk::guest::At<LinkedListLinks>(previous + offset).next = next;
  const uint32_t list = links.list;
  if (list != 0) {
    LinkedListHeader& header = vdk::guest::At<LinkedListHeader>(list);
    header.count = header.count - 1;
    if (header.first == item) header.first = next;
    if (header.last == item) header.last = previous;
  }
  links.next = 0;
  links.previous = 0;
  links.list = 0;
}

void AppendListItemAt(uint32_t item, uint32_t links_address, uint32_t header_address) {
  LinkedListLinks& links = vdk::guest::At<LinkedListLinks>(links_address);
  LinkedListHeader& header = vdk::guest::At<LinkedListHeader>(header_address);
  const uint32_t offset = links_address - item;
  links.next = 0;
  links.previous = header.last;
  links.list = header_address;
  if (header.last != 0)
    vdk::guest::At<LinkedListLinks>(header.last + offset).next = item;
  else
    header.first = item;
  header.last = item;
  header.count = header.count + 1;
}

void UnlinkListItem(uint32_t item) {
  UnlinkListItemAt(item, item);
}

void FreeEngineBlock(uint32_t block, uint32_t use_second) {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = block;
  memory::kEngineFree(cell.ptr(), use_second);
}

// The tag is a memory channel the level is about to give back: the records made in it (the
// level's objects, their handles and script data) stop being records a script may name.
void RemoveTaggedListItems(uint8_t tag) {
  vdk::guest::Enter(kRemoveTaggedListItems);
  RemoveLiveRecordsOfChannel(tag);
  uint32_t item = kTaggedList->first;
  while (item != 0) {
    const uint32_t next = vdk::guest::At<LinkedListLinks>(item).next;  // before the item goes
    if (vdk::guest::At<TaggedListItem>(item).tag == tag) UnlinkListItem(item);
    item = next;
  }
}
VDK_GUEST_FUNCTION(kRemoveTaggedListItems, RemoveTaggedListItems);

}  // namespace tavo::engine::objects
