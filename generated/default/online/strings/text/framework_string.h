// The framework's strings and counted blocks (strings_text_records.h): the one routine that
// builds a string block (DuplicateString) and the constructors, copies, assignment, ordering,
// release and conversions of FrameworkString and FrameworkWideString, the UTF-8 conversion
// buffer, counted arrays and the string-holding variant.
//
// Every constructor allocates a block of its own (category 9); nothing is shared. Allocation
// results are tested: a block the allocator refuses leaves a null string (0 characters), never a
// write through a null address. Sizes that do not fit in 32 bits are refused the same way.
// Conversions between 8-bit and 16-bit text use the text-encoding switch (65001 when set, else
// the system default; foundation/text/encoding.h). Addresses are guest addresses; a `string` is
// the address of a FrameworkString word.
#pragma once

#include <cstdint>

#include <vdk/guest/varargs.h>

namespace tavo::online::strings {

// --- 8-bit strings ----------------------------------------------------------------------------

// A copy of the C string `source` in a new block (count = length + 1); a null source gives a null
// string.
void DuplicateString(uint32_t string, uint32_t source);
// The same; a null source (which callers never pass) is taken as the empty text.
void DuplicateStringUnchecked(uint32_t string, uint32_t source);
// The default constructor: a block of its own holding only the NUL (count 1). Returns `string`.
uint32_t StringInitEmpty(uint32_t string);
// DuplicateString; returns `string`.
uint32_t StringFromCString(uint32_t string, uint32_t source);
// DuplicateString of the other string's characters; returns `string`. CopyStringInto takes the
// source first (alias: StringCopyTo).
uint32_t StringCopy(uint32_t string, uint32_t other);
void CopyStringInto(uint32_t source, uint32_t string);
inline constexpr auto StringCopyTo = &CopyStringInto;
// Frees the block when the pointer is not 0; the pointer is left as it was.
void StringDestroy(uint32_t string);
// Frees the block whose payload is `chars`; 0 is ignored.
void FreeStringBuffer(uint32_t chars);
// When `source` differs from the string's own characters: the copy is made first, then the old
// block freed (so a source inside the old block is safe). A null source leaves a null string.
// Returns `string`. StringAssign assigns the other string's characters.
uint32_t StringAssignCStr(uint32_t string, uint32_t source);
uint32_t StringAssign(uint32_t string, uint32_t other);
// The text the guest formatter makes of `format` and `args`, cut to its first 4,095 characters
// (always terminated), in a new block; the old block is released in every case. A null format
// gives the empty text. StringFormatV takes a guest va_list.
void StringFormat(uint32_t string, uint32_t format, vdk::guest::VarArgs& args);
void StringFormatV(uint32_t string, uint32_t format, uint32_t va_list);
// The longest text StringFormat keeps.
inline constexpr uint32_t kStringFormatMaxLength = 4095;
// A null or empty string becomes a copy of the framework's default text (kStringDefaultText);
// any other text is left alone. Returns `string`.
uint32_t StringDefaultIfEmpty(uint32_t string);
inline constexpr const char* kStringDefaultText = "unnamed";
// A copy of the C string in a new counted block (count = length + 1): its characters, or 0 for a
// null or empty text (or when no block can be had).
uint32_t DuplicateCStringOrNull(uint32_t source);
// a before b by unsigned byte comparison, a null side as the empty text; the same characters
// give false.
bool StringLess(uint32_t a, uint32_t b);
// The UTF-8 form of the Latin-1 bytes at `source` (count = the bytes reserved). Source first.
void StringFromLatin1(uint32_t source, uint32_t string);
// The 8-bit form of the 16-bit text in the text-encoding code page (count = the bytes the
// platform measures); a null source gives a null string, a text the platform cannot convert the
// empty text. StringFromWideChars returns `string`. Aliases: StringFromWide, StringFromWideInit.
void ConvertWideToString(uint32_t string, uint32_t source);
uint32_t StringFromWideChars(uint32_t string, uint32_t source);
inline constexpr auto StringFromWide = &ConvertWideToString;
inline constexpr auto StringFromWideInit = &StringFromWideChars;
// The 8-bit form of the 16-bit text in the code page of the framework's code-page selector 1,
// with one spare byte: count = the measured bytes (terminator included) + 1. A text the platform
// cannot convert gives the empty text (count 1); a null source a null string. Source first.
void WideTextToString(uint32_t source, uint32_t string);

// --- 16-bit strings ---------------------------------------------------------------------------

// From 8-bit text in the text-encoding code page: one unit reserved per source byte and the
// terminator (count = length + 1). A null source gives a null string. Alias: WideStringFromNarrow.
void WideStringFromCString(uint32_t wide_string, uint32_t source);
inline constexpr auto WideStringFromNarrow = &WideStringFromCString;
// A copy of the 16-bit text (count = units + 1); a null source gives a null string.
void WideStringFromWideChars(uint32_t wide_string, uint32_t source);
// WideStringFromCString of the string's characters. Source first. Alias: StringCopyToWide.
void WideStringFromString(uint32_t string, uint32_t wide_string);
inline constexpr auto StringCopyToWide = &WideStringFromString;
// Frees the block when the pointer is not 0.
void WideStringDestroy(uint32_t wide_string);

// --- Other counted blocks ---------------------------------------------------------------------

// capacity = 3 x units (32-bit); a block of that many bytes only when it is positive.
void ConversionBufferInit(uint32_t buffer, int32_t units);
// Counted arrays (the framework's FrameworkNewArray of element size 1, 2 and 4; the
// length-prefixed array blocks' FrameworkNewArray is NewCountedArray8): `count`
// elements, not initialised, after a count word holding `count`, with the caller's source
// location; the address of element 0, or 0 when the allocator refuses it or count x size + 4
// does not fit in 32 bits.
uint32_t NewCountedArray8(uint32_t count, uint32_t file, uint32_t line);
uint32_t NewCountedArray16(uint32_t count, uint32_t file, uint32_t line);
uint32_t NewCountedArray(uint32_t count, uint32_t file, uint32_t line);
// Releases a counted array (the block 4 bytes before element 0, category 9): the framework's
// FrameworkDeleteArray of counted arrays (also the length-prefixed array blocks'), the same
// release as FreeStringBuffer's.
inline constexpr auto FreeCountedArray = &FreeStringBuffer;
// The 28 bytes of one platform critical section (category 8), not initialised; 0 when refused.
uint32_t FrameworkNewLockBlock(uint32_t file, uint32_t line);
inline constexpr uint32_t kLockBlockSize = 28;
// Makes the zero-filled sized block (core_runtime::FrameworkMalloc, category 1) at `area` at
// least `size` bytes, keeping its bytes: 0 for a size of 0 (the area untouched); a new block for
// a null area; the same area when it is already large enough; otherwise a new block holding the
// old bytes, the old block released (also when the new one could not be had: then 0).
uint32_t CountedBlockGrow(uint32_t area, uint32_t size);
// The count word of a counted block's payload.
uint32_t CountedBlockCount(uint32_t payload);
// The variant (a 64-bit value, then a u32 type) holding a copy of the C string: type 4, its
// value's first word the copy's characters (0 for a null source). Returns the variant.
uint32_t VariantFromCString(uint32_t variant, uint32_t source);
// VariantFromCString of the string's characters. Returns the variant.
uint32_t VariantFromString(uint32_t variant, uint32_t string);
// The optional 16-byte value at `value` with its presence byte at `present`: a counted block of
// 16 bytes holding a copy (count 16, no terminator), or EmptyStringLiteral when the value is
// absent or the block cannot be had.
uint32_t OptionalBlock16Copy(uint32_t value, uint32_t present);

}  // namespace tavo::online::strings
