// Positions the spatial built-ins keep: a point in world coordinates or in a scene node's frame,
// with a further float carried beside it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::interpreter {

// 20 bytes, from the engine allocator's second channel in memory phase 2.
struct PositionRecord {
  vdk::be_u32 point[3];  // x, y, z (floats, moved as words)
  vdk::be_f32 extra;     // carried with the position; not used by the conversion
  vdk::be_u32 node;      // reference scene node; 0: x, y, z are world coordinates
};
VDK_RECORD_SIZE(PositionRecord, 20);
VDK_RECORD_OFFSET(PositionRecord, extra, 12);
VDK_RECORD_OFFSET(PositionRecord, node, 16);

using PositionRef = vdk::GuestPtr<PositionRecord>;

// Measure flags: bits 0 to 2 the axis mask (x, y, z), bit 7 the nodes' points for their origins.
inline constexpr uint32_t kAxisMaskBits = 7;
inline constexpr uint32_t kMeasurePoints = 0x80;

}  // namespace tavo::script::interpreter
