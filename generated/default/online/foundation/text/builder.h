// TextBuilder: the framework's growable text (text_records.h). It starts in its
// 256-byte inline buffer and moves to counted blocks of the framework allocator (category 9, the
// size word in front of the text) when an append outgrows it, in steps of 1.5 x the capacity.
// Integers are appended in decimal, or in the alternate form (upper-case hexadecimal, after the
// two-character prefix "0x" while the prefix is on). Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// begin = cursor = the inline buffer, capacity 256, an empty text, alternate format off, prefix
// on, third option on. Returns the builder.
uint32_t TextBuilderInit(uint32_t builder);
// Frees the text's block unless the text is in the inline buffer.
void TextBuilderDestroy(uint32_t builder);
// The text's length in bytes (cursor - begin).
uint32_t TextBuilderLength(uint32_t builder);
// The text's guest address.
uint32_t TextBuilderText(uint32_t builder);

// Moves the text into a new block of `capacity` bytes (the text and its NUL must fit: a smaller
// capacity, or one too large for a block, changes nothing and returns false).
bool TextBuilderGrow(uint32_t builder, uint32_t capacity);
// Appends the C string (0 appends nothing), growing first. False, with the text unchanged, when
// the builder cannot grow enough.
bool TextBuilderAppendString(uint32_t builder, uint32_t text);
// Appends the number in decimal, or in the alternate form while it is on (the prefix first while
// the prefix is on). False, with the text unchanged, when the builder cannot grow enough.
bool TextBuilderAppendUnsigned(uint32_t builder, uint32_t value);
bool TextBuilderAppendSigned(uint32_t builder, int32_t value);
// With the prefix on: the two prefix characters and a NUL at the end of the text, cursor + 2.
// Nothing when the prefix is off or the three bytes would not fit in the capacity (callers grow
// first).
void TextBuilderAppendPrefix(uint32_t builder);

void TextBuilderSetAlternateFormat(uint32_t builder);
void TextBuilderClearAlternateFormat(uint32_t builder);
void TextBuilderSetPrefix(uint32_t builder);
void TextBuilderClearPrefix(uint32_t builder);
void TextBuilderSetThirdOption(uint32_t builder);
void TextBuilderClearThirdOption(uint32_t builder);

}  // namespace tavo::online::foundation
