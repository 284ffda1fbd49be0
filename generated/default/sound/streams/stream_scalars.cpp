// The stream scalar routines: 32-bit and 64-bit words, bools, bytes, 16-bit words, floats and
// vectors. Readers reverse a word after reading it when the swap flag is set; writers reverse it
// before writing when the mode word is exactly 1; 64-bit ids are read as stored.
#include <bit>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/strings/sound_utilities_records.h"
#include "sound/streams/serial_config_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"

namespace tavo::sound::streams {
namespace {

using vdk::guest::At;

// Reads one word into the destination and applies the swap flag; 0 after a short read.
void ReadWordInto(uint32_t stream, uint32_t destination) {
  if (!StreamReadExact(stream, destination, 4, 1)) return;
  if (SerialSwapFlag()) {
    vdk::be_u32& word = At<vdk::be_u32>(destination);
    word = ReverseWord(word);
  }
}

// Writes one word from a guest local, reversed first when the mode word is 1.
void WriteWord(uint32_t stream, uint32_t value) {
  vdk::guest::StackLocal<vdk::be_u32> local;
  *local = SerialModeWord() == 1 ? ReverseWord(value) : value;
  StreamWrite(stream, local.address(), 4, 1);
}

// Reads two words as stored (high word first); both 0 after a short read of either.
void ReadIdInto(uint32_t destination, uint32_t stream) {
  constexpr uint32_t kHigh = offsetof(framework::SoundId, high);
  constexpr uint32_t kLow = offsetof(framework::SoundId, low);
  if (StreamReadExact(stream, destination + kHigh, 4, 1) &&
      StreamReadExact(stream, destination + kLow, 4, 1))
    return;
  At<vdk::be_u64>(destination) = 0;
}

}  // namespace

uint32_t ReadStreamU32(uint32_t stream) {
  vdk::guest::StackLocal<vdk::be_u32> local;
  ReadWordInto(stream, local.address());
  return *local;
}

uint64_t ReadStreamU64(uint32_t stream) {
  vdk::guest::StackLocal<vdk::be_u64> local;
  ReadIdInto(local.address(), stream);
  return *local;
}

float ReadStreamFloat(uint32_t stream) {
  return std::bit_cast<float>(ReadStreamU32(stream));
}

bool ReadStreamBool(uint32_t stream) {
  return ReadStreamU32(stream) != 0;
}

uint8_t ReadStreamU8(uint32_t stream) {
  vdk::guest::StackLocal<vdk::be_u8> local;
  StreamReadExact(stream, local.address(), 1, 1);
  return *local;
}

void WriteStreamU32(uint32_t stream, uint32_t value) {
  WriteWord(stream, value);
}

void WriteStreamU64(uint32_t stream, uint64_t value) {
  WriteWord(stream, static_cast<uint32_t>(value >> 32));
  WriteWord(stream, static_cast<uint32_t>(value));
}

// ---- The guest entries.

void StreamReadU32(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter(kStreamReadU32);
  ReadWordInto(stream, destination);
}
VDK_GUEST_FUNCTION(kStreamReadU32, StreamReadU32);

void StreamReadU32Alt(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter(kStreamReadU32Alt);
  ReadWordInto(stream, destination);
}
VDK_GUEST_FUNCTION(kStreamReadU32Alt, StreamReadU32Alt);

void StreamWriteU32(uint32_t stream, uint32_t value) {
  vdk::guest::Enter(kStreamWriteU32);
  WriteWord(stream, value);
}
VDK_GUEST_FUNCTION(kStreamWriteU32, StreamWriteU32);

void StreamReadU64(uint32_t destination, uint32_t stream) {
  vdk::guest::Enter(kStreamReadU64);
  ReadIdInto(destination, stream);
}
VDK_GUEST_FUNCTION(kStreamReadU64, StreamReadU64);

void StreamWriteU64(uint32_t source, uint32_t stream) {
  vdk::guest::Enter(kStreamWriteU64);
  const vdk::GuestPtr<framework::SoundId> id{source};
  WriteWord(stream, id->high);
  WriteWord(stream, id->low);
}
VDK_GUEST_FUNCTION(kStreamWriteU64, StreamWriteU64);

void StreamWriteFloat(uint32_t stream, double value) {
  vdk::guest::Enter(kStreamWriteFloat);
  WriteWord(stream, std::bit_cast<uint32_t>(static_cast<float>(value)));
}
VDK_GUEST_FUNCTION(kStreamWriteFloat, StreamWriteFloat);

// The stream order of a vector's components: y, x, z.
inline constexpr uint32_t kVectorStreamOrder[] = {offsetof(framework::SoundVector3, y),
                                                  offsetof(framework::SoundVector3, x),
                                                  offsetof(framework::SoundVector3, z)};

// The components are moved as their words, so NaN payloads survive.
void StreamWriteVector3(uint32_t vector, uint32_t stream) {
  vdk::guest::Enter(kStreamWriteVector3);
  for (const uint32_t offset : kVectorStreamOrder)
    WriteWord(stream, At<vdk::be_u32>(vector + offset));
}
VDK_GUEST_FUNCTION(kStreamWriteVector3, StreamWriteVector3);

void StreamReadVector3(uint32_t destination, uint32_t stream) {
  vdk::guest::Enter(kStreamReadVector3);
  for (const uint32_t offset : kVectorStreamOrder)
    ReadWordInto(stream, destination + offset);
}
VDK_GUEST_FUNCTION(kStreamReadVector3, StreamReadVector3);

// Only the destination byte is written.
void StreamReadBool(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter(kStreamReadBool);
  At<vdk::be_u8>(destination) = ReadStreamU32(stream) != 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kStreamReadBool, StreamReadBool);

void StreamWriteBool(uint32_t stream, uint8_t value) {
  vdk::guest::Enter(kStreamWriteBool);
  WriteWord(stream, value);
}
VDK_GUEST_FUNCTION(kStreamWriteBool, StreamWriteBool);

uint32_t StreamReadU8(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter(kStreamReadU8);
  const uint32_t delivered = StreamRead(stream, destination, 1, 1);
  if (delivered < 1) {
    MarkStreamFailed(stream, "short read");
    At<vdk::be_u8>(destination) = 0;
  }
  return delivered;
}
VDK_GUEST_FUNCTION(kStreamReadU8, StreamReadU8);

void StreamWriteByte(uint32_t stream, uint8_t value) {
  vdk::guest::Enter(kStreamWriteByte);
  vdk::guest::StackLocal<vdk::be_u8> local;
  *local = value;
  StreamWrite(stream, local.address(), 1, 1);
}
VDK_GUEST_FUNCTION(kStreamWriteByte, StreamWriteByte);

void StreamWriteU16(uint32_t stream, uint32_t value) {
  vdk::guest::Enter(kStreamWriteU16);
  const auto half = static_cast<uint16_t>(value);
  vdk::guest::StackLocal<vdk::be_u16> local;
  *local = SerialModeWord() == 1 ? static_cast<uint16_t>((half >> 8) | (half << 8)) : half;
  StreamWrite(stream, local.address(), 2, 1);
}
VDK_GUEST_FUNCTION(kStreamWriteU16, StreamWriteU16);

uint32_t SoundStreamReadElement(uint32_t stream, uint32_t destination, uint32_t element_size) {
  vdk::guest::Enter(kSoundStreamReadElement);
  const uint32_t delivered = StreamRead(stream, destination, element_size, 1);
  if (delivered < 1 && element_size != 0) {
    MarkStreamFailed(stream, "short read");
    vdk::crt::Memset(destination, 0, element_size);
  }
  return delivered;
}
VDK_GUEST_FUNCTION(kSoundStreamReadElement, SoundStreamReadElement);

}  // namespace tavo::sound::streams
