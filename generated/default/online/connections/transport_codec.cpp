// The transport packet's encoder and decoder.
#include "online/connections/transport_codec.h"

#include <algorithm>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/connections/connections_transport_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/message_stream.h"
#include "online/serialisation/per_instance_values.h"
#include "online/serialisation/serialisation_transform_records.h"
#include "online/serialisation/transform_stage.h"
#include "online/shared_objects/pooled_buffer.h"
#include "online/strings/strings_instance_records.h"

namespace tavo::online::connections {
namespace {

using foundation::MessageStreamRecord;
using foundation::PooledBufferView;
using vdk::guest::At;

// The cipher's copying encryption and in-place decryption slots.
constexpr uint32_t kCipherEncryptToSlot = 2;
constexpr uint32_t kCipherDecryptSlot = 3;

// The type shares its byte with flags such as kPacketHasLength, so it is masked out before any
// comparison.
uint8_t PacketTypeOf(const TransportPacketRecord& packet) {
  return packet.plain.type_flags & kPacketTypeBits;
}

// A 16-bit value written as two wire bytes.
bool WriteWireU16(uint32_t stream, uint32_t value) {
  // StreamWrite takes a guest address, so the value is staged on the guest stack in big-endian
  // order. The cast keeps the low 16 bits; the encoder checks a payload's size before it calls
  // this.
  vdk::guest::StackLocal<vdk::be_u16> local;
  *local = static_cast<uint16_t>(value);
  return serialisation::StreamWrite(stream, local.address(), 2, 1);
}

// The payload as it goes on the wire, in `out` (a buffer the caller destroys) or the payload
// itself when no transform applies. Returns the buffer that holds the bytes.
class WirePayload {
 public:
  // Runs the forward transform first and the cipher second, each only when its settings value is
  // set. current_ follows the newest result, so the cipher works on the transformed bytes; the
  // decoder undoes the two in the opposite order.
  WirePayload(uint32_t payload, uint32_t settings) {
    current_ = payload;
    const uint32_t size = foundation::PooledBufferSize(payload);
    // Created even when no transform applies, so that the destructor can destroy both buffers
    // without asking which were used. A payload of 100 bytes asks for 164.
    shared_objects::PooledBufferCreate(compressed_.address(), size + 64);
    const strings::InstanceSettingsEntry* entry =
        settings != 0 ? &At<strings::InstanceSettingsEntry>(settings) : nullptr;
    if (entry != nullptr && entry->value2 != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
          serialisation::kTransformStageForwardSlot, uint32_t{entry->value2}, current_,
          compressed_.address());
      current_ = compressed_.address();
    }
    // Sized from current_, which may by now be the transformed buffer, so this cannot move above
    // the first stage.
    shared_objects::PooledBufferCreate(enciphered_.address(), foundation::PooledBufferSize(current_));
    if (entry != nullptr && entry->value3 != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(
          kCipherEncryptToSlot, uint32_t{entry->value3}, current_, enciphered_.address());
      current_ = enciphered_.address();
    }
  }
  ~WirePayload() {
    shared_objects::PooledBufferDestroy(enciphered_.address());
    shared_objects::PooledBufferDestroy(compressed_.address());
  }
  // A copy would destroy the same two buffers a second time.
  WirePayload(const WirePayload&) = delete;
  WirePayload& operator=(const WirePayload&) = delete;

  // Unless it is the payload itself, the buffer belongs to this object and is gone when the object
  // leaves its scope.
  uint32_t buffer() const { return current_; }

 private:
  vdk::guest::StackLocal<PooledBufferView> compressed_;
  vdk::guest::StackLocal<PooledBufferView> enciphered_;
  uint32_t current_ = 0;
};

}  // namespace

uint32_t PacketStreamTypeSettings(uint32_t packet) {
  // The stream type is the high nibble of the byte: 0x8F asks for the settings of type 8.
  return serialisation::GetPacketKindSettings(At<TransportPacketRecord>(packet).plain.flag_byte_a >>
                                              4);
}

bool StreamTypeAllowsPacking(uint32_t packet) {
  vdk::guest::Enter<"StreamTypeAllowsPacking">();
  const uint32_t settings = PacketStreamTypeSettings(packet);
  return settings != 0 && At<strings::InstanceSettingsEntry>(settings).flag7 != 0;
}

bool EncodeTransportPacket(uint32_t packet, uint32_t stream) {
  vdk::guest::Enter<"EncodeTransportPacket">();
  TransportPacketRecord& record = At<TransportPacketRecord>(packet);
  const uint32_t buffer = At<MessageStreamRecord>(stream).buffer;
  if (buffer == 0) return false;
  const uint8_t type = PacketTypeOf(record);
  const uint32_t payload = record.plain.payload;
  // A raw packet is its payload alone: no header, length or check byte, and no transform. Without
  // a payload nothing is written and the call still succeeds.
  if (type == kPacketRaw) {
    if (payload == 0) return true;
    return serialisation::StreamWriteBytes(stream, At<PooledBufferView>(payload).data,
                                           foundation::PooledBufferSize(payload));
  }
  // The flag is stored in the record before the header goes out, because the decoder looks for a
  // length only when it finds the flag there. It stays set in the record after the call.
  if (StreamTypeAllowsPacking(packet)) record.plain.type_flags = record.plain.type_flags | kPacketHasLength;
  const bool has_length = (record.plain.type_flags & kPacketHasLength) != 0;
  const uint32_t settings = PacketStreamTypeSettings(packet);
  // The check byte covers this packet's bytes only, so a packet written after others into one
  // datagram decodes on its own.
  const uint32_t start = foundation::PooledBufferSize(buffer);

  // Header bytes, signature and sequence, in the order in which DecodeTransportPacket reads them.
  // A failure here or further down does not take back what was already written to the stream.
  if (!serialisation::StreamWriteBytes(stream, packet + kPacketHeaderBytesOffset, 4) ||
      !serialisation::StreamWrite(stream, packet + kPacketSignatureOffset, 4, 1) ||
      !serialisation::StreamWrite(stream, packet + kPacketSequenceOffset, 2, 1)) {
    return false;
  }
  // Only three types carry an extra field: four handshake bytes for the syn and connect types, one
  // fragment byte for data. The decoder makes the same choice, so a change here needs one there.
  if (type == kPacketSyn || type == kPacketConnect) {
    if (!serialisation::StreamWrite(stream, packet + kPacketHandshakeOffset, 4, 1)) return false;
  } else if (type == kPacketData) {
    if (!serialisation::StreamWriteBytes(stream, packet + kPacketFragmentOffset, 1)) return false;
  }
  // With the length flag set, two length bytes are written in either case, 0 when there is no
  // payload, since the decoder reads them whenever it sees the flag.
  if (payload != 0) {
    // Has to live until the write below is done, because the bytes may be in one of its own
    // buffers.
    const WirePayload wire(payload, settings);
    // The length on the wire counts the bytes after transform and cipher, not the caller's
    // payload. The limit is tested on this size, before WriteWireU16 would cut it to 16 bits.
    const uint32_t size = foundation::PooledBufferSize(wire.buffer());
    if (has_length && (size > kLargestLengthPayload || !WriteWireU16(stream, size))) return false;
    if (!serialisation::StreamWriteBytes(stream, At<PooledBufferView>(wire.buffer()).data, size))
      return false;
  } else if (has_length && !WriteWireU16(stream, 0)) {
    return false;
  }
  const uint8_t seed = settings != 0 ? At<strings::InstanceSettingsEntry>(settings).flag1 : 0;
  // Taken before the check byte is added, so the byte does not cover itself. A packet starting at
  // 100 and ending at 130 has 30 bytes summed, and the buffer then holds 131.
  const uint32_t end = foundation::PooledBufferSize(buffer);
  vdk::guest::StackLocal<vdk::be_u8> check;
  *check = foundation::MessageChecksum(At<PooledBufferView>(buffer).data + start, end - start, seed);
  serialisation::StreamAppendByte(stream, check.address());
  // The append is judged by the buffer's growth: success means exactly one more byte.
  return foundation::PooledBufferSize(buffer) == end + 1;
}

bool DecodeTransportPacket(uint32_t packet, uint32_t stream, uint32_t end_out) {
  vdk::guest::Enter<"DecodeTransportPacket">();
  MessageStreamRecord& cursor = At<MessageStreamRecord>(stream);
  const uint32_t buffer = cursor.buffer;
  if (buffer == 0 || foundation::PooledBufferSize(buffer) == 0) return false;
  TransportPacketRecord& record = At<TransportPacketRecord>(packet);

  // The fields are read straight into the caller's packet, so a decode that fails later leaves it
  // partly overwritten.
  if (!serialisation::StreamReadBytes(stream, packet + kPacketHeaderBytesOffset, 4) ||
      !serialisation::StreamRead(stream, packet + kPacketSignatureOffset, 4, 1) ||
      !serialisation::StreamRead(stream, packet + kPacketSequenceOffset, 2, 1)) {
    return false;
  }
  const uint8_t type = PacketTypeOf(record);
  if (type == kPacketSyn || type == kPacketConnect) {
    if (!serialisation::StreamRead(stream, packet + kPacketHandshakeOffset, 4, 1)) return false;
  } else if (type == kPacketData) {
    if (!serialisation::StreamReadBytes(stream, packet + kPacketFragmentOffset, 1)) return false;
  }

  const uint32_t whole = foundation::PooledBufferSize(buffer);
  // Without a length the packet takes the rest of the buffer. The sum with a length is made in 64
  // bits, so it cannot wrap before it is compared with the buffer's size.
  uint64_t end = whole;
  if ((record.plain.type_flags & kPacketHasLength) != 0) {
    vdk::guest::StackLocal<vdk::be_u16> length;
    if (!serialisation::StreamRead(stream, length.address(), 2, 1)) return false;
    // The cursor now stands just behind the length. At position 13 a length of 100 puts the end at
    // 113 plus kPacketCheckBytes; whatever lies beyond it is left for another decode.
    end = uint64_t{cursor.position} + *length + kPacketCheckBytes;
    if (end > whole) return false;
  }
  const uint8_t source = record.plain.flag_byte_a;
  if ((source >> 4) > kHighestDecodedStreamType) return false;

  PooledBufferView& view = At<PooledBufferView>(buffer);
  // The buffer is shortened for a while so that the checksum test ends at this packet's check
  // byte. Each way out from here has to put the whole size back.
  view.size = static_cast<uint32_t>(end);
  const uint32_t settings = serialisation::GetPacketKindSettings(source >> 4);
  const strings::InstanceSettingsEntry* entry =
      settings != 0 ? &At<strings::InstanceSettingsEntry>(settings) : nullptr;
  bool result = shared_objects::PooledBufferVerifyChecksum(buffer, entry ? entry->flag1 : 0);
  const uint32_t payload = record.plain.payload;
  if (result) {
    // Takes the check byte off, so that it is not copied as payload.
    view.size = static_cast<uint32_t>(end - kPacketCheckBytes);
    const uint32_t position = cursor.position;
    // An end before the cursor would make the subtraction below wrap to a huge count. It happens
    // when no byte is left for the check, for example with the cursor at the end of a packet
    // without a length.
    if (payload == 0 || view.size < position) {
      view.size = whole;
      return false;
    }
    foundation::PooledBufferClear(payload);
    const uint32_t count = view.size - position;
    // An empty payload is a success: the packet's buffer has been cleared and nothing is appended.
    result = count == 0 || shared_objects::PooledBufferWrite(payload, view.data + position, count,
                                                              shared_objects::kPooledBufferAppend) != 0;
  }
  // The order of the tests matters: payload is known to be non-zero only when result is true. An
  // empty payload skips both stages.
  if (result && foundation::PooledBufferSize(payload) != 0 && entry != nullptr) {
    // Deciphering comes first because the encoder enciphered last; the transform can only be
    // reverted on its own output.
    if (entry->value3 != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kCipherDecryptSlot, uint32_t{entry->value3},
                                                            payload);
    }
    // TransformStageRevert answers 0 for success, hence the comparison.
    if (entry->value2 != 0) result = serialisation::TransformStageRevert(entry->value2, payload) == 0;
  }
  view.size = whole;
  // Also written when the checksum or the revert failed, so the caller still learns where this
  // packet ends. The earlier returns leave it untouched. The payload is copied without moving the
  // cursor, so this value is what leads to the next packet.
  if (end_out != 0) At<vdk::be_u32>(end_out) = static_cast<uint32_t>(end);
  return result;
}

}  // namespace tavo::online::connections
