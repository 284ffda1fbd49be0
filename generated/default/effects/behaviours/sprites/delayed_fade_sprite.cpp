// Id 27, DelayedFadeSpriteBehaviour: one camera-facing sprite with a fixed texture frame, at full
// alpha for a delay, then fading out linearly; it ends in the first draw that finds its alpha used
// up.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/sprites/sprites_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

vdk::GuestPtr<DelayedFadeSpriteBehaviour> Sprite(uint32_t object) {
  return vdk::GuestPtr<DelayedFadeSpriteBehaviour>{object};
}

}  // namespace

uint32_t ConstructDelayedFadeSprite(uint32_t object) {
  vdk::guest::Enter(kConstructDelayedFadeSprite);
  return StoreTable(object, kDelayedFadeSpriteVtable);
}
VDK_GUEST_FUNCTION(kConstructDelayedFadeSprite, ConstructDelayedFadeSprite);

// second = (size, delay, fade time), value = the frame id.
void InitDelayedFadeSprite(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                           float value) {
  vdk::guest::Enter(kInitDelayedFadeSprite);
  // The frame id: truncated to 64 bits (saturating, NaN the most negative), its low 32 bits.
  const int32_t id =
      static_cast<int32_t>(vdk::ppc::ConvertToInt64TowardZero(static_cast<double>(value)));
  const GuestVector p = ReadVectorOrZero(second);
  kInitEffectBehaviour(object, position, material);
  const auto self = Sprite(object);
  self->size = p.x;
  self->delay = p.y;
  self->fade_time = p.z;
  self->frame = 0;
  self->age = *image::kZero;
  self->fading = *image::kZero;
  self->alpha = *image::kColourByteScale;
  // The first frame whose id matches; none leaves frame 0.
  for (uint32_t i = 0; i < kDelayedFadeFrameCount; ++i) {
    if (kDelayedFadeFrameIds[i] == id) {
      self->frame = static_cast<int32_t>(i);
      break;
    }
  }
}
VDK_GUEST_FUNCTION(kInitDelayedFadeSprite, InitDelayedFadeSprite);

void UpdateDelayedFadeSprite(uint32_t object) {
  vdk::guest::Enter(kUpdateDelayedFadeSprite);
  const auto self = Sprite(object);
  const float dt = *particles::kEffectFrameDelta;
  const float age = self->age;  // before this frame's step
  if (age > self->delay) {
    const float fading = self->fading + dt;
    self->fading = fading;
    const float fade_time = self->fade_time;
    self->alpha = *image::kColourByteScale * ((fade_time - fading) / fade_time);
  }
  self->age = age + dt;
}
VDK_GUEST_FUNCTION(kUpdateDelayedFadeSprite, UpdateDelayedFadeSprite);

void DrawDelayedFadeSprite(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawDelayedFadeSprite);
  const auto self = Sprite(object);
  const float alpha = self->alpha;
  if (!(alpha > *image::kZero)) {  // also a NaN
    self->base.finished = 1;
    return;
  }
  render::passes::kSetRenderAlpha(alpha);
  // The frame word lies in object data: one outside the table reads frame 0's origin rather than
  // whatever follows the table.
  const int32_t frame = self->frame;
  const uint32_t row =
      frame >= 0 && static_cast<uint32_t>(frame) < kDelayedFadeFrameCount
          ? static_cast<uint32_t>(frame)
          : 0u;
  const TextureOrigin& origin = kDelayedFadeFrameOrigins[row];
  const float u = origin.u;
  const float v = origin.v;
  const float size = self->size;
  render::passes::kAddMaterialBillboard(PositionAddress(object), self->base.material, size,
                                        *image::kImageFloatFBD0 * size, u, v, u + *image::kHalf,
                                        v + *image::kImageFloatF85C, view, 1);
}
VDK_GUEST_FUNCTION(kDrawDelayedFadeSprite, DrawDelayedFadeSprite);

}  // namespace tavo::effects::behaviours
