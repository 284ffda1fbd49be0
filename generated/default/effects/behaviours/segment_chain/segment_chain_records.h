// The segment chain (id 999; also the segmented arc): its object.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

inline constexpr uint32_t kSegmentChainPathPoints = 100;
inline constexpr uint32_t kSegmentChainPoints = 50;

// 0x764 bytes (1892). The base fields +0x04..+0x1C are not written by the start and stay 0.
struct SegmentChainBehaviour {
  EffectBehaviour base;                          // +0x000
  Vector3 side_end[2];                           // +0x020 where the last chain of each side ended
  vdk::be_u32 start_mark;                        // +0x038 1 after a start; cleared by every update
  vdk::be_u32 previous_start_mark;               // +0x03C the mark before the last update
  vdk::be_u32 recorded;                          // +0x040 1: the last start recorded its points
  vdk::be_u32 material;                          // +0x044 the quads' material (the extras word)
  Vector3 path[kSegmentChainPathPoints];         // +0x048 P[0] the start, P[k] segment k's end
  Vector3 points[kSegmentChainPoints];           // +0x4F8 the drawn points (the branch points)
  vdk::be_u32 segment_count;                     // +0x750 N; the chain is drawn only when not 0
  vdk::be_u32 point_count;                       // +0x754 points drawn (branch points after the first)
  vdk::be_f32 repeat_period;                     // +0x758 the extras float
  vdk::be_f32 repeat_countdown;                  // +0x75C
  vdk::be_u32 repeating;                         // +0x760 1: the countdown runs (extras float not 0)
};
VDK_RECORD_SIZE(SegmentChainBehaviour, 0x764);
VDK_RECORD_OFFSET(SegmentChainBehaviour, side_end, 0x020);
VDK_RECORD_OFFSET(SegmentChainBehaviour, start_mark, 0x038);
VDK_RECORD_OFFSET(SegmentChainBehaviour, previous_start_mark, 0x03C);
VDK_RECORD_OFFSET(SegmentChainBehaviour, recorded, 0x040);
VDK_RECORD_OFFSET(SegmentChainBehaviour, material, 0x044);
VDK_RECORD_OFFSET(SegmentChainBehaviour, path, 0x048);
VDK_RECORD_OFFSET(SegmentChainBehaviour, points, 0x4F8);
VDK_RECORD_OFFSET(SegmentChainBehaviour, segment_count, 0x750);
VDK_RECORD_OFFSET(SegmentChainBehaviour, point_count, 0x754);
VDK_RECORD_OFFSET(SegmentChainBehaviour, repeat_period, 0x758);
VDK_RECORD_OFFSET(SegmentChainBehaviour, repeat_countdown, 0x75C);
VDK_RECORD_OFFSET(SegmentChainBehaviour, repeating, 0x760);
using SegmentedArc = SegmentChainBehaviour;

// The behaviour id of each segment the start creates (the segment quad, the streak).
inline constexpr uint32_t kSegmentChainSegmentId = 20;

}  // namespace tavo::effects::behaviours
