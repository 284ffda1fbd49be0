// Buffer, typed-object and one-element fields.
#include "online/protocol_types/fields/buffer_fields.h"

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::StackLocal;

// The count, then the `count` bytes at `data`. Answers the bytes' write.
bool WriteCountedBytes(uint32_t stream, uint32_t data, uint32_t count) {
  // The stream writer takes a guest address, so the count needs a place on the guest stack. Three
  // bytes of data go out as a four-byte count of 3 followed by the bytes, seven in all.
  StackLocal<vdk::be_u32> word;
  *word = count;
  serialisation::StreamWrite(stream, word.address(), 4, 1);
  return serialisation::StreamWrite(stream, data, 1, count);
}

}  // namespace

bool WriteBufferField(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"WriteBufferField">();
  const uint32_t size = foundation::PooledBufferSize(buffer);
  return WriteCountedBytes(stream, foundation::PooledBufferData(buffer), size);
}

// Copies straight from the stream's backing buffer, then moves the stream past the bytes. They are
// appended, so anything the target buffer already holds stays in front of them.
bool ReadBufferField(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"ReadBufferField">();
  StackLocal<vdk::be_u32> count_word;
  if (!ReadU32Array(stream, count_word.address(), 1)) return false;
  const uint32_t count = *count_word;
  if (!foundation::MessageStreamRequireBytes(stream, count)) return false;
  const uint32_t position = foundation::MessageStreamGetPosition(stream);
  // The stream's own buffer: a plain stream has no length header for FinishMessage to write.
  const uint32_t source = foundation::MessageStreamGetBuffer(stream);
  // The bytes must lie in the buffer's storage too: a stored size above the capacity (a damaged
  // message) passes the check above.
  const uint32_t held = source != 0 ? foundation::PooledBufferSize(source) : 0;
  // Written as a subtraction because position + count can wrap: 90 + 0xFFFFFFF0 gives 74, which
  // would pass against a size of 100. Testing position first keeps held - position from going
  // below zero. A missing source counts as size 0, so any nonzero count is refused.
  if (position > held || count > held - position) {
    foundation::MessageStreamSetError(stream);
    return false;
  }
  // An empty field succeeds without touching either buffer.
  bool taken = true;
  if (count != 0) {
    taken = shared_objects::PooledBufferWrite(buffer, foundation::PooledBufferData(source) + position,
                                              count, shared_objects::kPooledBufferAppend) != 0;
    if (!taken)
      VDK_LOG_WARN(foundation::OnlineLog(), "a buffer field of {} bytes could not be kept", count);
  }
  // Moves on even when the bytes could not be kept, so the next field is read from its proper
  // place. The sum cannot wrap after the check above.
  foundation::MessageStreamSeek(stream, position + count);
  return taken;
}

// Writes the type name, then the record as counted bytes.
void WriteTypedObjectField(uint32_t /*codec*/, uint32_t stream, uint32_t object) {
  vdk::guest::Enter<"WriteTypedObjectField">();
  {
    StackLocal<strings::FrameworkString> name;
    RecordTypeName(name.address(), object);
    WriteStringField(stream, name.address());
    strings::StringDestroy(name.address());
  }
  // The count goes ahead of the bytes but is known only once the record is written, so the record
  // is first built in a message of its own.
  StackLocal<foundation::CallMessageView> message;
  serialisation::CallMessageInit(message.address());
  WriteRecord(object, message.address());
  const uint32_t payload = serialisation::FinishMessage(message.address());
  // A message that yields no payload is written as a count of 0, which keeps the field's layout
  // intact.
  const uint32_t size = payload != 0 ? foundation::PooledBufferSize(payload) : 0;
  WriteCountedBytes(stream, payload != 0 ? foundation::PooledBufferData(payload) : 0, size);
  // Comes after the write, which still reads the payload.
  foundation::DetachAndReleaseHeld(message.address());
}

// In these element functions `value` is the guest address of the element, not the element itself.
bool WriteWordElement(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"WriteWordElement">();
  return serialisation::StreamWrite(stream, value, 4, 1);
}

bool ReadWordElement(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"ReadWordElement">();
  return ReadU32Array(stream, value, 1);
}

bool WriteByteElement(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"WriteByteElement">();
  return serialisation::StreamWrite(stream, value, 1, 1);
}

bool ReadByteElement(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"ReadByteElement">();
  // On a stream with no byte left this returns before the read, leaving the element unchanged.
  if (!foundation::MessageStreamRequireBytes(stream, 1)) return false;
  return serialisation::StreamRead(stream, value, 1, 1);
}

}  // namespace tavo::online::protocol_types
