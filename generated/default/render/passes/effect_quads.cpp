// The effect quads' shared steps.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/core/device_records.h"
#include "render/geometry/material_animation_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/immediate_batch_internal.h"

namespace tavo::render::passes {
namespace {

// The stream's fetch mask of the immediate draws.
constexpr uint32_t kImmediateStreamMask = 1;

}  // namespace

uint32_t WhiteWithAlpha(float s) {
  const float scaled = s * *image::kColourByteScale;
  const auto t = static_cast<uint64_t>(vdk::ppc::ConvertToInt64TowardZero(scaled));
  return static_cast<uint32_t>((t & 0xFF) << 24) | 0x00FFFFFFu;
}

core::RenderContext& CurrentContext() {
  return *vdk::GuestPtr<core::RenderContext>(*core::kRenderContextPointer);
}

uint32_t WhiteWithRenderAlpha() {
  return WhiteWithAlpha(CurrentContext().render_alpha);
}

Point3 ReadPoint(uint32_t address) {
  const vdk::GuestPtr<vdk::be_f32> p{address};
  return {p[0], p[1], p[2]};
}

void BillboardAxes(float w, float h, Point3& right, Point3& up) {
  const auto& m = kEffectViewTransform->matrix.m;
  right = {w * float{m[0]}, w * float{m[1]}, w * float{m[2]}};
  up = {h * float{m[4]}, h * float{m[5]}, h * float{m[6]}};
}

void WriteVertex(uint32_t index, const Point3& p, uint32_t colour, float u, float v) {
  ImmediateVertex& vertex = *ImmediateVertexAt(index);
  vertex.x = p.x;
  vertex.y = p.y;
  vertex.z = p.z;
  vertex.colour = colour;
  vertex.u = u;
  vertex.v = v;
}

void WriteVertexCopied(uint32_t index, uint32_t position, uint32_t colour, float u, float v) {
  const auto words = ImmediateVertexAt(index).As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_u32> from{position};
  words[0] = from[0].get();
  words[1] = from[1].get();
  words[2] = from[2].get();
  ImmediateVertex& vertex = *ImmediateVertexAt(index);
  vertex.colour = colour;
  vertex.u = u;
  vertex.v = v;
}

void WriteBillboardCorners(uint32_t first, const Point3& p, const Point3& r, const Point3& u,
                           uint32_t colour, const float (&uv)[4][2]) {
  const Point3 corners[4] = {
      {(p.x - r.x) + u.x, (p.y - r.y) + u.y, (p.z - r.z) + u.z},
      {(p.x + r.x) + u.x, (p.y + r.y) + u.y, (p.z + r.z) + u.z},
      {(p.x + r.x) - u.x, (p.y + r.y) - u.y, (p.z + r.z) - u.z},
      {(p.x - r.x) - u.x, (p.y - r.y) - u.y, (p.z - r.z) - u.z},
  };
  for (uint32_t i = 0; i < 4; ++i)
    WriteVertex(first + i, corners[i], colour, uv[i][0], uv[i][1]);
}

void DrawImmediateTriangles(uint32_t first, uint32_t count) {
  namespace g = vdk::graphics;
  const uint32_t device = *core::kRenderDevice;
  const uint32_t buffer = CurrentImmediateBuffer();
  g::UnlockVertexBuffer(buffer);
  g::SetStreamSource(device, 0, buffer, 0, sizeof(ImmediateVertex), kImmediateStreamMask);
  BindImmediateShaders(kImmediateVertexShader);
  g::DrawVertices(device, kTriangleList, first, count);
}

void StepPastDrawn(uint32_t n) {
  ImmediateBatch& batch = *kImmediateBatch;
  batch.count = batch.count + n;
  batch.start = batch.start + n;
}

void PinAnimation() {
  *geometry::kSequenceTime = float{*image::kOne};
  *geometry::kSequencedAnimation = 1;
  *geometry::kSequenceHoldLast = 1;
  *geometry::kSequenceEnded = 0;
}

void ReleaseAnimation() {
  *geometry::kSequencedAnimation = 0;
  *geometry::kSequenceHoldLast = 0;
}

}  // namespace tavo::render::passes
