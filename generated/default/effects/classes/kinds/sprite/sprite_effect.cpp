// Effect kind 1: the moving, fading and shrinking sprite, its fade-in-hold-out alternative, the
// sprite record array draw and the two empty steps.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/kinds/sprite/sprite_api.h"
#include "effects/classes/kinds/sprite/sprite_records.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::classes {

namespace {

using vdk::GuestPtr;
using vdk::ppc::Fmadd;
using vdk::ppc::Fnmsub;

// The largest number of records a walk from first with the stride can reach without a record
// running past the top of the 32-bit address space (wrapping into low memory). A stride below
// the record's size counts as the size, so that even a stride of 0 ends.
uint64_t ReachableRecords(uint32_t first, uint32_t stride) {
  const uint64_t step = stride > sizeof(SpriteRecord) ? stride : sizeof(SpriteRecord);
  const uint64_t room = (uint64_t{1} << 32) - first;
  return room < sizeof(SpriteRecord) ? 0 : (room - sizeof(SpriteRecord)) / step + 1;
}

}  // namespace

uint32_t AcceptSpriteSetup(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                           uint32_t, uint32_t, uint32_t, float, float, float, float, uint32_t,
                           uint32_t) {
  vdk::guest::Enter(kAcceptSpriteSetup);
  return 1;
}
VDK_GUEST_FUNCTION(kAcceptSpriteSetup, AcceptSpriteSetup);

void DrawSpriteEffect(uint32_t instance) {
  vdk::guest::Enter(kDrawSpriteEffect);
  const GuestPtr<EffectInstance> e(instance);
  render::passes::kSetRenderAlpha(e->alpha);
  const uint32_t finished = render::passes::kDrawTimedMaterialBillboard(
      e.Field(&EffectInstance::position).address(), e->material, e->width, e->height,
      *kCurrentEffectView, static_cast<uint32_t>(static_cast<int32_t>(e->creation_time)));
  if (finished != 0) e->flags = e->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kDrawSpriteEffect, DrawSpriteEffect);

void MoveSpriteEffect(uint32_t instance) {
  vdk::guest::Enter(kMoveSpriteEffect);
  const GuestPtr<EffectInstance> e(instance);
  const float dt = *particles::kEffectFrameDelta;
  const float vz = Fnmsub(dt, *image::kImageFloatF424, e->direction.z);
  e->direction.z = vz;
  e->position.x = Fmadd(e->direction.x, dt, e->position.x);
  e->position.y = Fmadd(e->direction.y, dt, e->position.y);
  e->position.z = Fmadd(vz, dt, e->position.z);
}
VDK_GUEST_FUNCTION(kMoveSpriteEffect, MoveSpriteEffect);

void FadeSpriteEffect(uint32_t instance) {
  vdk::guest::Enter(kFadeSpriteEffect);
  const GuestPtr<EffectInstance> e(instance);
  const float alpha = Fnmsub(e->fade_rate, *particles::kEffectFrameDelta, e->alpha);
  e->alpha = alpha;
  const float floor = *image::kZero;
  const float ceiling = *image::kColourByteScale;
  if (alpha < floor) {
    e->alpha = floor;
    e->flags = e->flags | kEffectInstanceRemove;
  } else if (alpha >= ceiling) {
    e->alpha = ceiling;
  }
}
VDK_GUEST_FUNCTION(kFadeSpriteEffect, FadeSpriteEffect);

void ShrinkSpriteEffect(uint32_t instance) {
  vdk::guest::Enter(kShrinkSpriteEffect);
  const GuestPtr<EffectInstance> e(instance);
  const float dt = *particles::kEffectFrameDelta;
  const float width = Fnmsub(e->shrink_rate, dt, e->width);
  e->width = width;
  const float height = Fnmsub(e->shrink_rate, dt, e->height);
  e->height = height;
  const float floor = *image::kZero;
  if (width <= floor || height <= floor) e->flags = e->flags | kEffectInstanceRemove;
}
VDK_GUEST_FUNCTION(kShrinkSpriteEffect, ShrinkSpriteEffect);

void FadeInHoldOutSprite(uint32_t instance) {
  vdk::guest::Enter(kFadeInHoldOutSprite);
  const GuestPtr<EffectInstance> e(instance);
  const auto hold = SpriteHoldOf(e);
  const float dt = *particles::kEffectFrameDelta;
  const float clock = *particles::kEffectTime;
  switch (static_cast<uint32_t>(hold->state)) {
    case 0: {
      const float alpha = Fmadd(e->fade_rate, dt, e->alpha);
      e->alpha = alpha;
      const float ceiling = *image::kColourByteScale;
      if (alpha >= ceiling) {
        e->alpha = ceiling;
        hold->state = 1;
        hold->hold_start = clock;
      }
      break;
    }
    case 1:
      if (clock - hold->hold_start >= hold->hold_time) hold->state = 2;
      break;
    default: {
      const float alpha = Fnmsub(e->fade_rate, dt, e->alpha);
      e->alpha = alpha;
      const float floor = *image::kZero;
      if (alpha <= floor) {
        e->alpha = floor;
        e->flags = e->flags | kEffectInstanceRemove;
      }
      break;
    }
  }
}
VDK_GUEST_FUNCTION(kFadeInHoldOutSprite, FadeInHoldOutSprite);

void DrawSpriteRecords(uint32_t count, uint32_t first, uint32_t stride, uint32_t material) {
  vdk::guest::Enter(kDrawSpriteRecords);
  const uint64_t reachable = ReachableRecords(first, stride);
  const uint64_t n = count < reachable ? count : reachable;
  const uint64_t packed = stride > sizeof(SpriteRecord) ? stride : sizeof(SpriteRecord);
  for (uint64_t i = 0; i < n; ++i) {
    const uint32_t address = first + static_cast<uint32_t>(i) * stride;
    // A record that does not lie whole in committed memory ends the walk. Records that overlap
    // (a stride below the record's size, 0 included) end it once as many records laid end to
    // end would leave committed memory: a huge count then stops within the memory's size.
    if (!vdk::guest::Holds<SpriteRecord>(address) ||
        !vdk::guest::Holds<SpriteRecord>(first + static_cast<uint32_t>(i * packed)))
      break;
    const GuestPtr<SpriteRecord> r(address);
    render::passes::kSetRenderAlpha(r->alpha);
    const uint32_t finished = render::passes::kDrawTimedMaterialBillboard(
        r.address(), material, r->width, r->height, *kCurrentEffectView,
        static_cast<uint32_t>(static_cast<int32_t>(r->start_time)));
    if (finished != 0) r->flags = r->flags | 1u;
  }
}
VDK_GUEST_FUNCTION(kDrawSpriteRecords, DrawSpriteRecords);

void NoOpEffectStepA() { vdk::guest::Enter(kNoOpEffectStepA); }
VDK_GUEST_FUNCTION(kNoOpEffectStepA, NoOpEffectStepA);

void NoOpEffectStepB() { vdk::guest::Enter(kNoOpEffectStepB); }
VDK_GUEST_FUNCTION(kNoOpEffectStepB, NoOpEffectStepB);

}  // namespace tavo::effects::classes
