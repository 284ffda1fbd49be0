// The call message: construction, reset, the length header and the length-prefixed block.
#include "online/serialisation/messages/call_message.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/messages/serialisation_messages_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::serialisation {

using vdk::guest::At;

namespace {

CallMessageRecord& Message(uint32_t message) { return At<CallMessageRecord>(message); }

uint32_t ResultOf(uint32_t message) { return message + offsetof(CallMessageRecord, result); }

}  // namespace

uint32_t CallMessageInit(uint32_t message) {
  vdk::guest::Enter<"CallMessageInit">();
  // The message record begins with the stream's own fields, so one guest address serves both the
  // stream functions and the message functions.
  MessageStreamInit(message);
  CallMessageRecord& record = Message(message);
  // The failure goes in before the buffer is looked at, so the early return below leaves a message
  // that reports itself unusable.
  foundation::InitResultFailure(ResultOf(message));
  record.tag = 0;
  for (vdk::be_u32& word : record.words)
    word = 0;
  const uint32_t buffer = record.buffer;
  if (buffer == 0) return message;
  CallMessageReset(message);
  // The reset leaves the result alone, so success has to be stored here, once a buffer is known to
  // exist.
  foundation::StoreResult(ResultOf(message), foundation::kResultSuccess);
  if (foundation::PooledBufferSize(buffer) >= kMessageHeaderSize) {
    Message(message).position = kMessageHeaderSize;
  }
  return message;
}

void CallMessageReset(uint32_t message) {
  vdk::guest::Enter<"CallMessageReset">();
  CallMessageRecord& record = Message(message);
  record.error = 0;
  record.position = 0;
  record.tag = 0;
  const uint32_t buffer = record.buffer;
  // The fields above are cleared before this test, so a message without a buffer is reset as well.
  if (buffer == 0) return;
  foundation::PooledBufferSetSize(buffer, 0);
  // A buffer too small for the header stays at size 0 and position 0.
  if (foundation::PooledBufferCapacity(buffer) < kMessageHeaderSize) return;
  foundation::PooledBufferSetSize(buffer, kMessageHeaderSize);
  // At size 4 the payload length is 4 - 4 = 0, which overwrites whatever length the previous use
  // left in these bytes.
  WriteMessageLength(message);
  if (foundation::PooledBufferSize(buffer) >= kMessageHeaderSize) {
    Message(message).position = kMessageHeaderSize;
  }
}

uint32_t FinishMessage(uint32_t message) {
  vdk::guest::Enter<"FinishMessage">();
  // Appends leave the header stale until this point. With 10 payload bytes the size is 14 and the
  // header becomes 0A 00 00 00. A message without a buffer skips the write and answers 0.
  if (Message(message).buffer != 0) WriteMessageLength(message);
  return Message(message).buffer;
}

uint32_t CallMessageHeaderLength(uint32_t message) {
  vdk::guest::Enter<"CallMessageHeaderLength">();
  const uint32_t buffer = Message(message).buffer;
  if (buffer == 0) return 0;
  WriteMessageLength(message);
  // The header is read through the stream's one position, so the reader's place is saved here,
  // moved to 0 for the read and put back afterwards.
  const uint32_t position = Message(message).position;
  Message(message).position = 0;
  vdk::guest::StackLocal<vdk::be_u32> value;
  StreamRead(message, value.address(), 4, 1);
  // A saved position beyond the size is not put back; the position then stays where the header
  // read left it.
  if (foundation::PooledBufferSize(buffer) >= position) Message(message).position = position;
  return *value;
}

bool CallMessageLengthMatches(uint32_t message) {
  vdk::guest::Enter<"CallMessageLengthMatches">();
  const uint32_t buffer = Message(message).buffer;
  if (buffer == 0) return false;
  const uint32_t size = foundation::PooledBufferSize(buffer);
  // For a size of 14 the header length is 10, and 14 - (10 + 4) = 0.
  return size - (CallMessageHeaderLength(message) + kMessageHeaderSize) == 0;
}

uint32_t CallMessageAppend(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"CallMessageAppend">();
  const uint32_t from = Message(source).buffer, to = Message(destination).buffer;
  if (from == 0 || to == 0) return destination;
  WriteMessageLength(source);
  const uint32_t count = foundation::PooledBufferSize(from);
  WriteMessageLength(source);
  // The destination receives a length and then that many bytes, the layout ReadLengthPrefixedBlock
  // takes apart again.
  AppendBufferBytes(to, from, 0, count);
  return destination;
}

uint32_t ReadLengthPrefixedBlock(uint32_t message, uint32_t destination) {
  vdk::guest::Enter<"ReadLengthPrefixedBlock">();
  const uint32_t buffer = Message(message).buffer;
  if (buffer == 0) return message;
  vdk::guest::StackLocal<vdk::be_u32> count_word;
  if (!StreamRead(message, count_word.address(), 4, 1)) return message;
  const uint32_t count = *count_word;
  WriteMessageLength(message);
  const uint32_t size = foundation::PooledBufferSize(buffer);
  // Taken after the count was read, so it is the offset of the block's first byte. The check below
  // adds in 64 bits because a 32-bit sum of 8 + 0xFFFFFFFC would wrap to 4 and pass.
  const uint32_t position = Message(message).position;
  // The count is a peer's: check it against the bytes that follow before anything is copied.
  if (uint64_t{position} + count > size) {
    foundation::MessageStreamSetError(message);
    return message;
  }
  // The destination is used only as a stream, so a bare message stream serves as well as a call
  // message.
  const uint32_t target = At<foundation::MessageStreamRecord>(destination).buffer;
  if (target == 0 || !AppendBufferBytes(target, buffer, position, count)) {
    foundation::MessageStreamSetError(message);
    return message;
  }
  // The bytes went from buffer to buffer without passing through the stream, so the position is
  // moved by hand. With size 14, a count of 6 read at position 4 leaves 8, and the block ends at
  // 14.
  Message(message).position = position + count;
  return message;
}

bool AppendBufferBytes(uint32_t target, uint32_t source, uint32_t offset, uint32_t count) {
  vdk::guest::Enter<"AppendBufferBytes">();
  // With a source size of 14 and offset 4, a count of 10 is accepted and 11 is refused.
  if (uint64_t{offset} + count > foundation::PooledBufferSize(source)) return false;
  // The write holds bytes of the target's own storage aside when it grows (a buffer appended to
  // itself).
  return shared_objects::PooledBufferWrite(target, foundation::PooledBufferData(source) + offset,
                                           count, shared_objects::kPooledBufferAppend) != 0;
}

}  // namespace tavo::online::serialisation
