// The hit-list entry of the segment queries and vertex pickers. A hit list is the caller's array
// of entries, its capacity (a signed 16-bit number) and a u16 count of valid entries, held in
// ascending distance (of equal distances the one filed first comes first).
#pragma once

#include <vdk/guest/be.h>

#include "engine/transform/transform_records.h"

namespace tavo::render::collision {

struct CollisionHit {
  engine::transform::Vector3 point;  // copied unchanged from the element test
  vdk::be_f32 distance;              // from the query's reference point
  vdk::be_u16 part;
  vdk::be_u16 element;
  vdk::Pad<2> unused_20;  // moved along with the entry
  vdk::be_u16 vertex;     // set by the vertex pickers only; moved along with the entry
};
VDK_RECORD_SIZE(CollisionHit, 24);
VDK_RECORD_OFFSET(CollisionHit, distance, 12);
VDK_RECORD_OFFSET(CollisionHit, part, 16);
VDK_RECORD_OFFSET(CollisionHit, element, 18);
VDK_RECORD_OFFSET(CollisionHit, vertex, 22);

// The 80-byte list a mesh segment test fills: a word written 0, the u16 hit count and up to three
// hits, the nearest first.
inline constexpr uint32_t kSegmentHitListCapacity = 3;
struct SegmentHitList {
  vdk::be_u32 word_00;
  vdk::be_u16 count;
  vdk::Pad<2> unused_06;
  CollisionHit hits[kSegmentHitListCapacity];
};
VDK_RECORD_SIZE(SegmentHitList, 80);
VDK_RECORD_OFFSET(SegmentHitList, count, 4);
VDK_RECORD_OFFSET(SegmentHitList, hits, 8);

}  // namespace tavo::render::collision
