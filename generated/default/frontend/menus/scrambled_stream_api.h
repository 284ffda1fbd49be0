// The scrambled record stream: a growing buffer written to an open C-runtime file as a
// run-length-compressed, byte-scrambled stream, and such a file read back into a buffer for
// sequential reads. Files are guest FILE pointers (vdkruntime/files/stdio.h); data and
// destinations guest addresses. Every routine returns 0 or 1 unless said.
#pragma once

#include <cstdint>

#include "frontend/menus/scrambled_stream_records.h"

namespace tavo::frontend::menus {

// A new key from the C runtime's generator, the key header not yet written, and a new 1,024-byte
// buffer (a buffer left from before is freed). 0 when no buffer could be had.
uint32_t BeginScrambledWrite();
// Appends size x count bytes, growing the buffer in steps of 1,024 bytes. Refused, changing
// nothing, when there is no buffer, the data is not in guest memory, the length passes 32 bits or
// the buffer cannot grow (the buffer is kept).
uint32_t AppendScrambled(uint32_t data, uint32_t size, uint32_t count);
// Encodes the buffer to the file, then frees it and clears the buffer, capacity and position.
// 0 when a write failed.
uint32_t FlushScrambled(uint32_t file);
// Reads the file to its end and decodes it into a new buffer, for ReadScrambled from its start.
// 0 when the file ended inside a run or the buffer could not grow: what was decoded before stays.
uint32_t LoadScrambled(uint32_t file);
// Copies the whole elements of size bytes (at most count) that the decoded data still holds from
// the read position, and advances it; returns how many (fread's count).
uint32_t ReadScrambled(uint32_t destination, uint32_t size, uint32_t count);
// Frees the buffer and clears the buffer, capacity, position and length.
void EndScrambled();
// The scrambler: the first call writes (or reads) the key header; then the size x count bytes go
// from the last to the first, each XORed with the low byte of the key rotated before it. Both
// return count when every byte went through, else 0.
uint32_t ScrambledWrite(uint32_t data, uint32_t size, uint32_t count, uint32_t file);
uint32_t ScrambledRead(uint32_t destination, uint32_t size, uint32_t count, uint32_t file);

}  // namespace tavo::frontend::menus
