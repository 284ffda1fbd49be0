// Object layouts of the swarm classes: the sprite swarm (id 30, also the motion emitter) with its
// ring of 64 sprites, and the sprite stream (id 32) with its ring of 64 records; their method
// tables and the globals they share.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

// ---- Sprite swarm (id 30; the motion emitter) --------------------------------------------------

inline constexpr uint32_t kSpriteSwarmVtable = 0x8200FBE8;
inline constexpr uint32_t kMotionEmitterVtable = kSpriteSwarmVtable;
inline constexpr uint32_t kSwarmParticleCount = 64;
inline constexpr uint32_t kSwarmSlotMask = kSwarmParticleCount - 1;

// One billboard sprite of the swarm's ring (also the motion emitter's particle record).
struct SwarmParticle {
  Vector3 position;      // +0 the billboard's centre
  Vector3 velocity;      // +12 per frame
  vdk::be_f32 size;      // +24 width and height
  vdk::be_f32 angle;     // +28 rotation
  vdk::be_f32 alpha;     // +32 handed to the render alpha before the draw
};
VDK_RECORD_SIZE(SwarmParticle, 36);
VDK_RECORD_OFFSET(SwarmParticle, velocity, 12);
VDK_RECORD_OFFSET(SwarmParticle, size, 24);
VDK_RECORD_OFFSET(SwarmParticle, angle, 28);
VDK_RECORD_OFFSET(SwarmParticle, alpha, 32);

// The swarm's seeding modes (+72).
enum SwarmMode : int32_t {
  kSwarmStream = 0,  // fills the ring, then re-seeds 32 slots a frame
  kSwarmSpray = 2,   // seeds 16 a frame with the shared fading alpha
  kSwarmFill = 3,    // re-seeds the whole ring every frame
  kSwarmAnchor = 4,  // idle; the set-up moved the anchor
  kSwarmFinish = 5,  // finishes at the next update
};

struct SpriteSwarmBehaviour {
  EffectBehaviour base;              // +0
  Vector3 anchor;                    // +32 moved by a mode-4 set-up
  vdk::be_u32 draw_switch;           // +44 drawn only while non-zero (the spawn extras word)
  Vector3 direction;                 // +48 unit direction of the last set-up
  Vector3 spread;                    // +60 the motion between the last two set-ups
  vdk::be_s32 mode;                  // +72 SwarmMode; other values idle
  uint8_t unused_76[4];              // +76
  vdk::be_f32 anchor_z_scaled;       // +80 anchor z times the spawn value (mode 0)
  SwarmParticle particles[kSwarmParticleCount];  // +84
  vdk::be_u32 live_count;            // +2388 0..64
  vdk::be_u32 next_slot;             // +2392 0..63
  vdk::be_u32 first_live;            // +2396 0 from the constructor
  vdk::be_u32 spray_started;         // +2400
  vdk::be_f32 spin_rate;             // +2404 the spawn value, negated in mode 0
  vdk::be_f32 spin_sign;             // +2408 -1.0 or 1.0 (mode 0)
  Vector3 previous_position;         // +2412 the position of the last set-up
  vdk::be_u32 skip_motion;           // +2424 1 until the first set-up
  vdk::be_f32 distance;              // +2428 distance moved between the last two set-ups
  vdk::be_f32 accumulator_a;         // +2432 wraps like a phase
  vdk::be_f32 accumulator_b;         // +2436 wraps both ways
};
VDK_RECORD_SIZE(SpriteSwarmBehaviour, 2440);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, anchor, 32);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, draw_switch, 44);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, direction, 48);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, spread, 60);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, mode, 72);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, anchor_z_scaled, 80);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, particles, 84);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, live_count, 2388);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, next_slot, 2392);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, first_live, 2396);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, spray_started, 2400);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, spin_rate, 2404);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, spin_sign, 2408);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, previous_position, 2412);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, skip_motion, 2424);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, distance, 2428);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, accumulator_a, 2432);
VDK_RECORD_OFFSET(SpriteSwarmBehaviour, accumulator_b, 2436);
using MotionEmitter = SpriteSwarmBehaviour;

// The alpha spray mode gives the sprites it seeds; one value for every swarm.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSwarmSprayAlpha{0x8288D6AC};
// The word the swarm's Release clears; nothing else of the effect code reads it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSwarmReleaseWord{0x8288D65C};

// ---- Sprite stream (id 32) ---------------------------------------------------------------------

inline constexpr uint32_t kSpriteStreamVtable = 0x8200FC2C;
inline constexpr uint32_t kStreamRecordCount = 64;

// Record states.
enum StreamRecordState : uint32_t {
  kStreamWaiting = 0,
  kStreamEmitted = 1,
  kStreamSpent = 2,  // its alpha is no longer recomputed
};

// One quad of the stream's row.
struct StreamRecord {
  vdk::be_f32 size;      // +0 width and half length
  vdk::be_f32 alpha;     // +4
  vdk::be_f32 distance;  // +8 from the start of the line
  Vector3 centre;        // +12 position + direction x distance
  vdk::be_u32 state;     // +24 StreamRecordState
};
VDK_RECORD_SIZE(StreamRecord, 28);
VDK_RECORD_OFFSET(StreamRecord, distance, 8);
VDK_RECORD_OFFSET(StreamRecord, centre, 12);
VDK_RECORD_OFFSET(StreamRecord, state, 24);

// Stream modes (+1880).
inline constexpr uint32_t kStreamOneShot = 0;
inline constexpr uint32_t kStreamContinuous = 1;
// Flag bit (+1932): keep emitting until the lifetime ends.
inline constexpr uint32_t kStreamEmitToEnd = 2;

struct SpriteStreamBehaviour {
  EffectBehaviour base;                       // +0
  vdk::be_f32 base_size;                      // +32
  vdk::be_f32 emission_clock;                 // +36 loses one interval per emission
  vdk::be_f32 travel_time;                    // +40 one-shot streams
  vdk::be_f32 age;                            // +44
  StreamRecord records[kStreamRecordCount];   // +48
  vdk::be_u32 head;                           // +1840 the record nearest the start
  Vector3 direction;                          // +1844 unit length
  Vector3 side_axis;                          // +1856
  Vector3 long_axis;                          // +1868
  vdk::be_u32 mode;                           // +1880 one-shot or continuous
  vdk::be_u32 count;                          // +1884 n, 0..64
  vdk::be_f32 length;                         // +1888
  vdk::be_u32 layout_switch;                  // +1892 lays the line out while non-zero
  vdk::be_f32 spacing;                        // +1896 the requested spacing before the layout
  vdk::be_f32 size_growth;                    // +1900 over the whole line, relative
  vdk::be_f32 growth_per_record;              // +1904
  vdk::be_f32 interval;                       // +1908 emission interval
  vdk::be_f32 fade_out_start;                 // +1912 length - fade distance
  vdk::be_f32 fade_distance;                  // +1916
  vdk::be_f32 inverse_fade;                   // +1920 1 / fade distance; unread
  vdk::be_f32 lifetime;                       // +1924 0.0: none
  vdk::be_f32 emission_end;                   // +1928 age after which nothing is emitted
  vdk::be_u32 flags;                          // +1932 kStreamEmitToEnd
};
VDK_RECORD_SIZE(SpriteStreamBehaviour, 1936);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, base_size, 32);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, age, 44);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, records, 48);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, head, 1840);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, direction, 1844);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, side_axis, 1856);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, long_axis, 1868);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, mode, 1880);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, count, 1884);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, layout_switch, 1892);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, spacing, 1896);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, interval, 1908);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, fade_distance, 1916);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, lifetime, 1924);
VDK_RECORD_OFFSET(SpriteStreamBehaviour, flags, 1932);

}  // namespace tavo::effects::behaviours
