// Guest bytes read as one host range: a range that does not cross the start of the physical view
// or the top of the address space lies at one host location, so a walk over it can run on host
// memory after this one check. Ranges that fail it are read byte by byte as before.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include <vdk/guest/pointer.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/memory_string.h>

namespace tavo::script::parser {

// Bytes from the address up to the next place where the host mapping breaks.
inline uint64_t HostRunBytes(uint32_t address) {
  return address < vdk::mem::kPhysicalViewStart
             ? uint64_t{vdk::mem::kPhysicalViewStart} - address
             : 0x1'0000'0000ull - address;
}

// memcpy into guest memory. A fault there becomes a guest access violation that unwinds through
// the copy; the C library declares memcpy as never throwing, so it is called through a function
// the compiler cannot see into (which keeps the caller's unwind entry for the call).
[[gnu::noipa]] inline void CopyToGuest(void* dst, const void* src, size_t size) {
  std::memcpy(dst, src, size);
}

// A to Z lowered, every other byte as it is: by table, so that the walks over names do not branch
// on each character.
struct AsciiLowerTable {
  uint8_t bytes[256];
  constexpr AsciiLowerTable() : bytes{} {
    for (int c = 0; c < 256; ++c)
      bytes[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
};
inline constexpr AsciiLowerTable kAsciiLower;

// Bytes from host up to the end of its 4 KB page: a load of that many bytes reads only a page
// that the byte at host is on.
inline uint64_t BytesToPageEnd(const uint8_t* host) {
  return 4096 - (reinterpret_cast<uintptr_t>(host) & 4095);
}

// True when [address, address + size) is one host range.
inline bool IsOneHostRange(uint32_t address, uint64_t size) {
  return size <= HostRunBytes(address);
}

// Copies the guest text at address (up to its zero, at most capacity characters) to out, which
// has room for capacity characters; returns its length. Nothing for address 0.
inline uint32_t CopyGuestTextOut(char* out, uint32_t address, uint32_t capacity) {
  if (address == 0) return 0;
  const uint32_t length = vdk::crt::Strnlen(address, capacity);
  if (IsOneHostRange(address, length)) {
    std::memcpy(out, vdk::guest::HostOf(address), length);  // bytes Strnlen has just read
  } else {
    for (uint32_t i = 0; i < length; ++i)
      out[i] = static_cast<char>(*vdk::guest::HostOf(address + i));
  }
  return length;
}

// Writes text and a terminating zero at address (the caller has checked that they fit).
inline void WriteGuestText(uint32_t address, std::string_view text) {
  if (!IsOneHostRange(address, text.size() + 1)) {
    vdk::guest::WriteString(address, text, text.size() + 1);
    return;
  }
  uint8_t* host = vdk::guest::HostOf(address);
  CopyToGuest(host, text.data(), text.size());
  host[text.size()] = 0;
}

}  // namespace tavo::script::parser
