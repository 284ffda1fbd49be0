// Kind 7's set-up and the quad placement it shares with the update's respawn.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/flutter/flutter_api.h"
#include "effects/classes/kinds/flutter/flutter_internal.h"
#include "effects/classes/kinds/fountain/fountain_records.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::classes {
namespace flutter {
namespace {

using particles::Draw;
using particles::Spread;
using vdk::ppc::Fmadd;

// A rejection loop ends at the first long enough vector; with the image's constants that comes
// after a few tries. The cap only keeps constants that no vector could pass from hanging the
// frame (the last vector drawn is kept).
constexpr int kMaxAxisTries = 4096;

struct Axis {
  float x, y, z;
};

// Three components (r * 2) * S - 1, in the order x, y, z.
Axis DrawAxis() {
  Axis a;
  a.x = Draw(*image::kTwo, -*image::kOne);
  a.y = Draw(*image::kTwo, -*image::kOne);
  a.z = Draw(*image::kTwo, -*image::kOne);
  return a;
}

float FusedLengthSquared(const Axis& a) { return Fmadd(a.z, a.z, Fmadd(a.y, a.y, a.x * a.x)); }
float PlainLengthSquared(const Axis& a) { return (a.x * a.x + a.y * a.y) + a.z * a.z; }

Axis Scaled(const Axis& a, float k) { return {a.x * k, a.y * k, a.z * k}; }

void Store(Vector4& v, const Axis& a) {
  v.x = a.x;
  v.y = a.y;
  v.z = a.z;
}

}  // namespace

Emitter CurrentEmitter() {
  const auto p = kFountainEmitterPosition;
  const auto d = kFountainEmitterDirection;
  return {p->x, p->y, p->z, d->x, d->y, d->z};
}

void PlaceFlutterQuad(vdk::GuestPtr<FlutterQuad> q, const Emitter& e, bool random_height) {
  const float reach = Draw(*image::kImageFloat9C1C, *image::kImageFloat91D4);
  const float dx = Spread(reach);
  const float dy = Spread(reach);
  const float dz = random_height ? Spread(reach) : 0.0f;
  q->sway_angle = Draw(*image::kImageFloat5D9C);
  q->value_8c = Draw(*image::kImageFloat99DC, -*image::kImageFloat91D4);
  if (random_height) {
    q->position.x = e.px + Fmadd(reach, e.dx, dx);
    q->position.y = e.py + Fmadd(reach, e.dy, dy);
    q->position.z = e.pz + Fmadd(reach, e.dz, dz);
  } else {
    q->position.x = Fmadd(e.dx, reach, e.px) + dx;
    q->position.y = Fmadd(reach, e.dy, dy) + e.py;
    q->position.z = Fmadd(e.dz, reach, e.pz) + *image::kImageFloat91A0;
  }
  q->alpha = *image::kImageFloat9E50;
  q->velocity.x = Draw(*image::kImageFloat9A80, -*image::kImageFloat93C0);
  q->velocity.y = Draw(*image::kImageFloat9A80, -*image::kImageFloat93C0);
  q->velocity.z = Draw(*image::kImageFloat91A0, -*image::kImageFloat940C);
  q->sway_radius = Draw(*image::kImageFloat9390, -*image::kTwo);
  q->value_74 = Draw(*image::kImageFloat9390, -*image::kTwo);
  q->value_78 = Draw(*image::kImageFloat539C, -*image::kOne);
  q->fall_weight = Draw(*image::kImageFloat9D68, *image::kImageFloat92EC);

  // Rest axis A: stored as drawn, until one is longer than the threshold.
  Axis a{};
  for (int tries = 0; tries < kMaxAxisTries; ++tries) {
    a = DrawAxis();
    Store(q->rest_axis_a, a);
    if (!(FusedLengthSquared(a) <= *image::kTransformTolerance)) break;
  }
  // A second vector, not stored, drawn the same way against its own threshold.
  Axis u{};
  for (int tries = 0; tries < kMaxAxisTries; ++tries) {
    u = DrawAxis();
    if (!(PlainLengthSquared(u) <= *image::kImageFloat92EC)) break;
  }

  q->path_centre.x = q->position.x;
  q->path_centre.y = q->position.y;
  q->path_centre.z = q->position.z;
  q->current_axis_a.w = q->rest_axis_a.w;  // word copies
  q->current_axis_b.w = q->rest_axis_b.w;

  const float one = *image::kOne;
  a = Scaled(a, one / std::sqrt(FusedLengthSquared(a)));
  Store(q->rest_axis_a, a);
  Store(q->current_axis_a, a);
  u = Scaled(u, one / std::sqrt(PlainLengthSquared(u)));
  // B = the unit of A x u: perpendicular to A, of the same length.
  Axis c;
  c.x = vdk::ppc::Fmsub(a.y, u.z, a.z * u.y);
  c.y = vdk::ppc::Fmsub(a.z, u.x, a.x * u.z);
  c.z = vdk::ppc::Fmsub(a.x, u.y, a.y * u.x);
  const Axis b = Scaled(c, one / std::sqrt(FusedLengthSquared(c)));
  Store(q->rest_axis_b, b);
  Store(q->current_axis_b, b);
}

}  // namespace flutter

uint32_t SetupFlutterFountain(uint32_t kind, uint32_t instance, uint32_t position,
                              uint32_t direction, uint32_t, uint32_t, uint32_t, uint32_t,
                              uint32_t, uint32_t, float, float, float, float, uint32_t,
                              uint32_t count) {
  vdk::guest::Enter(kSetupFlutterFountain);
  // A request whose vectors are not in guest memory is refused before anything is read.
  if (!vdk::guest::Holds<Vector4>(position) || !vdk::guest::Holds<Vector4>(direction)) return 0;
  *kFountainEmitterPosition = *vdk::GuestPtr<Vector4>(position);
  *kFountainEmitterDirection = *vdk::GuestPtr<Vector4>(direction);
  if (kFindEffectInstance(kind) != 0) return 0;

  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  const uint32_t data = StartElementArray(*record, count, count, sizeof(FlutterQuad));
  if (data == 0) return 0;

  record->value_6c = kFountainEmitterPosition->z - *image::kImageFloat99DC;
  record->fade_rate = *image::kZero;
  record->width = *image::kHalf;
  record->height = *image::kHalf;
  record->shrink_rate = *image::kZero;

  const flutter::Emitter emitter = flutter::CurrentEmitter();
  const auto quads = vdk::GuestPtr<FlutterQuad>(data);
  for (uint32_t i = 0; i < count; ++i) {
    const auto quad = quads + static_cast<int32_t>(i);
    quad->flags = 0;
    flutter::PlaceFlutterQuad(quad, emitter, false);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSetupFlutterFountain, SetupFlutterFountain);

}  // namespace tavo::effects::classes
