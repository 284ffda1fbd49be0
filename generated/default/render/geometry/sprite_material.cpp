// What the sprite batch reads and writes of a material.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "render/geometry/sprite_batch_internal.h"
#include "render/materials/materials_records.h"

namespace tavo::render::geometry {

namespace {
// The whole record, its four stages included.
constexpr uint32_t kMaterialBytes = 392;

vdk::GuestPtr<materials::Material> MaterialAt(uint32_t material) {
  return vdk::GuestPtr<materials::Material>(material);
}
}  // namespace

uint32_t SpriteMaterialFrameCount(uint32_t material) {
  return MaterialAt(material)->settings;
}

uint32_t SpriteMaterialTexture(uint32_t material) {
  return MaterialAt(material)->first_stage.texture.get().address();
}

void CopyIntoBatchMaterial(uint32_t batch_material, uint32_t source) {
  if (batch_material == 0 || source == 0) return;
  vdk::crt::Memcpy(batch_material, source, kMaterialBytes);
  materials::MaterialStage& stage = MaterialAt(batch_material)->first_stage;
  stage.offset_u = 0.0f;
  stage.offset_v = 0.0f;
}

}  // namespace tavo::render::geometry
