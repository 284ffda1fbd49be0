// The framework's small C-string operations: equality with null as the empty text, length, ASCII
// case mapping in place, substring search, bounded appends into a caller's text buffer, string
// copies and character-set scans.
//
// A C string is the guest address of NUL-terminated bytes; a FrameworkString is a guest word
// holding such an address or 0 (online/strings/text/strings_text_records.h), and the operations named
// "String..." that take one take the address of that word. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/varargs.h>

namespace tavo::online::foundation {

// The framework's empty text: one constant NUL byte in guest memory, never freed, with no count
// word in front of it.
uint32_t EmptyStringLiteral();

// The bytes before the NUL of the C text at `text`, read only through guest memory that is there:
// a text whose bytes run out before a NUL ends where they run out, a text that does not lie in
// guest memory (or 0) has none, and the count stops at `longest`.
uint32_t HeldTextLength(uint32_t text, uint32_t longest = UINT32_MAX);

// 1 when a and b are the same address or hold the same bytes (case-sensitive); a null side
// counts as the empty text.
bool StringEquals(uint32_t a, uint32_t b);
// The bytes before the NUL of the FrameworkString at `string`; 0 when its pointer is 0.
uint32_t StringLength(uint32_t string);
// a..z to A..Z (A..Z to a..z) in place in the FrameworkString at `string`; bytes from 0x80 up
// stay. Nothing for a null string.
void StringToUpper(uint32_t string);
void StringToLower(uint32_t string);
// The byte index of the first occurrence of `needle` in the FrameworkString at `string`; -1 when
// there is none or either text is null or empty.
int32_t StringFind(uint32_t string, uint32_t needle);

// a..z to A..Z (A..Z to a..z) in the C string `text` in place, up to its NUL; returns `text`
// (0 stays 0). StringToUpper / StringToLower run these on a string's characters.
uint32_t AsciiUpperInPlace(uint32_t text);
uint32_t AsciiLowerInPlace(uint32_t text);

// --- Bounded appends -------------------------------------------------------------------------
//
// The text buffer `text` has `capacity` bytes; its current text ends at its first NUL (a buffer
// with no NUL within its capacity counts as full). An append formats at that NUL and never writes
// past the capacity, and the buffer always ends with a NUL within it: text that does not fit is
// cut there.

// Formats with `format` and the guest va_list at the end of the text. The count of characters
// appended, or -1 when they did not all fit (also when they fit only without their terminator).
int32_t AppendFormatted(uint32_t text, uint32_t capacity, uint32_t format, uint32_t va_list);
// The same with the arguments of a cursor (guest or host slots).
int32_t AppendFormattedArgs(uint32_t text, uint32_t capacity, uint32_t format,
                            vdk::guest::VarArgs& args);
// Appends the C string `string` through the framework's one-string format; nothing when the
// buffer is full.
void AppendText(uint32_t text, uint32_t string, uint32_t capacity);

// --- Copies and scans ------------------------------------------------------------------------

// Copies `source` and its NUL to `destination`; returns the address just past the copied NUL.
uint32_t CopyStringTo(uint32_t source, uint32_t destination);
// The first byte of `text` that is none of the `set_length` bytes at `set` (stops at the NUL).
uint32_t SkipCharsInSet(uint32_t text, uint32_t set, uint32_t set_length);
// The first byte of `text` that is one of the bytes of the C string `set`, or its NUL.
uint32_t FindFirstOfSet(uint32_t text, uint32_t set);

}  // namespace tavo::online::foundation
