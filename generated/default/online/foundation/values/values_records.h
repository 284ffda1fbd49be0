// Records of the foundation's value types, as they lie in guest memory (big-endian): the 16-bit
// wrapping value and the entry ordered by a 64-bit key.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// A 16-bit value with wrapping arithmetic: the type of the framework's sequence numbers.
struct ValueHalfword {
  vdk::be_u16 value;
};
VDK_RECORD_SIZE(ValueHalfword, 2);

// An entry ordered by a signed 64-bit key (64-bit fields 8-byte aligned, as the console lays
// them out).
struct KeyedEntry {
  vdk::be_u32 word;
  vdk::Pad<4> pad;
  vdk::be_s64 sort_key;
  vdk::be_u64 value;
};
VDK_RECORD_SIZE(KeyedEntry, 24);
VDK_RECORD_OFFSET(KeyedEntry, sort_key, 8);
VDK_RECORD_OFFSET(KeyedEntry, value, 16);

}  // namespace tavo::online::foundation
