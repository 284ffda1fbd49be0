// Key-value lists: sorted maps of u16 blend keys to u16 blend slots that objects keep (their
// storage on the second engine channel, the set, remove and find operations), and the blend
// slot's working model for a key.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine/objects/services/services_internal.h"
#include "engine/scene/scene_api.h"

namespace tavo::engine::objects {

namespace {

using NodePtr = vdk::GuestPtr<KeyValueNode>;
// Nodes and list headers are both allocated and freed with this value, so the two sides have to
// change together.
constexpr uint32_t kSecondChannel = 1;

NodePtr NodeAt(uint32_t address) {
  return NodePtr(address);
}

}  // namespace

// Only the link words are cleared here. The key and value are not set until SetKeyValue writes
// them, and the node belongs to no list until then.
uint32_t NewKeyValueNode() {
  vdk::guest::Enter(kNewKeyValueNode);
  const uint32_t node = memory::kEngineAlloc(sizeof(KeyValueNode), kSecondChannel);
  LinkedListLinks& links = NodeAt(node)->links;
  links.next = 0;
  links.previous = 0;
  links.list = 0;
  return node;
}
VDK_GUEST_FUNCTION(kNewKeyValueNode, NewKeyValueNode);

void FreeKeyValueNode(uint32_t node) {
  vdk::guest::Enter(kFreeKeyValueNode);
  FreeEngineBlock(node, kSecondChannel);
}
VDK_GUEST_FUNCTION(kFreeKeyValueNode, FreeKeyValueNode);

// The cell is the word that holds the list's address. A non-zero cell is left alone, so repeated
// calls keep the list and its nodes.
void EnsureKeyValueList(vdk::GuestPtr<vdk::be_u32> cell) {
  vdk::guest::Enter(kEnsureKeyValueList);
  if (*cell != 0) return;
  const uint32_t list = memory::kEngineAlloc(sizeof(KeyValueList), kSecondChannel);
  *cell = list;
  KeyValueList& header = vdk::guest::At<KeyValueList>(list);
  header.first = 0;
  header.last = 0;
  header.count = 0;
}
VDK_GUEST_FUNCTION(kEnsureKeyValueList, EnsureKeyValueList);

void FreeKeyValueList(vdk::GuestPtr<vdk::be_u32> cell) {
  vdk::guest::Enter(kFreeKeyValueList);
  if (*cell == 0) return;
  KeyValueList& header = vdk::guest::At<KeyValueList>(*cell);
  // The count decides; a list whose count runs past its nodes stops at its end.
  while (static_cast<int32_t>(static_cast<uint32_t>(header.count)) > 0 && header.first != 0) {
    // UnlinkListItem finds the header through the node's list word, moves first on and lowers the
    // count, which lets the loop end. It reads the node's link words, so it has to run before the
    // free.
    const uint32_t node = header.first;
    UnlinkListItem(node);
    FreeKeyValueNode(node);
  }
  memory::kEngineFree(cell, kSecondChannel);
}
VDK_GUEST_FUNCTION(kFreeKeyValueList, FreeKeyValueList);

// Keeps the keys unique and ascending, which FindKeyValue relies on to stop early. With keys 2, 5
// and 9, setting 7 stops at 9 with 5 as the node before and links the new node between them;
// setting 5 only overwrites its value. The list must already exist, since a null one is not
// checked for here.
void SetKeyValue(vdk::GuestPtr<KeyValueList> list, uint16_t key, uint16_t value) {
  vdk::guest::Enter(kSetKeyValue);
  uint32_t after = 0;  // the last node with a smaller key
  uint32_t node = list->first;
  for (; node != 0; node = NodeAt(node)->links.next) {
    const uint16_t held = NodeAt(node)->key;
    if (held == key) {
      NodeAt(node)->value = value;
      return;
    }
    if (held > key) break;
    after = node;
  }
  const uint32_t added = NewKeyValueNode();
  const NodePtr entry = NodeAt(added);
  entry->key = key;
  entry->value = value;
  entry->links.list = list.address();
  entry->links.previous = after;
  entry->links.next = node;
  // Without a smaller key the new node becomes the first, and without a larger key the last. In an
  // empty list both hold, so first and last name the same node.
  if (after != 0)
    NodeAt(after)->links.next = added;
  else
    list->first = added;
  if (node != 0)
    NodeAt(node)->links.previous = added;
  else
    list->last = added;
  list->count = list->count + 1;
}
VDK_GUEST_FUNCTION(kSetKeyValue, SetKeyValue);

void RemoveKeyValue(vdk::GuestPtr<KeyValueList> list, uint16_t key) {
  vdk::guest::Enter(kRemoveKeyValue);
  uint32_t node = list->first;
  while (node != 0 && NodeAt(node)->key != key)
    node = NodeAt(node)->links.next;
  if (node == 0) return;
  if (list->count != 0) {
    UnlinkListItem(node);
  } else {
    LinkedListLinks& links = NodeAt(node)->links;
    links.next = 0;
    links.previous = 0;
    links.list = 0;
  }
  FreeKeyValueNode(node);
}
VDK_GUEST_FUNCTION(kRemoveKeyValue, RemoveKeyValue);

// A stored value comes back widened as 0 to 65535, so the -1 for a missing key differs from every
// stored value.
int32_t FindKeyValue(vdk::GuestPtr<KeyValueList> list, uint16_t key) {
  vdk::guest::Enter(kFindKeyValue);
  if (!list) return -1;  // an object without a list holds no key
  for (uint32_t node = list->first; node != 0; node = NodeAt(node)->links.next) {
    const uint16_t held = NodeAt(node)->key;
    if (held == key) return NodeAt(node)->value;
    if (held > key) break;  // sorted: the key is not further on
  }
  return -1;
}
VDK_GUEST_FUNCTION(kFindKeyValue, FindKeyValue);

uint32_t GetKeyedBlendModel(vdk::GuestPtr<KeyValueList> list, uint16_t key) {
  vdk::guest::Enter(kGetKeyedBlendModel);
  const int32_t slot = FindKeyValue(list, key);
  // Only the low 16 bits are compared, so a stored slot of 0xFFFF counts as no slot, just as a
  // missing key does.
  if (static_cast<int16_t>(slot & 0xFFFF) == -1) return 0;
  return scene::kGetBlendSlotModel(static_cast<uint16_t>(slot));
}
VDK_GUEST_FUNCTION(kGetKeyedBlendModel, GetKeyedBlendModel);

}  // namespace tavo::engine::objects
