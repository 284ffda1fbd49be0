// Functions of other parts of the effects core that the effect dispatcher calls and that are not
// in their owners' headers yet.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// ---- The shared emitter (share H)

// EmitSharedEffect: every id below 10000 the dispatch table does not serve.
inline constexpr vdk::guest::Entry<0x82191600,
                                   void(uint32_t id, uint32_t position, uint32_t direction,
                                        uint32_t material, float scale)>
    kEmitSharedEffect;

// ---- The directly reached emitters (share G): (position, direction, material, scale)

using DirectEmitterSignature = void(uint32_t position, uint32_t direction, uint32_t material,
                                    float scale);
// EmitConfiguredParticle (id 4; also EmitSingleParticle).
inline constexpr vdk::guest::Entry<0x821904C8, DirectEmitterSignature> kEmitConfiguredParticle;
// EmitSidePair (id 8; also EmitOrientedPair).
inline constexpr vdk::guest::Entry<0x8218E640, DirectEmitterSignature> kEmitSidePair;
// EmitDirectionalSpray (id 15; also EmitSparkBurst).
inline constexpr vdk::guest::Entry<0x8218EEE0, DirectEmitterSignature> kEmitDirectionalSpray;
// EmitOverrideBurst (id 22; also EmitScatteredOverlay).
inline constexpr vdk::guest::Entry<0x82190D78, DirectEmitterSignature> kEmitOverrideBurst;
// EmitJitteredLink (id 35; also EmitAngledParticle).
inline constexpr vdk::guest::Entry<0x8218ED20, DirectEmitterSignature> kEmitJitteredLink;
// EmitRateLimitedPuff (id 67; also EmitTimedBurst).
inline constexpr vdk::guest::Entry<0x8218F688, DirectEmitterSignature> kEmitRateLimitedPuff;

// ---- Emitters without a guest address: (position, direction, handle, scale)

// Share F, the pattern emitters.
void EmitScatterWithCompanion(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitAxisFalloffCloud(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitFadingOrientedParticle(uint32_t position, uint32_t direction, uint32_t handle,
                                float scale);
void EmitOrientedParticle(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitTransverseLine(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitRing(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitTrailSegment(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitBoxCloud(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitColumnBurst(uint32_t position, uint32_t direction, uint32_t handle, float scale);
void EmitOrbitingParticle(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Share G, the timed emitters.
void EmitTimedDirectedParticle(uint32_t position, uint32_t direction, uint32_t handle, float scale);

}  // namespace tavo::effects::particles
