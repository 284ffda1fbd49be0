// The entries of the second built-in family that other subsystems call: by topic, each block
// headed by its topic.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/queries/queries_records.h"

namespace tavo::script::queries {

// ---- numbers

// The number function: the operation of its own function-table index on its number arguments
// (owner, first argument node, result value) -> the node after the arguments it consumed.
inline constexpr vdk::guest::Entry<0x82260AE8,
                                   uint32_t(uint32_t owner, uint32_t first, uint32_t result)>
    kFnNumberOperation;
uint32_t NumberOperation(uint32_t owner, uint32_t first, uint32_t result);

}  // namespace tavo::script::queries
