// The animated puff (id 4, table 0x8200F9E0; also FlipbookSprite): one turning camera-facing
// sprite that plays the 16 cells of a 4 x 4 sprite sheet once over a random duration, then
// finishes. Its draw serves the drifting puff too.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/sparks/sheet_puff.h"
#include "effects/behaviours/sparks/sparks_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

vdk::GuestPtr<SheetPuffBehaviour> Puff(uint32_t object) {
  return vdk::GuestPtr<SheetPuffBehaviour>{object};
}

}  // namespace

void StartSheetPuff(uint32_t object, uint32_t position, uint32_t material, uint32_t direction,
                    float size_scale) {
  // Three draws of rand() in this order: spin rate, duration, then (after the base fields and
  // the direction) the size.
  const float spin = SparksRandomTerm(*image::kImageFloat91D4, -*image::kImageFloat5DCC);
  const float duration = SparksRandomTerm(*image::kHalf, *image::kHalf);
  kInitEffectBehaviour(object, position, material);
  const auto self = Puff(object);
  self->spin_rate = spin;
  self->duration = duration;
  if (direction != 0) {
    CopyVectorWords(object + uint32_t{offsetof(DriftingPuffBehaviour, velocity)}, direction);
  }
  self->size = SparksRandomTerm(size_scale, *image::kHalf);
}

bool AdvanceSheetPuff(uint32_t object) {
  const auto self = Puff(object);
  const float age = *particles::kEffectTime - self->base.start_time;
  const float duration = self->duration;
  if (!(age < duration)) {
    self->base.finished = 1;
    return false;
  }
  const float cell = *image::kImageFloatF41C;
  const float per_age = *image::kImageFloat9B40 / duration;
  const int32_t frame = vdk::ppc::ConvertToInt32TowardZero(static_cast<float>(per_age * age));
  self->frame_top = static_cast<float>(vdk::ppc::NegativeMultiplySubtractSingle(
      static_cast<double>(frame >> 2), cell, *image::kOne));
  self->frame_left = static_cast<float>(static_cast<double>(frame & 3) * cell);
  return true;
}

void InitAnimatedPuff(uint32_t object, uint32_t position, uint32_t material, float /*value*/) {
  vdk::guest::Enter(kInitAnimatedPuff);
  if (!HoldsBehaviourBytes(object, sizeof(AnimatedPuffBehaviour))) return;
  StartSheetPuff(object, position, material, 0, *image::kImageFloat539C);
}
VDK_GUEST_FUNCTION(kInitAnimatedPuff, InitAnimatedPuff);

void UpdateAnimatedPuff(uint32_t object) {
  vdk::guest::Enter(kUpdateAnimatedPuff);
  AdvanceSheetPuff(object);
}
VDK_GUEST_FUNCTION(kUpdateAnimatedPuff, UpdateAnimatedPuff);

void DrawSheetPuff(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kSheetPuffDraws);
  static_cast<void>(view);  // the billboard does not read the view word
  const auto self = Puff(object);
  render::passes::kSetRenderAlpha(*image::kImageFloat92B0);
  const float cell = *image::kImageFloatF41C;
  const float left = self->frame_left;
  const float top = self->frame_top;
  const float size = self->size;
  render::passes::kAddRotatedMaterialBillboard(
      object + uint32_t{offsetof(EffectBehaviour, position)}, self->base.material, size, size, left,
      top, left + cell, top - cell, *particles::kEffectTime * self->spin_rate, 1);
}
VDK_GUEST_FUNCTION(kSheetPuffDraws, DrawSheetPuff);

}  // namespace tavo::effects::behaviours
