// Records of the framework's strings and counted blocks as they lie in guest memory (big-endian,
// 32-bit guest pointers).
//
// A counted block is a framework block (category 9) whose first word holds a count and whose
// payload follows it; its owner keeps the payload's address, and payload - 4 goes back to
// FrameworkFree. The count's unit is the owner's: bytes including the terminator (8-bit string),
// 16-bit units including the terminator (wide string), bytes (buffer), elements (array).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::strings {

inline constexpr uint32_t kCountWordSize = 4;

// 8-bit NUL-terminated characters in a counted block (count = length + 1), or 0 for no string.
struct FrameworkString {
  vdk::be_u32 chars;
};
VDK_RECORD_SIZE(FrameworkString, 4);

// 16-bit NUL-terminated units (guest byte order) in a counted block (count = units reserved,
// terminator included), or 0.
struct FrameworkWideString {
  vdk::be_u32 chars;
};
VDK_RECORD_SIZE(FrameworkWideString, 4);

// Room for the UTF-8 form of a 16-bit text: the payload of a counted block of `capacity` bytes,
// or 0 when the capacity is not positive.
struct ConversionBuffer {
  vdk::be_u32 chars;
  vdk::be_s32 capacity;
};
VDK_RECORD_SIZE(ConversionBuffer, 8);

// The reference-counted byte buffer with room in front of its data: storage <= data_start <=
// data_end <= storage_end; every new storage block keeps `headroom` bytes free in front.
struct GrowableBuffer {
  vdk::be_u32 table;
  vdk::be_u32 reference_count;
  vdk::be_u32 storage;
  vdk::be_u32 data_start;
  vdk::be_u32 data_end;
  vdk::be_u32 storage_end;
  vdk::be_u32 headroom;
};
VDK_RECORD_SIZE(GrowableBuffer, 28);
VDK_RECORD_OFFSET(GrowableBuffer, storage, 8);

// Up to kTokenListSlots tokens of a split text, each a FrameworkString; slots at and beyond
// `count` are not initialised.
inline constexpr uint32_t kTokenListSlots = 32;
struct TokenList {
  FrameworkString tokens[kTokenListSlots];
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(TokenList, 132);
VDK_RECORD_OFFSET(TokenList, count, 128);

}  // namespace tavo::online::strings
