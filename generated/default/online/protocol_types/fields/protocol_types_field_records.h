// Records of the record base's field codecs, as they lie in guest memory (big-endian).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::protocol_types {

// A set of 8, 16 or 32 flags in one word, bit i standing for flag i; bits at or above the set's
// size are always clear.
struct FlagSetRecord {
  vdk::be_u32 bits;
};
VDK_RECORD_SIZE(FlagSetRecord, 4);

}  // namespace tavo::online::protocol_types
