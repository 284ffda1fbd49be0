// TextBuilder: the framework's growable text (text_records.h). It starts in its
// 256-byte inline buffer and moves to counted blocks of the framework allocator (category 9, the
// capacity word in front of the text) when an append outgrows it: the capacity grows by half of
// itself (c + c / 2) until the need fits, in one move per append.
//
// Appends write at the cursor and leave it on the new terminator; each returns the builder, so
// appends chain. Numbers are formatted straight into the text with room for 32 bytes made first
// (so a number grows the builder once the text holds more than 224 characters), each number at
// most 31 characters:
//   32-bit plain form A  signed decimal ("%d")      TextBuilderAppendInteger
//   32-bit plain form B  unsigned decimal ("%u")    TextBuilderAppendIntegerAlt
//   64-bit plain form A  signed decimal ("%lld")    TextBuilderAppendInteger64
//   64-bit plain form B  unsigned decimal ("%llu")  TextBuilderAppendInteger64Alt
//   alternate forms      upper-case hexadecimal of the value's bits ("%X", "%llX"), one per width,
//                        after the prefix "0x" while the prefix switch is on
//   real form            "%f" of the C runtime, cut to 31 characters
// Booleans are "true" and "false" while the booleans-as-words switch is on; a null C text appends
// "(null)".
//
// Growth that cannot be had (the allocator refuses, or the capacity would not fit in 32 bits with
// its word) leaves the text as it was: the append is dropped, never written past the storage.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::foundation {

// The three appenders of a formatting callback's shape, at addresses of our own so that they can
// be stored as callbacks: (builder, string reference), (builder, 64-bit integer reference),
// (builder).
inline constexpr vdk::own::Block kTextBuilderCallbacks = MethodRun(45, MethodGroup::kText);
inline constexpr vdk::guest::Entry<kTextBuilderCallbacks.Address(0),
                                   uint32_t(uint32_t builder, uint32_t string)>
    kTextBuilderAppendStringRefEntry;
inline constexpr vdk::guest::Entry<kTextBuilderCallbacks.Address(1),
                                   uint32_t(uint32_t builder, uint32_t value)>
    kTextBuilderAppendInteger64RefEntry;
inline constexpr vdk::guest::Entry<kTextBuilderCallbacks.Address(2), uint32_t(uint32_t builder)>
    kTextBuilderAppendFixedTextEntry;

// begin = cursor = the inline buffer, capacity 256, an empty text, alternate format off, prefix
// on, booleans as words on. Returns the builder.
uint32_t TextBuilderInit(uint32_t builder);
// Frees the text's block unless the text is in the inline buffer; nothing else is cleared.
void TextBuilderDestroy(uint32_t builder);
// The text's length in bytes (cursor - begin).
uint32_t TextBuilderLength(uint32_t builder);
// The text's guest address.
uint32_t TextBuilderText(uint32_t builder);

// --- Room and storage ---------------------------------------------------------------------------

// Moves the text into a new block of `capacity` bytes (the text and its NUL must fit: a smaller
// capacity, or one too large for a block, changes nothing and returns false) and frees the old
// block unless it was the inline buffer.
bool TextBuilderGrow(uint32_t builder, uint32_t capacity);
// Makes the capacity at least length + extra (no room for a terminator is added) by the growth
// rule.
void TextBuilderReserve(uint32_t builder, uint32_t extra);
// Frees the text block whose characters start at `block` (block - 4, category 9) unless it is the
// builder's inline buffer; the builder's fields are not changed.
void TextBuilderReleaseBlock(uint32_t builder, uint32_t block);
// Frees the text block (if any) and returns to an empty text in the inline buffer with capacity
// 256; the three switches keep their values.
void TextBuilderReset(uint32_t builder);

// --- Texts ---------------------------------------------------------------------------------------

// Appends the C string; a null text appends the default text "(null)". A text inside the
// builder's own storage is safe.
uint32_t TextBuilderAppendString(uint32_t builder, uint32_t text);
// TextBuilderAppendString of the characters of the FrameworkString at `string` (a formatting
// callback's shape). Alias: TextBuilderAppendStringObject.
uint32_t TextBuilderAppendStringRef(uint32_t builder, uint32_t string);
inline uint32_t TextBuilderAppendStringObject(uint32_t builder, uint32_t string) {
  return TextBuilderAppendStringRef(builder, string);
}
// Appends the framework's fixed short text ", " (a formatting callback's shape).
uint32_t TextBuilderAppendFixedText(uint32_t builder);
// With the prefix switch on: the two prefix characters and a NUL at the end of the text,
// cursor + 2. It makes no room itself: nothing when the prefix is off or the three bytes would
// not fit in the capacity.
void TextBuilderAppendPrefix(uint32_t builder);

// --- Numbers and booleans ----------------------------------------------------------------------

// The 32-bit appenders: plain form A / B, or the 32-bit alternate form while it is on (the prefix
// first while the prefix is on).
uint32_t TextBuilderAppendInteger(uint32_t builder, int32_t value);
uint32_t TextBuilderAppendIntegerAlt(uint32_t builder, uint32_t value);
// Always the 32-bit alternate form, after the prefix while the prefix is on; the alternate-form
// switch is not consulted.
uint32_t TextBuilderAppendPrefixed(uint32_t builder, uint32_t value);
// The 64-bit appenders, as the 32-bit ones with the 64-bit forms.
uint32_t TextBuilderAppendInteger64(uint32_t builder, int64_t value);
uint32_t TextBuilderAppendInteger64Alt(uint32_t builder, uint64_t value);
// TextBuilderAppendInteger64 of the 64-bit integer at `value` (a formatting callback's shape).
uint32_t TextBuilderAppendInteger64Ref(uint32_t builder, uint32_t value);
// The real form; no switch is consulted.
uint32_t TextBuilderAppendReal(uint32_t builder, double value);
// Only the low byte of `value` counts: a word while booleans are words, else the byte through
// TextBuilderAppendIntegerAlt.
uint32_t TextBuilderAppendBool(uint32_t builder, uint32_t value);
// The low 8 bits of `value` (0 to 255) through TextBuilderAppendIntegerAlt.
uint32_t TextBuilderAppendByte(uint32_t builder, uint32_t value);

// The names the foundation's callers know these appenders by: signed decimal is plain form A,
// unsigned decimal plain form B.
inline uint32_t TextBuilderAppendSigned(uint32_t builder, int32_t value) {
  return TextBuilderAppendInteger(builder, value);
}
inline uint32_t TextBuilderAppendUnsigned(uint32_t builder, uint32_t value) {
  return TextBuilderAppendIntegerAlt(builder, value);
}

// --- Switches -----------------------------------------------------------------------------------

void TextBuilderSetAlternateFormat(uint32_t builder);
void TextBuilderClearAlternateFormat(uint32_t builder);
void TextBuilderSetPrefix(uint32_t builder);
void TextBuilderClearPrefix(uint32_t builder);
// The third switch: booleans as words.
void TextBuilderSetThirdOption(uint32_t builder);
void TextBuilderClearThirdOption(uint32_t builder);

// The fixed texts, for callers that compare against them.
inline constexpr char kTextBuilderNullText[] = "(null)";
inline constexpr char kTextBuilderTrueText[] = "true";
inline constexpr char kTextBuilderFalseText[] = "false";
inline constexpr char kTextBuilderFixedText[] = ", ";

}  // namespace tavo::online::foundation
