// The keyed value list's reset. The list is the object layer's stack of 12-byte pair records
// (key, value, next) behind one head word; the reset frees what it drops.
#include <unordered_set>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/objects_pool_records.h"
#include "frontend/ui/keyed_list_api.h"

namespace tavo::frontend::ui {

namespace objects = engine::objects;

void ClearKeyedValueList() {
  vdk::guest::Enter<"ClearKeyedValueList">();
  const vdk::GuestPtr<vdk::be_u32> head = objects::kPairRecords;
  std::unordered_set<uint32_t> freed;
  for (uint32_t entry = *head; entry != 0;) {
    if (!vdk::guest::Holds<objects::PairRecord>(entry) || !freed.insert(entry).second) break;
    const uint32_t next = vdk::guest::At<objects::PairRecord>(entry).previous;
    // The head names the entry while it is freed; the free clears it.
    *head = entry;
    engine::memory::kEngineFree(head, 0);
    entry = next;
  }
  *head = 0;
}

}  // namespace tavo::frontend::ui
