// Readers made over a received PooledBuffer.
#include "online/core_runtime/packets/received_buffer.h"

#include <vdk/guest/guest.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"

namespace tavo::online::core_runtime {

using vdk::guest::At;

// The length word in front of every message's payload.
inline constexpr uint32_t kMessageLengthWord = 4;

// The header fields are reset before the buffer's size is looked at, so a buffer too short for the
// length word still yields a complete message, standing at position 0.
uint32_t CallMessageFromBuffer(uint32_t message, uint32_t buffer) {
  vdk::guest::Enter<"CallMessageFromBuffer">();
  At<foundation::CallMessageView>(message).buffer = buffer;
  // The record keeps the buffer's address, so it takes its own reference; nothing in this function
  // gives that reference back.
  foundation::RefCountedAddRefCall(buffer);
  foundation::CallMessageView& record = At<foundation::CallMessageView>(message);
  record.error = 0;
  record.position = 0;
  foundation::StoreResult(message + offsetof(foundation::CallMessageView, result),
                          foundation::kResultSuccess);
  record.tag = 0;
  for (vdk::be_u32& word : record.words)
    word = 0;
  // A 3-byte buffer leaves the position at 0, while a 4-byte one moves it to 4, the end of the
  // data, so the message is valid but empty.
  if (foundation::PooledBufferSize(buffer) >= kMessageLengthWord) {
    record.position = kMessageLengthWord;
  }
  return message;
}

void BitReaderInit(uint32_t reader, uint32_t buffer) {
  vdk::guest::Enter<"BitReaderInit">();
  At<foundation::BitStreamRecord>(reader).buffer = buffer;
  foundation::RefCountedAddRefCall(buffer);
  foundation::BitStreamRecord& record = At<foundation::BitStreamRecord>(reader);
  record.error = 0;
  record.byte_position = 0;
  record.bit_index = foundation::kFirstBitIndex;
  record.bit_limit = 0;
  // A 10-byte buffer gives a limit of 80 bits, numbered 0 to 79.
  record.bit_limit = foundation::PooledBufferSize(buffer) * 8;
}

}  // namespace tavo::online::core_runtime
