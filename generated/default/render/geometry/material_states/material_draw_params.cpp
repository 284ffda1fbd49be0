// The material draw parameters: the light and ambient colours and the alpha the passes upload,
// from the current material, draw list 0's current instance light list and the renderer's
// switches (level vertex colours, scatter drawing, ambient override).
#include <vdk/guest/guest.h>

#include "render/context/context_records.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/scatter/scatter_records.h"
#include "render/geometry/state_cache/state_cache_records.h"

namespace tavo::render::geometry {

namespace {

using context::DrawList;
using context::InstanceLightList;

void SetColours(MaterialDrawParams& params, const float (&light)[3], const float (&ambient)[3]) {
  for (uint32_t k = 0; k < 3; ++k) {
    params.light_colour[k] = light[k];
    params.ambient_colour[k] = ambient[k];
  }
}

}  // namespace

void ComputeMaterialDrawParams() {
  vdk::guest::Enter(kComputeMaterialDrawParams);
  core::RenderContext& ctx = *core::kRenderContextPointer->get();
  const uint32_t list0 = ctx.draw_lists[0];
  if (list0 == 0 || ctx.draw_material == 0) return;
  DrawList& draw_list = vdk::guest::At<DrawList>(list0);
  const uint32_t current = draw_list.light_list;
  if (current == 0) return;
  const InstanceLightList& list = vdk::guest::At<InstanceLightList>(current);
  const Material& material = vdk::guest::At<Material>(ctx.draw_material);

  // The draw flags (render_mask) come from the list; the state flags (render_flags) are the
  // material's render flags restricted to them.
  const uint32_t draw_flags = list.draw_flags;
  ctx.render_mask = draw_flags;
  ctx.render_flags = material.render_flags & draw_flags;

  MaterialDrawGlobals& globals = *kMaterialDrawGlobals;
  MaterialDrawParams& params = globals.params;
  const bool scatter = kScatter->drawing != 0;
  if (*context::kCurrentVertexColours != 0 || scatter) {
    const float one = *image::kOne;
    const float zero = *image::kZero;
    SetColours(params, {one, one, one}, {zero, zero, zero});
  } else if (*context::kAmbientOverrideFlag != 0) {
    float ambient[3];
    for (uint32_t k = 0; k < 3; ++k)
      ambient[k] = static_cast<float>(globals.fixed_ambient[k]) * kColourByteToUnit;
    SetColours(params, {kOverrideLightLevel, kOverrideLightLevel, kOverrideLightLevel}, ambient);
  } else {
    const float offset = globals.ambient_offset;
    const float light[3] = {material.colour_b[0], material.colour_b[1], material.colour_b[2]};
    const float ambient[3] = {material.colour_a[0] + offset, material.colour_a[1] + offset,
                              material.colour_a[2] + offset};
    SetColours(params, light, ambient);
  }
  const float alpha = list.alpha;
  params.alpha = alpha;
  params.ambient_alpha = alpha;
  for (uint32_t k = 0; k < 3; ++k) params.light_colour_copy[k] = float{params.light_colour[k]};
  params.alpha_copy = alpha;

  if ((draw_list.light_list_flags & context::kLightListCountRecorded) == 0 || scatter) {
    draw_list.recorded_light_count = uint32_t{list.count};
    draw_list.light_list_flags = draw_list.light_list_flags | context::kLightListCountRecorded;
  }
}
VDK_GUEST_FUNCTION(kComputeMaterialDrawParams, ComputeMaterialDrawParams);

}  // namespace tavo::render::geometry
