// The effect light pool: up to twelve point lights that effects add in a frame, pushed onto the
// active lights before the scene is drawn.
#include <vdk/guest/guest.h>

#include "effects/particles/particles_api.h"
#include "engine/transform/transform_api.h"
#include "render/context/context_api.h"
#include "render/resources/effect_lights_api.h"

namespace tavo::render::resources {

namespace {

// Marks the pool's lights as the short-lived kind; AddEffectLight stamps it on every slot it
// fills.
inline constexpr uint16_t kEffectLightKind = context::kLightShortLived;
inline constexpr uint8_t kEffectLightFlags = 3;

}  // namespace

// Fills the next free pool slot for this frame. The position is turned into a transform, because
// the light's placement is set from a whole transform rather than from a point.
void AddEffectLight(uint32_t /*effect*/, engine::transform::Vector3Ptr position,
                    vdk::GuestPtr<vdk::be_f32> colour, float range) {
  vdk::guest::Enter(kAddEffectLight);
  EffectLightPool& pool = *kEffectLightPool;
  const uint32_t stamp = *effects::particles::kEffectsFrameStamp;
  // The first add under a new stamp empties the pool, so adding needs no separate clear call: with
  // five lights stored under stamp 41, an add under stamp 42 starts again at slot 0.
  if (stamp != pool.frame) {
    pool.frame = stamp;
    pool.count = 0;
  }
  const uint32_t n = pool.count;
  // A full pool drops the light silently; the caller gets no result to test.
  if (n >= kEffectLightCapacity) return;
  const vdk::guest::StackLocal<engine::transform::Transform> placement;
  // The identity must come first, since the translation is applied to what the transform already
  // holds.
  engine::transform::kSetTransformIdentity(placement.ptr());
  engine::transform::kTranslateTransform(placement.ptr(), position);
  context::Light& light = pool.lights[n];
  const uint32_t light_address = vdk::guest::AddressOf(&light);
  context::kSetLightTransform(light_address, placement.address());
  for (uint32_t i = 0; i < 4; ++i) light.colour[i] = colour[i];
  light.enabled = 1;
  light.outer_range = range;
  light.kind = kEffectLightKind;
  light.list_flags = kEffectLightFlags;
  // Raised last, after the slot is filled, so the count covers finished lights only.
  pool.count = n + 1;
}
VDK_GUEST_FUNCTION(kAddEffectLight, AddEffectLight);

// Hands over the guest address of each counted slot, in the order the lights were added. The pool
// itself is left unchanged.
void PushEffectLights(uint32_t context_word) {
  vdk::guest::Enter<"PushEffectLights">();
  const EffectLightPool& pool = *kEffectLightPool;
  const uint32_t count = pool.count;
  // The second test keeps the index inside the light array whatever the count word holds.
  for (uint32_t i = 0; i < count && i < kEffectLightCapacity; ++i)
    context::kPushActiveLight(context_word, vdk::guest::AddressOf(&pool.lights[i]));
}

}  // namespace tavo::render::resources
