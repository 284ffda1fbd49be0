// Conversions between the framework's 8-bit text, UTF-8 and UTF-16: hand-written converters for
// Latin-1 and UTF-16 to and from UTF-8 and the UTF-8 decoder, the code-page conversions through
// the platform, the text-encoding switch, and the small operations on the UTF-8 conversion buffer
// (text_records.h).
//
// UTF-16 text is NUL-terminated 16-bit units in guest (big-endian) order. Every converter takes
// its destination's capacity and never writes past it: a character whose encoding no longer fits
// ends the conversion there, and the terminator always fits (nothing is written for a capacity of
// 0). Readers never read past a source's terminator, also for a sequence cut short by it.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// --- The text-encoding switch and code pages ---------------------------------------------------

inline constexpr uint32_t kCodePageDefault = 0;  // the system's default code page
inline constexpr uint32_t kCodePageUtf8 = 65001;

// Non-zero: the framework's 8-bit text is UTF-8 (the strings layer and the protocol's string
// fields read it too). A setting of this program: 1 unless changed.
uint32_t GetTextEncodingSwitch();
void SetTextEncodingSwitch(uint32_t value);
// 65001 while the switch is non-zero, else 0.
uint32_t TextCodePage();
// The code page of a selector of the framework's code-page table: 0 the system default, 1 the
// text-encoding page (TextCodePage); other selectors give the system default.
uint32_t CodePageOfSelector(uint32_t selector);

// --- Hand-written converters -------------------------------------------------------------------

// Bytes the UTF-8 form of the Latin-1 text needs, terminator included (1 + 1 or 2 per byte).
uint32_t Utf8LengthOfLatin1(uint32_t text);
// The UTF-8 form of the Latin-1 text, NUL-terminated, within `capacity` bytes.
void Latin1ToUtf8(uint32_t source, uint32_t destination, uint32_t capacity);
// The 8-bit form of UTF-8 text (one- and two-byte sequences; the low 8 bits of the code point),
// NUL-terminated within `capacity`; an empty text when a lead byte is a continuation byte or
// starts a sequence of three or more bytes.
void Utf8ToLatin1(uint32_t source, uint32_t destination, uint32_t capacity);
// Bytes the UTF-8 form of the UTF-16 text needs, terminator included (each unit on its own:
// surrogates count 3 bytes each).
uint32_t Utf8LengthOfUtf16(uint32_t text);
// The UTF-8 form of the UTF-16 text, each unit on its own; bytes written including the
// terminator (0 for a capacity of 0).
int32_t Utf16ToUtf8(uint32_t source, uint32_t destination, uint32_t capacity);
// UTF-16 units the UTF-8 text needs, terminator included; 0 when a lead byte is rejected (0x80 to
// 0xC1, 0xF0 up) or a sequence is cut short by the NUL.
uint32_t Utf8Utf16Length(uint32_t text);
// Decodes UTF-8 text (one-, two- and three-byte sequences; continuation bytes taken as they are)
// into at most `maximum` units including the terminator; the units written including the
// terminator, or -1 with an empty destination for a rejected lead byte or a sequence cut short
// by the NUL. A text longer than the room is cut silently. Nothing is written for a maximum of 0
// (result -1).
int32_t Utf8ToUtf16(uint32_t source, uint32_t destination, uint32_t maximum);
// 2 x the text's length + 1: the room the conversion buffer reserves for its UTF-8 form.
uint32_t Utf8CapacityForLatin1(uint32_t text);

// --- Code-page conversions through the platform -----------------------------------------------

// UTF-16 units the text needs in the selector's code page, terminator included; 0 on failure.
uint32_t WideLengthOfMultiByte(uint32_t selector, uint32_t text);
// The UTF-16 text in the selector's code page into `size` bytes; the platform's result (bytes
// written including the terminator, 0 on failure).
int32_t MultiByteFromWide(uint32_t selector, uint32_t text, uint32_t destination, uint32_t size);
// MultiByteFromWide with selector 0.
int32_t MultiByteFromWideDefault(uint32_t text, uint32_t destination, uint32_t size);
// Bytes the UTF-16 text needs in the selector's code page, terminator included; 0 on failure.
uint32_t MultiByteLengthOfWide(uint32_t selector, uint32_t text);

// --- The UTF-8 conversion buffer ---------------------------------------------------------------

// Builds the buffer from the 8-bit text (a C string, or the FrameworkString at `string`): data = a
// counted block (category 9) of Utf8CapacityForLatin1 bytes filled by Latin1ToUtf8, its last byte
// 0. A null text gives the block of an empty text.
void Utf8BufferFromCString(uint32_t buffer, uint32_t text);
void Utf8BufferFromString(uint32_t buffer, uint32_t string);
// Frees the data's block (category 9) when the data address is not 0.
void Utf8BufferDestroy(uint32_t buffer);
uint32_t Utf8BufferData(uint32_t buffer);
uint32_t Utf8BufferSize(uint32_t buffer);
// Utf8ToLatin1 of the buffer's data into `destination` of `size` bytes; with `terminate` non-zero
// the last of those bytes becomes 0 afterwards (nothing for a size of 0).
void Utf8BufferToLatin1(uint32_t buffer, uint32_t destination, uint16_t size, uint8_t terminate);
// Ends the buffer's text at byte n - 1 when 0 < n < size; otherwise nothing.
void Utf8BufferCut(uint32_t buffer, uint16_t n);

}  // namespace tavo::online::foundation
