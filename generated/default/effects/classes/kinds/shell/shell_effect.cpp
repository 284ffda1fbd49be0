// Effect kind 15: the shell's set-up (rings of segment quads on a sphere) and its update (fade
// and turn about the centre's vertical line).
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/math.h>
#include <vdkruntime/crt/random.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/shell/shell_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"

namespace tavo::effects::classes {

namespace {

using vdk::GuestPtr;

float CosOf(float angle) { return static_cast<float>(vdk::crt::Cos(angle)); }
float SinOf(float angle) { return static_cast<float>(vdk::crt::Sin(angle)); }

// rand() x Kr1 x Kr2 - Kr3, one draw.
float ShellRandom() {
  const float r = static_cast<float>(vdk::crt::Rand());
  return r * *image::kImageFloat9C2C * *image::kRandomScale - *image::kImageFloat940C;
}

void SetCorner(Vector3& corner, float x, float y, float z) {
  corner.x = x;
  corner.y = y;
  corner.z = z;
}

struct ShellRing {
  float z, z2, r1, r2;
};

struct ShellLook {
  float px, py, pz, radius, alpha, fade, turn;
};

// One quad of the ring between heights z and z2 from angle a to b.
void FillShellQuad(ShellQuad& q, const ShellLook& look, const ShellRing& ring, float a, float b) {
  const float ca = CosOf(a), sa = SinOf(a), cb = CosOf(b), sb = SinOf(b);
  const float r = look.radius;
  const float low = look.pz + r * ring.z;
  const float high = look.pz + r * ring.z2;
  SetCorner(q.corners[0], look.px + ca * ring.r1 * r, look.py + sa * ring.r1 * r, low);
  SetCorner(q.corners[1], look.px + cb * ring.r1 * r, look.py + sb * ring.r1 * r, low);
  SetCorner(q.corners[2], look.px + cb * ring.r2 * r, look.py + sb * ring.r2 * r, high);
  SetCorner(q.corners[3], look.px + ca * ring.r2 * r, look.py + sa * ring.r2 * r, high);
  const float half = *image::kHalf;
  const float one = *image::kOne;
  q.reference.x = (q.corners[0].x + q.corners[1].x) * half;
  q.reference.y = (q.corners[0].y + q.corners[1].y) * half;
  q.reference.z = (q.corners[0].z + q.corners[2].z) * half;
  q.u0 = (ca + one) * half;
  q.v0 = (ring.z + one) * half;
  q.u1 = (cb + one) * half;
  q.v1 = (ring.z2 + one) * half;
  for (auto& value : q.random) value = ShellRandom();
  q.alpha = look.alpha;
  q.fade_rate = look.fade;
  q.drawn = 0;
  q.rate = look.turn;
}

void EndShell(GuestPtr<EffectInstance> e) { e->flags = e->flags | kEffectInstanceRemove; }

}  // namespace

uint32_t SetupShellEffect(uint32_t, uint32_t instance, uint32_t, uint32_t direction, uint32_t,
                          uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float radius,
                          float alpha, float fade, float turn, uint32_t, uint32_t budget) {
  vdk::guest::Enter(kSetupShellEffect);
  const GuestPtr<EffectInstance> e(instance);
  // The size is computed wide: a budget whose array would exceed the heap's largest object is
  // refused as a failed allocation.
  const uint32_t data = StartElementArray(*e, budget, budget, sizeof(ShellQuad));
  if (data == 0) return 0;
  const GuestPtr<ShellQuad> quads(data);

  // The creator's direction, or the instance's copy of it when the address holds nothing.
  const float segments = vdk::guest::Holds<vdk::be_f32>(direction + 8)
                             ? float{vdk::guest::At<vdk::be_f32>(direction + 8)}
                             : float{e->direction.z};
  const float zero = *image::kZero;
  const float one = *image::kOne;
  float h = (*image::kImageFloat91D0 - segments) * *image::kImageFloat99AC;
  if (h < *image::kImageFloat56A4) h = *image::kImageFloat56A4;
  const float d = *image::kAnglePeriod / segments;
  const ShellLook look{e->position.x, e->position.y, e->position.z, radius, alpha, fade, turn};

  float z = *image::kImageFloatFED4;
  const float top = *image::kImageFloat9388;
  float a = zero;
  uint32_t q = 0;
  for (;;) {
    ShellRing ring{z, z + h, 0, 0};
    ring.r1 = std::sqrt(one - z * z);
    ring.r2 = std::sqrt(one - ring.z2 * ring.z2);
    if (segments > zero) {
      // Segments past the budget only advance the angle, which is reset after the ring: the
      // walk stops at the budget.
      for (uint32_t j = 0; static_cast<float>(j) < segments && q < e->element_count; ++j) {
        FillShellQuad(quads[q], look, ring, a, a + d);
        ++q;
        a = a + d;
      }
      a = zero;
    }
    // A ring step that no longer raises z (an image step too small for z) would never end.
    if (!(ring.z2 < top) || !(ring.z2 > z)) break;
    z = ring.z2;
  }
  e->element_count = q;
  return 1;
}
VDK_GUEST_FUNCTION(kSetupShellEffect, SetupShellEffect);

void UpdateShellEffect(uint32_t instance) {
  vdk::guest::Enter(kUpdateShellEffect);
  const GuestPtr<EffectInstance> e(instance);
  const uint32_t handle = e->object;
  const uint32_t data = kResolveEffectHandle(handle);
  if (data == 0 || e->element_count == 0) {
    EndShell(e);
    return;
  }
  const uint32_t capacity = EffectObjectCapacity(handle, sizeof(ShellQuad));
  const uint32_t count = e->element_count < capacity ? uint32_t{e->element_count} : capacity;
  const GuestPtr<ShellQuad> quads(data);
  const float dt = *particles::kEffectFrameDelta;
  const float zero = *image::kZero;
  const float px = e->position.x;
  const float py = e->position.y;
  bool alive = false;
  for (uint32_t i = 0; i < count; ++i) {
    ShellQuad& q = quads[i];
    const float alpha = q.alpha - q.fade_rate * dt;
    q.alpha = alpha;
    const float theta = dt * q.rate;
    const float c = CosOf(theta);
    const float s = SinOf(theta);
    if (!(alpha > zero)) continue;
    alive = true;
    for (auto& corner : q.corners) {
      const float dx = corner.x - px;
      const float dy = corner.y - py;
      corner.x = px + dx * c + dy * s;
      corner.y = py + dy * c - dx * s;
    }
  }
  if (!alive) EndShell(e);
}
VDK_GUEST_FUNCTION(kUpdateShellEffect, UpdateShellEffect);

}  // namespace tavo::effects::classes
