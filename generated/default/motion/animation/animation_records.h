// Records of the animation layer that its entries and their callers share.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::motion::animation {

// A pose buffer: its current and rest elements (arrays of 20-byte channel elements) and their
// count. Only the fields read outside the animation code are named.
struct PoseBuffer {
  vdk::Pad<4> unused_0;
  vdk::be_u32 current_elements;
  vdk::be_u32 rest_elements;
  vdk::be_u16 channel_count;
};
VDK_RECORD_OFFSET(PoseBuffer, current_elements, 4);
VDK_RECORD_OFFSET(PoseBuffer, rest_elements, 8);
VDK_RECORD_OFFSET(PoseBuffer, channel_count, 12);

// The size of one channel element.
inline constexpr uint32_t kPoseElementSize = 20;

}  // namespace tavo::motion::animation
