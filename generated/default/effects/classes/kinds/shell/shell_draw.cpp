// The drawing of the shell quad arrays (Draw of kinds 14 and 15): every living quad as one
// textured quad at its own alpha, marked drawn.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"
#include "effects/classes/heap/heap_api.h"
#include "effects/classes/kinds/shell/shell_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::classes {

namespace {

using vdk::GuestPtr;

// The two draws differ only in the render alpha: the quad's alpha itself, or that times the
// image's colour scale.
void DrawShellQuads(uint32_t instance, bool scale_alpha) {
  const GuestPtr<EffectInstance> e(instance);
  const uint32_t handle = e->object;
  const uint32_t data = kResolveEffectHandle(handle);
  if (data == 0) {
    e->flags = e->flags | kEffectInstanceRemove;
    return;
  }
  const uint32_t capacity = EffectObjectCapacity(handle, sizeof(ShellQuad));
  const uint32_t material = e->material;
  const float zero = *image::kZero;
  // The count is read again after every quad, and never walks past the array's room.
  for (uint32_t q = 0; q < e->element_count && q < capacity; ++q) {
    const GuestPtr<ShellQuad> quad(data + q * sizeof(ShellQuad));
    const float alpha = quad->alpha;
    if (!(alpha > zero)) continue;
    render::passes::kSetRenderAlpha(scale_alpha ? alpha * *image::kColourByteScale : alpha);
    const auto corner = [&quad](int i) { return quad.Field(&ShellQuad::corners).address() +
                                                 i * sizeof(Vector3); };
    render::passes::kAddMaterialQuad(*kCurrentEffectView, corner(0), corner(1), corner(2),
                                     corner(3), quad->u0, quad->v0, quad->u1, quad->v1,
                                     material);
    quad->drawn = 1;
  }
}

}  // namespace

void DrawShellEffect(uint32_t instance) {
  vdk::guest::Enter(kDrawShellEffect);
  DrawShellQuads(instance, true);
}
VDK_GUEST_FUNCTION(kDrawShellEffect, DrawShellEffect);

void DrawShellBurst(uint32_t instance) {
  vdk::guest::Enter(kDrawShellBurst);
  DrawShellQuads(instance, false);
}
VDK_GUEST_FUNCTION(kDrawShellBurst, DrawShellBurst);

}  // namespace tavo::effects::classes
