// Reading a script file through its stream: characters for the text form (from the read buffer or
// the loaded text), bytes, big-endian values, strings, packed strings and block prefixes for the
// binary form, and moving the stream to a byte position.
//
// Lengths, counts and dictionary indices read from a binary file are checked before they are
// used: a negative length or count, a string that does not fit its destination, a dictionary
// reference beyond the dictionary (or to a missing string) and a packed string longer than its
// destination raise a parse error instead of reading or writing outside a buffer.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/pointer.h>

#include "script/parser/stream/stream_records.h"

namespace tavo::script::parser {

// The next character: 0 to 255, or -1 at the end of the input. From the loaded text a 0 (its
// terminator) is the end; every other byte, 0xFF included, is a character.
int32_t ReadScriptChar(vdk::GuestPtr<ScriptStream> stream);

// Copies count bytes of the stream to destination, refilling the buffer as needed; at the end of
// the file one end mark (0xFF) is stored where the bytes stop. consumed grows by count. A
// negative count raises an error.
void ReadStreamBytes(vdk::GuestPtr<ScriptStream> stream, int32_t count, uint32_t destination);
// The same without copying (no end mark).
void SkipStreamBytes(vdk::GuestPtr<ScriptStream> stream, int32_t count);

// Big-endian values of 1, 2, 4 and 8 bytes.
int8_t ReadStreamInt8(vdk::GuestPtr<ScriptStream> stream);
uint8_t ReadStreamUInt8(vdk::GuestPtr<ScriptStream> stream);
int16_t ReadStreamInt16(vdk::GuestPtr<ScriptStream> stream);
uint16_t ReadStreamUInt16(vdk::GuestPtr<ScriptStream> stream);
int32_t ReadStreamInt32(vdk::GuestPtr<ScriptStream> stream);
uint32_t ReadStreamUInt32(vdk::GuestPtr<ScriptStream> stream);
float ReadStreamFloat(vdk::GuestPtr<ScriptStream> stream);
double ReadStreamDouble(vdk::GuestPtr<ScriptStream> stream);

// A signed 16-bit length n and n bytes into destination (capacity bytes, the terminator
// included), then a terminator; returns n.
int16_t ReadStreamStringInto(vdk::GuestPtr<ScriptStream> stream, uint32_t destination,
                             uint32_t capacity);
// A new text (ParserAlloc in the current block) from a 16-bit length and its bytes; 0 for the
// length -1.
uint32_t ReadNewStreamString(vdk::GuestPtr<ScriptStream> stream);
// A string split at its first colon into name and qualifier (each capacity bytes); returns the
// bytes consumed (length + 2).
uint32_t ReadQualifiedName(vdk::GuestPtr<ScriptStream> stream, uint32_t name, uint32_t qualifier,
                           uint32_t capacity);
// A 16-bit element count and count * element_size bytes in a new block; 0 when that is 0.
uint32_t ReadNewStreamArray(vdk::GuestPtr<ScriptStream> stream, int32_t element_size);
// A packed string into destination (capacity bytes, the terminator included).
void ReadPackedStringInto(vdk::GuestPtr<ScriptStream> stream, uint32_t destination,
                          uint32_t capacity);
// A packed string in a new text; 0 for an empty one.
uint32_t ReadNewPackedString(vdk::GuestPtr<ScriptStream> stream);

// Reads a block's length prefix: consumed becomes the prefix size, block_size the length plus it.
void BeginStreamBlock(vdk::GuestPtr<ScriptStream> stream);

// True when no byte is left to read from the file (the buffer is refilled when empty; consumed
// does not change). The binary line reader stops there.
bool StreamAtEnd(vdk::GuestPtr<ScriptStream> stream);

// The text naming the stream's file in error locations and contexts (ScriptFileNameText of its
// name).
std::string FileNameText(vdk::GuestPtr<ScriptStream> stream);

// Moves the stream to byte position of its file: the text cursor when the text is loaded,
// otherwise a seek from the start that empties the buffer. False when the seek fails (the caller
// raises error 12 with its own source line).
bool MoveStreamTo(vdk::GuestPtr<ScriptStream> stream, uint32_t position);

// Seeks the stream's handle to position from the start and empties the buffer on success; false
// when the seek fails. Used where the handle is moved even with the text loaded.
bool SeekStreamFile(vdk::GuestPtr<ScriptStream> stream, uint32_t position);

}  // namespace tavo::script::parser
