// A camera-facing material beam between two points appended to the immediate batch: one quad
// with an alpha at each end, or two quads opaque in the middle and clear at both ends.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/materials/material_animation_records.h"
#include "render/geometry/sprites/sprite_batch_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {
namespace {

// Every flag but 0x400 and 0x8.
constexpr uint32_t kBeamFlags = ~uint32_t{0x408};
// White with the alpha byte at zero. The colour bytes match kOpaqueWhite, so a blend between the
// two changes alpha alone and the faded ends don't darken.
constexpr uint32_t kClearWhite = 0x00FFFFFF;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

Point3 Add(const Point3& a, const Point3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
// Order matters: the result runs from b to a, so Sub(pb, pa) below points from the first end to
// the second.
Point3 Sub(const Point3& a, const Point3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Point3 ReadAxis(vdk::GuestPtr<engine::transform::Vector3> axis) {
  return {axis->x, axis->y, axis->z};
}

}  // namespace

// a and b are guest addresses of the end points, not coordinates. A mode of 0 gives one quad using
// alpha_a and alpha_b; any other mode ignores both alphas. The vertices are only appended here,
// and drawing is left to a later flush of the batch.
void AddMaterialBeam(uint32_t a, uint32_t b, uint32_t material, float half_width, float start_time,
                     float alpha_a, uint32_t mode, float alpha_b) {
  vdk::guest::Enter(kAddMaterialBeam);
  *geometry::kSequenceTime = start_time;
  *geometry::kSequencedAnimation = 1;
  *geometry::kSequenceHoldLast = 1;
  *geometry::kSequenceEnded = 0;

  const Point3 pa = ReadPoint(a), pb = ReadPoint(b);
  const Point3 d = Sub(pb, pa);
  vdk::guest::StackLocal<engine::transform::Vector3> direction;
  direction->x = d.x;
  direction->y = d.y;
  direction->z = d.z;
  // x squared is rounded first, then y and z are each added in one fused step. Regrouping the sum
  // can change the last bits of the length.
  const float l2 = vdk::ppc::Fmadd(d.z, d.z, vdk::ppc::Fmadd(d.y, d.y, d.x * d.x));
  const float length = std::sqrt(l2);
  const float kh = *image::kHalf;
  // The midpoint, from which every corner is offset. With kHalf at 0.5, ends at (0, 0, 0) and (0,
  // 0, 10) give (0, 0, 5) and a half length of 5.
  const Point3 m{vdk::ppc::Fmadd(d.x, kh, pa.x), vdk::ppc::Fmadd(d.y, kh, pa.y),
                 vdk::ppc::Fmadd(d.z, kh, pa.z)};
  geometry::kComputeNormalizedAxes(kEffectViewTransform.address(), direction.address(), half_width,
                                   length * kh);
  // The axes come back through shared sprite globals, so they are copied before other code can
  // overwrite them.
  const Point3 x = ReadAxis(geometry::kSpriteAxisRight);
  const Point3 y = ReadAxis(geometry::kSpriteAxisUp);

  core::RenderContext& context = CurrentContext();
  context.draw_material = material;
  // Only render_mask is saved and put back at the end. render_flags, and the material's own flag
  // word, keep kBeamFlags after the call.
  const uint32_t saved = context.render_mask;
  context.render_mask = kBeamFlags;
  context.render_flags = kBeamFlags;
  // A missing material has no flag word to take them.
  if (material != 0) {
    vdk::GuestPtr<geometry::Material>(material)->render_flags = context.render_flags;
  }

  const float k0 = *image::kOne, k1 = *image::kZero;
  if (mode == 0) {
    const float scale = *image::kColourUnpackScale;
    const float s_a = alpha_a * scale, s_b = alpha_b * scale;
    // Room for six, four written.
    kReserveImmediateVertices(6);
    // Read after the reservation, so the indices follow whatever count that call leaves.
    const uint32_t n = kImmediateBatch->count;
    const uint32_t c_a = WhiteWithAlpha(s_a), c_b = WhiteWithAlpha(s_b);
    // The corners go round the edge of the quad. The two on the minus y side take alpha_a and the
    // two on the plus y side alpha_b.
    WriteVertex(n + 0, Sub(Sub(m, x), y), c_a, k1, k1);
    WriteVertex(n + 1, Sub(Add(m, x), y), c_a, k0, k1);
    WriteVertex(n + 2, Add(m, Add(x, y)), c_b, k0, k0);
    WriteVertex(n + 3, Add(Sub(m, x), y), c_b, k1, k0);
    kImmediateBatch->count = n + 4;
  } else {
    kReserveImmediateVertices(8);
    const uint32_t n = kImmediateBatch->count;
    const Point3 left = Sub(m, x), right = Add(m, x);
    WriteVertex(n + 0, Sub(left, y), kClearWhite, k1, k1);
    WriteVertex(n + 1, Sub(right, y), kClearWhite, k0, k1);
    WriteVertex(n + 2, right, kOpaqueWhite, k0, kh);
    // The middle edge is written twice because each quad needs four vertices of its own. The
    // second pair is in reverse order, left then right, which makes both quads go round the same
    // way.
    WriteVertex(n + 3, left, kOpaqueWhite, k1, kh);
    WriteVertex(n + 4, left, kOpaqueWhite, k1, kh);
    WriteVertex(n + 5, right, kOpaqueWhite, k0, kh);
    WriteVertex(n + 6, Add(m, Add(x, y)), kClearWhite, k0, k0);
    WriteVertex(n + 7, Add(left, y), kClearWhite, k1, k0);
    kImmediateBatch->count = n + 8;
  }
  context.render_mask = saved;
  ReleaseAnimation();
}
VDK_GUEST_FUNCTION(kAddMaterialBeam, AddMaterialBeam);

}  // namespace tavo::render::passes
