// The stream string codec: a 32-bit length (byte order as every stream word) followed by that many
// bytes of text, no terminator. In memory a string is a SoundString: a text of length + 1 bytes or
// the shared empty buffer.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound/streams/stream_strings_api.h"

namespace tavo::sound::streams {
namespace {

using vdk::guest::At;

// Lengths up to this are allocated at once (a shorter stream then fails the read and the block
// goes back); longer ones are first checked against what is left of the stream.
inline constexpr uint32_t kUncheckedStringLength = 4096;

// The writers measure a SoundString's text in 16 bits.
inline constexpr uint32_t kWrittenStringLengthMask = 0xFFFF;

// Bytes from the stream's position to its end, the position left where it was (0 when the stream
// cannot tell its end).
uint32_t BytesLeft(uint32_t stream) {
  const uint32_t base_part = StreamBasePart(stream);
  const int32_t position = StreamBaseTell(base_part);
  const int32_t end = StreamBaseSeek(base_part, 0, kStreamOriginEnd);
  StreamBaseSeek(base_part, position, kStreamOriginStart);
  return end > position ? static_cast<uint32_t>(end - position) : 0;
}

// The text of `length` bytes read from the stream into a new block, or 0 (the stream then marked
// failed) when the length is refused, the allocator refuses or the stream comes up short.
uint32_t ReadText(uint32_t stream, uint32_t length) {
  if (length > kMaxStreamStringLength ||
      (length > kUncheckedStringLength && length > BytesLeft(stream))) {
    MarkStreamFailed(stream, "string length beyond the stream");
    return 0;
  }
  const uint32_t text = framework::kSoundAlloc(length + 1);
  if (text == 0) {
    MarkStreamFailed(stream, "no memory for a string");
    return 0;
  }
  if (!StreamReadExact(stream, text, 1, length)) {
    framework::kSoundFree(text);
    return 0;
  }
  At<vdk::be_u8>(text + length) = 0;
  return text;
}

void WriteCountedText(uint32_t stream, uint32_t text, uint32_t length) {
  WriteStreamU32(stream, length);
  if (length != 0) StreamWrite(stream, text, length, 1);
}

}  // namespace

// The destination always ends holding a valid string; its old text is freed.
void StreamReadString(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter(kStreamReadString);
  const uint32_t empty = *framework::kSoundEmptyStringWord;
  const uint32_t length = ReadStreamU32(stream);
  uint32_t text = length == 0 ? 0 : ReadText(stream, length);
  if (text == 0) text = empty;
  vdk::be_u32& word = At<framework::SoundString>(destination).text;
  const uint32_t old = word;
  if (old != empty && old != 0) framework::kSoundFree(old);
  word = text;
}
VDK_GUEST_FUNCTION(kStreamReadString, StreamReadString);

void StreamWriteCString(uint32_t stream, uint32_t text) {
  vdk::guest::Enter(kStreamWriteCString);
  WriteCountedText(stream, text, text == 0 ? 0 : vdk::crt::Strlen(text));
}
VDK_GUEST_FUNCTION(kStreamWriteCString, StreamWriteCString);

// The length is taken modulo 65536, and only that many bytes are written: the stream stays
// readable, a text of 65,536 bytes or more comes back cut.
void StreamWriteString(uint32_t stream, uint32_t string) {
  vdk::guest::Enter(kStreamWriteString);
  const uint32_t text = At<framework::SoundString>(string).text;
  const uint32_t length = text == 0 ? 0 : vdk::crt::Strlen(text) & kWrittenStringLengthMask;
  WriteCountedText(stream, text, length);
}
VDK_GUEST_FUNCTION(kStreamWriteString, StreamWriteString);

}  // namespace tavo::sound::streams
