// The field steps every value record's wire forms take (the record base's codecs,
// protocol_types/fields/field_codecs.h, one element at a time): a reader stores a field only when all of
// its bytes are there, so a record read from a message that ends early keeps the values it had in
// every field not delivered (the stream's error flag records the shortfall).
#pragma once

#include <cstdint>

#include "online/foundation/buffers/accessors.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/serialisation/streams/message_stream.h"

namespace tavo::online::client_proxies {

inline bool WriteByteField(uint32_t stream, uint32_t field) {
  return serialisation::StreamWrite(stream, field, 1, 1);
}
inline bool WriteWordField(uint32_t stream, uint32_t field) {
  return serialisation::StreamWrite(stream, field, 4, 1);
}
inline bool WriteLongField(uint32_t stream, uint32_t field) {
  return serialisation::StreamWrite(stream, field, 8, 1);
}
inline bool ReadByteField(uint32_t stream, uint32_t field) {
  return foundation::MessageStreamRequireBytes(stream, 1) &&
         serialisation::StreamRead(stream, field, 1, 1);
}
inline bool ReadWordField(uint32_t stream, uint32_t field) {
  return protocol_types::ReadU32Array(stream, field, 1);
}
inline bool ReadLongField(uint32_t stream, uint32_t field) {
  return protocol_types::ReadU64(stream, field);
}

}  // namespace tavo::online::client_proxies
