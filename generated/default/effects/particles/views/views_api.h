// The effects drawing pass of the views other than the first: everything the effect system shows,
// drawn without advancing it, the particles grouped by the draw key the stepping pass gave them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// view is the view's camera transform (not inverted). Also DrawEffectsForView, DrawEffectsOnly.
inline constexpr vdk::guest::Entry<0x821947E0, void(uint32_t view)> kDrawEffectsPass;
inline constexpr auto kDrawEffectsForView = kDrawEffectsPass;
inline constexpr auto kDrawEffectsOnly = kDrawEffectsPass;

// The register form of a routine that draws one particle record: r3 the pool index, r4 the view.
using ParticleRecordDrawSignature = void(uint32_t index, uint32_t view);

// The grouped particle draw of every effects pass: every record in use drawn once, in groups of
// one draw key (the texture) in the order of each key's first record. Each group flushes the
// immediate batch and makes its key the current particle texture, then draws every later record
// of that key with draw_record (a routine of ParticleRecordDrawSignature: the stepping draw of the
// first view's pass, the plain draw of the others) and marks it drawn; the next group starts at
// the first record not drawn yet with another key. A draw may shorten the pool, so the bound is
// read again as the scan goes.
void DrawParticlesGroupedByKey(uint32_t view, uint32_t draw_record);

}  // namespace tavo::effects::particles
