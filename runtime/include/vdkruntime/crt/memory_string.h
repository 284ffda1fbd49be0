// Memory and string routines of the console C runtime on guest memory. Every pointer is a guest
// address and every size a 32-bit count, as on the console; the routines work in the current
// guest thread's memory (vdk::guest::Base()). A string that runs into unmapped memory faults as a
// guest access violation, as it would on the console; no routine reads or writes host memory
// outside the guest reservation. Results are the console's: the destination for the copying
// routines, a guest address or 0 for the searches, and a negative, zero or positive value for the
// comparisons.
//
// Differences from the console: memcpy and strcpy behave like memmove on overlapping ranges (the
// console leaves that undefined); case folding is ASCII only (A-Z and a-z), as the console's
// C locale does.
#pragma once

#include <cstdint>

namespace vdk::crt {

// ---- Memory ------------------------------------------------------------------------------------
uint32_t Memcpy(uint32_t dst, uint32_t src, uint32_t size);
uint32_t Memmove(uint32_t dst, uint32_t src, uint32_t size);
// Fills with the low byte of value.
uint32_t Memset(uint32_t dst, int32_t value, uint32_t size);
// -1, 0 or 1, the bytes compared unsigned.
int32_t Memcmp(uint32_t a, uint32_t b, uint32_t size);
// Address of the first byte equal to the low byte of value, or 0.
uint32_t Memchr(uint32_t s, int32_t value, uint32_t size);

// ---- Strings -----------------------------------------------------------------------------------
uint32_t Strlen(uint32_t s);
// The length, at most max_length (reads no further).
uint32_t Strnlen(uint32_t s, uint32_t max_length);
uint32_t Strcpy(uint32_t dst, uint32_t src);
// Copies at most count characters and fills the rest of the count with zeros; no terminator when
// the source is count characters or longer.
uint32_t Strncpy(uint32_t dst, uint32_t src, uint32_t count);
uint32_t Strcat(uint32_t dst, uint32_t src);
// Appends at most count characters, then a terminator.
uint32_t Strncat(uint32_t dst, uint32_t src, uint32_t count);

// -1, 0 or 1, the characters compared unsigned.
int32_t Strcmp(uint32_t a, uint32_t b);
int32_t Strncmp(uint32_t a, uint32_t b, uint32_t count);
// _stricmp, _strnicmp: both characters lower-cased (ASCII), then the difference of the first pair
// that differs.
int32_t Stricmp(uint32_t a, uint32_t b);
int32_t Strnicmp(uint32_t a, uint32_t b, uint32_t count);

// First (last) occurrence of the low byte of value; the terminator itself can be found.
uint32_t Strchr(uint32_t s, int32_t value);
uint32_t Strrchr(uint32_t s, int32_t value);
// First occurrence of needle in haystack (haystack itself for an empty needle), or 0.
uint32_t Strstr(uint32_t haystack, uint32_t needle);

// _strlwr, _strupr: ASCII case change in place; return s.
uint32_t Strlwr(uint32_t s);
uint32_t Strupr(uint32_t s);

}  // namespace vdk::crt
