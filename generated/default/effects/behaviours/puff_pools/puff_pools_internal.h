// Ring arithmetic and small steps both puff pools share.
#pragma once

#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/puff_pools/puff_pools_records.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "image_constants.h"

namespace tavo::effects::behaviours::puff_pools {

// Ring 1 when the spawn's float lies below the image's zero (a NaN picks ring 0).
inline uint32_t RingOf(float value) { return value < *image::kZero ? 1u : 0u; }

// A slot index read from the object, kept inside the ring.
inline uint32_t Slot(uint32_t index) { return index % kPuffRingSlots; }
inline uint32_t NextSlot(uint32_t slot) { return (Slot(slot) + 1) % kPuffRingSlots; }
inline uint32_t PreviousSlot(uint32_t slot) {
  return (Slot(slot) + kPuffRingSlots - 1) % kPuffRingSlots;
}
// A ring's walk: its live count, at most the ring's slots.
inline uint32_t WalkLength(uint32_t live_count) {
  return live_count < kPuffRingSlots ? live_count : kPuffRingSlots;
}
// The extra groups an element uses, at most five whatever the object holds.
inline uint32_t ExtraGroups(uint32_t stored) {
  return stored < kPuffMaxExtraGroups ? stored : kPuffMaxExtraGroups;
}

// The extra groups of an element added to a running ring: m = trunc(frame step / frame period +
// 0.5), then m - 1 taken unsigned, above 5 is 5 (so m = 0 gives 5).
inline uint32_t ExtraGroupsForFrameStep() {
  const float ratio = *particles::kEffectFrameDelta / *engine::game::kFrameTickLength;
  const int32_t m = vdk::ppc::ConvertToInt32TowardZero(ratio + *image::kHalf);
  const uint32_t n = static_cast<uint32_t>(m) - 1u;
  return n > kPuffMaxExtraGroups ? kPuffMaxExtraGroups : n;
}

// Moves every point of an element's used groups by its two drift vectors times factor (the first
// three points of a group by the first vector, the others by the second).
template <class Element>
inline void DriftGroups(Element& e, float factor) {
  float d[2][3];
  for (uint32_t v = 0; v < 2; ++v) {
    d[v][0] = e.drift[v].v.x * factor;
    d[v][1] = e.drift[v].v.y * factor;
    d[v][2] = e.drift[v].v.z * factor;
  }
  for (uint32_t g = 0, last = ExtraGroups(e.last_group); g <= last; ++g) {
    for (uint32_t k = 0; k < kPuffGroupPoints; ++k) {
      Vector3& point = e.groups[g].points[k];
      const float* dk = d[k < 3 ? 0 : 1];
      point.x = point.x + dk[0];
      point.y = point.y + dk[1];
      point.z = point.z + dk[2];
    }
  }
}

// The unit direction (the reciprocal of the length times each component; no guard for 0).
inline void UnitDirection(const Vector3& d, float& nx, float& ny, float& nz) {
  const float x = d.x, y = d.y, z = d.z;
  const float length = std::sqrt(x * x + y * y + z * z);
  const float inverse = *image::kOne / length;
  nx = x * inverse;
  ny = y * inverse;
  nz = z * inverse;
}

// A ring takes one more element in its cursor's slot. A full ring (50 live) replaces its oldest:
// the tail moves past the slot taken and the count stays at 50.
inline void AdvanceRing(PuffPoolHeader& header, uint32_t ring, uint32_t slot) {
  header.cursor[ring] = NextSlot(slot);
  if (header.live_count[ring] >= kPuffRingSlots) {
    header.live_count[ring] = kPuffRingSlots;
    header.tail[ring] = NextSlot(slot);
  } else {
    header.live_count[ring] = header.live_count[ring] + 1;
  }
}

// Retires a ring's oldest element.
inline void RetireOldest(PuffPoolHeader& header, uint32_t ring) {
  header.live_count[ring] = header.live_count[ring] - 1;
  header.tail[ring] = NextSlot(header.tail[ring]);
}

// A caller's vector: its three floats, or zeros when the address names no guest memory.
inline Vector3 SpawnVector(uint32_t address) {
  const GuestVector v = ReadVectorOrZero(address);
  Vector3 out;
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
  return out;
}

// The base fields a ring's first element sets: finished 0, the position, the image's 1.0, the
// material word, the start time.
inline void StartBase(EffectBehaviour& base, const Vector3& position, uint32_t material) {
  base.finished = 0;
  base.position = position;
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&base.scale)) =
      vdk::guest::At<vdk::be_u32>(image::kOne.address());
  base.material = material;
  vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&base.start_time)) =
      vdk::guest::At<vdk::be_u32>(particles::kEffectTime.address());
}

}  // namespace tavo::effects::behaviours::puff_pools
