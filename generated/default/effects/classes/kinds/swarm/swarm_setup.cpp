// Kind 8's set-up: the target a fixed height above the request, one live swarm at a time, and
// the elements scattered around the target with random headings, jitter offsets and speeds.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_api.h"
#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/element_arrays.h"
#include "effects/classes/kinds/swarm/swarm_api.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::classes {
namespace {

using particles::Draw;
using particles::Spread;

// (r * F[0x820091D4]) * S - F[0x82005DCC]: the jitter offsets and the level heading.
float DrawOffset() { return Draw(*image::kImageFloat91D4, -*image::kImageFloat5DCC); }

void PlaceElement(vdk::GuestPtr<HomingSwarmElement> e, vdk::GuestPtr<Vector4> p) {
  const float reach = Draw(*image::kImageFloat9C1C, *image::kImageFloat9C2C);
  const float ox = Spread(reach);
  const float oy = Spread(reach);
  const float oz = Spread(reach);
  e->x_offset = vdk::ppc::ConvertToInt32TowardZero(DrawOffset());
  e->y_offset = vdk::ppc::ConvertToInt32TowardZero(DrawOffset());
  e->z_offset = DrawOffset();
  e->position.x = p->x + ox;
  e->position.y = p->y + oy;
  e->position.z = p->z + oz;
  e->heading.x = DrawOffset();
  e->heading.y = DrawOffset();
  e->heading.z = Draw(*image::kImageFloat9A20, -*image::kImageFloatF42C);
  e->speed = Draw(*image::kImageFloat539C, *image::kHalf);
  e->flags = 0;
}

}  // namespace

uint32_t SetupHomingSwarm(uint32_t kind, uint32_t instance, uint32_t position, uint32_t,
                          uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float,
                          float, float, float, uint32_t, uint32_t count) {
  vdk::guest::Enter(kSetupHomingSwarm);
  // A position that is not in guest memory is refused before anything is read or written.
  if (!vdk::guest::Holds<Vector4>(position)) return 0;
  const auto p = vdk::GuestPtr<Vector4>(position);
  p->z = p->z + *image::kOne;
  *kSwarmTarget = *p;
  if (kFindEffectInstance(kind) != 0) return 0;

  const auto record = vdk::GuestPtr<EffectInstance>(instance);
  const uint32_t data = StartElementArray(*record, count, count, sizeof(HomingSwarmElement));
  if (data == 0) return 0;

  record->fade_rate = *image::kImageFloat5DC0;
  record->width = *image::kImageFloat93C4;
  record->height = *image::kImageFloat93C4;
  record->shrink_rate = *image::kImageFloat56A4;

  const auto elements = vdk::GuestPtr<HomingSwarmElement>(data);
  for (uint32_t i = 0; i < count; ++i) PlaceElement(elements + static_cast<int32_t>(i), p);
  return 1;
}
VDK_GUEST_FUNCTION(kSetupHomingSwarm, SetupHomingSwarm);

}  // namespace tavo::effects::classes
