// Records the motion link and the object state record read beyond the object model's own: the
// header fields of the camera layer's motion record.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/bits.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::objects {

// A motion record of one of three size classes; only its header word and the second buffer
// pointer are the object layer's business.
struct MotionRecordHeader {
  vdk::Pad<12> unused_00;
  vdk::be_u32 flags;
  vdk::Pad<0x138> unused_10;
  vdk::be_u32 second_buffer;  // present with kMotionHasSecondBuffer
};
VDK_RECORD_OFFSET(MotionRecordHeader, flags, 0x0C);
VDK_RECORD_OFFSET(MotionRecordHeader, second_buffer, 0x148);

// Bits 0 to 2: the size class's code (1, 3 or 7 for classes 0, 1 and 2).
inline constexpr vdk::Lsb0Bits<uint32_t, 0, 2> kMotionSizeCode;
inline constexpr vdk::Lsb0Bit<uint32_t, 14> kMotionHasSecondBuffer;
inline constexpr vdk::Lsb0Bit<uint32_t, 18> kMotionInSecondChannel;  // freed explicitly
static_assert(kMotionHasSecondBuffer.kMask == 0x00004000);
static_assert(kMotionInSecondChannel.kMask == 0x00040000);

inline constexpr uint32_t kMotionClassCount = 3;
inline constexpr uint32_t kMotionRecordSizes[kMotionClassCount] = {0x14C, 0x1D4, 0x328};
inline constexpr uint32_t kMotionSizeCodes[kMotionClassCount] = {1, 3, 7};
inline constexpr uint32_t kMotionSecondBufferSize = 364;
// The link's camera-mode argument record: seven words.
inline constexpr uint32_t kModeArgumentWords = 7;

// Non-zero: resets leave motion records alone.
inline constexpr vdk::GuestPtr<vdk::be_u8> kMotionResetSuppressed{0x82885FB8};

}  // namespace tavo::engine::objects
