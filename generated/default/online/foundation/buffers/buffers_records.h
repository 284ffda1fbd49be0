// Records of the two cursors over the framework's byte buffer (PooledBufferView), as they lie in
// guest memory (big-endian, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::foundation {

// A byte cursor: error flag (0 good, 1 a read or bound test failed), the buffer (one reference
// held) and the offset of the next read or write.
struct MessageStreamRecord {
  vdk::be_u8 error;
  vdk::Pad<3> pad;
  vdk::be_u32 buffer;
  vdk::be_u32 position;
};
VDK_RECORD_SIZE(MessageStreamRecord, 12);
VDK_RECORD_OFFSET(MessageStreamRecord, position, 8);

// A bit cursor: error flag, the buffer (one reference held), the byte position, the bit index in
// that byte (7 the most significant bit, read first; 0 the least) and the number of readable bits.
struct BitStreamRecord {
  vdk::be_u8 error;
  vdk::Pad<3> pad;
  vdk::be_u32 buffer;
  vdk::be_u32 byte_position;
  vdk::be_u32 bit_index;
  vdk::be_u32 bit_limit;
};
VDK_RECORD_SIZE(BitStreamRecord, 20);
VDK_RECORD_OFFSET(BitStreamRecord, bit_limit, 16);

inline constexpr uint32_t kFirstBitIndex = 7;

}  // namespace tavo::online::foundation
