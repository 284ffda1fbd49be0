// The keyed value list's reset. The list is the object layer's stack of 12-byte pair records
// (key, value, next) behind one head word; the reset frees what it drops.
#include <unordered_set>
#include <vector>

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
  // The whole list is read before anything is freed: a free may write into its block, and no
  // word of a freed block is read afterwards.
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> entries;
  for (uint32_t entry = *head; entry != 0;) {
    if (!vdk::guest::Holds<objects::PairRecord>(entry) || !seen.insert(entry).second) break;
    entries.push_back(entry);
    entry = vdk::guest::At<objects::PairRecord>(entry).previous;
  }
  for (const uint32_t entry : entries) {
    // The head names the entry while it is freed; the free clears it.
    *head = entry;
    engine::memory::kEngineFree(head, 0);
  }
  *head = 0;
}

}  // namespace tavo::frontend::ui
