// The trail behaviours' object layouts: the two-group trail shared by the ribbon trail (id 12) and
// the tinted trail (id 14; also the sprite trail), its 168-byte point, and the motion trail (id 24;
// also the spiral trail) with its 512-record particle ring. Big-endian guest records after the
// 0x20-byte behaviour base.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

// ---- The two-group trail (ids 12 and 14) --------------------------------------------------------

inline constexpr uint32_t kTrailGroupCount = 2;
inline constexpr uint32_t kTrailGroupSlots = 64;  // each group is a ring of 64 points
inline constexpr uint32_t kTrailSlotMask = kTrailGroupSlots - 1;
inline constexpr uint32_t kTrailFillPoints = 10;  // in-between points per point, at most

// One point of a group (also TrailElement): drawn at its centre, with up to ten in-between points
// towards the point before it.
struct TrailPoint {
  vdk::be_f32 size;                   // +0x00 drawn width and height
  vdk::be_f32 life;                   // +0x04 strength and alpha; the marker until its first update
  Vector3 centre;                     // +0x08 the emit position
  Vector3 axis_a;                     // +0x14 side axis across the direction (ribbon trail)
  Vector3 axis_b;                     // +0x20 the direction crossed with the side axis (ribbon)
  vdk::be_u32 fill_count;             // +0x2C in-between points, 0..10
  Vector3 fill[kTrailFillPoints];     // +0x30 in-between centres 1..fill_count
};
VDK_RECORD_SIZE(TrailPoint, 168);
VDK_RECORD_OFFSET(TrailPoint, life, 0x04);
VDK_RECORD_OFFSET(TrailPoint, centre, 0x08);
VDK_RECORD_OFFSET(TrailPoint, axis_a, 0x14);
VDK_RECORD_OFFSET(TrailPoint, axis_b, 0x20);
VDK_RECORD_OFFSET(TrailPoint, fill_count, 0x2C);
VDK_RECORD_OFFSET(TrailPoint, fill, 0x30);

// RibbonTrailBehaviour and TintedTrailBehaviour (RibbonTrail, SpriteTrail): group g uses points
// 64g .. 64g + 63 as a ring.
struct TwoGroupTrail {
  EffectBehaviour base;                          // +0x00
  vdk::be_f32 base_size;                         // +0x20 size of a full-strength point
  Vector3 last_position[kTrailGroupCount];       // +0x24 position of the group's latest emit
  vdk::be_u32 count[kTrailGroupCount];           // +0x3C live points of the group
  vdk::be_u32 write_index[kTrailGroupCount];     // +0x44 slot of the next point
  vdk::be_u32 oldest_index[kTrailGroupCount];    // +0x4C slot of the oldest live point
  vdk::be_u32 colour[kTrailGroupCount];          // +0x54 0xAARRGGBB of the group
  TrailPoint points[kTrailGroupCount * kTrailGroupSlots];  // +0x5C
};
VDK_RECORD_SIZE(TwoGroupTrail, 0x545C);
VDK_RECORD_OFFSET(TwoGroupTrail, base_size, 0x20);
VDK_RECORD_OFFSET(TwoGroupTrail, last_position, 0x24);
VDK_RECORD_OFFSET(TwoGroupTrail, count, 0x3C);
VDK_RECORD_OFFSET(TwoGroupTrail, write_index, 0x44);
VDK_RECORD_OFFSET(TwoGroupTrail, oldest_index, 0x4C);
VDK_RECORD_OFFSET(TwoGroupTrail, colour, 0x54);
VDK_RECORD_OFFSET(TwoGroupTrail, points, 0x5C);
inline constexpr uint32_t kTwoGroupTrailSize = sizeof(TwoGroupTrail);

// The strength-to-size curves in the image, signed words from 0x8200F560: the update and the
// ribbon's draw read entry k at 0x8200F560 - 4k (k = 0..18, down to 0x8200F518; the word below is
// the float other code reads at 0x8200F514), the tinted trail's in-between points entry k at
// 0x8200F560 + 4k (k = 0..50).
inline constexpr vdk::GuestPtr<vdk::be_s32> kTrailSizeTable{0x8200F560};
inline constexpr uint32_t kTrailBackwardSizeLast = 18;
inline constexpr uint32_t kTrailSizeTableLast = 50;

// ---- The motion trail (id 24) -------------------------------------------------------------------

inline constexpr uint32_t kMotionTrailRingSize = 512;
inline constexpr uint32_t kMotionTrailRingMask = kMotionTrailRingSize - 1;

// One particle of the ring.
struct MotionTrailParticle {
  Vector3 position;     // +0x00
  Vector3 velocity;     // +0x0C minus the axis at emission
  vdk::be_f32 size;     // +0x18 billboard width and height; also lifts the particle
  vdk::be_f32 fade;     // +0x1C 1.0 at emission, less the frame delta every update
  vdk::be_f32 life;     // +0x20 expires when no longer above 0.0
};
VDK_RECORD_SIZE(MotionTrailParticle, 36);
VDK_RECORD_OFFSET(MotionTrailParticle, velocity, 0x0C);
VDK_RECORD_OFFSET(MotionTrailParticle, size, 0x18);
VDK_RECORD_OFFSET(MotionTrailParticle, fade, 0x1C);
VDK_RECORD_OFFSET(MotionTrailParticle, life, 0x20);

// MotionTrailBehaviour (also SpiralTrail). The base's start time, position, material and finished
// flag are those of the latest restart.
struct MotionTrail {
  EffectBehaviour base;              // +0x00
  Vector3 axis;                      // +0x20 direction of the latest restart: the particles
                                     //       circle it and start moving along minus it
  Vector3 previous_position;         // +0x2C position before the latest restart
  vdk::be_f32 phase;                 // +0x38 winding angle (the emission accumulator)
  vdk::be_u32 live;                  // +0x3C live particles, 0..512
  vdk::be_u32 write_index;           // +0x40 ring slot of the next particle
  vdk::be_u32 start_index;           // +0x44 ring slot of the oldest live particle
  vdk::be_u32 restarted;             // +0x48 1 after a restart, cleared by the update
  vdk::be_u32 restarted_before;      // +0x4C the update's copy of +0x48
  MotionTrailParticle ring[kMotionTrailRingSize];  // +0x50
};
VDK_RECORD_SIZE(MotionTrail, 0x4850);
VDK_RECORD_OFFSET(MotionTrail, axis, 0x20);
VDK_RECORD_OFFSET(MotionTrail, previous_position, 0x2C);
VDK_RECORD_OFFSET(MotionTrail, phase, 0x38);
VDK_RECORD_OFFSET(MotionTrail, live, 0x3C);
VDK_RECORD_OFFSET(MotionTrail, write_index, 0x40);
VDK_RECORD_OFFSET(MotionTrail, start_index, 0x44);
VDK_RECORD_OFFSET(MotionTrail, restarted, 0x48);
VDK_RECORD_OFFSET(MotionTrail, restarted_before, 0x4C);
VDK_RECORD_OFFSET(MotionTrail, ring, 0x50);
inline constexpr uint32_t kMotionTrailSize = sizeof(MotionTrail);
inline constexpr uint32_t kMotionTrailVtable = 0x8200FB4C;  // id 24 (SpiralTrail)
inline constexpr uint32_t kSpiralTrailVtable = kMotionTrailVtable;

}  // namespace tavo::effects::behaviours
