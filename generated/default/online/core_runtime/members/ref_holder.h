// The reference holder (members_records.h): a flag, an object it keeps one reference to and a
// word.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// Object stored and AddRef'd (slot 1), the flag and the word 0. Returns the holder.
uint32_t RefHolderInit(uint32_t holder, uint32_t object);

}  // namespace tavo::online::core_runtime
