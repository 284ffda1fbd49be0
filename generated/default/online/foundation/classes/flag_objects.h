// The flag objects (classes_records.h): a table and a flag byte, in a base and a derived class,
// and the flag record of a class of its own; their tables in class_tables.h.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// Base or derived table, flag 0.
uint32_t FlagObjectBaseInit(uint32_t object);
uint32_t FlagObjectInit(uint32_t object);
// The destructor body: the base table back. Alias: FlagObjectBaseResetB.
void FlagObjectBaseReset(uint32_t object);
// An 8-byte record of a class of its own {table, false} (the same layout).
uint32_t FlagRecordInit(uint32_t object);

}  // namespace tavo::online::foundation
