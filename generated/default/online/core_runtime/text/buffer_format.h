// Text into a caller-owned, NUL-terminated character buffer of a given capacity, never past it:
// the buffer always ends with a NUL within its capacity, also when the text was cut. The three
// operations that take an owner ignore it. Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/varargs.h>

namespace tavo::online::core_runtime {

// Empties the buffer, then formats the arguments with `format` into it. What the bounded print
// returned: the characters written, or negative when the text was cut (also when it fitted only
// without its terminator). Nothing for a capacity of 0.
int32_t FormatText(uint32_t buffer, uint32_t capacity, uint32_t format, vdk::guest::VarArgs args);
// Appends the text formatted from `format` and the guest va_list at the end of the current text:
// the characters appended, or -1 when they did not fit (foundation's AppendFormatted).
int32_t AppendFormattedText(uint32_t owner, uint32_t buffer, uint32_t capacity, uint32_t format,
                            uint32_t va_list);
// Appends the framework's first fixed text; nothing when no room is left.
void AppendFixedText(uint32_t owner, uint32_t buffer, uint32_t capacity);
// A one-character text: the buffer is emptied and nothing more. Otherwise the last character of
// a non-empty text goes, then the second fixed text is appended as AppendFixedText does.
void ReplaceLastCharWithFixedText(uint32_t owner, uint32_t buffer, uint32_t capacity);

// The two fixed texts (constant texts in guest memory).
uint32_t FixedTextFirst();
uint32_t FixedTextSecond();

}  // namespace tavo::online::core_runtime
