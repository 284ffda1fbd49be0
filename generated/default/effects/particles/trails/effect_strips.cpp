// The strip points: appended up to 150 per reset, drawn as camera-facing sprites of one shared
// material while active, and taken one at a time by a position within the shared pick-up radius.
#include <cstdint>

#include <vdk/guest/held.h>
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/particles_records.h"
#include "effects/particles/trails/trails_api.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::particles {
namespace {

// The points the list holds; a count past the capacity, which only bad data can hold, is read as
// the capacity.
uint32_t AddedStripPoints() {
  const uint32_t count = *kEffectStripPointCount;
  return count < kEffectStripCapacity ? count : kEffectStripCapacity;
}

}  // namespace

void ResetEffectStripPoints() {
  vdk::guest::Enter(kResetEffectStripPoints);
  *kEffectStripRadiusSq = *image::kImageFloat9390;
  *kEffectStripActiveCount = 0;
  *kEffectStripPointCount = 0;
  *kEffectStripMaterial = 0;
}
VDK_GUEST_FUNCTION(kResetEffectStripPoints, ResetEffectStripPoints);

void AddEffectStripPoint(uint32_t position, uint32_t material, float radius) {
  vdk::guest::Enter(kAddEffectStripPoint);
  const uint32_t n = *kEffectStripPointCount;
  // A full list, or a position that names no memory, adds nothing.
  if (n >= kEffectStripCapacity || !vdk::guest::Holds<Vector3>(position)) return;
  const vdk::GuestPtr<EffectStripPoint> point = kEffectStripPoints + n;
  point->position = vdk::guest::At<Vector3>(position);
  point->w = *image::kOne;
  kEffectStripActive[n] = 1;
  *kEffectStripRadiusSq = radius * radius;
  *kEffectStripPointCount = n + 1;
  *kEffectStripActiveCount = *kEffectStripActiveCount + 1;
  *kEffectStripMaterial = material;
}
VDK_GUEST_FUNCTION(kAddEffectStripPoint, AddEffectStripPoint);

uint32_t TakeNearestEffectStripPoint(uint32_t position) {
  vdk::guest::Enter(kTakeNearestEffectStripPoint);
  // A position that names no memory takes nothing.
  if (!vdk::guest::Holds<Vector3>(position)) return *kEffectStripActiveCount;
  const float px = vdk::guest::At<vdk::be_f32>(position);
  const float py = vdk::guest::At<vdk::be_f32>(position + 4);
  const float pz = vdk::guest::At<vdk::be_f32>(position + 8);
  float best = *image::kImageFloatF3B0;
  uint32_t found = kEffectStripCapacity;  // none
  const uint32_t count = AddedStripPoints();
  for (uint32_t i = 0; i < count; ++i) {
    if (kEffectStripActive[i] == 0) continue;
    const vdk::GuestPtr<EffectStripPoint> point = kEffectStripPoints + i;
    const float dx = point->position.x - px;
    const float dy = point->position.y - py;
    const float dz = point->position.z - pz;
    const float d = vdk::ppc::Fmadd(dx, dx, vdk::ppc::Fmadd(dz, dz, dy * dy));
    if (best > d) {
      best = d;
      found = i;
    }
  }
  // A NaN radius or distance counts as within reach (the test is "not above").
  if (found != kEffectStripCapacity && !(best > *kEffectStripRadiusSq)) {
    kEffectStripActive[found] = 0;
    *kEffectStripActiveCount = *kEffectStripActiveCount - 1;
  }
  return *kEffectStripActiveCount;
}
VDK_GUEST_FUNCTION(kTakeNearestEffectStripPoint, TakeNearestEffectStripPoint);

uint32_t CountEffectStripPoints() {
  vdk::guest::Enter(kCountEffectStripPoints);
  return *kEffectStripActiveCount;
}
VDK_GUEST_FUNCTION(kCountEffectStripPoints, CountEffectStripPoints);

void DrawEffectStrips(uint32_t view) {
  vdk::guest::Enter(kDrawEffectStrips);
  render::passes::kFlushImmediateBatch();
  if (*kEffectStripPointCount != 0) {
    render::passes::kSetRenderAlpha(*image::kColourByteScale);
    for (uint32_t i = 0; i < AddedStripPoints(); ++i) {
      if (kEffectStripActive[i] == 0) continue;
      const float size = *image::kOne;
      render::passes::kDrawTimedMaterialBillboard(
          (kEffectStripPoints + i).address(), *kEffectStripMaterial, size,
          size, view, 1);
    }
  }
  render::passes::kFlushImmediateBatch();
}
VDK_GUEST_FUNCTION(kDrawEffectStrips, DrawEffectStrips);

}  // namespace tavo::effects::particles
