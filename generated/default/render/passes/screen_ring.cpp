// The screen vertex ring's lock rules, its quad draw and the screen shader binding.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource_locks.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_records.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_api.h"
#include "render/parameters/parameters_records.h"
#include "render/passes/passes_records.h"
#include "render/passes/screen_ring_internal.h"

namespace tavo::render::passes {

namespace {

namespace g = vdk::graphics;

constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kStreamMask = 1;
// The render globals' slot of the screen vertex shader and its declaration.
constexpr uint32_t kScreenShaderSlot = 8;

// Masking the index with 1 keeps the choice inside the two-entry array whatever the word holds.
// Without a buffer the stored data becomes 0, so no earlier lock's address is left behind.
uint32_t LockCurrent(uint32_t flags) {
  const uint32_t buffer = kScreenRingBuffers->buffer[*kScreenRingIndex & 1];
  const uint32_t data = buffer != 0 ? g::LockVertexBuffer(buffer, 0, 0, flags) : 0;
  *kScreenRingData = data;
  return data;
}

// The index flips before the lock because LockCurrent picks the buffer by it. The count returns to
// 0 so that ScreenRingVertex starts at the new buffer's first vertex.
uint32_t SwitchAndLock() {
  *kScreenRingIndex = 1 - *kScreenRingIndex;
  const uint32_t data = LockCurrent(0);
  *kScreenRingCount = 0;
  return data;
}

}  // namespace

uint32_t LockScreenRingFor(uint32_t n) {
  // The sum is unsigned; a count or request past the buffer's vertices never wraps it into room.
  const uint32_t count = *kScreenRingCount;
  // With 3990 vertices used, a request for 10 fits and one for 11 switches. A count of 0xFFFFFFFF
  // and a request of 1 would add up to 0 without the two separate tests.
  if (count <= kScreenRingVertices && n <= kScreenRingVertices && count + n <= kScreenRingVertices)
    return LockCurrent(g::lock_flag::kNoOverwrite);
  return SwitchAndLock();
}

uint32_t LockScreenRingForQuad() {
  // A count past the buffer's vertices (as a signed number below 0) starts the other buffer too.
  const uint32_t count = *kScreenRingCount;
  // At 3996 the quad takes vertices 3996 to 3999; at 3997 it switches. A count of 0x80000000 is
  // negative in the signed test, so the unsigned one has to catch it.
  if (static_cast<int32_t>(count) > kScreenRingLastQuadStart || count > kScreenRingVertices)
    return SwitchAndLock();
  return LockCurrent(g::lock_flag::kNoOverwrite);
}

uint32_t RelockScreenRing() {
  if (*kScreenRingCount > kScreenRingVertices) return SwitchAndLock();
  return LockCurrent(g::lock_flag::kNoOverwrite);
}

// The buffer is found through the index again, so this must run before another switch.
void UnlockScreenRing() {
  const uint32_t buffer = kScreenRingBuffers->buffer[*kScreenRingIndex & 1];
  if (buffer != 0) g::UnlockVertexBuffer(buffer);
}

// The lock begins at the buffer's start, so the count is added here: with 8 vertices used, i = 2
// is vertex 10. Needs locked data other than 0.
vdk::GuestPtr<ScreenVertex> ScreenRingVertex(uint32_t i) {
  return vdk::GuestPtr<ScreenVertex>(*kScreenRingData) + (*kScreenRingCount + i);
}

void WriteScreenQuadCorners(const float (&xs)[4], const float (&ys)[4], const float (&us)[4],
                            const float (&vs)[4]) {
  for (uint32_t i = 0; i < 4; ++i) {
    ScreenVertex& vertex = *ScreenRingVertex(i);
    vertex.x = xs[i];
    vertex.y = ys[i];
    vertex.u = us[i];
    vertex.v = vs[i];
  }
}

void BindScreenRingStream() {
  const uint32_t device = *core::kRenderDevice;
  g::SetIndices(device, *kQuadIndexBuffer);
  g::SetStreamSource(device, 0, kScreenRingBuffers->buffer[*kScreenRingIndex & 1], 0,
                     kScreenVertexStride, kStreamMask);
}

void DrawScreenRingQuads(uint32_t base, uint32_t n) {
  if (n == 0) return;
  BindScreenRingStream();
  // Four vertices give 4 + 2 = 6 indices, two triangles; eight give 12. The base vertex shifts the
  // indices, so one index buffer serves a quad anywhere in the ring.
  g::DrawIndexedVertices(*core::kRenderDevice, kTriangleList, static_cast<int32_t>(base), 0,
                         (n & ~1u) + n / 2);
}

void BindScreenShaders() {
  const uint32_t device = *core::kRenderDevice;
  const parameters::RenderParameterBlocks& tables = *parameters::kRenderParameterBlocks;
  const uint32_t shader = tables.vertex_shaders.slot[kScreenShaderSlot];
  const uint32_t declaration = tables.vertex_declarations.slot[kScreenShaderSlot];
  g::SetVertexShader(device, shader);
  geometry::kRenderStateCache->vertex_shader = shader;
  g::SetVertexDeclaration(device, declaration);
  geometry::kRenderStateCache->vertex_declaration = declaration;
}

uint32_t SuspendObjectShaderParams() {
  const uint32_t remembered = (*core::kRenderContextPointer)->object_params_flag;
  parameters::kDisableObjectShaderParams();
  return remembered;
}

void ResumeObjectShaderParams(uint32_t remembered) {
  if (remembered == 1) parameters::kEnableObjectShaderParams();
}

ScreenSize ReadScreenMetrics(uint32_t metrics) {
  if (metrics == 0) return {};
  const vdk::GuestPtr<ScreenMetrics> m{metrics};
  const uint32_t width = m->width;
  const uint32_t height = m->height;
  // MapLayoutRect and the sprite divide by these sizes, so a zero must never come back as valid.
  if (width == 0 || height == 0) return {};
  return {static_cast<float>(width), static_cast<float>(height),
          static_cast<float>(int32_t{m->origin_x}), static_cast<float>(int32_t{m->origin_y}), true};
}

ScreenEdges MapLayoutRect(const ScreenSize& size, ScreenEdges rect) {
  const float scale = *image::kImageFloat92EC;
  const float left = vdk::ppc::MultiplyAddSingle(scale * rect.left, size.w, size.ox);
  const float right = vdk::ppc::MultiplyAddSingle(scale * rect.right, size.w, size.ox);
  const float top = vdk::ppc::MultiplyAddSingle(scale * rect.top, size.h, size.oy);
  const float bottom = vdk::ppc::MultiplyAddSingle(scale * rect.bottom, size.h, size.oy);
  // Applied after the origin was added, so the y origin is scaled too. At 1280 by 720 the ratio is
  // about 1.78 before the factor.
  const float aspect = (size.w / size.h) * *kScreenAspectFactor;
  return {left, top * aspect, right, bottom * aspect};
}

// The material must not be 0, as it is written through untested. Its previous flag word is not
// kept for a later restore.
void MakeScreenMaterialCurrent(uint32_t material, uint32_t flags) {
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  context->draw_material = material;
  vdk::GuestPtr<geometry::Material>(material)->render_flags = flags;
  context->render_mask = flags;
  context->render_flags = flags;
}

uint32_t ColourByte64(float value) {
  const float scaled = value * *image::kColourByteScale;
  // The mask wraps instead of clamping: a scaled 127.5 gives 127, 256.0 gives 0 and -1.0 gives
  // 255.
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt64TowardZero(scaled)) & 0xFFu;
}

}  // namespace tavo::render::passes
