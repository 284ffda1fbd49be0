// Readers made over a received PooledBuffer: the call message, which steps over the payload's
// 32-bit length word, and the bit reader. Both take a reference on the buffer and first cut a
// size stored above the capacity. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include "online/foundation/objects/call_message_records.h"

namespace tavo::online::core_runtime {

// The call message (foundation::CallMessageView) over `buffer`: error 0, the success result,
// tag and words 0, position 4 when the buffer holds the length word, else 0. Returns the message.
uint32_t CallMessageFromBuffer(uint32_t message, uint32_t buffer);

// The bit reader (foundation::BitStreamRecord) over `buffer`, at bit 7 of byte 0 with every bit of
// the buffer readable (a limit of 8 bits per byte, 32-bit arithmetic).
void BitReaderInit(uint32_t reader, uint32_t buffer);

}  // namespace tavo::online::core_runtime
