// Records and globals of the fountain kinds: the emitter that kinds 2, 6, 7 and 19 share, and the
// weighted fountain's particle.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::effects::classes {

// The emitter of the fountain kinds (2, 19, 6 and the flutter fountain 7): the position and the
// direction of the last creation request of any of them, accepted or not. The running instances
// throw their particles from it every frame.
inline constexpr vdk::GuestPtr<engine::transform::Vector4> kFountainEmitterPosition{0x82C18390};
inline constexpr vdk::GuestPtr<engine::transform::Vector4> kFountainEmitterDirection{0x82C18380};

// The weighted fountain's particle (kind 6): the 48-byte particle layout the quad routines read,
// with two words of its own in the bytes the plain particle leaves unused.
struct WeightedParticle {
  engine::transform::Vector3 position;  // +0x00
  vdk::Pad<4> pad0c;                    // +0x0C
  engine::transform::Vector3 velocity;  // +0x10
  vdk::Pad<4> pad1c;                    // +0x1C
  vdk::be_f32 alpha;                    // +0x20
  vdk::be_u32 flags;                    // +0x24 bit 0: inactive (never set by the kind)
  vdk::be_u32 fall_weight;              // +0x28 scales the downward pull
  vdk::be_s32 spawn_word;               // +0x2C drawn at every throw and kept; read by nobody
};
VDK_RECORD_SIZE(WeightedParticle, 48);
VDK_RECORD_OFFSET(WeightedParticle, velocity, 0x10);
VDK_RECORD_OFFSET(WeightedParticle, alpha, 0x20);
VDK_RECORD_OFFSET(WeightedParticle, flags, 0x24);
VDK_RECORD_OFFSET(WeightedParticle, fall_weight, 0x28);
VDK_RECORD_OFFSET(WeightedParticle, spawn_word, 0x2C);

}  // namespace tavo::effects::classes
