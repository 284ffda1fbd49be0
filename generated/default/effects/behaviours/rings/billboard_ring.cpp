// The billboard ring (id 13): 14 camera-facing sprites around the axis of the spawn direction,
// each with a random offset, size and alpha reduction fixed at set-up; the draw computes the
// ring's radius and the sprites' places from the age.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/rings/rings_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/vectors/vectors_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using vdk::GuestPtr;

// (rand * range) * scale - bias, each step rounded to single.
float RandomIn(float range, float bias) {
  const float drawn = RandAsFloat() * range;
  return drawn * *image::kRandomScale - bias;
}

// Entry n & 511 of the effect sine table (0.0 while its pointer word names no table).
float TableEntry(uint32_t n) { return EffectSineEntry(n); }

// The cosine's index 128 - k as the 32-bit subtraction wraps (k saturates at the 32-bit limits).
uint32_t CosineIndex(int32_t k) { return 128u - static_cast<uint32_t>(k); }

int32_t Truncate(float x) {
  return vdk::ppc::ConvertToInt32TowardZero(x);
}

}  // namespace

void InitBillboardRing(uint32_t object, uint32_t position, uint32_t direction, uint32_t material,
                       float /*value*/) {
  vdk::guest::Enter(kInitBillboardRing);
  const GuestPtr<BillboardRing> ring{object};
  // Unreadable vectors (0 or unmapped) read as zeros; the axes come from the ring's own copy.
  const GuestVector at = ReadVectorOrZero(position);
  const GuestVector along = ReadVectorOrZero(direction);
  ring->base.finished = 0;
  StoreVector(ring->base.position, at);
  ring->base.scale = *image::kOne;
  ring->base.material = material;
  ring->base.start_time = *particles::kEffectTime;
  ring->age = *image::kZero;
  ring->alpha = *image::kColourByteScale;
  ring->size_scale = *image::kHalf;
  StoreVector(ring->direction, along);
  particles::kPerpendicularVector(object + offsetof(BillboardRing, direction),
                                  object + offsetof(BillboardRing, side_axis),
                                  object + offsetof(BillboardRing, second_axis));
  ring->axis_a = ring->side_axis;
  ring->axis_b = ring->second_axis;
  for (uint32_t i = 0; i < kBillboardRingSprites; ++i) {
    Vector3& o = ring->offsets[i];
    o.x = RandomIn(*image::kImageFloat5D9C, *image::kImageFloat56A4);
    o.y = RandomIn(*image::kImageFloat9D84, *image::kImageFloat9990);
    o.z = RandomIn(*image::kImageFloat5D9C, *image::kImageFloat56A4);
    ring->sizes[i] = RandomIn(*image::kImageFloatFA88, -*image::kImageFloat9D84);
    ring->alpha_reductions[i] = RandomIn(*image::kImageFloat93B4, *image::kZero);
  }
}
VDK_GUEST_FUNCTION(kInitBillboardRing, InitBillboardRing);

void DrawBillboardRing(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawBillboardRing);
  const GuestPtr<BillboardRing> ring{object};
  const float limit = *image::kImageFloat9990;
  const float t = ring->age;
  const bool past = t > limit;
  float tc = t;
  if (past) {
    const float left = *image::kOne - (t - limit);
    ring->size_scale = left * *image::kHalf;
    ring->alpha = *image::kColourByteScale * left;
    tc = limit;
  }
  const float k6 = *image::kImageFloatFA98;
  const float k5 = *image::kImageFloatFA90;
  float radius = TableEntry(CosineIndex(Truncate((*image::kImageFloatFA9C * tc) * k6)));
  if (past) radius = t * *image::kImageFloatFA94 + radius;
  const Vector3 p = ring->base.position;
  const Vector3 a = ring->axis_a;
  const Vector3 d = ring->direction;
  const Vector3 b = ring->axis_b;
  const uint32_t material = ring->base.material;
  vdk::guest::StackLocal<Vector3> centre;
  float phi = *image::kZero;
  for (uint32_t i = 0; i < kBillboardRingSprites; ++i) {
    const int32_t ka = Truncate(phi * k6);
    const int32_t kb = Truncate(phi * k5);
    const Vector3 o = ring->offsets[i];
    const float u = TableEntry(static_cast<uint32_t>(kb)) * radius + o.x;
    const float v = TableEntry(CosineIndex(ka)) * radius + o.z;
    const float w = o.y;
    centre->x = ((p.x + a.x * u) + d.x * w) + b.x * v;
    centre->y = ((p.y + a.y * u) + d.y * w) + b.y * v;
    centre->z = ((p.z + a.z * u) + d.z * w) + b.z * v;
    render::passes::kSetRenderAlpha(ring->alpha - ring->alpha_reductions[i]);
    const float size = ring->sizes[i] * ring->size_scale;
    const bool first_half = i < kBillboardRingSprites / 2;
    const float v0 = first_half ? *image::kHalf : *image::kZero;
    const float v1 = first_half ? *image::kOne : *image::kHalf;
    render::passes::kAddMaterialBillboard(centre.address(), material, size, size, *image::kZero, v0,
                                          *image::kOne, v1, view, 1);
    phi = phi + *image::kImageFloatFA8C;
  }
}
VDK_GUEST_FUNCTION(kDrawBillboardRing, DrawBillboardRing);

}  // namespace tavo::effects::behaviours
