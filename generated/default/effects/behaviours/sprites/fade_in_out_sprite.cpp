// Id 17, FadeInOutSpriteBehaviour: a camera-facing sprite that fades in, holds and fades out.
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

vdk::GuestPtr<FadeInOutSpriteBehaviour> Sprite(uint32_t object) {
  return vdk::GuestPtr<FadeInOutSpriteBehaviour>{object};
}

}  // namespace

uint32_t ConstructFadeInOutSprite(uint32_t object) {
  vdk::guest::Enter(kConstructFadeInOutSprite);
  return StoreTable(object, kFadeInOutSpriteVtable);
}
VDK_GUEST_FUNCTION(kConstructFadeInOutSprite, ConstructFadeInOutSprite);

uint32_t DestroyFadeInOutSprite(uint32_t object) {
  vdk::guest::Enter(kDestroyFadeInOutSprite);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroyFadeInOutSprite, DestroyFadeInOutSprite);

// second = (size, hold time, fade-out time), value = the fade-in time.
void InitFadeInOutSprite(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                         float value) {
  vdk::guest::Enter(kInitFadeInOutSprite);
  const GuestVector p = ReadVectorOrZero(second);
  kInitEffectBehaviour(object, position, material);
  const auto self = Sprite(object);
  const float zero = *image::kZero;
  const float full = *image::kColourByteScale;
  self->size = p.x;
  self->hold_end = p.y + value;
  self->fade_in = value;
  self->fade_out = p.z;
  self->elapsed = zero;
  self->faded = zero;
  self->alpha = full;
  // A zero time leaves its rate as it was (0 in a new object).
  if (value != zero) self->fade_in_rate = full / value;
  if (p.z != zero) self->fade_out_rate = full / p.z;
}
VDK_GUEST_FUNCTION(kInitFadeInOutSprite, InitFadeInOutSprite);

void UpdateFadeInOutSprite(uint32_t object) {
  vdk::guest::Enter(kUpdateFadeInOutSprite);
  const auto self = Sprite(object);
  const float t = self->elapsed;
  const float dt = *particles::kEffectFrameDelta;
  if (t < self->fade_in) {
    self->alpha = self->fade_in_rate * t;
  } else if (t > self->hold_end) {
    const float faded = self->faded + dt;
    self->faded = faded;
    self->alpha = (self->fade_out - faded) * self->fade_out_rate;
  } else {
    self->alpha = *image::kColourByteScale;
  }
  self->elapsed = t + dt;
}
VDK_GUEST_FUNCTION(kUpdateFadeInOutSprite, UpdateFadeInOutSprite);

void DrawFadeInOutSprite(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawFadeInOutSprite);
  const auto self = Sprite(object);
  const float alpha = self->alpha;
  if (!(alpha > *image::kZero)) {  // also a NaN
    // The first update of a fade-in gives alpha 0 (the fade-in rate times elapsed 0): that frame
    // is drawn as nothing, and only a used-up fade-out ends the sprite, so that a fade-in does not
    // end it before it ever shows.
    if (self->faded != *image::kZero) self->base.finished = 1;
    return;
  }
  render::passes::kSetRenderAlpha(alpha);
  const float size = self->size;
  render::passes::kDrawTimedMaterialBillboard(PositionAddress(object), self->base.material, size,
                                              size, view, 1);
}
VDK_GUEST_FUNCTION(kDrawFadeInOutSprite, DrawFadeInOutSprite);

}  // namespace tavo::effects::behaviours
