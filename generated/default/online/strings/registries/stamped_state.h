// The stamped state record (strings_objects_records.h): a member that shared objects embed,
// which remembers when it was made and starts in state 2. Its other operations belong to the
// classes that use it.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The record class's method table: slot 0 its deleting destructor.
uint32_t StampedStateRecordTable();
// The table, counter A 0, the creation time the current framework time, counter B 0, state 2,
// word C 0; the first word is not written. Returns the record.
uint32_t StampedStateRecordInit(uint32_t record);
// The destructor body: the record class's table back (no field needs destruction).
void StampedStateRecordDestroy(uint32_t record);
// Slot 0: the destructor body, then the record freed (category 3) when bit 0 of the flags is
// set. Returns the record.
uint32_t StampedStateRecordDelete(uint32_t record, uint32_t flags);

}  // namespace tavo::online::strings
