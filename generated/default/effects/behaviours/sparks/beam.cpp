// The beam (id 9, table 0x8200FA1C; also TexturedBeam): one textured quad from the position to an
// end point, turned to face the view. Its trigger and destructors are plain plumbing (base/).
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {

// width comes from the float the factory's vector argument names, texture_length from the
// spawn's own float.
void InitBeam(uint32_t object, uint32_t start, uint32_t end, uint32_t material, float width,
              float texture_length) {
  vdk::guest::Enter(kInitBeam);
  if (!HoldsBehaviourBytes(object, sizeof(BeamBehaviour))) return;
  kInitEffectBehaviour(object, start, material);
  CopyVectorWords(object + uint32_t{offsetof(BeamBehaviour, end)}, end);
  const auto self = vdk::GuestPtr<BeamBehaviour>{object};
  self->width = width;
  self->texture_length = texture_length;
}
VDK_GUEST_FUNCTION(kInitBeam, InitBeam);

void DrawTexturedBeam(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawTexturedBeam);
  const auto self = vdk::GuestPtr<BeamBehaviour>{object};
  render::passes::kSetRenderAlpha(*image::kColourByteScale);
  render::passes::kDrawMaterialBeam(object + uint32_t{offsetof(EffectBehaviour, position)},
                                    object + uint32_t{offsetof(BeamBehaviour, end)},
                                    self->base.material, self->width, view, *image::kZero,
                                    *image::kZero, *image::kOne, self->texture_length);
}
VDK_GUEST_FUNCTION(kDrawTexturedBeam, DrawTexturedBeam);

}  // namespace tavo::effects::behaviours
