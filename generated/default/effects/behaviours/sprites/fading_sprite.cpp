// Id 31, FadingSpriteBehaviour: a textured streak from the position down to a point lowered on the
// z axis that keeps its alpha for a hold time, fades linearly over a fade time and ends in the
// first draw that finds its alpha used up.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/sprites/sprites_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

vdk::GuestPtr<FadingSpriteBehaviour> Sprite(uint32_t object) {
  return vdk::GuestPtr<FadingSpriteBehaviour>{object};
}

}  // namespace

uint32_t ConstructFadingSprite(uint32_t object) {
  vdk::guest::Enter(kConstructFadingSprite);
  return StoreTable(object, kFadingSpriteVtable);
}
VDK_GUEST_FUNCTION(kConstructFadingSprite, ConstructFadingSprite);

uint32_t DestroyFadingSprite(uint32_t object) {
  vdk::guest::Enter(kDestroyFadingSprite);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroyFadingSprite, DestroyFadingSprite);

// second = (size, hold time, fade time), value = how far below the position the lower end lies.
void InitFadingSprite(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                      float value) {
  vdk::guest::Enter(kInitFadingSprite);
  const GuestVector p = ReadVectorOrZero(second);
  kInitEffectBehaviour(object, position, material);
  const auto self = Sprite(object);
  const Vector3& at = self->base.position;
  self->lower_end.x = at.x;
  self->lower_end.y = at.y;
  self->lower_end.z = at.z - value;
  self->scale_copy = self->base.scale;
  self->size = p.x;
  self->hold = p.y;
  self->fade_time = p.z;
  self->elapsed = *image::kZero;
  self->fade_elapsed = *image::kZero;
  self->alpha = *image::kColourByteScale;
}
VDK_GUEST_FUNCTION(kInitFadingSprite, InitFadingSprite);

void UpdateFadingSprite(uint32_t object) {
  vdk::guest::Enter(kUpdateFadingSprite);
  const auto self = Sprite(object);
  const float dt = *particles::kEffectFrameDelta;
  const float elapsed = self->elapsed;  // before this frame's step
  if (elapsed > self->hold) {
    const float faded = self->fade_elapsed + dt;
    self->fade_elapsed = faded;
    const float fade_time = self->fade_time;
    self->alpha = *image::kColourByteScale * ((fade_time - faded) / fade_time);
  }
  self->elapsed = elapsed + dt;
}
VDK_GUEST_FUNCTION(kUpdateFadingSprite, UpdateFadingSprite);

void DrawFadingSprite(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawFadingSprite);
  const auto self = Sprite(object);
  const float alpha = self->alpha;
  if (!(alpha > *image::kZero)) {  // also a NaN
    self->base.finished = 1;
    return;
  }
  const uint32_t material = self->base.material;
  render::geometry::kUpdateMaterialAndGetTexture(material);  // advances its animation
  // The view argument travels in r7 on the console; the streak routine does not read it.
  static_cast<void>(view);
  render::passes::kAddMaterialBeam(self.Field(&FadingSpriteBehaviour::lower_end).address(),
                                   PositionAddress(object), material, self->size, *image::kOne,
                                   alpha, 0, alpha);
}
VDK_GUEST_FUNCTION(kDrawFadingSprite, DrawFadingSprite);

}  // namespace tavo::effects::behaviours
