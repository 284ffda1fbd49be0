// One textured quad on the screen with a material (its culling turned off), and the snapshot
// material's quad over view 0.
#include <vdk/guest/guest.h>

#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/device_records.h"
#include "render/core/screen_pass_records.h"
#include "render/core/screen_quad_api.h"
#include "render/core/view_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/text_records.h"

namespace tavo::render::geometry {

namespace {
// Every flag but 0x400: the state code then draws without face culling.
constexpr uint32_t kScreenQuadFlags = ~uint32_t{0x400};
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
}  // namespace

// Positions come from the first and second pairs and texture coordinates from the third and
// fourth. The quad is built in a stack record and drawn before the call returns, so the caller
// keeps nothing alive afterwards.
void DrawScreenQuad(uint32_t view, ScreenQuadPairs pairs, uint32_t material) {
  vdk::guest::Enter<"DrawScreenQuad">();
  (void)view;
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  context->draw_material = material;
  // The flags are written into the material record itself and are not put back after the draw.
  // With material 0 only the context's two flag words are set.
  if (material != 0) vdk::GuestPtr<Material>(material)->render_flags = kScreenQuadFlags;
  context->draw_flags = kScreenQuadFlags;
  context->render_flags = kScreenQuadFlags;
  kApplyImmediateMaterialStates();
  vdk::guest::StackLocal<core::ScreenQuad> quad;
  const vdk::GuestPtr<core::ScreenQuad> q = quad.ptr();
  core::SetPixelQuadCorners(q, pairs.first[0], pairs.first[1], pairs.second[0], pairs.second[1]);
  // Each corner's coordinates from the third (top-left) and fourth (bottom-right) pairs.
  const float us[core::kScreenQuadVertices] = {pairs.fourth[0], pairs.third[0], pairs.third[0],
                                               pairs.fourth[0]};
  const float vs[core::kScreenQuadVertices] = {pairs.third[1], pairs.third[1], pairs.fourth[1],
                                               pairs.fourth[1]};
  // With a third pair of (0, 0) and a fourth of (1, 1), vertices 0 to 3 get (1, 0), (0, 0), (0, 1)
  // and (1, 1). This order has to agree with the corner order of SetPixelQuadCorners.
  for (uint32_t i = 0; i < core::kScreenQuadVertices; ++i) {
    core::ScreenQuadVertex& v = q->vertices[i];
    v.colour = kOpaqueWhite;
    v.uv[0][0] = us[i];
    v.uv[0][1] = vs[i];
  }
  core::DrawScreenQuad(*core::kRenderDevice, q);
}

// The arguments come as ranges, not points: a and b are the left and right texels, c and d the x
// range, e and f the y range. They are regrouped here into the corner pairs.
void DrawViewQuad(uint32_t context, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                  int32_t f) {
  vdk::guest::Enter<"DrawViewQuad">();
  (void)context;
  vdk::guest::StackLocal<core::RenderView> view;
  core::kCopyRenderView(0, 0, view.address());
  ScreenQuadPairs pairs{};
  pairs.first[0] = static_cast<float>(c);
  pairs.first[1] = static_cast<float>(e);
  pairs.second[0] = static_cast<float>(d);
  pairs.second[1] = static_cast<float>(f);
  // Only u is scaled from texels. Both v values are 0, so the texture varies across the quad but
  // not down it.
  pairs.third[0] = static_cast<float>(a) * kQuadTexelScale;
  pairs.third[1] = 0.0f;
  pairs.fourth[0] = static_cast<float>(b) * kQuadTexelScale;
  pairs.fourth[1] = 0.0f;
  DrawScreenQuad(view.address(), pairs, kSharedTextureGlobals->material);
}

}  // namespace tavo::render::geometry
