// Kind 7's update: every active quad falls by its weight, drifts by amounts that follow the tilt
// of its plane, sways on a circle around its path and has its drawn axes rebuilt from its rest
// axes; one below the floor or outside the emitter's cone is respawned in front of the emitter.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/flutter/flutter_api.h"
#include "effects/classes/kinds/flutter/flutter_internal.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"

namespace tavo::effects::classes {
namespace {

using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

struct Vec {
  float x, y, z;
};

Vec Load(const Vector4& v) { return {v.x, v.y, v.z}; }

// v scaled to the length k1 (the squared length accumulated with fused steps).
Vec Normalised(const Vec& v, float k1) {
  const float k = k1 / std::sqrt(Fmadd(v.z, v.z, Fmadd(v.y, v.y, v.x * v.x)));
  return {v.x * k, v.y * k, v.z * k};
}

void Store(Vector4& out, const Vec& v) {
  out.x = v.x;
  out.y = v.y;
  out.z = v.z;
}

// Moves one quad; true when it has left (below the floor or outside the emitter's cone).
bool MoveQuad(vdk::GuestPtr<FlutterQuad> q, float t, float floor, const flutter::Emitter& e) {
  const float k1 = *image::kOne;
  const float g1 = *image::kZero;
  const float g2 = *image::kMinusOne;

  // The normal of the plane the current axes span, and the tilt it gives.
  const Vec a = Load(q->current_axis_a);
  const Vec b = Load(q->current_axis_b);
  const Vec c{Fmsub(a.y, b.z, a.z * b.y), Fmsub(b.x, a.z, a.x * b.z),
              Fmsub(a.x, b.y, a.y * b.x)};
  const float k = k1 / std::sqrt(Fmadd(c.z, c.z, Fmadd(c.y, c.y, c.x * c.x)));
  float d = (c.x * k) * g1;
  d = Fmadd(c.y * k, g1, d);
  d = Fmadd(k * c.z, g2, d);
  const float s = d * d;
  const float q2 = k1 - s;

  const float vz = vdk::ppc::Fnmsub(q->fall_weight * t, *image::kImageFloat9BE4, q->velocity.z);
  q->velocity.z = vz;
  const float angle = Fmadd(t, *image::kTwo, q->sway_angle);
  q->sway_angle = angle;

  const float vx = q->velocity.x;
  const float vy = q->velocity.y;
  const float cx = Fmadd(vx * s, t, q->path_centre.x);
  const float cy = Fmadd(s * vy, t, q->path_centre.y);
  const float cz = Fmadd((q2 * q2) * vz, t, q->path_centre.z);
  q->path_centre.x = cx;
  q->path_centre.y = cy;
  q->path_centre.z = cz;

  const float co = static_cast<float>(vdk::crt::Cos(angle));
  const float si = static_cast<float>(vdk::crt::Sin(angle));
  const float radius = q->sway_radius;
  const float y = Fmadd(radius, co, cy);
  const float z = cz;
  const float x = Fmadd(radius, si, cx);
  q->position.y = y;
  q->position.z = z;
  q->position.x = x;

  const Vec ra = Load(q->rest_axis_a);
  const Vec rb = Load(q->rest_axis_b);
  Store(q->current_axis_a, Normalised({ra.x * si, ra.y * co, (ra.z * si) * co}, k1));
  Store(q->current_axis_b, Normalised({si * rb.x, rb.y * co, co * (rb.z * si)}, k1));

  if (z < floor) return true;
  const Vec n = Normalised({x - e.px, y - e.py, z - e.pz}, k1);
  float m = e.dx * n.x;
  m = Fmadd(e.dy, n.y, m);
  m = Fmadd(e.dz, n.z, m);
  return m < *image::kImageFloat9388;  // a NaN agreement keeps the quad
}

}  // namespace

void UpdateFlutterFountain(uint32_t instance) {
  vdk::guest::Enter(kUpdateFlutterFountain);
  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  const uint32_t data = OpenElementArrayData(*record);
  if (data == 0) return;
  const uint32_t handle = record->object;
  float t = *particles::kEffectFrameDelta;
  if (t > *image::kImageFloatFE90) t = *image::kImageFloatFE90;
  const uint32_t count =
      BoundedElementCount(record->element_count, handle, sizeof(FlutterQuad));
  if (count == 0) return;

  const float floor = record->value_6c;
  const flutter::Emitter emitter = flutter::CurrentEmitter();
  const auto quads = vdk::GuestPtr<FlutterQuad>(data);
  for (uint32_t i = 0; i < count; ++i) {
    const auto quad = quads + static_cast<int32_t>(i);
    if ((quad->flags & kEffectElementDead) != 0) continue;
    if (MoveQuad(quad, t, floor, emitter)) flutter::PlaceFlutterQuad(quad, emitter, true);
  }
}
VDK_GUEST_FUNCTION(kUpdateFlutterFountain, UpdateFlutterFountain);

}  // namespace tavo::effects::classes
