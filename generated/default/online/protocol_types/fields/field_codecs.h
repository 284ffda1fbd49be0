// The record base's field codecs for numbers, result codes, byte blocks, a message's raw tail and
// flag sets: what every framework record writes to and reads from a message stream
// (serialisation/streams/message_stream.h), field after field with no tags. Every value goes through
// StreamWrite / StreamRead with its element size, so it is little-endian on the wire.
//
// A message may end early: a reader that finds fewer bytes than its field needs sets the stream's
// sticky error flag, reads nothing and leaves its destination as it was, so a record reader goes
// on field after field and tests the flag once at the end (later fields find no bytes either).
// Counts read from a message are checked against the bytes left before anything is reserved.
// Addresses are guest addresses; `stream` is a MessageStreamRecord.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

// The most bytes a 16-bit counted field carries.
inline constexpr uint32_t kLargestCountedField = 0xFFFF;
// The code ReadResultCode stores when the message ends before the code: the default failure.
inline constexpr uint32_t kMissingResultCode = 0x80010001;

// --- Numbers --------------------------------------------------------------------------------

// `count` 64-bit values. The writer answers StreamWrite's result; the reader true when all of
// them were there (else nothing is stored).
bool WriteU64Array(uint32_t stream, uint32_t values, uint32_t count);
bool ReadU64Array(uint32_t stream, uint32_t values, uint32_t count);
// `count` 32-bit values, true when all of them were there (else nothing is stored). Also
// StreamReadWords.
bool ReadU32Array(uint32_t stream, uint32_t values, uint32_t count);
// One 64-bit value; both answer the stream.
uint32_t WriteU64Field(uint32_t stream, uint32_t value);
uint32_t ReadU64Field(uint32_t stream, uint32_t value);
// One 64-bit value: true when all eight bytes were there. Also StreamReadQword.
bool ReadU64(uint32_t stream, uint32_t value);
// A container's u32 element count, taken only when the message still holds `count` elements of
// at least `element_size` bytes each (worked in 64 bits); otherwise (or when the count itself is
// not there) the stream's error flag is set, `count` is 0 and the answer false, so a reader loops
// no further than the message can supply.
bool ReadElementCount(uint32_t stream, uint32_t element_size, uint32_t& count);

// --- Result codes ---------------------------------------------------------------------------

// The FrameworkResult's code only (location and line are not sent). True when written.
bool WriteResultCode(uint32_t stream, uint32_t result);
// The result becomes {the code read, the framework's location, line 27}; {kMissingResultCode,
// location, 27} when the code is not there. Returns the result.
uint32_t ReadResultCode(uint32_t stream, uint32_t result);

// --- Byte blocks and the raw tail -----------------------------------------------------------

// The GrowableBuffer's data as a 16-bit count and the bytes. Data above 65,535 bytes is cut to
// its first 65,535 (logged), so count and bytes always agree. True when written.
bool WriteByteBlockField(uint32_t stream, uint32_t buffer);
// A 16-bit count, then that many bytes into the GrowableBuffer (emptied first). False, the
// buffer untouched, when the count or its bytes are not there; false also when the buffer could
// not take the bytes (they are skipped all the same).
bool ReadByteBlockField(uint32_t stream, uint32_t buffer);
// The PooledBuffer's bytes appended at the end of the stream's buffer, with no count and the
// position unmoved (the last field of its message). True when bytes were appended; false for an
// empty buffer or one the stream could not take.
bool AppendBufferBytes(uint32_t stream, uint32_t buffer);
// The PooledBuffer emptied, then every byte from the position to the end of the message copied
// into it; the position moves to the end.
void ReadRemainingBytes(uint32_t stream, uint32_t buffer);

// --- Flag sets (FlagSetRecord) --------------------------------------------------------------

// The low 8 bits as one byte, the low 16 as a u16, the word as a u32. True when written. Also
// WriteFlagSet8, WriteFlagSet16, WriteFlagSet32.
bool WriteFlags8Field(uint32_t stream, uint32_t set);
bool WriteFlags16Field(uint32_t stream, uint32_t set);
bool WriteFlags32Field(uint32_t stream, uint32_t set);
// The same widths read back; the set rebuilt from the number (nothing changes when the number is
// not there). True when read. Also ReadFlagSet8, ReadFlagSet16, ReadFlagSet32.
bool ReadFlags8Field(uint32_t stream, uint32_t set);
bool ReadFlags16Field(uint32_t stream, uint32_t set);
bool ReadFlags32Field(uint32_t stream, uint32_t set);

// --- Position and text forms ----------------------------------------------------------------

uint32_t GetStreamPosition(uint32_t stream);
// MessageStreamSeek: false, nothing changed, past the message's size. Also StreamSeek.
bool SetStreamPosition(uint32_t stream, uint32_t position);
// The FrameworkString at `string` replaced by "buffer of <size> bytes" (the PooledBuffer's size).
// True. Also BufferSizeText. (FormatResultText of a record is shared_objects::ResultToText.)
inline constexpr const char* kBufferTextFormat = "buffer of %u bytes";
bool FormatBufferText(uint32_t buffer, uint32_t string);

}  // namespace tavo::online::protocol_types
