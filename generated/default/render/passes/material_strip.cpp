// A faded material strip appended to the immediate batch: three quads from a near edge to a far
// edge, its end bands a fixed fraction of the length, the outer corners transparent.
#include <vdk/guest/guest.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {
namespace {

constexpr uint32_t kStripFlags = ~uint32_t{0x400};
constexpr uint32_t kFaded = 0x00000000;

void SetMaterialFlags(uint32_t material, uint32_t flags) {
  if (material != 0) vdk::GuestPtr<geometry::Material>(material)->render_flags = flags;
}

// from + ((to - from) x t) and to - ((to - from) x t), each step rounded to single precision.
Point3 TowardEnd(const Point3& from, const Point3& to, float t) {
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
}
Point3 BackFromEnd(const Point3& from, const Point3& to, float t) {
  return {to.x - (to.x - from.x) * t, to.y - (to.y - from.y) * t, to.z - (to.z - from.z) * t};
}

}  // namespace

void AddFadedMaterialStrip(uint32_t /*unused*/, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3,
                           float u_a, float v_a, float u_b, float v_b, uint32_t material,
                           float alpha, float t) {
  vdk::guest::Enter(kAddFadedMaterialStrip);
  core::RenderContext& context = CurrentContext();
  const uint32_t saved = context.render_mask;
  context.draw_material = material;
  SetMaterialFlags(context.draw_material, kStripFlags);
  context.render_mask = kStripFlags;
  context.render_flags = kStripFlags;

  const uint32_t c = WhiteWithAlpha(alpha);
  const float v_a2 = v_a + (v_b - v_a) * t;
  const float v_b2 = v_b - (v_b - v_a) * t;
  const Point3 q0 = ReadPoint(p0), q1 = ReadPoint(p1), q2 = ReadPoint(p2), q3 = ReadPoint(p3);
  const Point3 s1 = TowardEnd(q1, q2, t), s3 = BackFromEnd(q1, q2, t);
  const Point3 s2 = TowardEnd(q0, q3, t), s4 = BackFromEnd(q0, q3, t);

  kReserveImmediateVertices(12);
  const uint32_t n = kImmediateBatch->count;
  WriteVertexCopied(n + 0, p0, kFaded, u_a, v_a);
  WriteVertexCopied(n + 1, p1, c, u_b, v_a);
  WriteVertex(n + 2, s1, c, u_b, v_a2);
  WriteVertex(n + 3, s2, c, u_a, v_a2);
  WriteVertex(n + 4, s2, c, u_a, v_a2);
  WriteVertex(n + 5, s1, c, u_b, v_a2);
  WriteVertex(n + 6, s3, c, u_b, v_b2);
  WriteVertex(n + 7, s4, c, u_a, v_b2);
  WriteVertex(n + 8, s4, c, u_a, v_b2);
  WriteVertex(n + 9, s3, c, u_b, v_b2);
  WriteVertexCopied(n + 10, p2, kFaded, u_b, v_b);
  WriteVertexCopied(n + 11, p3, kFaded, u_a, v_b);
  kImmediateBatch->count = n + 12;
  SetMaterialFlags(context.draw_material, saved);
}
VDK_GUEST_FUNCTION(kAddFadedMaterialStrip, AddFadedMaterialStrip);

}  // namespace tavo::render::passes
