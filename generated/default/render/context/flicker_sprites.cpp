// The flicker sprite groups' drawing step: once per drawn view, every requested group draws its
// visible sprites with its material, each at a randomly jittered position with a randomly
// flickering alpha, and loses its request.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "image_constants.h"
#include "render/context/context_api.h"
#include "render/context/flicker_sprite_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::context {

namespace {

// The last word of the effect item drawing for these sprites.
constexpr uint32_t kFlickerItemMode = 1;

// base - a + rand() x 2a x RandomScale: the random value times the span rounded to single, then
// multiplied by the scale and added to -a in one fused step, then the base added.
float Jitter(float base, float a) {
  const float r = static_cast<float>(vdk::crt::Rand());
  const float spread = r * (a + a);
  return vdk::ppc::MultiplyAddSingle(spread, *image::kRandomScale, -a) + base;
}

// The group's counts are the scripts': no more sprites than the group holds are drawn.
void DrawGroup(FlickerSpriteGroup& group, uint32_t view) {
  for (uint32_t s = 0; s < group.sprite_count && s < kFlickerSpriteCapacity; ++s) {
    FlickerSprite& sprite = group.sprites[s];
    if (sprite.visible == 0) continue;
    const float x = Jitter(group.base_x, group.jitter_amplitude);
    const float y = Jitter(group.base_y, group.jitter_amplitude);
    const float alpha = Jitter(group.base_alpha, group.alpha_amplitude);
    passes::kSetRenderAlpha(alpha * *image::kColourByteScale);
    passes::DrawEffectItem(vdk::guest::AddressOf(&sprite.item), group.material, x, y, view,
                           kFlickerItemMode);
  }
}

}  // namespace

void DrawFlickerSpriteGroups(uint32_t view) {
  vdk::guest::Enter(kDrawFlickerSpriteGroups);
  const FlickerSpriteWords& words = *kFlickerSpriteWords;
  if (words.overlay_suppress != 0 || words.group_count == 0) return;
  for (uint32_t g = 0; g < words.group_count && g < kFlickerSpriteGroupCapacity; ++g) {
    FlickerSpriteGroup& group = kFlickerSpriteGroups->group[g];
    if (group.material == 0 || group.draw_request == 0) continue;
    group.draw_request = 0;
    DrawGroup(group, view);
  }
}

VDK_GUEST_FUNCTION(kDrawFlickerSpriteGroups, DrawFlickerSpriteGroups);

}  // namespace tavo::render::context
