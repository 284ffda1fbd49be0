// The words the particle drawing reads besides the pool: switches that keep screen overlays and
// choose the streak quads, the whirl anchor and the drift of the drifting whirls, and the depth
// byte the drawing hands to the renderer for each particle.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "placed_globals.h"

namespace tavo::effects::particles {

struct ParticleDrawWords {
  // Non-zero: a screen-overlay particle (type 17) stays alive after it is drawn.
  vdk::be_u32 keep_overlay;
  // Mode-4 streaks: 0 draws the quad across the streak's side axis, non-zero the side axis itself.
  vdk::be_u32 streak_cross;
  // The centre of the anchored whirls (type 20).
  engine::transform::Vector3 whirl_anchor;
  // The drift of the drifting whirls (type 22), per unit of time and of the particle's factor.
  engine::transform::Vector3 wind;
  // Non-zero: flat streaks (mode 6) are not drawn.
  vdk::be_u8 flat_streak_off;
  // 1 while the particle being drawn is depth tested, 0 for particles that are not.
  vdk::be_u8 depth_test;
  vdk::Pad<2> pad;
};
VDK_RECORD_SIZE(ParticleDrawWords, 36);
VDK_RECORD_OFFSET(ParticleDrawWords, whirl_anchor, 8);
VDK_RECORD_OFFSET(ParticleDrawWords, wind, 20);
VDK_RECORD_OFFSET(ParticleDrawWords, flat_streak_off, 32);
VDK_RECORD_OFFSET(ParticleDrawWords, depth_test, 33);

inline constexpr vdk::GuestPtr<ParticleDrawWords> kParticleDrawWords{
    placed::kParticleDrawWords.first};
static_assert(sizeof(ParticleDrawWords) <= placed::kParticleDrawWords.size);

}  // namespace tavo::effects::particles
