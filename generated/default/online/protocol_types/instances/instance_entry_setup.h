// The set-up of a 32-bit per-instance variable's entry on its first use
// (per_instance_variables.h): a thread of an instance whose variable has no array yet (made before
// the instance count was set, or after its array was dropped) gets the array built then, each
// element the variable's initial value. An array that is there is never rebuilt: rebuilding drops
// it, and with it the other instances' values.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The array of `variable` made (AllocatePerInstanceWords: the current instance count's elements,
// each the initial value) when it has none; nothing when it has one. True when the variable then
// has an element for `instance` (instance 0 always has its inline value).
bool SetUpInstanceEntry(uint32_t variable, uint32_t instance);

}  // namespace tavo::online::protocol_types
