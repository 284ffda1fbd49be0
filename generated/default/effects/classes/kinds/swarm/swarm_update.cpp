// Kind 8's update and draw.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/swarm/swarm_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"

namespace tavo::effects::classes {
namespace {

using particles::Draw;
using vdk::ppc::Fmadd;

// k1 / |v|, the squared length accumulated with fused steps.
float InverseLength(float x, float y, float z, float k1) {
  // Multiplying a vector by this factor scales it to length k1, which SteerElement uses to get
  // unit vectors.
  return k1 / std::sqrt(Fmadd(z, z, Fmadd(y, y, x * x)));
}

// Moves one element by a single frame of length t. The old position is read up front because the
// goal, the move and the stored target direction all have to start from the same point.
void SteerElement(vdk::GuestPtr<HomingSwarmElement> e, float tx, float ty, float tz, float t) {
  const float px = e->position.x;
  const float py = e->position.y;
  const float pz = e->position.z;
  const float dx = tx - px;
  const float dy = ty - py;
  const float dz = tz - pz;
  float q = Fmadd(dz, dz, Fmadd(dy, dy, dx * dx)) * *image::kImageFloatFE98;
  // The squared distance drives the jitter, and this cap stops it growing further for elements
  // that are far away.
  if (q > *image::kImageFloat9398) q = *image::kImageFloat9398;
  // a weights the element's own fixed offsets, and b, larger or smaller by a constant, weights the
  // fresh random values.
  const float a = *image::kImageFloat56A4 + q;
  const float b = a + *image::kImageFloat9990;

  // The goal: the target moved by each axis's jitter, one rand value per axis in x, y, z order.
  const float jx = Draw(*image::kImageFloat9390, -*image::kTwo);
  const float gx = tx + Fmadd(jx, b, static_cast<float>(static_cast<int32_t>(e->x_offset)) * a);
  const float jy = Draw(*image::kImageFloat9390, -*image::kTwo);
  const float gy = ty + Fmadd(jy, b, static_cast<float>(static_cast<int32_t>(e->y_offset)) * a);
  const float jz = Draw(*image::kImageFloat9390, -*image::kTwo);
  const float gz = tz + Fmadd(jz, b, e->z_offset * a);

  // The sum is deliberately left unnormalised for the move, so an element far from its goal covers
  // more ground: heading 1 plus a gap of 9 gives 10, which at speed 0.5 and t = 1 moves it by 5.
  const float hx = e->heading.x + (gx - px);
  const float hy = e->heading.y + (gy - py);
  const float hz = e->heading.z + (gz - pz);
  const float speed = e->speed;
  e->position.x = Fmadd(hx * speed, t, px);
  e->position.y = Fmadd(hy * speed, t, py);
  e->position.z = Fmadd(hz * speed, t, pz);

  const float k1 = *image::kOne;
  const float kg = InverseLength(dx, dy, dz, k1);
  e->to_target.x = dx * kg;
  e->to_target.y = dy * kg;
  e->to_target.z = dz * kg;
  // Normalising comes after the move; done earlier, it would take the distance out of the step.
  // The next update then adds its gap to a heading of unit length.
  const float kh = InverseLength(hx, hy, hz, k1);
  e->heading.x = hx * kh;
  e->heading.y = hy * kh;
  e->heading.z = hz * kh;
}

}  // namespace

void UpdateHomingSwarm(uint32_t instance) {
  vdk::guest::Enter(kUpdateHomingSwarm);
  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  const ElementArray<HomingSwarmElement> elements = OpenElementArray<HomingSwarmElement>(*record);
  if (!elements.resolved) return;
  // The target and frame time are read once, so all elements in this pass steer by the same
  // values.
  const float tx = kSwarmTarget->x;
  const float ty = kSwarmTarget->y;
  const float tz = kSwarmTarget->z;
  const float t = *particles::kEffectFrameDelta;
  // The count is read again after every element, and never walks past the array.
  for (uint32_t i = 0; i < LiveElementBound(*record, elements); ++i) {
    const auto e = elements.first + static_cast<int32_t>(i);
    // Skipped elements use up no random values.
    if ((e->flags & kEffectElementDead) != 0) continue;
    SteerElement(e, tx, ty, tz, t);
  }
}
VDK_GUEST_FUNCTION(kUpdateHomingSwarm, UpdateHomingSwarm);

void DrawHomingSwarm(uint32_t instance) {
  vdk::guest::Enter(kDrawHomingSwarm);
  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  const uint32_t handle = record->object;
  if (handle == kNoEffectHandle) return;
  // A handle can be present and still resolve to no data, so both cases are checked before
  // drawing.
  const uint32_t data = kResolveEffectHandle(handle);
  if (data == 0) return;
  // The renderer walks no further than the array the object holds.
  const uint32_t count =
      BoundedElementCount(record->element_count, handle, sizeof(HomingSwarmElement));
  // The array is passed whole; inactive elements are not filtered out here.
  render::geometry::kDrawPointListQuads(*kCurrentEffectView, data, count, record->material,
                                        record->word9, record->width, record->height);
}
VDK_GUEST_FUNCTION(kDrawHomingSwarm, DrawHomingSwarm);

}  // namespace tavo::effects::classes
