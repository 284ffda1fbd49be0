// Material sprites of the effects appended to the immediate batch: a billboard with a texture
// rectangle, and quads through four given corners in white with the render alpha or with an
// alpha each. Consecutive sprites of one material share one draw.
#include <vdk/guest/guest.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/materials/material_animation_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {
namespace {

// Every flag but 0x400 (culling off) for the four-corner quads.
constexpr uint32_t kQuadFlags = ~uint32_t{0x400};

void SetMaterialFlags(uint32_t material, uint32_t flags) {
  // A missing material has no flag word to take them.
  if (material != 0) vdk::GuestPtr<geometry::Material>(material)->render_flags = flags;
}

// The four-corner quads' steps; colours[i] is corner i's colour word, computed after the
// reservation by the caller's rule.
template <typename Colours>
void AppendCornerQuad(const uint32_t (&corners)[4], float u_a, float v_a, float u_b, float v_b,
                      uint32_t material, Colours&& colours) {
  core::RenderContext& context = CurrentContext();
  const uint32_t saved = context.render_mask;
  context.draw_material = material;
  SetMaterialFlags(context.draw_material, kQuadFlags);
  context.render_mask = kQuadFlags;
  context.render_flags = kQuadFlags;
  kReserveImmediateVertices(4);
  const uint32_t n = kImmediateBatch->count;
  uint32_t colour[4];
  colours(colour);
  const float uv[4][2] = {{u_a, v_a}, {u_b, v_a}, {u_b, v_b}, {u_a, v_b}};
  for (uint32_t i = 0; i < 4; ++i)
    WriteVertexCopied(n + i, corners[i], colour[i], uv[i][0], uv[i][1]);
  kImmediateBatch->count = n + 4;
  // The material keeps the render flags that were in effect before the call.
  SetMaterialFlags(CurrentContext().draw_material, saved);
}

}  // namespace

uint32_t AddMaterialBillboard(uint32_t centre, uint32_t material, float half_width,
                              float half_height, float u_a, float v_a, float u_b, float v_b,
                              uint32_t /*unused*/, uint32_t start_time) {
  vdk::guest::Enter(kAddMaterialBillboard);
  core::RenderContext& context = CurrentContext();
  *geometry::kSequenceEnded = 0;
  context.draw_material = material;
  *geometry::kSequenceTime = static_cast<float>(static_cast<double>(start_time));
  context.translucent_texture_flag = 1;
  context.timed_draw_word = 0;
  *geometry::kSequencedAnimation = 0;
  *geometry::kSequenceHoldLast = 0;
  Point3 r, u;
  BillboardAxes(half_width, half_height, r, u);
  const uint32_t colour = WhiteWithRenderAlpha();
  kReserveImmediateVertices(4);
  const Point3 p = ReadPoint(centre);
  const uint32_t n = kImmediateBatch->count;
  const float uv[4][2] = {{u_a, v_b}, {u_b, v_b}, {u_b, v_a}, {u_a, v_a}};
  WriteBillboardCorners(n, p, r, u, colour, uv);
  kImmediateBatch->count = n + 4;
  return *geometry::kSequenceEnded;
}
VDK_GUEST_FUNCTION(kAddMaterialBillboard, AddMaterialBillboard);

void AddMaterialQuad(uint32_t /*unused*/, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                     float u_a, float v_a, float u_b, float v_b, uint32_t material) {
  vdk::guest::Enter(kAddMaterialQuad);
  AppendCornerQuad({c0, c1, c2, c3}, u_a, v_a, u_b, v_b, material, [](uint32_t(&colour)[4]) {
    const uint32_t white = WhiteWithRenderAlpha();
    for (uint32_t& c : colour)
      c = white;
  });
}
VDK_GUEST_FUNCTION(kAddMaterialQuad, AddMaterialQuad);

void DrawMaterialQuad(uint32_t unused, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3,
                      float u_a, float v_a, float u_b, float v_b, uint32_t material) {
  vdk::guest::Enter(kDrawMaterialQuad);
  AddMaterialQuad(unused, c0, c1, c2, c3, u_a, v_a, u_b, v_b, material);
  kFlushImmediateBatch();
}
VDK_GUEST_FUNCTION(kDrawMaterialQuad, DrawMaterialQuad);

void AddMaterialQuadCornerAlpha(uint32_t /*unused*/, uint32_t c0, uint32_t c1, uint32_t c2,
                                uint32_t c3, float u_a, float v_a, float u_b, float v_b,
                                float alpha0, float alpha1, float alpha2, float alpha3,
                                uint32_t material) {
  vdk::guest::Enter(kAddMaterialQuadCornerAlpha);
  AppendCornerQuad({c0, c1, c2, c3}, u_a, v_a, u_b, v_b, material, [&](uint32_t(&colour)[4]) {
    const float alphas[4] = {alpha0, alpha1, alpha2, alpha3};
    for (int i = 0; i < 4; ++i)
      colour[i] = WhiteWithAlpha(alphas[i]);
  });
}
VDK_GUEST_FUNCTION(kAddMaterialQuadCornerAlpha, AddMaterialQuadCornerAlpha);

}  // namespace tavo::render::passes
