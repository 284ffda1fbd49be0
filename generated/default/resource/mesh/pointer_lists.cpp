// Pointer lists: appended at the tail, searched by the items' key word, destroyed with their
// items.
#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "resource/mesh/pointer_list_api.h"

namespace tavo::resource::mesh {

using vdk::GuestPtr;

void AppendToPointerList(GuestPtr<vdk::be_u32> list, uint32_t item) {
  vdk::guest::Enter<"AppendToPointerList">();
  const GuestPtr<PointerListNode> node(engine::memory::kEngineAlloc(sizeof(PointerListNode), 1));
  if (!node) return;  // no node: the list is left as it was rather than written at address 0
  node->item = item;
  node->next = 0;
  GuestPtr<vdk::be_u32> link = list;
  while (*link != 0) link = GuestPtr<PointerListNode>(*link).Field(&PointerListNode::next);
  *link = node.address();
}

uint32_t FindInPointerList(GuestPtr<vdk::be_u32> list, uint32_t key) {
  vdk::guest::Enter<"FindInPointerList">();
  for (GuestPtr<PointerListNode> node(*list); node; node = GuestPtr<PointerListNode>(node->next)) {
    const uint32_t item = node->item;
    if (item != 0 && vdk::guest::At<vdk::be_u32>(item + 4) == key) return item;
  }
  return 0;
}

void DestroyPointerList(GuestPtr<vdk::be_u32> list) {
  vdk::guest::Enter<"DestroyPointerList">();
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = *list;
  while (*cell != 0) {
    const GuestPtr<PointerListNode> node(*cell);
    const uint32_t next = node->next;
    if (node->item != 0) kDeleteListItem(node->item, 1);
    engine::memory::kEngineFree(cell.ptr(), 1);
    *cell = next;
  }
  *list = 0;
}

}  // namespace tavo::resource::mesh
