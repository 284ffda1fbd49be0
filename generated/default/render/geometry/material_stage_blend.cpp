// A material texture stage's blend mode.
#include <vdk/guest/guest.h>

#include "render/geometry/geometry_api.h"
#include "render/materials/materials_records.h"

namespace tavo::render::geometry {

namespace {
constexpr int32_t kMaterialStages = 4;
}  // namespace

uint32_t SetMaterialStageBlendMode(uint32_t material, int32_t stage, uint8_t mode) {
  vdk::guest::Enter<"SetMaterialStageBlendMode">();
  // The stage number is signed, so both ends are tested: -1 or 4 returns 0 with nothing written,
  // and only 0 to 3 reach the pointer step below.
  if (stage < 0 || stage >= kMaterialStages) return 0;
  const vdk::GuestPtr<materials::Material> record(material);
  (record.Field(&materials::Material::first_stage) + stage)->blend_mode = mode;
  return 1;
}

}  // namespace tavo::render::geometry
