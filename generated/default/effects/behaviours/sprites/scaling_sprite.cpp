// Id 18, ScalingSpriteBehaviour (also SizeCurveSprite): a full-alpha camera-facing sprite whose
// size moves from a start size to a multiple of it over a duration.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/sprites/sprites_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

vdk::GuestPtr<ScalingSpriteBehaviour> Sprite(uint32_t object) {
  return vdk::GuestPtr<ScalingSpriteBehaviour>{object};
}

}  // namespace

uint32_t ConstructScalingSprite(uint32_t object) {
  vdk::guest::Enter(kConstructScalingSprite);
  return StoreTable(object, kScalingSpriteVtable);
}
VDK_GUEST_FUNCTION(kConstructScalingSprite, ConstructScalingSprite);

uint32_t DestroyScalingSprite(uint32_t object) {
  vdk::guest::Enter(kDestroyScalingSprite);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroyScalingSprite, DestroyScalingSprite);

// second = (start size, duration, end factor); the value is not read.
void InitScalingSprite(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                       float /*value*/) {
  vdk::guest::Enter(kInitScalingSprite);
  const GuestVector p = ReadVectorOrZero(second);
  kInitEffectBehaviour(object, position, material);
  const auto self = Sprite(object);
  self->start_size = p.x;
  self->size = p.x;
  self->duration = p.y;
  self->end_factor = p.z;
  self->elapsed = *image::kZero;
  self->factor = *image::kOne;
}
VDK_GUEST_FUNCTION(kInitScalingSprite, InitScalingSprite);

void UpdateScalingSprite(uint32_t object) {
  vdk::guest::Enter(kUpdateScalingSprite);
  const auto self = Sprite(object);
  float elapsed = self->elapsed;
  // The first update (elapsed still 0.0) leaves the start size.
  if (elapsed != *image::kZero) {
    const float duration = self->duration;
    const float t = elapsed / duration;
    const float one = *image::kOne;
    // one + t * (end - one); the image's other order for one above end, one - t * (one - end),
    // rounds to the same value.
    const float factor = one + t * (self->end_factor - one);
    self->factor = factor;
    self->size = self->start_size * factor;
    if (elapsed > duration) {
      elapsed = duration;
      self->base.finished = 1;
    }
  }
  self->elapsed = elapsed + *particles::kEffectFrameDelta;
}
VDK_GUEST_FUNCTION(kUpdateScalingSprite, UpdateScalingSprite);

void DrawScalingSprite(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawScalingSprite);
  const auto self = Sprite(object);
  render::passes::kSetRenderAlpha(*image::kColourByteScale);
  const float size = self->size;
  render::passes::kDrawTimedMaterialBillboard(PositionAddress(object), self->base.material, size,
                                              size, view, 1);
}
VDK_GUEST_FUNCTION(kDrawScalingSprite, DrawScalingSprite);

}  // namespace tavo::effects::behaviours
