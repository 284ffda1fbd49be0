// The intrusive lists of the volumes: list nodes made, filled, unlinked and inserted.
#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/scene/scene_records.h"
#include "render/scene_driver/scene_driver_api.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::render::scene_driver {
namespace {

using NodePtr = vdk::GuestPtr<VolumeListNode>;
using ListPtr = vdk::GuestPtr<NodeList>;

// Unlinking as every insertion begins.
void Unlink(NodePtr node) {
  // Both neighbours are read before the links are cleared, since the list's head and tail are
  // repaired from them.
  const NodePtr next = node->next;
  const NodePtr prev = node->prev;
  if (next) next->prev = prev;
  if (prev) prev->next = next;
  // A node without an owner changes no count, head or tail. Removing the sole node of a list
  // leaves head and tail null and the count at 0.
  if (const ListPtr list(node->owner); list) {
    list->count -= 1;
    if (list->head == node) list->head = next;
    if (list->tail == node) list->tail = prev;
  }
  // Append does not write next and Prepend does not write prev, so both rely on these links being
  // null already.
  node->next = NodePtr();
  node->prev = NodePtr();
  node->owner = 0;
}

void Append(ListPtr list, NodePtr node) {
  const NodePtr tail = list->tail;
  node->prev = tail;
  node->owner = list.address();
  // Head and tail are either both null or both set, so testing the head is enough to know that the
  // tail can be written through. In an empty list the node becomes head and tail at once.
  if (list->head) {
    tail->next = node;
  } else {
    list->head = node;
  }
  list->tail = node;
  list->count += 1;
}

void Prepend(ListPtr list, NodePtr node) {
  const NodePtr head = list->head;
  node->next = head;
  node->owner = list.address();
  // Mirror of Append: the first node of an empty list must also become its tail, or a later Append
  // would find a head without a tail.
  if (list->head) {
    head->prev = node;
  } else {
    list->tail = node;
  }
  list->head = node;
  list->count += 1;
}

// The volume a volume node's owner word names; none for a null node or a node without a volume
// (a level's volume node whose volume was left out), into whose lists nothing is linked.
vdk::GuestPtr<Volume> VolumeOf(uint32_t volume_node) {
  if (volume_node == 0) return {};
  return vdk::GuestPtr<Volume>(vdk::GuestPtr<engine::scene::SceneNode>(volume_node)->owner);
}

}  // namespace

uint32_t CreateMemberNode() {
  vdk::guest::Enter(kNewListNodeEntries);
  // The item word is not set here; SetMemberNodeItem fills it.
  const NodePtr node(engine::memory::kEngineAlloc(sizeof(VolumeListNode), 0));
  node->next = NodePtr();
  node->prev = NodePtr();
  node->owner = 0;
  return node.address();
}
VDK_GUEST_FUNCTION(kNewListNodeEntries, CreateMemberNode);

void SetMemberNodeItem(uint32_t node, uint32_t item) {
  vdk::guest::Enter(kSetListNodeItemEntries);
  NodePtr(node)->item = item;
}
VDK_GUEST_FUNCTION(kSetListNodeItemEntries, SetMemberNodeItem);

void UnlinkListNode(uint32_t node) {
  vdk::guest::Enter(kUnlinkListNodeEntries);
  Unlink(NodePtr(node));
}
VDK_GUEST_FUNCTION(kUnlinkListNodeEntries, UnlinkListNode);

void AppendMemberNode(uint32_t volume_node, uint32_t node) {
  vdk::guest::Enter(kLinkListNodeAtTail);
  // Unlinking comes before the volume test, so with no volume the node ends up in no list. A node
  // already in this list moves to the tail and the count stays the same, one down and one up.
  Unlink(NodePtr(node));
  if (const auto volume = VolumeOf(volume_node))
    Append(volume.Field(&Volume::members), NodePtr(node));
}
VDK_GUEST_FUNCTION(kLinkListNodeAtTail, AppendMemberNode);

void PrependMemberNode(uint32_t volume_node, uint32_t node) {
  vdk::guest::Enter(kLinkListNodeAtHead);
  Unlink(NodePtr(node));
  if (const auto volume = VolumeOf(volume_node))
    Prepend(volume.Field(&Volume::members), NodePtr(node));
}
VDK_GUEST_FUNCTION(kLinkListNodeAtHead, PrependMemberNode);

void RelinkNodeToSharedList(uint32_t volume_node, uint32_t node) {
  vdk::guest::Enter(kRelinkNodeToSharedList);
  Unlink(NodePtr(node));
  if (const auto volume = VolumeOf(volume_node)) {
    Append(volume.Field(&Volume::secondary_members), NodePtr(node));
  }
}
VDK_GUEST_FUNCTION(kRelinkNodeToSharedList, RelinkNodeToSharedList);

void ResetListNodeLinks(uint32_t node) {
  vdk::guest::Enter<"ResetListNodeLinks">();
  const NodePtr cell(node);
  // The owner word decides: without one the links are just cleared, and no neighbour is written
  // through them as Unlink would do.
  if (cell->owner != 0) {
    Unlink(cell);
    return;
  }
  cell->next = NodePtr();
  cell->prev = NodePtr();
}

}  // namespace tavo::render::scene_driver
