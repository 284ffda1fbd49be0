// The UTF-8 decoder (foundation/text/encoding.h) reached through members that take an owner
// first and do not read it.
#pragma once

#include <cstdint>

#include "online/foundation/text/encoding.h"

namespace tavo::online::core_runtime {

// The UTF-8 decoder without the first argument (two identical copies).
inline int32_t Utf8ToUtf16Forward(uint32_t, uint32_t source, uint32_t destination,
                                  uint32_t capacity) {
  return foundation::Utf8ToUtf16(source, destination, capacity);
}
inline int32_t Utf8ToUtf16ForwardB(uint32_t owner, uint32_t source, uint32_t destination,
                                   uint32_t capacity) {
  return Utf8ToUtf16Forward(owner, source, destination, capacity);
}

}  // namespace tavo::online::core_runtime
