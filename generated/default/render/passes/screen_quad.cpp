// One textured quad of a material on a view, drawn at once with the material's immediate states
// and culling off.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/core/device_records.h"
#include "render/core/screen_pass_records.h"
#include "render/core/screen_quad_api.h"
#include "render/core/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/passes_api.h"

namespace tavo::render::passes {

namespace {
// Every flag but 0x400: the state code then draws without face culling.
constexpr uint32_t kScreenQuadFlags = ~uint32_t{0x400};
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
}  // namespace

bool BuildScreenQuad(vdk::GuestPtr<core::ScreenQuad> quad, uint32_t view, ScreenQuadPairs pairs) {
  const vdk::GuestPtr<core::RenderView> v{view};
  const uint32_t width = v->width;
  const uint32_t height = v->height;
  if (width == 0 || height == 0) return false;
  const float unit = *image::kOne;
  const float rw = unit / static_cast<float>(width);
  const float rh = unit / static_cast<float>(height);
  const float ox = static_cast<float>(int32_t{v->origin_x});
  const float oy = static_cast<float>(int32_t{v->origin_y});
  const float left = (pairs.first[0] + ox) * rw;
  const float right = (pairs.first[1] + ox) * rw;
  const float top = (pairs.second[0] + oy) * rh;
  const float bottom = (pairs.second[1] + oy) * rh;
  const float u_right = pairs.third[0];
  const float u_left = pairs.third[1];
  const float v_bottom = unit - pairs.fourth[0];
  const float v_top = unit - pairs.fourth[1];
  const float xs[core::kScreenQuadVertices] = {left, right, right, left};
  const float ys[core::kScreenQuadVertices] = {top, top, bottom, bottom};
  const float us[core::kScreenQuadVertices] = {u_left, u_right, u_right, u_left};
  const float vs[core::kScreenQuadVertices] = {v_top, v_top, v_bottom, v_bottom};
  for (uint32_t i = 0; i < core::kScreenQuadVertices; ++i) {
    core::ScreenQuadVertex& vertex = quad->vertices[i];
    vertex.x = xs[i];
    vertex.y = ys[i];
    vertex.z = core::kQuadZ;
    vertex.w = core::kQuadW;
    vertex.colour = kOpaqueWhite;
    vertex.uv[0][0] = us[i];
    vertex.uv[0][1] = vs[i];
  }
  core::WriteQuadIndices(quad);
  return true;
}

void DrawScreenQuad(uint32_t view, ScreenQuadPairs pairs, uint32_t material) {
  vdk::guest::Enter<"DrawScreenQuad">();
  vdk::guest::StackLocal<core::ScreenQuad> quad;
  if (!BuildScreenQuad(quad.ptr(), view, pairs)) return;
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  context->draw_material = material;
  if (material != 0) vdk::GuestPtr<geometry::Material>(material)->render_flags = kScreenQuadFlags;
  context->render_mask = kScreenQuadFlags;
  context->render_flags = kScreenQuadFlags;
  geometry::kApplyImmediateMaterialStates();
  core::DrawScreenQuad(*core::kRenderDevice, quad.ptr());
}

}  // namespace tavo::render::passes
