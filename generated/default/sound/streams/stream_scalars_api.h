// The stream scalar routines: words, ids, floats and vectors, byte order per the serial
// configuration.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::sound::streams {

// Every reader here reads through StreamReadExact: a short read marks the stream failed and
// leaves the value 0. Readers reverse each 32-bit word when the swap flag is set; writers reverse
// it first when the mode word is exactly 1 (serial_config_api.h).

// (stream, destination word). also: StreamReadU32Alt's body (0x8215B2C0 shares it).
inline constexpr vdk::guest::Entry<0x8214B0D0, void(uint32_t stream, uint32_t destination)>
    kStreamReadU32;
// A second entry of the same reader, used for floats and signed words.
inline constexpr vdk::guest::Entry<0x8215B2C0, void(uint32_t stream, uint32_t destination)>
    kStreamReadU32Alt;
inline constexpr vdk::guest::Entry<0x82151928, void(uint32_t stream, uint32_t value)>
    kStreamWriteU32;
// The 64-bit routines take the id first and the stream second. The reader never reverses.
inline constexpr vdk::guest::Entry<0x82151AD8, void(uint32_t destination, uint32_t stream)>
    kStreamReadU64;
inline constexpr vdk::guest::Entry<0x82151B50, void(uint32_t source, uint32_t stream)>
    kStreamWriteU64;
// The value arrives as a double and is rounded to single precision before it is written.
inline constexpr vdk::guest::Entry<0x8215B340, void(uint32_t stream, double value)>
    kStreamWriteFloat;
// Vectors of three floats go to the stream as the components at +4, +0, +8.
inline constexpr vdk::guest::Entry<0x8215B3D0, void(uint32_t vector, uint32_t stream)>
    kStreamWriteVector3;
inline constexpr vdk::guest::Entry<0x8215B428, void(uint32_t destination, uint32_t stream)>
    kStreamReadVector3;
// A 32-bit word on the stream; the destination byte becomes 1 when it is non-zero.
inline constexpr vdk::guest::Entry<0x82165F38, void(uint32_t stream, uint32_t destination)>
    kStreamReadBool;
inline constexpr vdk::guest::Entry<0x82165830, void(uint32_t stream, uint8_t value)>
    kStreamWriteBool;
// One byte, never reversed; returns what the read slot returns.
inline constexpr vdk::guest::Entry<0x8215F080, uint32_t(uint32_t stream, uint32_t destination)>
    kStreamReadU8;
inline constexpr vdk::guest::Entry<0x82162A80, void(uint32_t stream, uint8_t value)>
    kStreamWriteByte;
// The low 16 bits of the value, its two bytes swapped when the mode word is 1.
inline constexpr vdk::guest::Entry<0x82167FA0, void(uint32_t stream, uint32_t value)>
    kStreamWriteU16;
// One element of the given size through the read slot; returns the slot's result.
inline constexpr vdk::guest::Entry<0x82168010, uint32_t(uint32_t stream, uint32_t destination,
                                                        uint32_t element_size)>
    kSoundStreamReadElement;

// ---- Host forms for the loaders: the value read (0 after a short read, the stream then marked
// failed) instead of a destination cell.
uint32_t ReadStreamU32(uint32_t stream);
uint64_t ReadStreamU64(uint32_t stream);  // high word first, never reversed
float ReadStreamFloat(uint32_t stream);   // the word's bits, reversed as a 32-bit word
bool ReadStreamBool(uint32_t stream);
uint8_t ReadStreamU8(uint32_t stream);
void WriteStreamU32(uint32_t stream, uint32_t value);
void WriteStreamU64(uint32_t stream, uint64_t value);

// The four bytes of a word end for end.
constexpr uint32_t ReverseWord(uint32_t word) {
  return (word >> 24) | ((word >> 8) & 0x0000FF00u) | ((word << 8) & 0x00FF0000u) | (word << 24);
}

}  // namespace tavo::sound::streams
