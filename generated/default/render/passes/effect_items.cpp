// One sprite item of the effect code drawn with its material as a screen quad placed by two
// floats.
#include <vdk/guest/guest.h>

#include "render/passes/effect_item_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {

void DrawEffectItem(uint32_t item, uint32_t material, float x, float y, uint32_t view,
                    uint32_t mode) {
  vdk::guest::Enter<"DrawEffectItem">();
  static_cast<void>(mode);
  if (item == 0 || view == 0) return;
  const EffectSpriteItem& sprite = *vdk::GuestPtr<EffectSpriteItem>(item);
  const ScreenQuadPairs pairs{{x, x + float{sprite.width}},
                              {y, y + float{sprite.height}},
                              {sprite.u_right, sprite.u_left},
                              {sprite.v_bottom, sprite.v_top}};
  DrawScreenQuad(view, pairs, material);
}

}  // namespace tavo::render::passes
