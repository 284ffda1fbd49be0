// Material billboards of the effects appended to the immediate batch: one turned in the screen
// plane by an angle with a texture rectangle, and one showing a cell of a sprite sheet four cells
// wide chosen by the time since its start.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/materials/material_animation_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {
namespace {

// The opening of both: the animation flags cleared, the material current, the time kept for the
// material code.
void OpenBillboard(uint32_t material, float time) {
  core::RenderContext& context = CurrentContext();
  *geometry::kSequenceEnded = 0;
  *geometry::kSequencedAnimation = 0;
  *geometry::kSequenceHoldLast = 0;
  context.draw_material = material;
  *geometry::kSequenceTime = time;
  context.translucent_texture_flag = 1;
  context.timed_draw_word = 0;
}

// The corners of these billboards: (P - A) + B, (P + B) + A, (P + A) - B, (P - A) - B.
void WriteTurnedCorners(uint32_t n, const Point3& p, const Point3& a, const Point3& b,
                        uint32_t colour, const float (&uv)[4][2]) {
  const Point3 corners[4] = {
      {(p.x - a.x) + b.x, (p.y - a.y) + b.y, (p.z - a.z) + b.z},
      {(p.x + b.x) + a.x, (p.y + b.y) + a.y, (p.z + b.z) + a.z},
      {(p.x + a.x) - b.x, (p.y + a.y) - b.y, (p.z + a.z) - b.z},
      {(p.x - a.x) - b.x, (p.y - a.y) - b.y, (p.z - a.z) - b.z},
  };
  for (uint32_t i = 0; i < 4; ++i)
    WriteVertex(n + i, corners[i], colour, uv[i][0], uv[i][1]);
}

// Low 32 bits of a value truncated toward zero to 64 bits (saturating, NaN the lowest).
uint32_t TruncatedWord(float value) {
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(value));
}

float UnsignedToFloat(uint32_t word) {
  return static_cast<float>(static_cast<double>(word));
}

}  // namespace

uint32_t AddRotatedMaterialBillboard(uint32_t centre, uint32_t material, float width, float height,
                                     float u_a, float v_a, float u_b, float v_b, float angle,
                                     uint32_t time) {
  vdk::guest::Enter(kAddRotatedMaterialBillboard);
  OpenBillboard(material, UnsignedToFloat(time));
  const uint32_t colour = WhiteWithRenderAlpha();
  Point3 r, u;
  BillboardAxes(width, height, r, u);
  const float c = static_cast<float>(vdk::crt::Cos(angle));
  const float s = static_cast<float>(vdk::crt::Sin(angle));
  // A = R c - (U s) and B = U c + (R s): the product in parentheses first, then one fused step.
  const Point3 a{vdk::ppc::Fmsub(r.x, c, u.x * s), vdk::ppc::Fmsub(r.y, c, u.y * s),
                 vdk::ppc::Fmsub(r.z, c, u.z * s)};
  const Point3 b{vdk::ppc::Fmadd(u.x, c, r.x * s), vdk::ppc::Fmadd(u.y, c, r.y * s),
                 vdk::ppc::Fmadd(u.z, c, r.z * s)};
  kReserveImmediateVertices(4);
  const Point3 p = ReadPoint(centre);
  const uint32_t n = kImmediateBatch->count;
  const float uv[4][2] = {{u_a, v_b}, {u_b, v_b}, {u_b, v_a}, {u_a, v_a}};
  WriteTurnedCorners(n, p, a, b, colour, uv);
  kImmediateBatch->count = n + 4;
  return *geometry::kSequenceEnded;
}
VDK_GUEST_FUNCTION(kAddRotatedMaterialBillboard, AddRotatedMaterialBillboard);

void DrawRotatedMaterialBillboard(uint32_t centre, uint32_t material, float width, float height,
                                  float u_a, float v_a, float u_b, float v_b, float angle,
                                  uint32_t time) {
  vdk::guest::Enter(kDrawRotatedMaterialBillboard);
  AddRotatedMaterialBillboard(centre, material, width, height, u_a, v_a, u_b, v_b, angle, time);
  kFlushImmediateBatch();
}
VDK_GUEST_FUNCTION(kDrawRotatedMaterialBillboard, DrawRotatedMaterialBillboard);

SpriteSheetCell SelectSpriteSheetCell(uint32_t material, float start_time) {
  // A missing material has no sheet: no frames.
  float frames = 0.0f, duration = 0.0f;
  if (material != 0) {
    const vdk::GuestPtr<geometry::Material> m{material};
    frames = m->colour_b[0];
    duration = m->colour_b[1];
  }
  const uint32_t frame_count = TruncatedWord(frames);
  const float period_base =
      duration == float{*image::kZero} ? float{*image::kImageFloat9394} : duration;
  const float elapsed = float{geometry::kMaterialClock->time} - start_time;
  const float period = float{*geometry::kAnimationRateFactor} * period_base;
  const float q = elapsed / period;
  int64_t frame = TruncatedWord(q * *image::kImageFloat5DA0);
  // Past the last frame, or before the start by a period or more, the last cell stays on.
  if (!(UnsignedToFloat(frame_count) > UnsignedToFloat(static_cast<uint32_t>(frame)))) {
    frame = static_cast<int64_t>(frame_count) - 1;
  }
  // A sheet of no frames has no last cell: it shows the first instead of cell -1.
  if (frame < 0) frame = 0;
  const float cell = *image::kImageFloatF41C;
  const float top = *image::kOne;
  const auto row =
      static_cast<int32_t>(TruncatedWord(static_cast<float>(static_cast<double>(frame)) * cell));
  const auto column =
      static_cast<int32_t>(static_cast<uint32_t>(frame) - 4u * static_cast<uint32_t>(row));
  SpriteSheetCell out;
  out.u0 = static_cast<float>(column) * cell;
  out.u1 = out.u0 + cell;
  const float row_v = static_cast<float>(row) * cell;
  out.v_top = top - (cell + row_v);
  out.v_bottom = top - row_v;
  return out;
}

uint32_t AddSpriteSheetBillboard(uint32_t material, uint32_t centre, float width, float height,
                                 float start_time) {
  vdk::guest::Enter(kAddSpriteSheetBillboard);
  OpenBillboard(material, start_time);
  Point3 r, u;
  BillboardAxes(width, height, r, u);
  const uint32_t colour = WhiteWithRenderAlpha();
  kReserveImmediateVertices(4);
  const Point3 p = ReadPoint(centre);
  const uint32_t n = kImmediateBatch->count;
  const SpriteSheetCell cell = SelectSpriteSheetCell(material, start_time);
  const float uv[4][2] = {{cell.u0, cell.v_top},
                          {cell.u1, cell.v_top},
                          {cell.u1, cell.v_bottom},
                          {cell.u0, cell.v_bottom}};
  WriteTurnedCorners(n, p, r, u, colour, uv);
  kImmediateBatch->count = n + 4;
  return *geometry::kSequenceEnded;
}
VDK_GUEST_FUNCTION(kAddSpriteSheetBillboard, AddSpriteSheetBillboard);

}  // namespace tavo::render::passes
