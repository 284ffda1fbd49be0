// printf-style formatting for crash paths: no locale, no allocation and no lock, so it is safe in
// a signal handler whatever the interrupted code held.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace tavo::diagnostics {

// Formats into the buffer with snprintf's semantics: the text is cut at the buffer's end and
// terminated (when size > 0), and the result is the length the whole text needs. Knows the
// conversions the diagnostics use: d, i, u, x, X, c, s, p and %%, with the flags '0' and '-', a
// decimal width, and the length modifiers l, ll and z. %p prints as the C library does: 0x and
// lower-case hex digits, "(nil)" for null; a null %s prints "(null)". Any other conversion is
// copied as it stands.
size_t SignalSafeFormatV(char* buffer, size_t size, const char* format, va_list arguments);
size_t SignalSafeFormat(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace tavo::diagnostics
