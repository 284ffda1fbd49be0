// The named table of owned records (NamedRecordTableRecord): a name and a map from a 32-bit key
// to a record (category 3) that begins with two self-registering named statistics. Its owners
// fill it and run its teardown from their own destructors.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// The name a copy of the FrameworkString at `name`, an empty map. Returns the table.
uint32_t ConstructNamedRecordTable(uint32_t table, uint32_t name);
// Every non-null record in key order: its second statistic, then its first destroyed (each leaves
// the statistic list and frees its name), then the record freed (category 3); the map emptied and
// its head freed (category 7); the name's block freed (category 9) and cleared.
void DestroyNamedRecordTable(uint32_t table);

}  // namespace tavo::online::serialisation
