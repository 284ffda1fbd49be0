// The transport packet's encoder and decoder.
#include "online/connections/packets/transport_codec.h"

#include <array>
#include <cstring>
#include <optional>
#include <span>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/connections/packets/connections_transport_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/serialisation/codecs/serialisation_transform_records.h"
#include "online/serialisation/codecs/transform_stage.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/instances/strings_instance_records.h"

namespace tavo::online::connections {
namespace {

using foundation::MessageStreamRecord;
using foundation::PooledBufferView;
using vdk::guest::At;

// The cipher's copying encryption and in-place decryption slots.
constexpr uint32_t kCipherEncryptToSlot = 2;
constexpr uint32_t kCipherDecryptSlot = 3;

uint8_t PacketTypeOf(const TransportPacketRecord& packet) {
  return packet.plain.type_flags & kPacketTypeBits;
}

// The largest payload the encoder stages on the host with its header.
constexpr uint32_t kStagedPayload = 512;

// A packet's header bytes as they lie on the wire: the fixed header, the type's own field and
// the length.
struct WireHeader {
  uint8_t bytes[kPacketFixedHeader + kPacketHandshakeBytes + kPacketLengthBytes];
};

// The payload as it goes on the wire: the payload itself, or its product through the settings'
// secondary transform and then the cipher (each into a buffer of its own on the guest stack,
// made only when that transform exists and destroyed with this object, the last made first).
class WirePayload {
 public:
  WirePayload(uint32_t payload, const strings::InstanceSettingsEntry* entry) : current_(payload) {
    if (entry == nullptr) return;
    if (const uint32_t stage = entry->value2; stage != 0) {
      Through(stage, serialisation::kTransformStageForwardSlot, compressed_,
              foundation::PooledBufferSize(payload) + 64);
    }
    if (const uint32_t cipher = entry->value3; cipher != 0) {
      Through(cipher, kCipherEncryptToSlot, enciphered_, foundation::PooledBufferSize(current_));
    }
  }
  ~WirePayload() {
    if (enciphered_) shared_objects::PooledBufferDestroy(enciphered_->address());
    if (compressed_) shared_objects::PooledBufferDestroy(compressed_->address());
  }
  WirePayload(const WirePayload&) = delete;
  WirePayload& operator=(const WirePayload&) = delete;

  uint32_t buffer() const { return current_; }

 private:
  using Product = std::optional<vdk::guest::StackLocal<PooledBufferView>>;

  void Through(uint32_t transform, uint32_t slot, Product& product, uint32_t capacity) {
    const uint32_t made = product.emplace().address();
    shared_objects::PooledBufferCreate(made, capacity);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t, uint32_t)>(slot, transform, current_,
                                                                   made);
    current_ = made;
  }

  // Declared in the order they are made: the members' destruction frees their frames in reverse.
  Product compressed_;
  Product enciphered_;
  uint32_t current_;
};

// The settings entry at `settings`, or none.
const strings::InstanceSettingsEntry* EntryAt(uint32_t settings) {
  return settings != 0 ? &At<strings::InstanceSettingsEntry>(settings) : nullptr;
}

// The bytes of a packet's header on the wire: the fixed header, the type's own field, the length.
uint32_t HeaderBytes(uint8_t type, bool has_length) {
  uint32_t n = kPacketFixedHeader;
  if (type == kPacketSyn || type == kPacketConnect) n += kPacketHandshakeBytes;
  if (type == kPacketData) n += kPacketFragmentBytes;
  if (has_length) n += kPacketLengthBytes;
  return n;
}

// Writes the header (HeaderBytes(type, has_length) bytes) at `out`, its fields little-endian.
void WriteHeader(uint8_t* out, const core_runtime::NetPacketRecord& plain, uint8_t type,
                 bool has_length, uint32_t size) {
  uint32_t n = 0;
  const auto put = [&](uint32_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) out[n++] = static_cast<uint8_t>(value >> (8 * i));
  };
  out[n++] = plain.flag_byte_a;
  out[n++] = plain.flag_byte_b;
  out[n++] = plain.type_flags;
  out[n++] = plain.epoch;
  put(plain.destination_id, 4);
  put(plain.sequence, 2);
  if (type == kPacketSyn || type == kPacketConnect) put(plain.source_id, 4);
  if (type == kPacketData) out[n++] = plain.tag_byte;
  if (has_length) put(size, kPacketLengthBytes);
}

// True when the payload's `size` bytes at `data` (of the buffer `payload`) share no byte with the
// storage of `target` (and are not its own), so that growing the target leaves them where they are.
bool SeparateStorage(uint32_t payload, uint32_t data, uint32_t size, uint32_t target) {
  if (payload == target) return false;
  const PooledBufferView& to = At<PooledBufferView>(target);
  const uint64_t begin = to.data, end = begin + to.capacity;
  return uint64_t{data} + size <= begin || end <= data;
}

}  // namespace

uint32_t PacketStreamTypeSettings(uint32_t packet) {
  return serialisation::GetPacketKindSettings(At<TransportPacketRecord>(packet).plain.flag_byte_a >>
                                              4);
}

bool StreamTypeAllowsPacking(uint32_t packet) {
  vdk::guest::Enter<"StreamTypeAllowsPacking">();
  const strings::InstanceSettingsEntry* entry = EntryAt(PacketStreamTypeSettings(packet));
  return entry != nullptr && entry->flag7 != 0;
}

bool EncodeTransportPacket(uint32_t packet, uint32_t stream) {
  vdk::guest::Enter<"EncodeTransportPacket">();
  TransportPacketRecord& record = At<TransportPacketRecord>(packet);
  const uint32_t buffer = At<MessageStreamRecord>(stream).buffer;
  if (buffer == 0) return false;
  const uint8_t type = PacketTypeOf(record);
  const uint32_t payload = record.plain.payload;
  if (type == kPacketRaw) {
    if (payload == 0) return true;
    return serialisation::StreamWriteBytes(stream, At<PooledBufferView>(payload).data,
                                           foundation::PooledBufferSize(payload));
  }
  const strings::InstanceSettingsEntry* entry = EntryAt(PacketStreamTypeSettings(packet));
  if (entry != nullptr && entry->flag7 != 0)
    record.plain.type_flags = record.plain.type_flags | kPacketHasLength;
  const bool has_length = (record.plain.type_flags & kPacketHasLength) != 0;

  std::optional<WirePayload> wire;
  uint32_t size = 0;
  if (payload != 0) {
    wire.emplace(payload, entry);
    size = foundation::PooledBufferSize(wire->buffer());
    if (has_length && size > kLargestLengthPayload) return false;
  }
  const uint8_t seed = entry != nullptr ? uint8_t{entry->flag1} : uint8_t{0};
  const uint32_t data = size != 0 ? uint32_t{At<PooledBufferView>(wire->buffer()).data} : 0;
  const bool contiguous =
      size == 0 || (uint64_t{data} + size <= vdk::mem::kPhysicalViewStart &&
                    vdk::guest::HoldsBytes(data, size));
  const uint32_t n = HeaderBytes(type, has_length);
  // Written in place at the end of the stream's buffer when the payload lies apart from that
  // buffer's storage (its growth cannot move the payload's bytes): the same bytes, one copy.
  if (contiguous && size != 0 && SeparateStorage(wire->buffer(), data, size, buffer)) {
    if (uint8_t* to = serialisation::StreamAppendInPlace(stream, n + size + kPacketCheckBytes)) {
      WriteHeader(to, record.plain, type, has_length, size);
      std::memcpy(to + n, vdk::guest::HostOf(data), size);
      to[n + size] = foundation::MessageChecksumOfBytes(std::span(to, n + size), seed);
      return true;
    }
  }
  // Otherwise the header, the payload and the check byte are staged on the host and appended in
  // one step when the payload is small and its guest bytes lie contiguous; else (or when that
  // append is refused) they go on the wire in three writes.
  std::array<uint8_t, sizeof(WireHeader) + kStagedPayload + kPacketCheckBytes> staged;
  uint8_t* out = staged.data();
  WriteHeader(out, record.plain, type, has_length, size);
  // The check byte covers this packet's bytes only, so a packet written after others into one
  // datagram decodes on its own.
  const uint32_t start = foundation::PooledBufferSize(buffer);
  if (size <= kStagedPayload && contiguous) {
    if (size != 0) std::memcpy(out + n, vdk::guest::HostOf(data), size);
    out[n + size] = foundation::MessageChecksumOfBytes(std::span(out, n + size), seed);
    if (serialisation::StreamWriteHostBytes(stream, std::span(out, n + size + kPacketCheckBytes)))
      return true;
  }
  if (!serialisation::StreamWriteHostBytes(stream, std::span<const uint8_t>(out, n)))
    return false;
  if (size != 0 && !serialisation::StreamWriteBytes(stream, data, size)) return false;
  const uint32_t end = foundation::PooledBufferSize(buffer);
  const uint8_t check =
      foundation::MessageChecksum(At<PooledBufferView>(buffer).data + start, end - start, seed);
  serialisation::StreamWriteHostBytes(stream, std::span<const uint8_t>(&check, 1));
  return foundation::PooledBufferSize(buffer) == end + 1;
}

bool DecodeTransportPacket(uint32_t packet, uint32_t stream, uint32_t end_out) {
  vdk::guest::Enter<"DecodeTransportPacket">();
  MessageStreamRecord& cursor = At<MessageStreamRecord>(stream);
  const uint32_t buffer = cursor.buffer;
  if (buffer == 0 || foundation::PooledBufferSize(buffer) == 0) return false;
  TransportPacketRecord& record = At<TransportPacketRecord>(packet);

  // The fixed header in one read, then the type's own field.
  // The header's bytes are read into host memory: the stream's bounded read of host bytes.
  WireHeader header;
  const uint8_t* in = header.bytes;
  const auto read = [&](uint32_t bytes) {
    return serialisation::StreamReadHostBytes(stream, std::span<uint8_t>(header.bytes, bytes));
  };
  if (!read(kPacketFixedHeader)) return false;
  const auto take = [&](uint32_t at, uint32_t bytes) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < bytes; ++i) value |= uint32_t{in[at + i]} << (8 * i);
    return value;
  };
  record.plain.flag_byte_a = in[0];
  record.plain.flag_byte_b = in[1];
  record.plain.type_flags = in[2];
  record.plain.epoch = in[3];
  record.plain.destination_id = take(4, 4);
  record.plain.sequence = static_cast<uint16_t>(take(8, 2));
  const uint8_t type = PacketTypeOf(record);
  if (type == kPacketSyn || type == kPacketConnect) {
    if (!read(kPacketHandshakeBytes)) return false;
    record.plain.source_id = take(0, 4);
  } else if (type == kPacketData) {
    if (!read(kPacketFragmentBytes)) return false;
    record.plain.tag_byte = in[0];
  }

  const uint32_t whole = foundation::PooledBufferSize(buffer);
  uint64_t end = whole;
  if ((record.plain.type_flags & kPacketHasLength) != 0) {
    if (!read(kPacketLengthBytes)) return false;
    end = uint64_t{cursor.position} + take(0, kPacketLengthBytes) + kPacketCheckBytes;
    if (end > whole) return false;
  }
  const uint8_t source = record.plain.flag_byte_a;
  if ((source >> 4) > kHighestDecodedStreamType) return false;

  PooledBufferView& view = At<PooledBufferView>(buffer);
  view.size = static_cast<uint32_t>(end);
  const strings::InstanceSettingsEntry* entry =
      EntryAt(serialisation::GetPacketKindSettings(source >> 4));
  bool result = shared_objects::PooledBufferVerifyChecksum(buffer, entry ? entry->flag1 : 0);
  const uint32_t payload = record.plain.payload;
  if (result) {
    view.size = static_cast<uint32_t>(end - kPacketCheckBytes);
    const uint32_t position = cursor.position;
    if (payload == 0 || view.size < position) {
      view.size = whole;
      return false;
    }
    foundation::PooledBufferClear(payload);
    const uint32_t count = view.size - position;
    result = count == 0 || shared_objects::PooledBufferWrite(payload, view.data + position, count,
                                                              shared_objects::kPooledBufferAppend) != 0;
  }
  if (result && foundation::PooledBufferSize(payload) != 0 && entry != nullptr) {
    if (entry->value3 != 0) {
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kCipherDecryptSlot, uint32_t{entry->value3},
                                                            payload);
    }
    if (entry->value2 != 0) result = serialisation::TransformStageRevert(entry->value2, payload) == 0;
  }
  view.size = whole;
  if (end_out != 0) At<vdk::be_u32>(end_out) = static_cast<uint32_t>(end);
  return result;
}

}  // namespace tavo::online::connections
