// One textured quad of a material on a view, drawn at once with the material's immediate states
// and culling off.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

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
// One byte of a colour word: the value times the 0..255 factor, truncated toward zero as the
// console converts (saturating; NaN gives the lowest word), its low 8 bits.
uint32_t ColourByte(float value) {
  const float scaled = value * *image::kColourByteScale;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(scaled)) & 0xFFu;
}

// The quad's colour: the material's first colour, its alpha times the render alpha.
uint32_t QuadColour(uint32_t material, float render_alpha) {
  const vdk::GuestPtr<geometry::Material> m{material};
  const float alpha = float{m->colour_a[3]} * render_alpha;
  return ColourByte(alpha) << 24 | ColourByte(m->colour_a[0]) << 16 |
         ColourByte(m->colour_a[1]) << 8 | ColourByte(m->colour_a[2]);
}
}  // namespace

bool BuildScreenQuad(vdk::GuestPtr<core::ScreenQuad> quad, uint32_t view, ScreenQuadPairs pairs,
                     uint32_t colour) {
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
  const float v_bottom = pairs.fourth[0];
  const float v_top = pairs.fourth[1];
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
    vertex.colour = colour;
    vertex.uv[0][0] = us[i];
    vertex.uv[0][1] = vs[i];
  }
  core::WriteQuadIndices(quad);
  return true;
}

void DrawScreenQuad(uint32_t view, ScreenQuadPairs pairs, uint32_t material) {
  vdk::guest::Enter<"DrawScreenQuad">();
  // Without a material there are no states to apply: the state code would read a stage at
  // address 0.
  if (material == 0) return;
  vdk::guest::StackLocal<core::ScreenQuad> quad;
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  const uint32_t colour = QuadColour(material, context->render_alpha);
  if (!BuildScreenQuad(quad.ptr(), view, pairs, colour)) return;
  context->draw_material = material;
  vdk::GuestPtr<geometry::Material>(material)->render_flags = kScreenQuadFlags;
  context->render_mask = kScreenQuadFlags;
  context->render_flags = kScreenQuadFlags;
  // The context's record word is cleared while the quad's states are applied and it is drawn.
  const uint32_t scene = context->scene;
  context->scene = 0;
  geometry::kApplyImmediateMaterialStates();
  core::DrawScreenQuad(*core::kRenderDevice, quad.ptr());
  context->scene = scene;
}

}  // namespace tavo::render::passes
