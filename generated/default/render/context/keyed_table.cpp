// Keyed tables: float keys mapped to word values (the levels of a model by view distance), their
// creation on either memory channel, the entry accessors and the lookup by key.
#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "engine/memory/memory_api.h"
#include "render/context/context_api.h"

namespace tavo::render::context {

namespace {

using TablePtr = vdk::GuestPtr<KeyedTable>;
using Words = vdk::GuestPtr<vdk::be_u32>;
using Keys = vdk::GuestPtr<vdk::be_f32>;

// Both creators: the record and its two arrays from the channel; null as soon as one allocation
// fails (the blocks already had stay with the channel). A count the 16-bit count cannot hold, or
// a negative one, is refused before anything is allocated.
uint32_t NewTable(int32_t count, uint32_t use_second) {
  if (count < 0 || count > kKeyedTableMaxEntries) return 0;
  const TablePtr table(engine::memory::kEngineAlloc(sizeof(KeyedTable), use_second));
  if (table.address() == 0) return 0;
  if (use_second != 0) {
    table->variants = 0;
    table->variant_count = 0;
  }
  const uint32_t bytes = static_cast<uint32_t>(count) * 4;
  table->keys = engine::memory::kEngineAlloc(bytes, use_second);
  if (table->keys == 0) return 0;
  table->values = engine::memory::kEngineAlloc(bytes, use_second);
  if (table->values == 0) return 0;
  table->count = static_cast<uint16_t>(count);
  const Keys keys(table->keys);
  const Words values(table->values);
  const float zero = *image::kZero;
  for (int32_t i = 0; i < count; ++i) {
    keys[i] = zero;
    values[i] = 0;
  }
  table->indirect = 0;
  if (use_second == 0) {
    table->variants = 0;
    table->variant_count = 0;
  }
  return table.address();
}

// The count as the table's users read it: the 16-bit field sign-extended.
int32_t CountOf(TablePtr table) {
  return static_cast<int16_t>(table->count.get());
}

bool HoldsIndex(TablePtr table, int32_t index) {
  return index >= 0 && index < CountOf(table);
}

// The word an indirect slot's cell holds. The flag covers the whole table, so the slots of the
// entries never made indirect still hold plain values: a cell outside committed memory reads 0.
uint32_t CellValue(uint32_t cell) {
  if (!vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), cell, 4)) return 0;
  return vdk::guest::At<vdk::be_u32>(cell);
}

}  // namespace

uint32_t CreateKeyedTable(int32_t count) {
  vdk::guest::Enter<"CreateKeyedTable">();
  return NewTable(count, 0);
}

uint32_t CreateKeyedTableInSecondChannel(int32_t count) {
  vdk::guest::Enter(kNewKeyedTable);
  return NewTable(count, 1);
}
VDK_GUEST_FUNCTION(kNewKeyedTable, CreateKeyedTableInSecondChannel);

int32_t GetKeyedTableCount(uint32_t table) {
  vdk::guest::Enter(kGetKeyedTableCount);
  return CountOf(TablePtr(table));
}
VDK_GUEST_FUNCTION(kGetKeyedTableCount, GetKeyedTableCount);

void GetKeyedTableEntry(uint32_t table, int32_t index, uint32_t key_out, uint32_t value_out) {
  vdk::guest::Enter(kGetKeyedTableEntry);
  const TablePtr t(table);
  if (!HoldsIndex(t, index)) return;
  // The key is moved as its word, as the table holds it.
  vdk::guest::At<vdk::be_u32>(key_out) = Words(t->keys)[index].get();
  const uint32_t slot = Words(t->values)[index];
  vdk::guest::At<vdk::be_u32>(value_out) = t->indirect != 0 ? CellValue(slot) : slot;
}
VDK_GUEST_FUNCTION(kGetKeyedTableEntry, GetKeyedTableEntry);

void SetKeyedTableEntry(uint32_t table, int32_t index, float key, uint32_t value) {
  vdk::guest::Enter<"SetKeyedTableEntry">();
  const TablePtr t(table);
  if (!HoldsIndex(t, index)) return;
  Keys(t->keys)[index] = key;
  Words(t->values)[index] = value;
  t->indirect = 0;
}

void SetKeyedTableEntryIndirect(uint32_t table, int32_t index, uint32_t cell) {
  vdk::guest::Enter<"SetKeyedTableEntryIndirect">();
  const TablePtr t(table);
  if (!HoldsIndex(t, index)) return;
  Words(t->values)[index] = cell;
  t->indirect = 1;
}

// The first entry whose successor's key is above the key, else the last; keys[0] is never
// compared, and a NaN key, above nothing, selects the last entry. A table without entries has
// no value slot to read and yields 0.
uint32_t LookUpKeyedTable(uint32_t table, float key) {
  vdk::guest::Enter(kLookUpKeyedTable);
  const TablePtr t(table);
  if (t->indirect != 0) return 0;
  const int32_t n = CountOf(t);
  if (n <= 0) return 0;
  const Keys keys(t->keys);
  const Words values(t->values);
  for (int32_t i = 0; i < n - 1; ++i) {
    if (keys[i + 1] > key) return values[i];
  }
  return values[n - 1];
}
VDK_GUEST_FUNCTION(kLookUpKeyedTable, LookUpKeyedTable);

}  // namespace tavo::render::context
