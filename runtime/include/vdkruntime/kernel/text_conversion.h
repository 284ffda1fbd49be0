// The console's conversions between 8-bit text in a code page and 16-bit text
// (MultiByteToWideChar and WideCharToMultiByte), on guest memory. 16-bit text is UTF-16 in guest
// (big-endian) order. Code pages: 65001 (UTF-8; ill-formed input becomes U+FFFD, one per broken
// sequence, and an unpaired surrogate is written as U+FFFD) and 0, the system's default code page,
// which is Latin-1 here (each byte its own code point; a unit above 0xFF becomes '?'). Other code
// pages are refused (result 0).
//
// A source length of -1 means up to and including the source's terminator (the result then counts
// it); otherwise exactly that many bytes or units. A destination size of 0 asks for the size
// needed and writes nothing. A destination too small for the whole result writes nothing and
// gives 0. Flags, the default character and the used-default flag are ignored.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/context.h>

namespace vdk::kernel {

inline constexpr uint32_t kCodePageSystemDefault = 0;
inline constexpr uint32_t kCodePageUtf8 = 65001;

// 16-bit units written (or needed), 0 on failure.
int32_t MultiByteToWideChar(uint32_t code_page, uint32_t flags, uint32_t source,
                            int32_t source_length, uint32_t destination, int32_t destination_units);
// Bytes written (or needed), 0 on failure.
int32_t WideCharToMultiByte(uint32_t code_page, uint32_t flags, uint32_t source,
                            int32_t source_length, uint32_t destination, int32_t destination_size,
                            uint32_t default_char, uint32_t used_default);

// The kernel's conversion of 8-bit text in the system's code page (0, as above) into 16-bit
// text, by byte counts: converts min(source_bytes, destination_bytes / 2) bytes, one unit each,
// and adds no terminator (a source counted with its 0 gives one). *written_bytes (optional)
// receives twice the units. 0 (success); kStatusInvalidParameter for no destination or source
// with something to convert, or a text or cell outside guest memory.
uint32_t RtlMultiByteToUnicodeN(uint32_t destination, uint32_t destination_bytes,
                                GuestPtr<be_u32> written_bytes, uint32_t source,
                                uint32_t source_bytes);

}  // namespace vdk::kernel

void __imp__RtlMultiByteToUnicodeN(vdk::PPCContext& ctx, uint8_t* base);
