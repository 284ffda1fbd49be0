// The connection layer's sorted id table: a vector {first, last, end of storage} of 8-byte
// entries {u16 id, 32-bit value} in strictly ascending unsigned id order (collections'
// ShortIdEntry), searched by halving.
#pragma once

#include "online/collections/id_tables.h"

namespace tavo::online::shared_objects {

// Adds a copy of the entry at `entry` before the first entry whose id is not below its id, unless
// that id is present: {the position of the entry with that id, whether it was inserted}; the
// position lies in the table's storage after any growth. It is the short-id table's unique
// insertion.
inline constexpr auto SortedIdTableInsert = &collections::ShortIdTableInsertUnique;

}  // namespace tavo::online::shared_objects
