// Layouts of the small sprite behaviours: the spark burst and its spark block, the sheet puffs
// (standing and drifting; the still sprite shares the standing puff's layout), the spinning glow,
// the beam and the shard cluster with its eight shards. Every class starts with the 0x20-byte
// EffectBehaviour base.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

// ---- Spark burst (id 2; also SparkSpray) --------------------------------------------------------

// One spark of the burst's spark block.
struct Spark {
  Vector3 position;  // +0  starts at the burst's position
  vdk::be_f32 w;     // +12 the image's 1.0
  Vector3 velocity;  // +16 z is the vertical component (pulled down every update)
  vdk::be_f32 tail;  // +28 the image's 0.0, not read
};
VDK_RECORD_SIZE(Spark, 32);
VDK_RECORD_OFFSET(Spark, w, 12);
VDK_RECORD_OFFSET(Spark, velocity, 16);
VDK_RECORD_OFFSET(Spark, tail, 28);

struct SparkBurstBehaviour {
  EffectBehaviour base;  // +0
  vdk::be_u32 sparks;    // +32 handle of the spark block, 0 = none
  vdk::be_f32 alpha;     // +36 render alpha of every spark (the fade timer)
  vdk::be_u32 count;     // +40 sparks in the block, at least 1
  vdk::be_f32 size;      // +44 width and height of every spark
};
VDK_RECORD_SIZE(SparkBurstBehaviour, 48);
VDK_RECORD_OFFSET(SparkBurstBehaviour, sparks, 32);
VDK_RECORD_OFFSET(SparkBurstBehaviour, alpha, 36);
VDK_RECORD_OFFSET(SparkBurstBehaviour, count, 40);
VDK_RECORD_OFFSET(SparkBurstBehaviour, size, 44);
using SparkSpray = SparkBurstBehaviour;

// ---- Sheet puffs (id 4 AnimatedPuff / FlipbookSprite, id 10 DriftingPuff) and the still sprite

// The standing puff; the still sprite (vtable 0x8200F9CC) is drawn from the same fields.
struct SheetPuffBehaviour {
  EffectBehaviour base;    // +0
  vdk::be_f32 size;        // +32 width and height
  vdk::be_f32 frame_left;  // +36 left texture coordinate of the current cell
  vdk::be_f32 frame_top;   // +40 top texture coordinate of the current cell
  vdk::be_f32 duration;    // +44 lifetime on the effect clock
  vdk::be_f32 spin_rate;   // +48 angle = effect clock * rate
};
VDK_RECORD_SIZE(SheetPuffBehaviour, 52);
VDK_RECORD_OFFSET(SheetPuffBehaviour, size, 32);
VDK_RECORD_OFFSET(SheetPuffBehaviour, frame_left, 36);
VDK_RECORD_OFFSET(SheetPuffBehaviour, frame_top, 40);
VDK_RECORD_OFFSET(SheetPuffBehaviour, duration, 44);
VDK_RECORD_OFFSET(SheetPuffBehaviour, spin_rate, 48);
using AnimatedPuffBehaviour = SheetPuffBehaviour;
using FlipbookSprite = SheetPuffBehaviour;
using StillSpriteBehaviour = SheetPuffBehaviour;

struct DriftingPuffBehaviour {
  SheetPuffBehaviour puff;  // +0
  Vector3 velocity;         // +52 the spawn's second vector (not normalised)
  vdk::Pad<4> unused;       // +64
};
VDK_RECORD_SIZE(DriftingPuffBehaviour, 68);
VDK_RECORD_OFFSET(DriftingPuffBehaviour, velocity, 52);
using DriftingFlipbookSprite = DriftingPuffBehaviour;

// The rise per unit of age a drifting puff adds to its height: data of the image that the effect
// code reads and never writes.
inline constexpr vdk::GuestPtr<vdk::be_f32> kDriftingPuffRise{0x82837E98};

// ---- Spinning glow (id 5; also SpinningSprite) --------------------------------------------------

struct SpinningGlowBehaviour {
  EffectBehaviour base;   // +0
  vdk::be_f32 size;       // +32
  vdk::be_f32 spin_rate;  // +36
};
VDK_RECORD_SIZE(SpinningGlowBehaviour, 40);
VDK_RECORD_OFFSET(SpinningGlowBehaviour, size, 32);
VDK_RECORD_OFFSET(SpinningGlowBehaviour, spin_rate, 36);

// ---- Beam (id 9; also TexturedBeam) -------------------------------------------------------------

struct BeamBehaviour {
  EffectBehaviour base;        // +0 (position: the start point)
  vdk::be_f32 width;           // +32
  vdk::be_f32 texture_length;  // +36 the texture coordinate reached at the end point
  Vector3 end;                 // +40
  vdk::Pad<4> unused;          // +52
};
VDK_RECORD_SIZE(BeamBehaviour, 56);
VDK_RECORD_OFFSET(BeamBehaviour, width, 32);
VDK_RECORD_OFFSET(BeamBehaviour, texture_length, 36);
VDK_RECORD_OFFSET(BeamBehaviour, end, 40);

// ---- Shard cluster (id 21; also DebrisBurst) ----------------------------------------------------

// One shard: flies straight, turns, grows and fades while its life is above 0.
struct Shard {
  Vector3 position;       // +0
  vdk::be_f32 w;          // +12 the image's 1.0
  Vector3 velocity;       // +16 per unit of frame delta
  vdk::be_f32 unused;     // +28 the image's 0.0
  vdk::be_f32 life;       // +32 active while above 0.0; also its alpha (capped)
  vdk::be_f32 turn_rate;  // +36
  vdk::be_f32 angle;      // +40
  vdk::be_f32 size;       // +44
  vdk::be_f32 rate;       // +48 growth of +52
  vdk::be_f32 value;      // +52 grows by rate; not drawn
};
VDK_RECORD_SIZE(Shard, 56);
VDK_RECORD_OFFSET(Shard, w, 12);
VDK_RECORD_OFFSET(Shard, velocity, 16);
VDK_RECORD_OFFSET(Shard, life, 32);
VDK_RECORD_OFFSET(Shard, turn_rate, 36);
VDK_RECORD_OFFSET(Shard, angle, 40);
VDK_RECORD_OFFSET(Shard, size, 44);
VDK_RECORD_OFFSET(Shard, rate, 48);
VDK_RECORD_OFFSET(Shard, value, 52);
using DebrisShard = Shard;

inline constexpr uint32_t kShardsPerCluster = 8;

struct ShardClusterBehaviour {
  EffectBehaviour base;             // +0
  Shard shards[kShardsPerCluster];  // +32
};
VDK_RECORD_SIZE(ShardClusterBehaviour, 480);
VDK_RECORD_OFFSET(ShardClusterBehaviour, shards, 32);
using DebrisBurst = ShardClusterBehaviour;

}  // namespace tavo::effects::behaviours
