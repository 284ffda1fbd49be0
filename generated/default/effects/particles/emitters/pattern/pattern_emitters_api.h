// The pattern emitters: each turns one effect request (position, direction, material handle,
// scale) into particles through the pool's spawn, drawing its random values in a fixed order.
// Four of them are reached by address (the shared emitter calls them through the table); the
// others are called directly by the effect dispatcher.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// The call every emitter takes: position and direction are guest addresses of three floats
// (the direction is a velocity, an axis, a far point or three parameters, as each emitter reads
// it), handle is the material given to every particle, scale a size or speed factor or the count.
using EmitterFn = void(uint32_t position, uint32_t direction, uint32_t handle, float scale);

// ---- Emitters with an entry (position r3, direction r4, handle r5, scale f1)

// Ten particles of kind 0x10001 at the position with random horizontal vectors and parameters;
// direction and scale unused. Effect id 104. Also EmitRadialBurst.
inline constexpr vdk::guest::Entry<0x8218FAC8, EmitterFn> kEmitEffect104;
inline constexpr auto kEmitRadialBurst = kEmitEffect104;
// Eight particles of kind 0x2103 scattered along the direction, each with a random speed; sets
// the spawn size scale per particle. Effect id 158. Also EmitDirectedSpray.
inline constexpr vdk::guest::Entry<0x8218F050, EmitterFn> kEmitEffect158;
inline constexpr auto kEmitDirectedSpray = kEmitEffect158;
// Two jittered particles of kind 0x17 carrying the parameter block's word; direction and scale
// unused. Effect id 1202. Also EmitPairBurst.
inline constexpr vdk::guest::Entry<0x8218FBD8, EmitterFn> kEmitEffect1202;
inline constexpr auto kEmitPairBurst = kEmitEffect1202;
// One particle of kind 0x4016; jitters the caller's position x and y in place. Effect id 1203.
// Also EmitJitteredParticle.
inline constexpr vdk::guest::Entry<0x8218FDE0, EmitterFn> kEmitEffect1203;
inline constexpr auto kEmitJitteredParticle = kEmitEffect1203;

void EmitRadialBurst(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitDirectedSpray(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitPairBurst(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitJitteredParticle(uint32_t position, uint32_t direction, uint32_t handle, float scale);

// ---- Emitters the dispatcher calls directly

// Effect id 14: one particle of kind 0x30200000 with the direction's horizontal part.
void EmitOrientedParticle(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Effect id 65: one orbiting particle of kind 0xC about the y axis, radius from the scale.
void EmitOrbitingParticle(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Effect id 3: scale particles of kind 0x4100001 scattered around the position, each followed by
// a companion of kind 0x100705 while the block's word is non-zero.
void EmitScatterWithCompanion(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Effect id 13: one fading particle of kind 0x3000C703.
void EmitFadingOrientedParticle(uint32_t position, uint32_t direction, uint32_t handle,
                                float scale);
// Effect id 17: scale particles of kind 0xC703 on a horizontal line across the direction.
void EmitTransverseLine(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Effect id 24: scale particles of kind 0xB718 in a cube around the position.
void EmitBoxCloud(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Effect id 25: scale particles of kind 0xC014 in a vertical column.
void EmitColumnBurst(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Effect id 18: scale particles of kind 0xC703 at equal angles on a horizontal circle.
void EmitRing(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Effect id 6: scale particles of kind 0xB018 in a ball, their parameter falling off with the
// distance from the line along the direction.
void EmitAxisFalloffCloud(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Effect id 21: particles of kind 0x6000 at equal steps from the position to the direction (a
// second point), shifted by the trail phase, which advances on every call.
void EmitTrailSegment(uint32_t position, uint32_t direction, uint32_t handle, float scale);

// ---- The count rule

// Most particles one count emitter makes in a call: one pool's worth.
inline constexpr uint32_t kMaxEmitterCount = 800;
// The number of particles a count emitter makes for a scale: the scale truncated toward zero;
// 0 below 1.0 (negative values and NaN included), at most kMaxEmitterCount (infinity included).
uint32_t EmitterCount(float scale);

}  // namespace tavo::effects::particles
