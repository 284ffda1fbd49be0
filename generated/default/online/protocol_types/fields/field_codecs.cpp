// The record base's field codecs for numbers, result codes, byte blocks, the raw tail and flag
// sets.
#include "online/protocol_types/fields/field_codecs.h"

#include <algorithm>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/varargs.h>
#include <vdkruntime/logging.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/fields/protocol_types_field_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/growable_buffer.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Moves numbers, result codes, counted byte blocks, raw tails and flag sets between guest memory
// and a message stream. Fixed-size reads go through ReadWhole, which proves that the bytes are
// there before it stores one; the flag functions share WriteFlags and ReadFlags, which differ by
// width alone. Nothing on the wire tells a field's kind or width, so reader and writer must call
// matching codecs in the same order. Shared state is the stream itself: its position, its buffer
// and its error flag, which is how a short message shows where a reader's answer carries no
// failure.
constinit const foundation::FrameworkConstantText kBufferText{kBufferTextFormat};

// Reads `count` elements of `size` bytes only when all their bytes are there; otherwise the error
// flag is set and nothing is stored.
bool ReadWhole(uint32_t stream, uint32_t destination, uint32_t size, uint32_t count) {
  // Worked in 64 bits because the product can wrap: size 8 with count 0x20000000 gives
  // 0x100000000, which in 32 bits would be 0 and pass the length check below while the read still
  // asked for the full count.
  const uint64_t bytes = uint64_t{size} * count;
  if (bytes > UINT32_MAX) {
    foundation::MessageStreamSetError(stream);
    return false;
  }
  if (!foundation::MessageStreamRequireBytes(stream, static_cast<uint32_t>(bytes))) return false;
  return serialisation::StreamRead(stream, destination, static_cast<int32_t>(size), count);
}

// The flags are staged in a slot of exactly the width sent, because StreamWrite takes its element
// from the slot's first bytes. Bits 0x00000105 go out as 05 for width 1 and as 05 01 for width 2;
// staging the big-endian word for width 1 would send its top byte, 00.
bool WriteFlags(uint32_t stream, uint32_t set, uint32_t width) {
  StackLocal<vdk::be_u32> value;
  const uint32_t bits = At<FlagSetRecord>(set).bits;
  switch (width) {
    case 1: At<vdk::be_u8>(value.address()) = static_cast<uint8_t>(bits); break;
    case 2: At<vdk::be_u16>(value.address()) = static_cast<uint16_t>(bits); break;
    default: *value = bits; break;
  }
  return serialisation::StreamWrite(stream, value.address(), width, 1);
}

// The value lands in the slot's first `width` bytes, so it must be read back at that same width: a
// received byte 05 seen as the big-endian word would be 0x05000000. The whole word is replaced,
// which leaves flags above the width clear.
bool ReadFlags(uint32_t stream, uint32_t set, uint32_t width) {
  StackLocal<vdk::be_u32> value;
  if (!ReadWhole(stream, value.address(), width, 1)) return false;
  uint32_t bits = *value;
  if (width == 1) bits = At<vdk::be_u8>(value.address());
  if (width == 2) bits = At<vdk::be_u16>(value.address());
  At<FlagSetRecord>(set).bits = bits;
  return true;
}

}  // namespace

// --- Numbers --------------------------------------------------------------------------------

bool WriteU64Array(uint32_t stream, uint32_t values, uint32_t count) {
  vdk::guest::Enter<"WriteU64Array">();
  return serialisation::StreamWrite(stream, values, 8, count);
}

bool ReadU64Array(uint32_t stream, uint32_t values, uint32_t count) {
  vdk::guest::Enter<"ReadU64Array">();
  return ReadWhole(stream, values, 8, count);
}

bool ReadU32Array(uint32_t stream, uint32_t values, uint32_t count) {
  vdk::guest::Enter<"ReadU32Array">();
  return ReadWhole(stream, values, 4, count);
}

uint32_t WriteU64Field(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"WriteU64Field">();
  serialisation::StreamWrite(stream, value, 8, 1);
  return stream;
}

uint32_t ReadU64Field(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"ReadU64Field">();
  // The answer is dropped and the stream returned either way, so a missing value shows only in the
  // stream's error flag.
  ReadWhole(stream, value, 8, 1);
  return stream;
}

bool ReadU64(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"ReadU64">();
  return ReadWhole(stream, value, 8, 1);
}

bool ReadElementCount(uint32_t stream, uint32_t element_size, uint32_t& count) {
  vdk::guest::Enter<"ReadElementCount">();
  // Cleared first so that each failing return below leaves the caller with a loop count of 0.
  count = 0;
  vdk::guest::StackLocal<vdk::be_u32> word;
  if (!ReadWhole(stream, word.address(), 4, 1)) return false;
  // With 4-byte elements a count of 0x40000000 needs 0x100000000 bytes, which would wrap to 0 in
  // 32 bits and be accepted. `element_size` must not be 0, or every count would pass.
  const uint64_t needed = uint64_t{*word} * element_size;
  if (needed > UINT32_MAX) {
    foundation::MessageStreamSetError(stream);
    return false;
  }
  if (!foundation::MessageStreamRequireBytes(stream, static_cast<uint32_t>(needed))) return false;
  count = *word;
  return true;
}

// --- Result codes ---------------------------------------------------------------------------

bool WriteResultCode(uint32_t stream, uint32_t result) {
  vdk::guest::Enter<"WriteResultCode">();
  // Four bytes are taken from the record's own address, so this relies on the code being its first
  // word.
  return serialisation::StreamWrite(stream, result, 4, 1);
}

uint32_t ReadResultCode(uint32_t stream, uint32_t result) {
  vdk::guest::Enter<"ReadResultCode">();
  StackLocal<vdk::be_u32> code;
  // The result is still built when the code is missing, so the caller gets a failure rather than a
  // stale value; the error flag stays set as well.
  if (!ReadWhole(stream, code.address(), 4, 1)) *code = kMissingResultCode;
  return foundation::MakeResult(result, code.address());
}

// --- Byte blocks and the raw tail -----------------------------------------------------------

bool WriteByteBlockField(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"WriteByteBlockField">();
  const auto& fields = At<strings::GrowableBuffer>(buffer);
  const uint32_t begin = fields.data_start;
  const uint32_t end = fields.data_end;
  // An end below the start counts as empty; the plain subtraction would wrap to a huge size.
  uint32_t size = end >= begin ? end - begin : 0;
  // The cut must come before the 16-bit store: 65,536 would be stored as 0 and the bytes after it
  // would be taken for the next field.
  if (size > kLargestCountedField) {
    VDK_LOG_WARN(foundation::OnlineLog(), "a byte block of {} bytes is sent cut to {}", size,
                 kLargestCountedField);
    size = kLargestCountedField;
  }
  StackLocal<vdk::be_u16> count;
  *count = static_cast<uint16_t>(size);
  if (!serialisation::StreamWrite(stream, count.address(), 2, 1)) return false;
  return size == 0 || serialisation::StreamWriteBytes(stream, begin, size);
}

bool ReadByteBlockField(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"ReadByteBlockField">();
  StackLocal<vdk::be_u16> count_word;
  if (!ReadWhole(stream, count_word.address(), 2, 1)) return false;
  const uint32_t count = *count_word;
  // Checked before the buffer is touched, so a short payload leaves the old contents in place.
  if (!foundation::MessageStreamRequireBytes(stream, count)) return false;
  auto& fields = At<strings::GrowableBuffer>(buffer);
  // Emptied at the headroom, as a fresh storage block is.
  const uint32_t storage = fields.storage;
  if (storage != 0) {
    // The smaller of the two keeps the start inside the block: headroom 16 in an 8-byte block
    // gives 8, the block's end.
    const uint32_t room = std::min<uint32_t>(fields.headroom, fields.storage_end - storage);
    fields.data_start = storage + room;
    fields.data_end = storage + room;
  }
  if (count == 0) return true;
  const uint32_t position = foundation::MessageStreamGetPosition(stream);
  // The bytes are copied straight out of the stream's buffer, which does not move the stream's
  // position; the seek below does that.
  const uint32_t source =
      foundation::PooledBufferData(foundation::MessageStreamGetBuffer(stream)) + position;
  strings::GrowableBufferAppend(buffer, source, count);
  // Done whether or not the append succeeded, so the next field is read from its proper place.
  foundation::MessageStreamSeek(stream, position + count);
  // The append's outcome is judged by size, which works because the buffer was emptied above;
  // without that, old bytes would be counted too.
  return strings::GrowableBufferSize(buffer) == count;
}

bool AppendBufferBytes(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"AppendBufferBytes">();
  const uint32_t size = foundation::PooledBufferSize(buffer);
  const uint32_t target = foundation::MessageStreamGetBuffer(stream);
  if (size == 0 || target == 0) return false;
  return shared_objects::PooledBufferWrite(target, foundation::PooledBufferData(buffer), size,
                                           shared_objects::kPooledBufferAppend) != 0;
}

void ReadRemainingBytes(uint32_t stream, uint32_t buffer) {
  vdk::guest::Enter<"ReadRemainingBytes">();
  // `buffer` must not be the stream's own buffer, since this would discard the message before its
  // tail is copied.
  foundation::PooledBufferClear(buffer);
  serialisation::StreamReadRemaining(stream, buffer);
}

// --- Flag sets ------------------------------------------------------------------------------

bool WriteFlags8Field(uint32_t stream, uint32_t set) {
  vdk::guest::Enter<"WriteFlags8Field">();
  return WriteFlags(stream, set, 1);
}

bool WriteFlags16Field(uint32_t stream, uint32_t set) {
  vdk::guest::Enter<"WriteFlags16Field">();
  return WriteFlags(stream, set, 2);
}

bool WriteFlags32Field(uint32_t stream, uint32_t set) {
  vdk::guest::Enter<"WriteFlags32Field">();
  return WriteFlags(stream, set, 4);
}

// The width is not on the wire: a set written as 8 flags must be read as 8, or the following
// field's bytes are taken in as flags.
bool ReadFlags8Field(uint32_t stream, uint32_t set) {
  vdk::guest::Enter<"ReadFlags8Field">();
  return ReadFlags(stream, set, 1);
}

bool ReadFlags16Field(uint32_t stream, uint32_t set) {
  vdk::guest::Enter<"ReadFlags16Field">();
  return ReadFlags(stream, set, 2);
}

bool ReadFlags32Field(uint32_t stream, uint32_t set) {
  vdk::guest::Enter<"ReadFlags32Field">();
  return ReadFlags(stream, set, 4);
}

// --- Position and text forms ----------------------------------------------------------------

uint32_t GetStreamPosition(uint32_t stream) {
  vdk::guest::Enter<"GetStreamPosition">();
  return foundation::MessageStreamGetPosition(stream);
}

bool SetStreamPosition(uint32_t stream, uint32_t position) {
  vdk::guest::Enter<"SetStreamPosition">();
  return foundation::MessageStreamSeek(stream, position);
}

bool FormatBufferText(uint32_t buffer, uint32_t string) {
  vdk::guest::Enter<"FormatBufferText">();
  // The one slot matches the single %u of kBufferTextFormat; a change to the format's arguments
  // must be made here too.
  auto args = vdk::guest::VarArgs::FromSlots({foundation::PooledBufferSize(buffer)});
  strings::StringFormat(string, kBufferText.Address(), args);
  return true;
}

}  // namespace tavo::online::protocol_types
