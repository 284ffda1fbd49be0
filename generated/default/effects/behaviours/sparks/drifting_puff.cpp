// The drifting puff (id 10, table 0x8200F9F4; also DriftingFlipbookSprite): the animated puff's
// sheet animation, and it travels along its spawn direction, rises with its age and grows. Its
// draw is the sheet puffs' (the second copy, DrawSheetPuff).
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/sparks/sheet_puff.h"
#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"

namespace tavo::effects::behaviours {

void InitDriftingPuff(uint32_t object, uint32_t position, uint32_t direction, uint32_t material,
                      float /*value*/) {
  vdk::guest::Enter(kInitDriftingPuff);
  if (!HoldsBehaviourBytes(object, sizeof(DriftingPuffBehaviour))) return;
  StartSheetPuff(object, position, material, direction, *image::kImageFloat9990);
}
VDK_GUEST_FUNCTION(kInitDriftingPuff, InitDriftingPuff);

void UpdateDriftingPuff(uint32_t object) {
  vdk::guest::Enter(kUpdateDriftingPuff);
  if (!AdvanceSheetPuff(object)) return;
  const auto self = vdk::GuestPtr<DriftingPuffBehaviour>{object};
  auto& position = self->puff.base.position;
  const float step = *particles::kEffectFrameDelta * *image::kImageFloat5DA4;
  position.x = position.x + self->velocity.x * step;
  position.y = position.y + self->velocity.y * step;
  position.z = position.z + self->velocity.z * step;
  const float age = *particles::kEffectTime - self->puff.base.start_time;
  position.z = static_cast<float>(vdk::ppc::MultiplyAddSingle(age, *kDriftingPuffRise, position.z));
  self->puff.size = static_cast<float>(vdk::ppc::MultiplyAddSingle(
      *particles::kEffectFrameDelta, *image::kImageFloat56A0, self->puff.size));
}
VDK_GUEST_FUNCTION(kUpdateDriftingPuff, UpdateDriftingPuff);

}  // namespace tavo::effects::behaviours
