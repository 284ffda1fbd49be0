// The trail triangle record, over the list the records header places.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/particles_records.h"

namespace tavo::effects::particles {

// One textured triangle left in the world for a number of effect passes.
struct EffectTrailTriangle {
  Vector3 corners[3];      // +0, +12, +24
  vdk::be_f32 uvs[6];      // +36 (u, v) of each corner
  vdk::be_u32 material;    // +60
  vdk::be_u32 duration;    // +64 in effect passes
  vdk::be_u32 flags;       // +68 kTrailFading, kTrailExpired
  vdk::be_f32 alpha;       // +72 the alpha of the draw
  vdk::be_u32 start_frame; // +76 the pass counter when it was added
};
VDK_RECORD_SIZE(EffectTrailTriangle, 80);
VDK_RECORD_OFFSET(EffectTrailTriangle, uvs, 36);
VDK_RECORD_OFFSET(EffectTrailTriangle, material, 60);
VDK_RECORD_OFFSET(EffectTrailTriangle, duration, 64);
VDK_RECORD_OFFSET(EffectTrailTriangle, flags, 68);
VDK_RECORD_OFFSET(EffectTrailTriangle, alpha, 72);
VDK_RECORD_OFFSET(EffectTrailTriangle, start_frame, 76);
static_assert(sizeof(EffectTrailTriangle) == kEffectTrailEntrySize);

inline constexpr vdk::GuestPtr<EffectTrailTriangle> kEffectTrailEntries{kEffectTrailList};

// Trail triangle flags (+68): fading out linearly, and expired (removed at the end of the pass).
inline constexpr uint32_t kTrailFading = 0x2;
inline constexpr uint32_t kTrailExpired = 0x80000000;

}  // namespace tavo::effects::particles
