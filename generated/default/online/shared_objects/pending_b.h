// Operations of other shares used here before they land.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// H: ByteVectorDelete(vector, flags): the vector's storage freed (category 7) when present, its
// three words 0, then the vector object freed (category 3) when bit 0 of flags is set.
uint32_t ByteVectorDelete(uint32_t vector, uint32_t flags);

}  // namespace tavo::online::shared_objects
