// The framework string's concatenations, its empty block of a given size, the case-insensitive
// search and the conversions between 8-bit, UTF-8 and 16-bit text (FrameworkString,
// FrameworkWideString and the UTF-8 conversion buffer of strings_text_records.h and
// foundation/text/text_records.h).
//
// Results are written into storage the caller gives; every result has a block of its own
// (category 9), also when it is a copy of one side. A block the allocator refuses, or a size that
// does not fit in 32 bits with its count word, leaves a null string (a null buffer), never a write
// through address 0. Copies are bounded by the block they write. Addresses are guest addresses; a
// `string` is the address of a FrameworkString word, a `text` the address of NUL-terminated bytes.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// Frees the string's block (if any), then gives it a block of `size` bytes (terminator included,
// the size in the count word) holding the empty text. A size of 0, or one too large for a block,
// leaves the string null.
void StringReserve(uint32_t string, uint32_t size);

// result = a followed by b, in a block of length_a + length_b + 1 bytes. Each text is copied up to
// its terminator and at most its given length, so a wrong length never writes past the block.
// Returns result.
uint32_t StringConcatParts(uint32_t result, uint32_t a, uint32_t length_a, uint32_t b,
                           uint32_t length_b);
// result = a followed by b; a null or empty side gives a copy of the other (null when both are
// null or empty and the copied side is null). Returns result.
uint32_t StringConcat(uint32_t result, uint32_t a, uint32_t b);      // string, string
uint32_t StringConcatCStr(uint32_t result, uint32_t a, uint32_t b);  // string, C text
uint32_t CStrConcatString(uint32_t result, uint32_t a, uint32_t b);  // C text, string

// The offset of the first occurrence of `needle` (a C text) in the string's text when the ASCII
// letters a..z and A..Z match each other; -1 when there is none or either text is null or empty.
int32_t StringFindNoCase(uint32_t string, uint32_t needle);

// Rebuilds the string from the 16-bit text (StringFromWideChars), then frees its old block (if
// any; a text inside it is read first); a null text leaves the string null. Returns the string.
uint32_t StringAssignWide(uint32_t string, uint32_t wide_text);

// The 16-bit form of the UTF-8 text in a new block of count + 1 units (count = the units the
// text-encoding code page measures, terminator included), written to the FrameworkWideString at
// `wide_string`. It is null when the text is null, when it is not well-formed UTF-8 of one to three
// bytes per character (a bad lead or continuation byte, an overlong form, an encoded surrogate, a
// four-byte sequence, a sequence cut short), or when the framework's decoder and the code page's
// measure disagree.
void WideStringFromUtf8(uint32_t text, uint32_t wide_string);

// Replaces the UTF-8 conversion buffer's contents with the UTF-8 form of the 8-bit (Latin-1) text:
// capacity = 2 x length + 1 (kept as the buffer's size, not the converted length), a block of that
// many bytes, the converted text; with `terminate_last` the block's last byte is also set to 0. The
// old block is freed after the conversion (a text inside it is read first). A null text is taken
// as the empty text; a block that cannot be had leaves the buffer empty (data 0, size 0).
void Utf8BufferAssignLatin1(uint32_t buffer, uint32_t text, uint8_t terminate_last);

}  // namespace tavo::online::collections
