// The immediate vertex batch: the world-space quads the passes and the effects append, drawn one
// run of a material at a time, in two buffers that alternate from frame to frame.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/device_record.h>
#include <vdkruntime/graphics/helper_math.h>

#include "render/context/context_api.h"
#include "render/core/cameras/view_matrices_records.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"
#include "render/passes/immediate_batch_internal.h"
#include "render/passes/passes_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"

namespace tavo::render::passes {

namespace {

namespace g = vdk::graphics;
using geometry::kRenderStateCache;
using geometry::kTextureStageCache;

constexpr uint32_t kStreamMask = 1;
// Shifted right by the sampler's number, so sampler 1 gives 0x40000000.
constexpr uint32_t kSamplerPendingBit = 0x80000000u;
constexpr uint32_t kFlushTextureSampler = 1;
constexpr uint32_t kFlushConstantRegister = 4;
constexpr uint32_t kMatrixRegisters = 4;

uint32_t Device() {
  return *core::kRenderDevice;
}

// A reference to the shared record, not a copy: what the flushes write to draw_material is what
// the geometry routines then read.
core::RenderContext& Context() {
  return *vdk::GuestPtr<core::RenderContext>(*core::kRenderContextPointer);
}

const parameters::RenderParameterBlocks& Shaders() {
  return *parameters::kRenderParameterBlocks;
}

// Pixel constants c0..c3: the inverse projection, transposed; c4: the image's four floats,
// written into the device's shadow and marked pending.
void UploadFlushPixelConstants(uint32_t device) {
  using Matrix = g::MatrixRecord;
  vdk::guest::StackLocal<Matrix> inverse;
  vdk::guest::StackLocal<Matrix> transposed;
  g::MatrixInverse(inverse.ptr(), 0, g::MatrixPtr(core::kProjectionMatrix.address()));
  g::MatrixTranspose(transposed.ptr(), inverse.ptr());
  g::SetPixelShaderConstantF(device, 0, transposed.address(), kMatrixRegisters);
  const vdk::GuestPtr<g::DeviceRecord> record(device);
  if (!record) return;
  g::ShaderConstant& c4 = record->pixel_constants[kFlushConstantRegister];
  const vdk::GuestPtr<vdk::be_u32> source(kFlushPixelConstant.address());
  // The four floats move as raw 32-bit words, so their bit patterns arrive unchanged.
  for (uint32_t i = 0; i < 4; ++i) {
    vdk::guest::At<vdk::be_u32>(vdk::guest::AddressOf(&c4.v[i])) = source[i].get();
  }
  // Or-ed in, so that groups already pending stay pending.
  record->pixel_constant_pending =
      record->pixel_constant_pending | g::PendingBit(g::ConstantGroupOf(kFlushConstantRegister));
}

// The cache word is compared before the set and updated after it, so a repeated flush with the
// same texture sets nothing.
void BindFlushTexture(uint32_t device) {
  const uint32_t texture = *parameters::kImmediateFlushTexture;
  if (kTextureStageCache[kFlushTextureSampler].texture == texture) return;
  g::SetTexture(device, kFlushTextureSampler, texture, kSamplerPendingBit >> kFlushTextureSampler);
  kTextureStageCache[kFlushTextureSampler].texture = texture;
}

}  // namespace

uint32_t CurrentImmediateBuffer() {
  const ImmediateBatch& batch = *kImmediateBatch;
  // The mask keeps the index within the two buffers whatever the word holds.
  return batch.buffers[batch.buffer_index & 1];
}

void LockImmediateBuffer(uint32_t flags) {
  *kImmediateVertexData = g::LockVertexBuffer(CurrentImmediateBuffer(), 0, 0, flags);
}

void SwitchImmediateBuffer() {
  ImmediateBatch& batch = *kImmediateBatch;
  // 0 becomes 1 and 1 becomes 0; the mask makes any other value land on the buffer of opposite
  // parity too.
  batch.buffer_index = (1 - batch.buffer_index) & 1;
  // The index has to change first, since the lock takes the buffer from it.
  LockImmediateBuffer(0);
  batch.count = 0;
  batch.start = 0;
}

void LockImmediateBufferForAppend(uint32_t n) {
  // Reaching the limit counts as full: with 7992 vertices, 4 more stay in this buffer (7996), but
  // with 7996 the sum is 8000 and the buffers switch.
  if (kImmediateBatch->count + n >= kImmediateBufferVertices) {
    SwitchImmediateBuffer();
  } else {
    // Vertices below count may still be read by earlier draws, so the caller writes from count
    // onwards.
    LockImmediateBuffer(kLockNoOverwrite);
  }
}

// Both sets are unconditional; the cache words are written with them so that the cache keeps
// matching the device.
void BindImmediateShaders(uint32_t vertex_shader_slot) {
  const uint32_t device = Device();
  const uint32_t shader = Shaders().vertex_shaders.slot[vertex_shader_slot];
  const uint32_t declaration = Shaders().vertex_declarations.slot[kImmediateVertexDeclaration];
  g::SetVertexShader(device, shader);
  kRenderStateCache->vertex_shader = shader;
  g::SetVertexDeclaration(device, declaration);
  kRenderStateCache->vertex_declaration = declaration;
}

// The start goes in as the base vertex, so the shared indices are used from their beginning for
// any run. Vertices 8 to 19 are 12 vertices, 3 quads, and give 3 * (12 >> 1) = 18 indices. The
// run's length has to be a multiple of four.
void DrawImmediateQuads(uint32_t start, uint32_t end) {
  const uint32_t device = Device();
  const uint32_t buffer = CurrentImmediateBuffer();
  g::UnlockVertexBuffer(buffer);
  g::SetIndices(device, *kQuadIndexBuffer);
  g::SetStreamSource(device, 0, buffer, 0, sizeof(ImmediateVertex), kStreamMask);
  // Six indices a quad of four vertices.
  g::DrawIndexedVertices(device, kTriangleList, static_cast<int32_t>(start), 0,
                         3 * ((end - start) >> 1));
}

// Draws the vertices from start to count - 1 and keeps the buffer: with start 80 and count 120 it
// draws 80 to 119, and the next run begins at 120.
void FlushImmediateBatch() {
  vdk::guest::Enter(kFlushImmediateBatch);
  ImmediateBatch& batch = *kImmediateBatch;
  const uint32_t end = batch.count;
  const uint32_t start = batch.start;
  // The material the run was reserved with, not the context's: the reservation flushes when the
  // context has already moved on to another one.
  const uint32_t material = batch.material;
  // A run reserved while no material was current has nothing to draw with: it is dropped.
  if (end != start && material != 0) {
    core::RenderContext& context = Context();
    const uint32_t saved = context.draw_material;
    // The geometry routines below work on the context's current material, so the run's material
    // stands in for it until they are done.
    context.draw_material = material;
    geometry::kUpdateMaterialAnimation(material);
    context::kOpenInstanceLightList();
    geometry::kComputeMaterialDrawParams();
    resource::mesh::kUploadViewProjection();
    geometry::kApplyImmediateMaterialStates();
    const uint32_t device = Device();
    BindImmediateShaders(kImmediateFlushVertexShader);
    const uint32_t pixel_shader = Shaders().pixel_shaders.slot[kImmediateFlushPixelShader];
    // Set after the material's states, so that this shader is the one in effect for the draw.
    g::SetPixelShader(device, pixel_shader);
    kRenderStateCache->pixel_shader = pixel_shader;
    UploadFlushPixelConstants(device);
    BindFlushTexture(device);
    // The reservation takes the context's material for the next run right after this flush, so the
    // caller's one has to be back by then.
    context.draw_material = saved;
    DrawImmediateQuads(start, end);
  }
  // Outside the condition, so a dropped run is passed over as well and is not met again by the
  // next flush.
  batch.start = batch.count;
}
VDK_GUEST_FUNCTION(kFlushImmediateBatch, FlushImmediateBatch);

// Draws the pending run with a shorter set-up than the full flush: no light list, draw parameters,
// flush constants or flush texture. The buffers switch even when there was nothing to draw.
void FlushAndSwapImmediateBatch() {
  vdk::guest::Enter(kFlushAndSwapImmediateBatch);
  ImmediateBatch& batch = *kImmediateBatch;
  const uint32_t end = batch.count;
  const uint32_t start = batch.start;
  const uint32_t material = batch.material;
  if (end != start && material != 0) {
    core::RenderContext& context = Context();
    const uint32_t saved = context.draw_material;
    context.draw_material = material;
    geometry::kUpdateMaterialAnimation(material);
    BindImmediateShaders(kImmediateVertexShader);
    resource::mesh::kUploadViewProjection();
    // The material's own pixel shader stays.
    geometry::kApplyImmediateMaterialStates();
    context.draw_material = saved;
    DrawImmediateQuads(start, end);
  }
  // Comes after the draw, which still needs the old buffer as the current one; it also resets
  // start and count to 0, ending the run.
  SwitchImmediateBuffer();
}
VDK_GUEST_FUNCTION(kFlushAndSwapImmediateBatch, FlushAndSwapImmediateBatch);

}  // namespace tavo::render::passes
