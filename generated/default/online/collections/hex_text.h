// Hexadecimal text of the framework's byte containers, and the append to a growable buffer from a
// position held by reference. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// result (a constructed FrameworkString) = the lower-case hexadecimal text of the byte array's
// bytes (first to last; a reversed range holds none), two digits per byte, high nibble first;
// its old block is freed once the bytes are read (they may lie inside it). Returns result.
uint32_t ByteArrayToHex(uint32_t array, uint32_t result);
// result (unconstructed) = the text of the pooled buffer's bytes in the framework's per-byte form
// (two upper-case digits, foundation::FormatBytes). The size is cut to the buffer's capacity.
// Returns result.
uint32_t PooledBufferToHex(uint32_t result, uint32_t buffer);
// Where a trace of an array's bytes would be written: writes nothing.
void ByteArrayTrace(uint32_t array);

// strings::GrowableBufferAppend(buffer, *position, count). The append of a range given by two
// positions held by reference is the growable buffer's own (strings::GrowableBufferAppendRange).
void GrowableBufferAppendAt(uint32_t buffer, uint32_t position, uint32_t count);

}  // namespace tavo::online::collections
