// The dual-base object (classes_records.h): an interface part and, from +8, a reference-counted
// part with a table of its own (class_tables.h), through which its last Release deletes it.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The first part's table; from +8 a RefCounted part with count 1 and the object's own table
// (slot 0 deletes the whole object, slots 1 and 2 the base's AddRef and Release).
uint32_t DualBaseObjectInit(uint32_t object);
// The counted part's table, then the RefCounted base table with count 0, then the first part's
// base interface table.
void DualBaseObjectDestroy(uint32_t object);

}  // namespace tavo::online::foundation
