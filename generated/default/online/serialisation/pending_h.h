// Functions of other layers this layer calls before their owners land them.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// The keyed name lookup (the serialisation layer's table of named values, not yet built): under
// the table's lock finds `key`, compares the stored name bytes with the pooled buffer's bytes
// and, when they match, copies the associated value to `out` (true); false otherwise.
bool KeyedNameLookup(uint32_t table, uint32_t key, uint32_t name_buffer, uint32_t out);

}  // namespace tavo::online::serialisation
