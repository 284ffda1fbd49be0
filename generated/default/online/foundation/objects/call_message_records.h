// A remote call's message as the foundation reads it, in guest memory (big-endian, 32-bit guest
// pointers): the message stream's fields, the call's result and the bookkeeping words behind them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/foundation/results/results_records.h"

namespace tavo::online::foundation {

// A remote call's message: a message stream (error flag, buffer, position) with a result and
// bookkeeping words behind it; the fourth word is the attached endpoint (0 = none).
struct CallMessageView {
  vdk::be_u8 error;
  vdk::Pad<3> pad;
  vdk::be_u32 buffer;  // PooledBuffer, one reference held
  vdk::be_u32 position;
  FrameworkResult result;
  vdk::be_u64 tag;
  vdk::be_u32 words[4];
};
VDK_RECORD_SIZE(CallMessageView, 48);
VDK_RECORD_OFFSET(CallMessageView, result, 12);
VDK_RECORD_OFFSET(CallMessageView, tag, 24);
VDK_RECORD_OFFSET(CallMessageView, words, 32);
inline constexpr uint32_t kCallMessageAttachmentWord = 3;

}  // namespace tavo::online::foundation
