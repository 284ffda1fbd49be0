// Quads appended to the immediate batch with the render state as it is: camera-facing
// billboards on the effect view's axes and quads in the world X/Y plane.
#include <vdk/guest/guest.h>

#include "image_constants.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {
namespace {

// The billboards' texture corners: (zero, one), (one, one), (one, zero), (zero, zero) by the
// image's two constants.
void BillboardMapping(float (&uv)[4][2]) {
  const float k0 = *image::kOne, k1 = *image::kZero;
  const float table[4][2] = {{k1, k0}, {k0, k0}, {k0, k1}, {k1, k1}};
  for (int i = 0; i < 4; ++i) {
    uv[i][0] = table[i][0];
    uv[i][1] = table[i][1];
  }
}

[[gnu::always_inline]] inline void AppendBillboard(uint32_t centre, float w, float h,
                                                   uint32_t colour) {
  __m128 r, u;
  BillboardAxes(w, h, r, u);
  ReserveImmediateVertices(4);
  const Point3 p = ReadPoint(centre);
  const uint32_t n = kImmediateBatch->count;
  float uv[4][2];
  BillboardMapping(uv);
  WriteBillboardCorners(n, p, r, u, colour, uv);
  kImmediateBatch->count = n + 4;
}

}  // namespace

void AddBillboardQuad(uint32_t centre, float half_width, float half_height) {
  vdk::guest::Enter(kAddBillboardQuad);
  AppendBillboard(centre, half_width, half_height, WhiteWithRenderAlpha());
}
VDK_GUEST_FUNCTION(kAddBillboardQuad, AddBillboardQuad);

void AddColoredBillboardQuad(uint32_t centre, float half_width, float half_height,
                             uint32_t colour) {
  vdk::guest::Enter(kAddColoredBillboardQuad);
  AppendBillboard(centre, half_width, half_height, colour);
}
VDK_GUEST_FUNCTION(kAddColoredBillboardQuad, AddColoredBillboardQuad);

void AddAxisAlignedQuad(uint32_t centre, float half_x, float half_y, uint32_t colour) {
  vdk::guest::Enter(kAddAxisAlignedQuad);
  ReserveImmediateVertices(4);
  const Point3 p = ReadPoint(centre);
  const uint32_t n = kImmediateBatch->count;
  const float k0 = *image::kOne, k1 = *image::kZero;
  // The texture reversed in u and v against the billboards.
  WriteVertex(n + 0, {p.x - half_x, p.y + half_y, p.z}, colour, k0, k1);
  WriteVertex(n + 1, {p.x + half_x, p.y + half_y, p.z}, colour, k1, k1);
  WriteVertex(n + 2, {p.x + half_x, p.y - half_y, p.z}, colour, k1, k0);
  WriteVertex(n + 3, {p.x - half_x, p.y - half_y, p.z}, colour, k0, k0);
  kImmediateBatch->count = n + 4;
}
VDK_GUEST_FUNCTION(kAddAxisAlignedQuad, AddAxisAlignedQuad);

}  // namespace tavo::render::passes
