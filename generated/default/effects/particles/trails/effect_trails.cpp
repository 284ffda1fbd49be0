// The trail triangles: added with a duration counted in effect passes, drawn once per pass with
// their own alpha (a fading one loses it linearly), removed in the pass in which they expire.
#include <cstdint>

#include <vdk/guest/held.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/core_internal.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/trails/trails_api.h"
#include "render/core/core_api.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::particles {
namespace {

using vdk::GuestPtr;

// The entry a new triangle takes: the next one while the list has room, otherwise the one added
// first (the smallest start frame, the lowest index among equals). A count past the capacity,
// which only bad data can hold, counts as full.
uint32_t ChooseTrailEntry() {
  const uint32_t count = *kEffectTrailCount;
  if (count < kEffectTrailCapacity) {
    *kEffectTrailCount = count + 1;
    return count;
  }
  uint32_t oldest = 0;
  for (uint32_t i = 1; i < kEffectTrailCapacity; ++i) {
    if (kEffectTrailEntries[i].start_frame < kEffectTrailEntries[oldest].start_frame) oldest = i;
  }
  return oldest;
}

// Removes the expired entries of the first count, keeping the order; answers the new count.
uint32_t RemoveExpiredTrails(uint32_t count) {
  uint32_t i = 0;
  while (i < count) {
    if ((kEffectTrailEntries[i].flags & kTrailExpired) == 0) {
      ++i;
      continue;
    }
    for (uint32_t k = i + 1; k < count; ++k) kEffectTrailEntries[k - 1] = kEffectTrailEntries[k];
    count -= 1;
  }
  return count;
}

}  // namespace

void AddEffectTrailTriangle(uint32_t first, uint32_t second, uint32_t third, uint32_t material,
                            float u0, float v0, float u1, float v1, float u2, float v2,
                            float duration, uint32_t flags) {
  vdk::guest::Enter(kAddEffectTrailTriangle);
  // A corner that names no memory leaves the list as it is.
  using vdk::guest::Holds;
  if (!Holds<Vector3>(first) || !Holds<Vector3>(second) || !Holds<Vector3>(third)) return;
  const GuestPtr<EffectTrailTriangle> entry = kEffectTrailEntries + ChooseTrailEntry();
  entry->start_frame = *kTrailFrameCounter;
  const uint32_t corners = vdk::guest::AddressOf(&entry->corners);
  CopyWords(corners, first, 3);
  CopyWords(corners + 12, second, 3);
  CopyWords(corners + 24, third, 3);
  entry->material = material;
  const float uvs[6] = {u0, v0, u1, v1, u2, v2};
  for (int k = 0; k < 6; ++k) entry->uvs[k] = uvs[k];
  entry->flags = 0;
  entry->alpha = *image::kColourByteScale;
  entry->duration =
      static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(static_cast<double>(duration)));
  if ((flags & kTrailFading) != 0) entry->flags = kTrailFading;
}
VDK_GUEST_FUNCTION(kAddEffectTrailTriangle, AddEffectTrailTriangle);

void DrawEffectTrails(uint32_t view) {
  vdk::guest::Enter(kDrawEffectTrails);
  const uint32_t now = *kTrailFrameCounter + 1;
  *kTrailFrameCounter = now;
  if (*kEffectTrailCount == 0) return;
  for (uint32_t i = 0; i < *kEffectTrailCount && i < kEffectTrailCapacity; ++i) {
    const GuestPtr<EffectTrailTriangle> entry = kEffectTrailEntries + i;
    const uint32_t start = entry->start_frame;
    if ((entry->flags & kTrailFading) != 0) {
      const float full = *image::kColourByteScale;
      const float age = static_cast<float>(static_cast<int32_t>(now - start - 1));
      const float frames = static_cast<float>(static_cast<uint32_t>(entry->duration));
      entry->alpha = full - (age * full) / frames;
    }
    render::passes::kSetRenderAlpha(entry->alpha);
    render::core::kForwardSceneDraw(view, vdk::guest::AddressOf(&entry->corners),
                                    vdk::guest::AddressOf(&entry->uvs[0]), entry->material);
    if (*kTrailFrameCounter - start >= entry->duration) entry->flags = entry->flags | kTrailExpired;
  }
  const uint32_t count = *kEffectTrailCount;
  if (count == 0) return;
  *kEffectTrailCount = RemoveExpiredTrails(count < kEffectTrailCapacity ? count : kEffectTrailCapacity);
}
VDK_GUEST_FUNCTION(kDrawEffectTrails, DrawEffectTrails);

void ClearEffectTrails() {
  vdk::guest::Enter(kClearEffectTrails);
  *kEffectTrailCount = 0;
}
VDK_GUEST_FUNCTION(kClearEffectTrails, ClearEffectTrails);

}  // namespace tavo::effects::particles
