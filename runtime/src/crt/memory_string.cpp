/*
 * Implements the C memory and string routines on 32-bit guest addresses, which are turned into
 * host pointers from guest::Base(). The block routines hand whole host pieces to the library and
 * split where the mapping breaks, while the string scans and comparisons mostly translate one byte
 * address at a time and need no splitting. String copies measure first and then go through
 * Memmove. Searches return guest address 0 for no match. Strtok alone keeps state between calls.
 */
#include <cstring>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/ctype.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/crt/string_tokens.h>

#include "guest_bytes.h"
#include "memory_string_internal.h"

namespace vdk::crt {

namespace {

using detail::HostByte;

uint8_t Byte(uint8_t* base, uint32_t address) {
  return *HostByte(base, address);
}

// The library's comparison promises only the sign of its result, so it is reduced to -1, 0 or 1
// for the guest.
int32_t Sign(int value) {
  return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Guest byte-by-byte move for ranges that do not map to one host range; copies backwards when the
// destination lies above the source within the source's range, as memmove must.
void MoveBytes(uint8_t* base, uint32_t dst, uint32_t src, uint32_t size) {
  // One unsigned comparison covers both directions. With size 8, dst 0x1004 and src 0x1000 give 4,
  // so the copy runs backwards; swapped, the difference wraps to 0xFFFFFFFC and the copy runs
  // forwards.
  if (dst - src < size) {
    for (uint32_t i = size; i-- > 0;)
      *HostByte(base, dst + i) = Byte(base, src + i);
  } else {
    for (uint32_t i = 0; i < size; ++i)
      *HostByte(base, dst + i) = Byte(base, src + i);
  }
}

}  // namespace

uint32_t Memmove(uint32_t dst, uint32_t src, uint32_t size) {
  if (size == 0 || dst == src) return dst;
  uint8_t* base = guest::Base();
  // Both ranges must be unbroken for a single host call; a break in either one sends the whole
  // move through the byte loop.
  if (detail::IsContiguous(dst, size) && detail::IsContiguous(src, size)) {
    detail::CopyBytes(HostByte(base, dst), HostByte(base, src), size);
  } else {
    MoveBytes(base, dst, src, size);
  }
  return dst;
}

// Overlapping ranges are therefore handled as in Memmove.
uint32_t Memcpy(uint32_t dst, uint32_t src, uint32_t size) {
  return Memmove(dst, src, size);
}

// Only the low byte of value is stored, so 0x1FF fills with 0xFF. A size of 0 writes nothing.
uint32_t Memset(uint32_t dst, int32_t value, uint32_t size) {
  detail::ForEachPiece(guest::Base(), dst, size, [value](uint8_t* host, size_t length) {
    detail::FillBytes(host, static_cast<uint8_t>(value), length);
  });
  return dst;
}

int32_t Memcmp(uint32_t a, uint32_t b, uint32_t size) {
  uint8_t* base = guest::Base();
  uint64_t done = 0;
  while (done < size) {
    const uint32_t pa = a + static_cast<uint32_t>(done);
    const uint32_t pb = b + static_cast<uint32_t>(done);
    uint64_t piece = size - done;
    // The piece is cut to the shorter unbroken run of the two operands, because their breaks can
    // fall at different offsets.
    if (piece > detail::ContiguousBytes(pa)) piece = detail::ContiguousBytes(pa);
    if (piece > detail::ContiguousBytes(pb)) piece = detail::ContiguousBytes(pb);
    if (const int r = detail::CompareBytes(HostByte(base, pa), HostByte(base, pb), piece); r != 0) {
      return Sign(r);
    }
    done += piece;
  }
  return 0;
}

uint32_t Memchr(uint32_t s, int32_t value, uint32_t size) {
  uint8_t* base = guest::Base();
  const auto byte = static_cast<uint8_t>(value);
  uint64_t done = 0;
  while (done < size) {
    const uint32_t at = s + static_cast<uint32_t>(done);
    uint64_t piece = size - done;
    if (piece > detail::ContiguousBytes(at)) piece = detail::ContiguousBytes(at);
    const uint8_t* host = HostByte(base, at);
    if (const void* hit = detail::FindByte(host, byte, static_cast<size_t>(piece))) {
      // The hit is a host pointer; its offset within this piece, added to the piece's guest
      // address, gives the guest result.
      return at + static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - host);
    }
    done += piece;
  }
  return 0;
}

uint32_t Strlen(uint32_t s) {
  return detail::GuestStringLength(guest::Base(), s, UINT32_MAX);
}

uint32_t Strnlen(uint32_t s, uint32_t max_length) {
  return detail::GuestStringLength(guest::Base(), s, max_length);
}

uint32_t Strcpy(uint32_t dst, uint32_t src) {
  const uint32_t length = Strlen(src);
  // The extra byte carries the terminator. The length is taken before anything is written, so an
  // overlapping destination cannot disturb it.
  Memmove(dst, src, length + 1);
  return dst;
}

// Pads with zeros up to count, but writes no terminator when src has count or more characters. For
// "ab" and count 5, two bytes are copied and three zeros follow.
uint32_t Strncpy(uint32_t dst, uint32_t src, uint32_t count) {
  const uint32_t length = Strnlen(src, count);
  Memmove(dst, src, length);
  Memset(dst + length, 0, count - length);
  return dst;
}

uint32_t Strcat(uint32_t dst, uint32_t src) {
  Strcpy(dst + Strlen(dst), src);
  return dst;
}

// Unlike Strncpy, this always terminates, so up to count + 1 bytes are written from the old end of
// dst.
uint32_t Strncat(uint32_t dst, uint32_t src, uint32_t count) {
  const uint32_t end = dst + Strlen(dst);
  const uint32_t length = Strnlen(src, count);
  Memmove(end, src, length);
  *HostByte(guest::Base(), end + length) = 0;
  return dst;
}

int32_t Strncmp(uint32_t a, uint32_t b, uint32_t count) {
  uint8_t* base = guest::Base();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t ca = Byte(base, a + i);
    const uint8_t cb = Byte(base, b + i);
    if (ca != cb) return ca < cb ? -1 : 1;
    // The bytes are equal here, so a zero means both strings ended together.
    if (ca == 0) break;
  }
  return 0;
}

int32_t Strcmp(uint32_t a, uint32_t b) {
  return Strncmp(a, b, UINT32_MAX);
}

// Returns the difference of the lowered characters, not -1 or 1 as Strncmp does: "a" against "C"
// gives 97 - 99 = -2.
int32_t Strnicmp(uint32_t a, uint32_t b, uint32_t count) {
  uint8_t* base = guest::Base();
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t ca = ToLower(Byte(base, a + i));
    const int32_t cb = ToLower(Byte(base, b + i));
    if (ca != cb) return ca - cb;
    if (ca == 0) break;
  }
  return 0;
}

int32_t Stricmp(uint32_t a, uint32_t b) {
  return Strnicmp(a, b, UINT32_MAX);
}

uint32_t Strchr(uint32_t s, int32_t value) {
  uint8_t* base = guest::Base();
  const uint8_t wanted = static_cast<uint8_t>(value);
  for (uint32_t at = s;; ++at) {
    const uint8_t c = Byte(base, at);
    // Testing for a match before the end lets a search for 0 return the terminator's address;
    // Strrchr keeps the same order.
    if (c == wanted) return at;
    if (c == 0) return 0;
  }
}

uint32_t Strrchr(uint32_t s, int32_t value) {
  uint8_t* base = guest::Base();
  const uint8_t wanted = static_cast<uint8_t>(value);
  uint32_t found = 0;
  for (uint32_t at = s;; ++at) {
    const uint8_t c = Byte(base, at);
    if (c == wanted) found = at;
    if (c == 0) return found;
  }
}

uint32_t Strstr(uint32_t haystack, uint32_t needle) {
  uint8_t* base = guest::Base();
  const uint8_t first = Byte(base, needle);
  // An empty needle matches at the start, and the scan below relies on first being nonzero.
  if (first == 0) return haystack;
  for (uint32_t at = haystack;; ++at) {
    const uint8_t c = Byte(base, at);
    if (c == 0) return 0;
    if (c != first) continue;
    for (uint32_t i = 1;; ++i) {
      const uint8_t n = Byte(base, needle + i);
      if (n == 0) return at;
      // n is nonzero here, so the haystack's terminator counts as a mismatch and stops the inner
      // loop from reading past it.
      if (Byte(base, at + i) != n) break;
    }
  }
}

// Writes zeros into the string and remembers the resume address per host thread, with 0 meaning
// nothing is left. For "a,,b" split at ",", the first call returns "a", the second skips the other
// comma and returns "b", and the third returns 0.
uint32_t Strtok(uint32_t s, uint32_t delimiters) {
  thread_local uint32_t next = 0;
  uint8_t* base = guest::Base();
  const auto is_delimiter = [&](uint8_t c) {
    for (uint32_t at = delimiters;; ++at) {
      const uint8_t d = Byte(base, at);
      if (d == 0) return false;
      if (d == c) return true;
    }
  };
  uint32_t at = s != 0 ? s : next;
  if (at == 0) return 0;
  while (Byte(base, at) != 0 && is_delimiter(Byte(base, at)))
    ++at;
  if (Byte(base, at) == 0) {
    next = 0;
    return 0;
  }
  const uint32_t token = at;
  while (Byte(base, at) != 0 && !is_delimiter(Byte(base, at)))
    ++at;
  if (Byte(base, at) == 0) {
    // The token ended at the string's own terminator, so resuming at at + 1 would read beyond the
    // string.
    next = 0;
  } else {
    *HostByte(base, at) = 0;
    next = at + 1;
  }
  return token;
}

uint32_t Strlwr(uint32_t s) {
  uint8_t* base = guest::Base();
  for (uint32_t at = s;; ++at) {
    uint8_t* c = HostByte(base, at);
    if (*c == 0) return s;
    *c = static_cast<uint8_t>(ToLower(*c));
  }
}

uint32_t Strupr(uint32_t s) {
  uint8_t* base = guest::Base();
  for (uint32_t at = s;; ++at) {
    uint8_t* c = HostByte(base, at);
    if (*c == 0) return s;
    *c = static_cast<uint8_t>(ToUpper(*c));
  }
}

}  // namespace vdk::crt
