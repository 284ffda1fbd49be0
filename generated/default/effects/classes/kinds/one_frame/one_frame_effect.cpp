// Effect kinds 17 and 18: the one-frame set-up and expiry, and kind 17's tube.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/one_frame/one_frame_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::classes {

namespace {

using engine::transform::Vector4;
using vdk::GuestPtr;

struct Point {
  float x, y, z;
};
Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

Point Read(const Vector4& v) { return {v.x, v.y, v.z}; }
// Only x, y and z are stored; the vector's fourth component keeps whatever it held.
void Write(Vector4& v, Point p) {
  v.x = p.x;
  v.y = p.y;
  v.z = p.z;
}

// The guest vectors the tube hands to the renderer and to the perpendicular routine.
struct TubeVectors {
  // The axis is the input of the perpendicular routine, which fills the next two vectors.
  Vector4 axis;
  Vector4 across;
  Vector4 third;
  Vector4 cur_start;
  Vector4 prev_start;
  Vector4 prev_end;
  Vector4 cur_end;
  // The first edge is kept apart because the previous edge is overwritten on each turn, and the
  // closing quad needs it again.
  Vector4 first_start;
  Vector4 first_end;
};

// The corner line's offset at the angle whose cosine and sine are given.
Point Offset(Point u, Point w, float radius, float c, float s) {
  // The result is radius * (c * u + s * w): with c = 0, s = 1 and radius 2 it is 2 * w.
  const float kc = c * radius;
  const float ks = s * radius;
  return {u.x * kc + w.x * ks, u.y * kc + w.y * ks, u.z * kc + w.z * ks};
}

}  // namespace

uint32_t SetupOneFrameEffect(uint32_t, uint32_t instance, uint32_t, uint32_t, uint32_t, uint32_t,
                             uint32_t, uint32_t, uint32_t, uint32_t, float f1, float f2, float,
                             float, uint32_t, uint32_t) {
  vdk::guest::Enter(kSetupOneFrameEffect);
  const GuestPtr<EffectInstance> e(instance);
  // For kind 17 this is the tube's radius, read back at draw time.
  e->setup_float1 = f1;
  e->setup_float2 = f2;
  return 1;
}
VDK_GUEST_FUNCTION(kSetupOneFrameEffect, SetupOneFrameEffect);

void ExpireOneFrameEffect(uint32_t instance) {
  vdk::guest::Enter(kExpireOneFrameEffect);
  const GuestPtr<EffectInstance> e(instance);
  // The bit is OR-ed in so that the other flags survive; the instance is only marked here, not
  // freed.
  e->flags = e->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kExpireOneFrameEffect, ExpireOneFrameEffect);

void DrawTubeEffect(uint32_t instance) {
  vdk::guest::Enter(kDrawTubeEffect);
  const GuestPtr<EffectInstance> e(instance);
  const Point a{e->position.x, e->position.y, e->position.z};
  // The direction field holds an end point here, not a vector: position (1, 0, 0) and direction
  // (4, 0, 0) give a tube of length 3.
  const Point b{e->direction.x, e->direction.y, e->direction.z};
  const Point d{b.x - a.x, b.y - a.y, b.z - a.z};
  // A NaN length fails every comparison, so the negated test below rejects it together with zero.
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // Coinciding points give no axis (and a length that is not finite no unit one): no tube.
  if (!(length > *image::kZero) || std::isinf(length)) return;
  const float inverse = *image::kOne / length;

  // The renderer and the perpendicular routine take guest addresses, so these vectors must live in
  // guest memory rather than in host locals.
  vdk::guest::StackLocal<TubeVectors> v;
  Write(v->axis, {d.x * inverse, d.y * inverse, d.z * inverse});
  particles::kPerpendicularVector(v.ptr().Field(&TubeVectors::axis).address(),
                                  v.ptr().Field(&TubeVectors::across).address(),
                                  v.ptr().Field(&TubeVectors::third).address());
  const Point u = Read(v->across);
  const Point w = Read(v->third);
  const float radius = e->setup_float1;
  const uint32_t material = e->material;
  const auto address = [&v](Vector4 TubeVectors::*field) { return v.ptr().Field(field).address(); };
  // Each quad joins the given edge to the previous one, so prev_start and prev_end must be set
  // before the call. The texture's first coordinate runs around the tube, its second from 0 at the
  // position to 1 at the far point.
  const auto quad = [&](Vector4 TubeVectors::*start, Vector4 TubeVectors::*end, float u0,
                        float u1) {
    render::passes::kAddMaterialQuad(*kCurrentEffectView, address(start),
                                     address(&TubeVectors::prev_start),
                                     address(&TubeVectors::prev_end), address(end), u0,
                                     *image::kZero, u1, *image::kOne, material);
  };

  const double first_angle = *image::kImageDouble91B8;
  const Point p0 = Offset(u, w, radius, static_cast<float>(vdk::crt::Cos(first_angle)),
                          static_cast<float>(vdk::crt::Sin(first_angle)));
  Write(v->first_start, a + p0);
  Write(v->first_end, b + p0);
  // Seeding the previous edge with the first one gives the loop's first quad something to join to.
  Write(v->prev_start, a + p0);
  Write(v->prev_end, b + p0);

  const float step = *image::kImageFloatFEF4;
  const float limit = *image::kImageFloat93C0;
  const float texture_step = *image::kImageFloat56A4;
  float angle = step;
  float s = *image::kZero;
  // The test comes after the drawing, so at least one quad is drawn. If the step were 1 and the
  // limit 3, edges at 1 and 2 would be drawn here and the closing quad would follow.
  for (;;) {
    const float s_next = s + texture_step;
    const Point p = Offset(u, w, radius, static_cast<float>(vdk::crt::Cos(angle)),
                           static_cast<float>(vdk::crt::Sin(angle)));
    Write(v->cur_start, a + p);
    Write(v->cur_end, b + p);
    quad(&TubeVectors::cur_start, &TubeVectors::cur_end, s_next, s);
    const float next_angle = angle + step;
    s = s_next;
    // This must follow the quad call, which still needs the old edge.
    v->prev_start = v->cur_start;
    v->prev_end = v->cur_end;
    // An angle that no longer grows (a step of 0 or less in the image) would never reach the
    // limit.
    if (!(next_angle < limit) || !(next_angle > angle)) break;
    angle = next_angle;
  }
  // Joins the last edge back to the stored first one, so the seam reuses exactly the same corners;
  // s already holds the last edge's texture coordinate, so the texture runs on by one more step.
  quad(&TubeVectors::first_start, &TubeVectors::first_end, s + texture_step, s);
}
VDK_GUEST_FUNCTION(kDrawTubeEffect, DrawTubeEffect);

}  // namespace tavo::effects::classes
