// Drawing a render mesh for one instance, its texture slots, and the render frame counter.
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/states.h>

#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/geometry/state_cache/state_cache_sets.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;
using vdk::guest::At;

// Bounds both the binding loop in DrawMesh and the count SetMeshTextures accepts, so the two
// change together.
constexpr uint32_t kMeshSamplers = 4;
// The stencil the draw writes: always passes, keeps on a depth failure, replaces with 2.
constexpr uint32_t kStencilKeep = 0;
constexpr uint32_t kStencilReplace = 2;
// The value written into the stencil buffer; kStencilReplace is an operation code that merely has
// the same number.
constexpr uint32_t kMeshStencilReference = 2;

}  // namespace

void DrawMesh(uint32_t mesh, uint32_t block) {
  vdk::guest::Enter<"DrawMesh">();
  const RenderMesh& m = At<RenderMesh>(mesh);
  // Both flags must be set; otherwise the return comes before any constant, binding or stencil
  // state is touched.
  if ((m.described_flags & kDescribedMesh) == 0 || (m.state_flags & 1) == 0) return;
  const uint32_t device = *kMeshDevice;
  // Registers 0 to 3 straight into the device's copy, marked changed.
  g::DeviceRecord& record = At<g::DeviceRecord>(device);
  // Row r, component k is read at byte 16 * r + 4 * k of the transform: register 2, component 3
  // comes from byte 44.
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t k = 0; k < 4; ++k)
      record.vertex_constants[r].v[k] =
          At<vdk::be_f32>(block + offsetof(InstanceConstantBlock, transform) + 16 * r + 4 * k).get();
  // These writes bypass the constant setter, so the pending bit is set by hand; the OR keeps bits
  // already waiting for other registers.
  record.vertex_constant_pending = record.vertex_constant_pending | g::PendingBit(0);
  render::geometry::SetSceneShaderConstants();
  for (const ConstantRange& range : kInstanceConstantRanges)
    g::SetVertexShaderConstantF(device, range.first_register, block + range.offset,
                                range.registers);

  for (uint32_t s = 0; s < kMeshSamplers; ++s) render::geometry::BindCachedTexture(s, m.textures[s]);
  g::SetStreamSource(device, 0, m.vertex_buffer, 0, m.vertex_stride, 1);
  g::SetIndices(device, m.index_buffer);
  g::SetVertexShader(device, m.vertex_shader);
  // The shader went straight to the device, so the cache is updated here too; otherwise it would
  // still name the previously recorded shader.
  render::geometry::kRenderStateCache->vertex_shader = m.vertex_shader;
  g::SetPixelShader(device, m.pixel_shader);
  render::geometry::kRenderStateCache->pixel_shader = m.pixel_shader;

  const uint32_t library = *render::core::kRenderDevice;
  g::SetRenderState(library, g::rs::kStencilEnable, 1);
  g::SetRenderState(library, g::rs::kStencilFunction, g::cmp::kAlways);
  g::SetRenderState(library, g::rs::kStencilDepthFail, kStencilKeep);
  g::SetRenderState(library, g::rs::kStencilPass, kStencilReplace);
  g::SetRenderState(library, g::rs::kStencilReference, kMeshStencilReference);
  // Three indices per face: 12 faces draw 36 indices, starting at index 0.
  g::DrawIndexedVertices(device, g::primitive::kTriangleList, 0, 0, 3 * m.face_count);
  // Only the enable is turned off again; the function, operations and reference keep the values
  // set above.
  g::SetRenderState(library, g::rs::kStencilEnable, 0);
}

void SetMeshTextures(uint32_t mesh, uint32_t textures, uint32_t count) {
  vdk::guest::Enter<"SetMeshTextures">();
  if (count < 1 || count > kMeshSamplers) return;
  RenderMesh& m = At<RenderMesh>(mesh);
  // Slots from count upward keep their textures: a count of 2 replaces slots 0 and 1 and leaves 2
  // and 3.
  for (uint32_t s = 0; s < count; ++s) m.textures[s] = At<vdk::be_u32>(textures + 4 * s);
}

uint32_t AdvanceRenderFrameCounter() {
  vdk::guest::Enter<"AdvanceRenderFrameCounter">();
  // Unsigned addition, so 0xFFFFFFFF is followed by 0.
  const uint32_t next = *kRenderFrameCounter + 1;
  *kRenderFrameCounter = next;
  return next;
}

}  // namespace tavo::resource::mesh
