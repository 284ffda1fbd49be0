// The reference-counted byte array (numbers_records.h): the address of its bytes.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// The first byte of a byte array's storage, or 0 when it holds no byte.
uint32_t ByteArrayData(uint32_t array);

}  // namespace tavo::online::core_runtime
