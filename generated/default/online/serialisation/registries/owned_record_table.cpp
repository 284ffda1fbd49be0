/*
 * Builds and tears down a named table whose map values are addresses of separately allocated
 * records. Construction copies the name and starts an empty tree. Teardown first walks the tree to
 * destroy and free the records, then destroys the tree, because the walk reads each address from
 * its node.
 */
#include "online/serialisation/registries/owned_record_table.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/serialisation/registries/serialisation_registry_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::serialisation {

using vdk::guest::At;

uint32_t ConstructNamedRecordTable(uint32_t table, uint32_t name) {
  vdk::guest::Enter<"ConstructNamedRecordTable">();
  At<NamedRecordTableRecord>(table).name = 0;
  strings::DuplicateString(table + offsetof(NamedRecordTableRecord, name), At<vdk::be_u32>(name));
  collections::ContainerTreeInit(table + offsetof(NamedRecordTableRecord, records));
  return table;
}

void DestroyNamedRecordTable(uint32_t table) {
  vdk::guest::Enter<"DestroyNamedRecordTable">();
  const uint32_t records = table + offsetof(NamedRecordTableRecord, records);
  strings::ForEachInTree(records, [](uint32_t node) {
    const uint32_t record = At<strings::WordMapElement>(strings::TreeElement(node)).value;
    if (record == 0) return;
    // The two statistics fill the first 2 * 28 = 56 bytes; a record whose first 56 bytes are not
    // all in guest memory is skipped whole, neither destroyed nor freed.
    if (!vdk::guest::HoldsBytes(record, 2 * kOwnedRecordStatisticSize)) return;
    // The second statistic, at offset 28, goes first; the block holding both is released only
    // after each has been destroyed.
    core_runtime::NamedStatisticDestroy(record + kOwnedRecordStatisticSize);
    core_runtime::NamedStatisticDestroy(record);
    core_runtime::FrameworkRelease(record, core_runtime::AllocationCategory::kObject);
  });
  collections::ContainerTreeDestroy(records);
  strings::StringDestroy(table + offsetof(NamedRecordTableRecord, name));
  At<NamedRecordTableRecord>(table).name = 0;
}

}  // namespace tavo::online::serialisation
