// The typed element operations of the message stream and the bit stream.
#include "online/call_handlers/utilities/typed_stream_elements.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/serialisation/streams/bit_stream.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"

namespace tavo::online::call_handlers {

namespace se = serialisation;
using vdk::guest::At;

// Gives each element type its own entry point over the general stream calls, which take an element
// size in bytes and a count. The array forms pass the caller's count and the single forms pass 1.
// Sources, destinations and values are guest addresses, not the data itself. Some single forms
// return the stream, so that calls can be chained.
void StreamWriteUInt8s(uint32_t stream, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"StreamWriteUInt8s">();
  se::StreamWrite(stream, source, 1, count);
}

void StreamWriteUInt32s(uint32_t stream, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"StreamWriteUInt32s">();
  se::StreamWrite(stream, source, 4, count);
}

// `destination` must have room for `count` elements of 4 bytes: a count of 3 needs 12 bytes.
void StreamReadUInt32s(uint32_t stream, uint32_t destination, uint32_t count) {
  vdk::guest::Enter<"StreamReadUInt32s">();
  se::StreamRead(stream, destination, 4, count);
}

void StreamWriteUInt64s(uint32_t stream, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"StreamWriteUInt64s">();
  se::StreamWrite(stream, source, 8, count);
}

// Here the room needed is 8 bytes per element.
void StreamReadUInt64s(uint32_t stream, uint32_t destination, uint32_t count) {
  vdk::guest::Enter<"StreamReadUInt64s">();
  se::StreamRead(stream, destination, 8, count);
}

// Does the same write as PutUInt8, but hands the stream back.
uint32_t StreamWriteUInt8(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"StreamWriteUInt8">();
  se::StreamWrite(stream, source, 1, 1);
  return stream;
}

uint32_t StreamReadUInt32(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"StreamReadUInt32">();
  se::StreamRead(stream, destination, 4, 1);
  return stream;
}

void PutUInt8(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"PutUInt8">();
  se::StreamWrite(stream, source, 1, 1);
}

void GetUInt8(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"GetUInt8">();
  se::StreamRead(stream, destination, 1, 1);
}

void PutUInt32(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"PutUInt32">();
  se::StreamWrite(stream, source, 4, 1);
}

void GetUInt32(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"GetUInt32">();
  se::StreamRead(stream, destination, 4, 1);
}

void PutUInt64(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"PutUInt64">();
  se::StreamWrite(stream, source, 8, 1);
}

void GetUInt64(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"GetUInt64">();
  se::StreamRead(stream, destination, 8, 1);
}

// Booleans go through their own stream call instead of a plain write of size 1, so they must be
// read back with GetBool.
void PutBool(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"PutBool">();
  se::StreamWriteBoolByte(stream, source);
}

void GetBool(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"GetBool">();
  se::StreamReadBoolByte(stream, destination);
}

// `value` is the address of the 64-bit element despite its name. The stream is given the address
// of a stack copy, not the caller's.
uint32_t StreamWriteInt64Value(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"StreamWriteInt64Value">();
  vdk::guest::StackLocal<vdk::be_u64> copy;
  *copy = uint64_t{At<vdk::be_u64>(value)};
  se::StreamWrite(stream, copy.address(), 8, 1);
  return stream;
}

// Reads into a stack copy and stores it at `value` only on success, so a failed read leaves the
// caller's element as it was.
void StreamReadInt64Value(uint32_t stream, uint32_t value) {
  vdk::guest::Enter<"StreamReadInt64Value">();
  vdk::guest::StackLocal<vdk::be_u64> copy;
  *copy = uint64_t{At<vdk::be_u64>(value)};
  // A short read leaves the element it ran out in undefined: only a whole one is kept.
  if (se::StreamRead(stream, copy.address(), 8, 1)) At<vdk::be_u64>(value) = uint64_t{*copy};
}

void BitStreamReadByteArray(uint32_t stream, uint32_t destination, uint32_t count) {
  // The call below counts bits, not bytes. 0x1FFFFFFF bytes are 0xFFFFFFF8 bits and still fit;
  // 0x20000000 times 8 would wrap to 0 and turn a huge request into an empty one.
  vdk::guest::Enter<"BitStreamReadByteArray">();
  // A count whose bits pass 32 bits asks more than any stream holds: refused as a short read.
  se::BitStreamReadBits(stream, destination, count <= 0x1FFFFFFFu ? count * 8 : 0xFFFFFFFFu);
}

// Unlike the byte array read above, this call takes the element size in bytes and the element
// count.
void BitStreamWriteUInt32s(uint32_t stream, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"BitStreamWriteUInt32s">();
  se::BitStreamWrite(stream, source, 4, count);
}

void BitStreamReadUInt32s(uint32_t stream, uint32_t destination, uint32_t count) {
  vdk::guest::Enter<"BitStreamReadUInt32s">();
  se::BitStreamRead(stream, destination, 4, count);
}

uint32_t BitStreamWriteUInt32(uint32_t stream, uint32_t source) {
  vdk::guest::Enter<"BitStreamWriteUInt32">();
  se::BitStreamWrite(stream, source, 4, 1);
  return stream;
}

uint32_t BitStreamReadUInt32(uint32_t stream, uint32_t destination) {
  vdk::guest::Enter<"BitStreamReadUInt32">();
  se::BitStreamRead(stream, destination, 4, 1);
  return stream;
}

// Writes the buffer whose address is stored in the holder's second word.
void BitStreamWriteHeldBlock(uint32_t stream, uint32_t holder) {
  vdk::guest::Enter<"BitStreamWriteHeldBlock">();
  // The check covers 8 bytes because the word read lies at +4 and ends at +8. If it fails, the
  // holder is not read and buffer 0 is passed on.
  const uint32_t buffer =
      vdk::guest::HoldsBytes(holder, 8) ? static_cast<uint32_t>(At<vdk::be_u32>(holder + 4)) : 0;
  se::BitStreamWriteBuffer(stream, buffer);
}

}  // namespace tavo::online::call_handlers
