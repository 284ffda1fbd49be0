// The scatter drawing's entry and its passes: the eye distance, then the material's passes, each
// drawing every pass-count-th point from its own first point on with the variant the material's
// option flags choose.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/scatter/scatter_internal.h"
#include "render/geometry/scatter/scatter_records.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::geometry {
namespace {

using ScatterVariant = void(uint32_t material, uint32_t points, uint32_t count);

// The variant of the two flags, and whether it draws at full render alpha.
struct VariantChoice {
  ScatterVariant* draw;
  bool full_alpha;
};
VariantChoice ChooseVariant(uint32_t sheet, uint32_t aligned) {
  if (sheet != 0) {
    return {aligned != 0 ? DrawScatterAlignedSheetSprites : DrawScatterSheetBillboards, true};
  }
  return {aligned != 0 ? DrawScatterAlignedSprites : DrawScatterBillboards, false};
}

}  // namespace

void DrawScatterPasses(uint32_t material, uint32_t points, uint32_t drawn) {
  const uint32_t frames = vdk::GuestPtr<Material>(material)->frame_count;
  const uint32_t passes = frames != 0 ? frames : 1;
  kScatter->pass_count = passes;
  kScatter->drawing = 1;
  const VariantChoice variant = ChooseVariant(kScatter->sheet_flag, kScatter->aligned_flag);
  // A pass from index drawn on has no point left: the walk ends there (a material's frame count
  // may be any word).
  for (uint32_t i = 0; i < passes && (i == 0 || i < drawn); ++i) {
    kScatter->pass_index = i;
    if (variant.full_alpha) (*core::kRenderContextPointer)->render_alpha = *image::kOne;
    if (drawn != 0 && drawn > i) {
      variant.draw(material, points + i * sizeof(ScatterPoint), drawn - i);
    }
  }
  kScatter->drawing = 0;
}

void DrawScatterSprites(uint32_t part) {
  vdk::guest::Enter<"DrawScatterSprites">();
  const vdk::GuestPtr<spatial::DynamicMesh> mesh{(*core::kRenderContextPointer)->scene};
  const vdk::GuestPtr<engine::transform::Vector3> vertices = mesh->positions;
  DrawScatterSpritesAt(part, ScatterEyeDistance(vertices.address()));
}

}  // namespace tavo::render::geometry
