// Kind 9's routines: the cloud's creation and its three per-frame updates.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/ballistic_cloud/ballistic_cloud_api.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::classes {
namespace {

using particles::Draw;
using vdk::ppc::Fmadd;

// Two elements per unit of the count.
constexpr uint32_t kElementsPerCount = 2;

// (r * F[0x8200FE9C]) * S - F[0x8200F400]: an element's offset from the spawn position.
float DrawOffset() { return Draw(*image::kImageFloatFE9C, -*image::kImageFloatF400); }

}  // namespace

// Runs from CreateEffectInstance on a record that is not counted yet. Returning 0 leaves it
// uncounted, and returning 1 makes it live.
uint32_t CreateBallisticCloud(uint32_t, uint32_t instance, uint32_t position, uint32_t, uint32_t,
                              uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float, float,
                              float, float, uint32_t, uint32_t count) {
  vdk::guest::Enter(kCreateBallisticCloud);
  // A position that is not in guest memory is refused before anything is written.
  if (!vdk::guest::Holds<Vector3>(position)) return 0;
  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  // A count of 10 gives 20 elements of 64 bytes. The allocation below asks for the same 1280 bytes
  // as 10 units of 128.
  const uint32_t n = kElementsPerCount * count;  // 32-bit, as stored
  // 128 x count computed wide: a count whose product would wrap is refused, not granted a small
  // array that the element walk would overrun.
  const uint32_t data =
      StartElementArray(*record, n, count, kElementsPerCount * sizeof(SparkParticle));
  if (data == 0) return 0;

  // Replaces the rates that CreateEffectInstance stored before the call. Width and height start
  // equal.
  record->fade_rate = *image::kImageFloat99EC;
  record->width = *image::kImageFloat9990;
  record->height = *image::kImageFloat9990;
  record->shrink_rate = *image::kImageFloat56A4;

  // Read after the allocation, which may move heap blocks. The creation passes the record's own
  // copy when the caller's vector lies in the effect heap. Three floats were checked above, and no
  // more than x, y and z are read.
  const auto p = vdk::GuestPtr<Vector4>(position);
  const float px = p->x;
  const float py = p->y;
  const float pz = p->z;
  const auto elements = vdk::GuestPtr<SparkParticle>(data);
  for (uint32_t k = 0; k < n; ++k) {
    const auto e = elements + static_cast<int32_t>(k);
    e->position.x = px + DrawOffset();
    e->position.y = py + DrawOffset();
    e->alpha = *image::kColourByteScale;
    e->position.z = pz + DrawOffset();
    e->velocity.x = Draw(-*image::kHalf);
    e->velocity.y = Draw(-*image::kHalf);
    e->velocity.z = Draw(*image::kImageFloatF480, *image::kImageFloat539C);
    e->flags = 0;
  }
  return 1;
}
VDK_GUEST_FUNCTION(kCreateBallisticCloud, CreateBallisticCloud);

// Applies the pull to the velocity and then moves each live element. Nothing in the loop allocates
// or frees, so the array address stays valid throughout.
void MoveBallisticCloud(uint32_t instance) {
  vdk::guest::Enter(kMoveBallisticCloud);
  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  const ElementArray<SparkParticle> elements = OpenElementArray<SparkParticle>(*record);
  if (!elements.resolved) return;
  float t = *particles::kEffectFrameDelta;
  // A long frame is cut to this limit, and both the pull and the movement use the cut value.
  if (*image::kImageFloatFE90 < t) t = *image::kImageFloatFE90;
  const float dv = *image::kImageFloatF424 * t;
  for (uint32_t i = 0; i < LiveElementBound(*record, elements); ++i) {
    const auto e = elements.first + static_cast<int32_t>(i);
    if ((e->flags & kEffectElementDead) != 0) continue;
    // The new velocity is used for the move in the same step. With vz 4, dv -1 and t 0.5, z
    // changes by 3 * 0.5 = 1.5, not 2.
    const float vz = e->velocity.z + dv;
    e->velocity.z = vz;
    e->position.x = Fmadd(e->velocity.x, t, e->position.x);
    e->position.y = Fmadd(e->velocity.y, t, e->position.y);
    e->position.z = Fmadd(vz, t, e->position.z);
  }
}
VDK_GUEST_FUNCTION(kMoveBallisticCloud, MoveBallisticCloud);

// Lowers every live element by the same amount and ends the instance once no element is left
// alive. The frame time is not capped here, unlike in MoveBallisticCloud.
void FadeBallisticCloud(uint32_t instance) {
  vdk::guest::Enter(kFadeBallisticCloud);
  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  const ElementArray<SparkParticle> elements = OpenElementArray<SparkParticle>(*record);
  if (!elements.resolved) return;
  const float step = record->fade_rate * *particles::kEffectFrameDelta;
  const float floor = *image::kZero;
  bool alive = false;
  for (uint32_t i = 0; i < LiveElementBound(*record, elements); ++i) {
    const auto e = elements.first + static_cast<int32_t>(i);
    if ((e->flags & kEffectElementDead) != 0) continue;
    const float alpha = e->alpha - step;
    e->alpha = alpha;
    // The test is strict: with a step of 5, an alpha of 5 becomes 0 and the element lives on. The
    // next update reaches -5, stores 0 and marks it dead.
    if (alpha < floor) {
      e->alpha = floor;
      e->flags |= kEffectElementDead;
    } else {
      alive = true;
    }
  }
  // A walk over no elements also leaves alive false and so ends the instance.
  if (!alive) record->flags |= kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kFadeBallisticCloud, FadeBallisticCloud);

// Works on the record alone, so it can end a cloud whose element array does not resolve.
void ShrinkBallisticCloud(uint32_t instance) {
  vdk::guest::Enter(kShrinkBallisticCloud);
  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  // Gives 1 - shrink_rate * frame time, rounded once. A rate of 0.5 and a frame of 0.1 give 0.95,
  // so a width of 2 becomes 1.9.
  const float k =
      vdk::ppc::Fnmsub(record->shrink_rate, *particles::kEffectFrameDelta, *image::kOne);
  const float width = record->width * k;
  record->width = width;
  record->height = k * record->height;
  // Testing the width covers both sizes as long as they start equal and shrink by the same factor.
  // The marked record goes at the next removal.
  if (width < *image::kImageFloat92EC) record->flags |= kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kShrinkBallisticCloud, ShrinkBallisticCloud);

}  // namespace tavo::effects::classes
