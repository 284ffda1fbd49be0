// Owned item lists: appended at the tail, searched by the items' key word, destroyed with or
// without their items.
#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "resource/mesh/small_routines/item_list_api.h"

namespace tavo::resource::mesh {

using vdk::GuestPtr;

namespace {

// Frees every node from the head, deleting each non-zero item first when asked, and empties the
// list. Each node's next word is read before the node is freed.
void ReleaseNodes(GuestPtr<vdk::be_u32> list, bool delete_items) {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = *list;
  while (*cell != 0) {
    const GuestPtr<ItemListNode> node(*cell);
    const uint32_t next = node->next;
    if (delete_items && node->item != 0) kDeleteListItem(node->item, 1);
    engine::memory::kEngineFree(cell.ptr(), 1);
    *cell = next;
  }
  *list = 0;
}

}  // namespace

void InitItemList(GuestPtr<vdk::be_u32> list) {
  vdk::guest::Enter<"InitItemList">();
  *list = 0;
}

void AppendItem(GuestPtr<vdk::be_u32> list, uint32_t item) {
  vdk::guest::Enter<"AppendItem">();
  const GuestPtr<ItemListNode> node(engine::memory::kEngineAlloc(sizeof(ItemListNode), 1));
  if (!node) return;  // no node: the list is left as it was rather than written at address 0
  node->item = item;
  node->next = 0;
  GuestPtr<vdk::be_u32> link = list;
  while (*link != 0) link = GuestPtr<ItemListNode>(*link).Field(&ItemListNode::next);
  *link = node.address();
}

uint32_t FindItemByKey(GuestPtr<vdk::be_u32> list, uint32_t key) {
  vdk::guest::Enter<"FindItemByKey">();
  for (GuestPtr<ItemListNode> node(*list); node; node = GuestPtr<ItemListNode>(node->next)) {
    const uint32_t item = node->item;
    if (item != 0 && vdk::guest::At<vdk::be_u32>(item + 4) == key) return item;
  }
  return 0;
}

void DestroyItemList(GuestPtr<vdk::be_u32> list) {
  vdk::guest::Enter<"DestroyItemList">();
  ReleaseNodes(list, true);
}

void FreeItemNodes(GuestPtr<vdk::be_u32> list) {
  vdk::guest::Enter<"FreeItemNodes">();
  ReleaseNodes(list, false);
}

void DestroyItemListAtExit(GuestPtr<vdk::be_u32> list) {
  vdk::guest::Enter<"DestroyItemListAtExit">();
  DestroyItemList(list);
}

}  // namespace tavo::resource::mesh
