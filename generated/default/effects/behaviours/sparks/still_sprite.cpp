// The still sprite (table 0x8200F9CC; no factory id builds it): one camera-facing sprite of the
// whole texture, turning with the effect clock, drawn from the standing puff's fields. Its
// constructor and destructors are plain plumbing (base/plumbing_api.h).
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {

// The still sprite's draw: the whole texture, turning with the effect clock.
void DrawStillSprite(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawStillSprite);
  static_cast<void>(view);  // the billboard does not read the view word
  const auto self = vdk::GuestPtr<StillSpriteBehaviour>{object};
  render::passes::kSetRenderAlpha(*image::kColourByteScale);
  const float size = self->size;
  render::passes::kAddRotatedMaterialBillboard(
      object + uint32_t{offsetof(EffectBehaviour, position)}, self->base.material, size, size,
      *image::kZero, *image::kZero, *image::kOne, *image::kOne,
      *particles::kEffectTime * self->spin_rate, 1);
}
VDK_GUEST_FUNCTION(kDrawStillSprite, DrawStillSprite);

}  // namespace tavo::effects::behaviours
