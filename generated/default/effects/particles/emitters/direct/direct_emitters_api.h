// The emitters the effect dispatcher runs for one effect id each (4, 8, 15, 22, 35, 67) and those
// the shared emitter runs for one id each (72, 83, 2021), with the default-override particle.
// Each takes the spawn request as the dispatcher passes it: position in r3, the second vector in
// r4 (a direction, an end point or three parameters, by emitter), material in r5, scale in f1.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// Effect 4: one particle configured from the second vector (width from x, size rates from y,
// animation speed from z); the scale is its life. Also EmitSingleParticle.
inline constexpr vdk::guest::Entry<0x821904C8, void(uint32_t position, uint32_t second,
                                                    uint32_t material, float scale)>
    kEmitConfiguredParticle;
inline constexpr auto kEmitSingleParticle = kEmitConfiguredParticle;

// Effect 8: two particles either side of the position across the direction's horizontal part;
// none for a direction without one. Also EmitOrientedPair.
inline constexpr vdk::guest::Entry<0x8218E640, void(uint32_t position, uint32_t direction,
                                                    uint32_t material, float scale)>
    kEmitSidePair;
inline constexpr auto kEmitOrientedPair = kEmitSidePair;

// Effect 15: eight particles sprayed along the direction. Also EmitSparkBurst.
inline constexpr vdk::guest::Entry<0x8218EEE0, void(uint32_t position, uint32_t direction,
                                                    uint32_t material, float scale)>
    kEmitDirectionalSpray;
inline constexpr auto kEmitSparkBurst = kEmitDirectionalSpray;

// Effect 22: as many particles as the emitters' count rule gives for the scale (at most a pool's
// worth), shaped by the armed spawn override or by defaults it stores there. Also
// EmitScatteredOverlay.
inline constexpr vdk::guest::Entry<0x82190D78, void(uint32_t position, uint32_t second,
                                                    uint32_t material, float scale)>
    kEmitOverrideBurst;
inline constexpr auto kEmitScatteredOverlay = kEmitOverrideBurst;

// Effect 35: one particle from a point scattered around the far point, across the line, to the
// position. Also EmitAngledParticle.
inline constexpr vdk::guest::Entry<0x8218ED20, void(uint32_t position, uint32_t far_point,
                                                    uint32_t material, float scale)>
    kEmitJitteredLink;
inline constexpr auto kEmitAngledParticle = kEmitJitteredLink;

// Effect 67: one puff per interval of effect time. Also EmitTimedBurst.
inline constexpr vdk::guest::Entry<0x8218F688, void(uint32_t position, uint32_t offset,
                                                    uint32_t material, float scale)>
    kEmitRateLimitedPuff;
inline constexpr auto kEmitTimedBurst = kEmitRateLimitedPuff;

// Effect 72: three particles at random points of the segment from the position to the end point.
inline constexpr vdk::guest::Entry<0x8218E7C8, void(uint32_t position, uint32_t end_point,
                                                    uint32_t material, float scale)>
    kEmitAlongSegment;

// Effect 83: the second rate-limited puff, with its own interval time.
inline constexpr vdk::guest::Entry<0x8218F8C0, void(uint32_t position, uint32_t offset,
                                                    uint32_t material, float scale)>
    kEmitRateLimitedPuffAlt;

// Effect 2021: one particle from the position to the end point; draws no random number.
inline constexpr vdk::guest::Entry<0x8218F308, void(uint32_t position, uint32_t end_point,
                                                    uint32_t material, float scale)>
    kEmitSegmentParticle;

// Stores the default spawn override (and the material) and makes one particle from it; no code
// calls it directly.
inline constexpr vdk::guest::Entry<0x821913F0, void(uint32_t position, uint32_t material)>
    kEmitWithDefaultOverrides;

}  // namespace tavo::effects::particles
