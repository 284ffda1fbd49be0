// The two puff pools: the puff cluster pool (id 15) and the puff trail (id 16, the blended puff
// cluster pool). Each is one shared object with two rings of 50 elements; the trail's 512-byte
// element is the first part of the pool's 572-byte cluster. Also the pool's ring anchors.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/behaviours_records.h"
#include "effects/behaviours/teardown/teardown_api.h"

namespace tavo::effects::behaviours {

inline constexpr uint32_t kPuffRingCount = 2;
inline constexpr uint32_t kPuffRingSlots = 50;
inline constexpr uint32_t kPuffGroupCount = 6;   // groups (rings of vertices) per element
inline constexpr uint32_t kPuffGroupPoints = 6;  // points per group
inline constexpr uint32_t kPuffMaxExtraGroups = kPuffGroupCount - 1;

// One group of six puff points.
struct PuffGroup {
  Vector3 points[kPuffGroupPoints];
};
VDK_RECORD_SIZE(PuffGroup, 72);

// A drift vector: x, y, z and a fourth word nothing reads or writes.
struct PuffDrift {
  Vector3 v;
  vdk::be_u32 w;
};
VDK_RECORD_SIZE(PuffDrift, 16);

// The puff trail's element (also the blended pool's cluster, BlendedPuffCluster), 512 bytes.
struct PuffTrailElement {
  vdk::be_f32 size;                         // +0 width and height of every puff
  vdk::be_f32 life;                         // +4 the alpha; the marker until the first update
  Vector3 centre;                           // +8
  PuffGroup groups[kPuffGroupCount];        // +20 group g point k at +20 + 72g + 12k
  vdk::be_u32 flags[kPuffGroupPoints];      // +452 texture half (0 or 1): per point k for the
                                            // pool, per ring for the trail; both draws read
                                            // them per point
  PuffDrift drift[2];                       // +476 drift of points 0..2, of points 3..5
  vdk::be_u32 last_group;                   // +508 m (trail) or n (pool): groups 1..m in use
};
VDK_RECORD_SIZE(PuffTrailElement, 512);
VDK_RECORD_OFFSET(PuffTrailElement, centre, 8);
VDK_RECORD_OFFSET(PuffTrailElement, groups, 20);
VDK_RECORD_OFFSET(PuffTrailElement, flags, 452);
VDK_RECORD_OFFSET(PuffTrailElement, drift, 476);
VDK_RECORD_OFFSET(PuffTrailElement, last_group, 508);
using BlendedPuffCluster = PuffTrailElement;
static_assert(offsetof(PuffTrailElement, drift) == kPuffElementVectorsOffset);

// The puff cluster pool's cluster, 572 bytes: the element and the in-between centres 1..n.
struct PuffCluster {
  PuffTrailElement element;                  // +0
  Vector3 between[kPuffMaxExtraGroups];      // +512 in-between centre j at +512 + 12(j - 1)
};
VDK_RECORD_SIZE(PuffCluster, 0x23C);
VDK_RECORD_OFFSET(PuffCluster, between, 0x200);
static_assert(sizeof(PuffCluster) == kPuffClusterSize);

// The header both pools share (after the base record): the initial puff size and the two rings'
// live counts, cursors (the slot the next element takes) and tails (the oldest slot).
struct PuffPoolHeader {
  EffectBehaviour base;                       // +0x00
  vdk::be_f32 initial_size;                   // +0x20
  vdk::Pad<4> unused;                         // +0x24
  vdk::be_u32 live_count[kPuffRingCount];     // +0x28
  vdk::be_u32 cursor[kPuffRingCount];         // +0x30
  vdk::be_u32 tail[kPuffRingCount];           // +0x38
};
VDK_RECORD_SIZE(PuffPoolHeader, 0x40);
VDK_RECORD_OFFSET(PuffPoolHeader, initial_size, 0x20);
VDK_RECORD_OFFSET(PuffPoolHeader, live_count, 0x28);
VDK_RECORD_OFFSET(PuffPoolHeader, cursor, 0x30);
VDK_RECORD_OFFSET(PuffPoolHeader, tail, 0x38);

// Id 15 (vtable 0x8200FD1C), 0xDFB0 bytes: ring r slot s is cluster 50r + s.
struct PuffClusterPool {
  PuffPoolHeader header;                                  // +0x00
  PuffCluster clusters[kPuffRingCount * kPuffRingSlots];  // +0x40
};
VDK_RECORD_SIZE(PuffClusterPool, 0xDFB0);
VDK_RECORD_OFFSET(PuffClusterPool, clusters, kPuffClustersOffset);

// Id 16 (vtable 0x8200FDA0; the blended puff cluster pool), 0xC840 bytes.
struct PuffTrailBehaviour {
  PuffPoolHeader header;                                       // +0x00
  PuffTrailElement elements[kPuffRingCount * kPuffRingSlots];  // +0x40
};
VDK_RECORD_SIZE(PuffTrailBehaviour, 0xC840);
VDK_RECORD_OFFSET(PuffTrailBehaviour, elements, 0x40);
using BlendedPuffClusterPool = PuffTrailBehaviour;

// The pool's anchors of ring r, stored when the ring starts: centre x, y, z and the +0x14 value
// at 0x8288D68C + 16r, the direction at 0x8288D66C + 16r.
struct PuffRingAnchor {
  Vector3 centre;
  vdk::be_f32 scale;
};
VDK_RECORD_SIZE(PuffRingAnchor, 16);
struct PuffRingDirection {
  Vector3 direction;
  vdk::Pad<4> unused;
};
VDK_RECORD_SIZE(PuffRingDirection, 16);
inline constexpr vdk::GuestPtr<PuffRingAnchor> kPuffRingAnchors{0x8288D68C};
inline constexpr vdk::GuestPtr<PuffRingDirection> kPuffRingDirections{0x8288D66C};

}  // namespace tavo::effects::behaviours
