// The spinning glow (id 5, table 0x8200FA08; also SpinningSprite): one camera-facing sprite of
// the whole texture whose size pulses with the effect clock at its creation, turning at a steady
// rate. Its trigger and destructors are plain plumbing (base/).
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {

void InitSpinningGlow(uint32_t object, uint32_t position, uint32_t parameters, uint32_t material,
                      float factor) {
  vdk::guest::Enter(kInitSpinningGlow);
  if (!HoldsBehaviourBytes(object, sizeof(SpinningGlowBehaviour))) return;
  kInitEffectBehaviour(object, position, material);
  const GuestVector p = ReadVectorOrZero(parameters);
  // A NaN counts as unequal to 0.0.
  const float base = p.y == *image::kZero ? *image::kImageFloat5DD0 : *image::kImageFloat92EC * p.y;
  const float phase = *particles::kEffectTime * *image::kImageFloat9398;
  const float pulse = static_cast<float>(vdk::crt::Cos(phase));
  const float term =
      static_cast<float>(vdk::ppc::MultiplyAddSingle(pulse, *image::kImageFloatF41C, base));
  const auto self = vdk::GuestPtr<SpinningGlowBehaviour>{object};
  self->size = term * factor;
  self->spin_rate = p.x;
}
VDK_GUEST_FUNCTION(kInitSpinningGlow, InitSpinningGlow);

void DrawSpinningGlow(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawSpinningGlow);
  static_cast<void>(view);  // the billboard does not read the view word
  const auto self = vdk::GuestPtr<SpinningGlowBehaviour>{object};
  render::passes::kSetRenderAlpha(*image::kColourByteScale);
  render::passes::kSuspendDepthTest();
  const float size = self->size;
  const float turned = *particles::kEffectTime * self->spin_rate;
  render::passes::kAddRotatedMaterialBillboard(
      object + uint32_t{offsetof(EffectBehaviour, position)}, self->base.material, size, size,
      *image::kZero, *image::kOne, *image::kOne, *image::kZero, *image::kImageFloat5DCC * turned,
      1);
  render::passes::kRestoreDepthTest();
}
VDK_GUEST_FUNCTION(kDrawSpinningGlow, DrawSpinningGlow);

}  // namespace tavo::effects::behaviours
