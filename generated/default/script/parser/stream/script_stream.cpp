// The script stream reader: the 2048-byte read buffer over the low-level file, the loaded text's
// cursor, and the binary form's typed reads.
#include "script/parser/stream/script_stream.h"

#include <bit>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/files/script_files.h"
#include "script/parser/recovery/errors.h"
#include "script/parser/stream/text_chunks.h"
#include "script/parser/tables/memory_blocks.h"

namespace tavo::script::parser {
namespace {

using vdk::GuestPtr;

// Ends in RaiseParse and never returns, so the length checks need no else branch. The default
// argument for where is evaluated at the call, so the error carries the place of the failed check
// and not this helper.
[[noreturn]] void RefuseLength(GuestPtr<ScriptStream> stream, uint32_t code, int64_t value,
                               std::source_location where = std::source_location::current()) {
  RaiseParse(code, FileNameText(stream), "value " + std::to_string(value), where);
}

// Reads up to a buffer's worth from the handle. The bytes read (cur at the buffer's start), or 0
// at the end of the file or after a read error (avail 0 then, cur unchanged).
int32_t Refill(GuestPtr<BufferedFile> file) {
  const uint32_t buffer = file->buffer;
  // A missing buffer takes the same path as a failed read: both give a value of 0 or less.
  const int32_t got =
      buffer != 0 ? vdk::files::Read(file->handle, buffer, kReadBufferSize) : int32_t{-1};
  if (got <= 0) {
    file->avail = 0;
    return 0;
  }
  file->cur = buffer;
  file->avail = got;
  return got;
}

uint8_t GuestByte(uint32_t address) {
  return *vdk::guest::HostOf(address);
}

// Builds an unsigned value from size bytes, most significant first: 0x12 then 0x34 gives 0x12,
// then 0x1234. size must not exceed 8, the room in both value and the stack local. The signed and
// floating-point readers reinterpret the result.
uint64_t ReadBigEndian(GuestPtr<ScriptStream> stream, uint32_t size) {
  const GuestPtr<BufferedFile> file = stream->file;
  const uint32_t cur = file->cur;
  // The comparison is signed, so an avail of 0 or less goes to the slower path, which refills the
  // buffer.
  if (static_cast<int32_t>(size) <= int32_t{file->avail}) {
    // ReadStreamBytes's steps when the buffer holds the value, taken from the buffer itself.
    vdk::guest::Enter<"ReadStreamBytes">();
    stream->consumed += size;
    uint64_t value = 0;
    for (uint32_t i = 0; i < size; ++i)
      value = (value << 8) | GuestByte(cur + i);
    file->avail -= static_cast<int32_t>(size);
    file->cur = cur + size;
    return value;
  }
  vdk::guest::StackLocal<vdk::be_u64> bytes;
  // The value straddles the buffer's end or the buffer is empty. ReadStreamBytes does the
  // refilling and the counting in consumed. A one-byte value asked for at the end of the file
  // comes out as the end mark, 0xFF.
  ReadStreamBytes(stream, static_cast<int32_t>(size), bytes.address());
  const uint8_t* host = vdk::guest::HostOf(bytes.address());
  uint64_t value = 0;
  for (uint32_t i = 0; i < size; ++i)
    value = (value << 8) | host[i];
  return value;
}

// Decodes a packed string into destination (capacity bytes with the terminator); returns its
// length. A run or dictionary text that would reach the terminator's byte, a reference past the
// dictionary or to a missing text is refused.
uint32_t DecodePackedString(GuestPtr<ScriptStream> stream, uint32_t destination,
                            uint32_t capacity) {
  // With no room even for the terminator, capacity - 1 below would wrap to a huge value.
  if (capacity == 0) RefuseLength(stream, kBadPackedRun, 0);
  uint32_t length = 0;
  for (;;) {
    // For example, 0x4003 is a literal run of 3 bytes and the last token; 0xC005 is dictionary
    // entry 5 and also the last.
    const uint16_t token = ReadStreamUInt16(stream);
    const uint32_t value = token & kPackedValueMask;
    if ((token & kPackedDictionaryBit) == 0) {
      // length never exceeds capacity - 1, so this subtraction cannot wrap. With capacity 8 and
      // length 5 there is room for 2 bytes, and a run of 3 is refused.
      if (value > capacity - 1 - length) RefuseLength(stream, kBadPackedRun, value);
      ReadStreamBytes(stream, static_cast<int32_t>(value), destination + length);
      length += value;
    } else {
      const GuestPtr<StreamDictionary> dictionary = stream->dictionary;
      const int32_t count = dictionary ? int32_t{dictionary->count} : 0;
      const uint32_t strings = dictionary ? uint32_t{dictionary->strings} : 0;
      // count is a signed 16-bit field, so it is tested for being positive before the cast; a
      // negative one would otherwise pass as a very large limit.
      if (strings == 0 || count <= 0 || value >= static_cast<uint32_t>(count))
        RefuseLength(stream, kBadDictionaryIndex, value);
      const uint32_t text = vdk::guest::At<vdk::be_u32>(strings + 4 * value);
      if (text == 0) RefuseLength(stream, kBadDictionaryIndex, value);
      const uint32_t room = capacity - 1 - length;
      // The scan stops at room + 1 bytes, enough to tell that the text is too long without walking
      // all of it.
      const uint32_t size = vdk::crt::Strnlen(text, room + 1);
      if (size > room) RefuseLength(stream, kBadPackedRun, size);
      vdk::crt::Memcpy(destination + length, text, size);
      length += size;
    }
    // Tested after the token's text is stored, because the last token carries text too.
    if ((token & kPackedLastBit) != 0) break;
  }
  *vdk::guest::HostOf(destination + length) = 0;
  return length;
}

}  // namespace

// A loaded text takes precedence over the file, whose buffer and handle then stay untouched.
// Neither path changes consumed, which serves the binary form's block accounting.
int32_t ReadScriptChar(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadScriptChar">();
  if (stream->head) {
    // The loaded text: every byte is a character (0xFF too); its terminator ends the input. A
    // cursor on no byte in use reads as the end.
    const GuestPtr<TextChunk> chunk = stream->cursor_chunk;
    const uint32_t offset = stream->cursor_offset;
    if (!chunk || offset >= static_cast<uint32_t>(int32_t{chunk->used}) ||
        offset >= kChunkDataSize) {
      return -1;
    }
    const uint8_t byte = GuestByte(chunk->data + offset);
    // The cursor stays on the terminator, so further calls keep returning -1.
    if (byte == 0) return -1;
    AdvanceCursor(stream);
    return byte;
  }
  const GuestPtr<BufferedFile> file = stream->file;
  if (int32_t{file->avail} <= 0) {
    if (Refill(file) == 0) return -1;
  }
  file->avail -= 1;
  // Read only after the possible refill, which moves cur back to the buffer's start.
  const uint32_t cur = file->cur;
  file->cur = cur + 1;
  return GuestByte(cur);
}

// Drains the buffer, refills it and repeats until the rest fits. With 100 bytes buffered and full
// refills, a count of 3000 is copied as 100, 2048 and 852.
void ReadStreamBytes(GuestPtr<ScriptStream> stream, int32_t count, uint32_t destination) {
  vdk::guest::Enter<"ReadStreamBytes">();
  if (count < 0) RefuseLength(stream, kBadBinaryLength, count);
  // The requested count is added up front, so after an early end of file consumed includes bytes
  // that were never delivered.
  stream->consumed += static_cast<uint32_t>(count);
  const GuestPtr<BufferedFile> file = stream->file;
  // A count equal to avail skips the loop, which leaves the buffer empty and puts off the refill
  // until the next read.
  while (count > int32_t{file->avail}) {
    const int32_t avail = file->avail > 0 ? int32_t{file->avail} : 0;
    vdk::crt::Memcpy(destination, file->cur, static_cast<uint32_t>(avail));
    destination += static_cast<uint32_t>(avail);
    count -= avail;
    file->cur += static_cast<uint32_t>(avail);
    file->avail = 0;
    // At least one requested byte is still owed here, so the end mark lands inside the count bytes
    // of the destination. The caller gets no other sign of the short read.
    if (Refill(file) == 0) {
      *vdk::guest::HostOf(destination) = kEndMark;
      return;
    }
  }
  vdk::crt::Memcpy(destination, file->cur, static_cast<uint32_t>(count));
  file->avail -= count;
  file->cur += static_cast<uint32_t>(count);
}

// Reads through the skipped bytes instead of seeking, which keeps the handle and the buffer in
// step. Reaching the end of the file ends the skip silently, though consumed has grown by the
// whole count.
void SkipStreamBytes(GuestPtr<ScriptStream> stream, int32_t count) {
  vdk::guest::Enter<"SkipStreamBytes">();
  if (count < 0) RefuseLength(stream, kBadBinaryLength, count);
  stream->consumed += static_cast<uint32_t>(count);
  const GuestPtr<BufferedFile> file = stream->file;
  while (count > int32_t{file->avail}) {
    const int32_t avail = file->avail > 0 ? int32_t{file->avail} : 0;
    count -= avail;
    file->cur += static_cast<uint32_t>(avail);
    file->avail = 0;
    if (Refill(file) == 0) return;
  }
  file->avail -= count;
  file->cur += static_cast<uint32_t>(count);
}

int8_t ReadStreamInt8(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadStreamInt8">();
  return static_cast<int8_t>(ReadBigEndian(stream, 1));
}

uint8_t ReadStreamUInt8(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadStreamUInt8">();
  return static_cast<uint8_t>(ReadBigEndian(stream, 1));
}

int16_t ReadStreamInt16(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadStreamInt16">();
  // The cast restores the sign: 0xFFFF becomes -1, the length ReadNewStreamString takes as no
  // string.
  return static_cast<int16_t>(ReadBigEndian(stream, 2));
}

uint16_t ReadStreamUInt16(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadStreamUInt16">();
  return static_cast<uint16_t>(ReadBigEndian(stream, 2));
}

int32_t ReadStreamInt32(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadStreamInt32">();
  return static_cast<int32_t>(ReadBigEndian(stream, 4));
}

uint32_t ReadStreamUInt32(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadStreamUInt32">();
  return static_cast<uint32_t>(ReadBigEndian(stream, 4));
}

float ReadStreamFloat(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadStreamFloat">();
  // The bits are reinterpreted, not converted: 0x3F800000 gives 1.0.
  return std::bit_cast<float>(static_cast<uint32_t>(ReadBigEndian(stream, 4)));
}

double ReadStreamDouble(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadStreamDouble">();
  return std::bit_cast<double>(ReadBigEndian(stream, 8));
}

int16_t ReadStreamStringInto(GuestPtr<ScriptStream> stream, uint32_t destination,
                             uint32_t capacity) {
  vdk::guest::Enter<"ReadStreamStringInto">();
  const int16_t length = ReadStreamInt16(stream);
  // The negative test comes first because the cast would hide the sign. A length equal to capacity
  // is refused too, as the terminator needs a byte: capacity 260 accepts at most 259.
  if (length < 0 || static_cast<uint32_t>(length) >= capacity)
    RefuseLength(stream, kBadBinaryLength, length);
  ReadStreamBytes(stream, length, destination);
  *vdk::guest::HostOf(destination + static_cast<uint32_t>(length)) = 0;
  return length;
}

// Keeps a missing string apart from an empty one: length -1 gives 0, while length 0 gives a
// one-byte text holding just the terminator.
uint32_t ReadNewStreamString(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadNewStreamString">();
  const int16_t length = ReadStreamInt16(stream);
  if (length == -1) return 0;
  if (length < 0) RefuseLength(stream, kBadBinaryLength, length);
  const uint32_t text = ParserAlloc(static_cast<uint32_t>(length) + 1);
  ReadStreamBytes(stream, length, text);
  *vdk::guest::HostOf(text + static_cast<uint32_t>(length)) = 0;
  return text;
}

// "ab:cde" leaves "ab" in name and "cde" in qualifier and returns 8. Later colons stay in the
// qualifier; without a colon the qualifier is empty.
uint32_t ReadQualifiedName(GuestPtr<ScriptStream> stream, uint32_t name, uint32_t qualifier,
                           uint32_t capacity) {
  vdk::guest::Enter<"ReadQualifiedName">();
  const int16_t length = ReadStreamStringInto(stream, name, capacity);
  const uint32_t colon = vdk::crt::Strchr(name, ':');
  if (colon != 0) {
    // The text after the colon is shorter than the name's, so it fits the same capacity.
    vdk::crt::Memmove(qualifier, colon + 1, vdk::crt::Strlen(colon + 1) + 1);
    *vdk::guest::HostOf(colon) = 0;
  } else {
    *vdk::guest::HostOf(qualifier) = 0;
  }
  // length was taken before the split, so it still counts the colon and the qualifier; the 2 is
  // the length prefix.
  return static_cast<uint32_t>(length) + 2;
}

uint32_t ReadNewStreamArray(GuestPtr<ScriptStream> stream, int32_t element_size) {
  vdk::guest::Enter<"ReadNewStreamArray">();
  const int16_t count = ReadStreamInt16(stream);
  // Both factors are 16-bit, so the product fits in 32 bits. A negative count with a positive
  // element size gives a negative total and is refused below.
  const int32_t total = int32_t{static_cast<int16_t>(element_size)} * count;
  if (total < 0) RefuseLength(stream, kBadBinaryLength, total);
  if (total == 0) return 0;
  const uint32_t block = ParserAlloc(static_cast<uint32_t>(total));
  // The elements are copied as raw bytes and keep the file's byte order.
  ReadStreamBytes(stream, total, block);
  return block;
}

void ReadPackedStringInto(GuestPtr<ScriptStream> stream, uint32_t destination, uint32_t capacity) {
  vdk::guest::Enter<"ReadPackedStringInto">();
  DecodePackedString(stream, destination, capacity);
}

// The length is known only after decoding, so the string goes to the shared scratch buffer first
// and then into a block of exactly its size. Each call overwrites the scratch.
uint32_t ReadNewPackedString(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"ReadNewPackedString">();
  const uint32_t length = DecodePackedString(stream, kPackedScratch, kPackedScratchSize);
  if (length == 0) return 0;
  const uint32_t text = ParserAlloc(length + 1);
  vdk::crt::Memcpy(text, kPackedScratch, length + 1);
  return text;
}

void BeginStreamBlock(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"BeginStreamBlock">();
  // A plain prefix of 16 gives consumed 2 and block_size 18. An escaped length of 70000 gives
  // consumed 6 and block_size 70006.
  uint32_t length = ReadStreamUInt16(stream);
  uint32_t prefix = 2;
  if (length == kEscapedBlockLength) {
    length = ReadStreamUInt32(stream);
    prefix = 6;
  }
  // The block's end must be a file position.
  if (length > 0x7FFFFFFFu - prefix) RefuseLength(stream, kBadBinaryLength, length);
  // Assigned, not added: this drops whatever the earlier reads counted and starts the new block.
  // From here block_size - consumed is what remains of it.
  stream->consumed = prefix;
  stream->block_size = length + prefix;
}

bool StreamAtEnd(GuestPtr<ScriptStream> stream) {
  vdk::guest::Enter<"StreamAtEnd">();
  const GuestPtr<BufferedFile> file = stream->file;
  // Refill runs only on an empty buffer, since it would overwrite unread bytes.
  return int32_t{file->avail} <= 0 && Refill(file) == 0;
}

std::string FileNameText(GuestPtr<ScriptStream> stream) {
  return ScriptFileNameText(stream.Field(&ScriptStream::name).address());
}

bool SeekStreamFile(GuestPtr<ScriptStream> stream, uint32_t position) {
  vdk::guest::Enter<"SeekStreamFile">();
  const GuestPtr<BufferedFile> file = stream->file;
  // The range is checked before the cast, which would turn a larger position into a negative one.
  if (position > 0x7FFFFFFFu ||
      vdk::files::Lseek(file->handle, static_cast<int32_t>(position), vdk::files::kSeekSet) == -1) {
    return false;
  }
  // The buffered bytes belong to the old position. They are dropped only after the seek has
  // succeeded, so a failed one leaves the read state as it was.
  file->cur = file->buffer;
  file->avail = 0;
  return true;
}

bool MoveStreamTo(GuestPtr<ScriptStream> stream, uint32_t position) {
  vdk::guest::Enter<"MoveStreamTo">();
  if (stream->head) {
    // This path cannot fail: a position past the text's end is clamped to its last byte, and one
    // that turns negative in the cast goes to the first. The file handle does not move.
    SetCursorPosition(stream, static_cast<int32_t>(position), kFromStart);
    return true;
  }
  return SeekStreamFile(stream, position);
}

}  // namespace tavo::script::parser
