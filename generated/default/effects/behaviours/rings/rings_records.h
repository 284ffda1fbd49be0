// Object layouts of the ring classes: the billboard ring (id 13), the ring column (id 22; the quad
// stack) and the ripple rings (id 23; the axis rings), each after the 0x20-byte behaviour base, and
// the image data they read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

// ---- Billboard ring (id 13, 0x18C bytes, table 0x8200FA74)

inline constexpr uint32_t kBillboardRingSprites = 14;

struct BillboardRing {
  EffectBehaviour base;                      // +0x00
  uint8_t unwritten[0x0C];                   // +0x20 zero from the allocation
  vdk::be_f32 age;                           // +0x2C advanced by the update
  Vector3 side_axis;                         // +0x30 across the direction
  Vector3 second_axis;                       // +0x3C direction x side axis
  Vector3 axis_a;                            // +0x48 copy of the side axis
  Vector3 direction;                         // +0x54 the spawn direction as given
  Vector3 axis_b;                            // +0x60 copy of the second axis
  vdk::be_f32 alpha;                         // +0x6C lowered by the draw past the age limit
  vdk::be_f32 size_scale;                    // +0x70 lowered by the draw past the age limit
  Vector3 offsets[kBillboardRingSprites];    // +0x74 random offset of each sprite
  vdk::be_f32 sizes[kBillboardRingSprites];  // +0x11C
  vdk::be_f32 alpha_reductions[kBillboardRingSprites];  // +0x154
};
VDK_RECORD_SIZE(BillboardRing, 0x18C);
VDK_RECORD_OFFSET(BillboardRing, age, 0x2C);
VDK_RECORD_OFFSET(BillboardRing, side_axis, 0x30);
VDK_RECORD_OFFSET(BillboardRing, second_axis, 0x3C);
VDK_RECORD_OFFSET(BillboardRing, axis_a, 0x48);
VDK_RECORD_OFFSET(BillboardRing, direction, 0x54);
VDK_RECORD_OFFSET(BillboardRing, axis_b, 0x60);
VDK_RECORD_OFFSET(BillboardRing, alpha, 0x6C);
VDK_RECORD_OFFSET(BillboardRing, size_scale, 0x70);
VDK_RECORD_OFFSET(BillboardRing, offsets, 0x74);
VDK_RECORD_OFFSET(BillboardRing, sizes, 0x11C);
VDK_RECORD_OFFSET(BillboardRing, alpha_reductions, 0x154);

// ---- Ring column / quad stack (id 22, 1172 bytes, table 0x8200FAFC)

inline constexpr uint32_t kRingColumnVtable = 0x8200FAFC;
inline constexpr uint32_t kRingColumnRings = 25;

// One ring (one layer of the stack).
struct RingColumnRing {
  vdk::be_f32 size;         // +0 radius: both extents of the quad
  vdk::be_f32 alpha;        // +4 a ring whose alpha is exactly 0 is passed over by the update
  vdk::be_f32 height;       // +8 z of the ring's centre
  vdk::be_u32 first_axis;   // +12 guest address of the ring's first axis (in this object)
  vdk::be_u32 second_axis;  // +16 guest address of its second axis
};
VDK_RECORD_SIZE(RingColumnRing, 20);

struct RingColumnBehaviour {
  EffectBehaviour base;                    // +0
  vdk::be_f32 scale;                       // +32 radius scale
  vdk::be_f32 angle;                       // +36 rotation of the first ring
  RingColumnRing rings[kRingColumnRings];  // +40
  vdk::be_u32 phase;                       // +540 ring the walk starts at: 0, 24, 16 or 8
  Vector3 first_axes[kRingColumnRings];    // +544
  Vector3 second_axes[kRingColumnRings];   // +844
  vdk::be_u32 fed;                         // +1144 1 after a set-up, 0 after an update
  vdk::be_u32 active;                      // +1148 built by the first set-up, 0 at the end
  vdk::be_f32 centre_x;                    // +1152
  vdk::be_f32 centre_y;                    // +1156
  vdk::be_f32 base_height;                 // +1160 spawn z minus the image's offset
  vdk::be_f32 age;                         // +1164 age of the current phase
  vdk::be_f32 countdown;                   // +1168 fade-out countdown
};
VDK_RECORD_SIZE(RingColumnBehaviour, 1172);
VDK_RECORD_OFFSET(RingColumnBehaviour, scale, 32);
VDK_RECORD_OFFSET(RingColumnBehaviour, angle, 36);
VDK_RECORD_OFFSET(RingColumnBehaviour, rings, 40);
VDK_RECORD_OFFSET(RingColumnBehaviour, phase, 540);
VDK_RECORD_OFFSET(RingColumnBehaviour, first_axes, 544);
VDK_RECORD_OFFSET(RingColumnBehaviour, second_axes, 844);
VDK_RECORD_OFFSET(RingColumnBehaviour, fed, 1144);
VDK_RECORD_OFFSET(RingColumnBehaviour, active, 1148);
VDK_RECORD_OFFSET(RingColumnBehaviour, centre_x, 1152);
VDK_RECORD_OFFSET(RingColumnBehaviour, base_height, 1160);
VDK_RECORD_OFFSET(RingColumnBehaviour, age, 1164);
VDK_RECORD_OFFSET(RingColumnBehaviour, countdown, 1168);

// The ring size profile: 26 signed words of image data (the constructor reads 0..24, the update
// 0..25).
inline constexpr uint32_t kRingProfileEntries = 26;
inline constexpr vdk::GuestPtr<vdk::be_s32> kRingProfile{0x8200F630};

// ---- Ripple rings / axis rings (id 23, 144 bytes, table 0x8200FB38)

inline constexpr uint32_t kRippleRingsVtable = 0x8200FB38;
inline constexpr uint32_t kRippleRingCount = 4;

struct RippleRing {
  vdk::be_f32 size;    // +0
  vdk::be_f32 alpha;   // +4
  vdk::be_f32 offset;  // +8 along the main axis
  vdk::be_u32 state;   // +12 0 fading in, 1 fading out, 2 off
};
VDK_RECORD_SIZE(RippleRing, 16);
inline constexpr uint32_t kRippleFadingIn = 0;
inline constexpr uint32_t kRippleFadingOut = 1;
inline constexpr uint32_t kRippleOff = 2;

struct RippleRingsBehaviour {
  EffectBehaviour base;                // +0
  vdk::be_f32 size_scale;              // +32
  vdk::be_f32 period_timer;            // +36
  vdk::be_f32 stop_timer;              // +40
  RippleRing rings[kRippleRingCount];  // +44
  vdk::be_u32 axis;                    // +108 main axis 0..2 (x, y, z)
  vdk::be_u32 newest;                  // +112 the ring the walk and the draw start at
  Vector3 first_axis;                  // +116
  Vector3 second_axis;                 // +128
  vdk::be_u32 running;                 // +140 1 running, 0 stopping
};
VDK_RECORD_SIZE(RippleRingsBehaviour, 144);
VDK_RECORD_OFFSET(RippleRingsBehaviour, size_scale, 32);
VDK_RECORD_OFFSET(RippleRingsBehaviour, period_timer, 36);
VDK_RECORD_OFFSET(RippleRingsBehaviour, stop_timer, 40);
VDK_RECORD_OFFSET(RippleRingsBehaviour, rings, 44);
VDK_RECORD_OFFSET(RippleRingsBehaviour, axis, 108);
VDK_RECORD_OFFSET(RippleRingsBehaviour, newest, 112);
VDK_RECORD_OFFSET(RippleRingsBehaviour, first_axis, 116);
VDK_RECORD_OFFSET(RippleRingsBehaviour, second_axis, 128);
VDK_RECORD_OFFSET(RippleRingsBehaviour, running, 140);

// Growth of a ring's size and of its offset per unit of phase (image data beside the sine table's
// pointer).
inline constexpr vdk::GuestPtr<vdk::be_f32> kRippleGrowth{0x82837EDC};
inline constexpr vdk::GuestPtr<vdk::be_f32> kRippleDrift{0x82837ED8};

}  // namespace tavo::effects::behaviours
