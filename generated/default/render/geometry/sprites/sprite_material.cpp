// What the sprite batch reads and writes of a material.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_records.h"
#include "render/geometry/sprites/sprite_batch_internal.h"

namespace tavo::render::geometry {

namespace {
vdk::GuestPtr<Material> MaterialAt(uint32_t material) {
  return vdk::GuestPtr<Material>(material);
}
}  // namespace

uint32_t SpriteMaterialFrameCount(uint32_t material) {
  return MaterialAt(material)->frame_count;
}

// The result is the address of stage 0's texture record, not the GPU texture that the record
// holds.
uint32_t SpriteMaterialTexture(uint32_t material) {
  return MaterialAt(material)->stages[0].texture.get().address();
}

// Copies the whole record, so every stage comes across; does nothing when either address is 0.
void CopyIntoBatchMaterial(uint32_t batch_material, uint32_t source) {
  if (batch_material == 0 || source == 0) return;
  *MaterialAt(batch_material) = *MaterialAt(source);
  MaterialStage& stage = MaterialAt(batch_material)->stages[0];
  // Zeroed after the copy, which would overwrite them; the source keeps its own offsets.
  stage.u_offset = 0.0f;
  stage.v_offset = 0.0f;
}

}  // namespace tavo::render::geometry
