// The sprite batch: its two vertex buffers and the quad index buffer, the opener, the append of
// one quad, the draw of the pending quads, the per-view reset and the forgetting of the buffers.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>
#include <vdkruntime/graphics/resource.h>

#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/sprites/sprite_batch_internal.h"
#include "render/geometry/state_cache/state_cache_records.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::geometry {

namespace {

namespace g = vdk::graphics;

// Quads the index buffer describes per vertex the caller asks for.
constexpr uint32_t kQuadsPerIndexUnit = 4;
constexpr uint32_t kIndexBytesPerUnit = kQuadsPerIndexUnit * kQuadIndices * 2;  // 48
constexpr uint32_t kStreamMask = 1;
// The slot of the sprite quads' vertex shader and declaration in the renderer's shader tables.
constexpr uint32_t kSpriteShaderSlot = 1;

uint32_t Device() {
  return *core::kRenderDevice;
}

// The index buffer through the device (memory pool 0), or 0.
uint32_t CreateIndexBufferOnDevice(uint32_t length) {
  return g::CreateIndexBuffer(length, 0, g::index_format::k16Bit, 0);
}

}  // namespace

uint32_t CurrentSpriteBuffer() {
  return kSpriteVertexBuffers->slot[*kSpriteBatchSlot & 1];
}

void SetSpriteWritePointer(uint32_t address) {
  *kSpriteWritePointer = address;
  kSpriteBatchWords->position_pointer = address;
}

void EnsureSpriteBuffers(bool renew_material) {
  vdk::be_u32& slot = kSpriteVertexBuffers->slot[*kSpriteBatchSlot & 1];
  if (slot != 0) return;
  slot = CreateSpriteVertexBuffer(kSpriteBatchCapacity);
  *kSpriteIndexBuffer = kCreateQuadIndexBuffer(kSpriteBatchCapacity);
  if (renew_material) kCreateMaterial(kSpriteBatchWords.Field(&SpriteBatchWords::material).address());
}

void EnsureSpriteBatchMaterial() {
  if (kSpriteBatchWords->material == 0)
    kCreateMaterial(kSpriteBatchWords.Field(&SpriteBatchWords::material).address());
}

void LockSpriteBuffer() {
  const uint32_t buffer = CurrentSpriteBuffer();
  const uint32_t data = buffer != 0 ? g::LockVertexBuffer(buffer, 0, 0, 0) : 0;
  SetSpriteWritePointer(data != 0 ? data + kSpriteVertexStride * kSpriteBatchWords->vertex_count
                                  : 0);
}

void BindSpriteShaders() {
  const uint32_t device = Device();
  const parameters::RenderParameterBlocks& tables = *parameters::kRenderParameterBlocks;
  const uint32_t shader = tables.vertex_shaders.slot[kSpriteShaderSlot];
  const uint32_t declaration = tables.vertex_declarations.slot[kSpriteShaderSlot];
  g::SetVertexShader(device, shader);
  kRenderStateCache->vertex_shader = shader;
  g::SetVertexDeclaration(device, declaration);
  kRenderStateCache->vertex_declaration = declaration;
}

void WriteWorldIdentity(vdk::GuestPtr<engine::transform::Matrix4> matrix) {
  const vdk::be_f32 one = *image::kOne;
  const vdk::be_f32 zero = *image::kZero;
  for (uint32_t i = 0; i < 16; ++i) matrix->m[i] = i % 5 == 0 ? one : zero;
}

uint32_t CreateSpriteVertexBuffer(uint32_t vertex_count) {
  vdk::guest::Enter<"CreateSpriteVertexBuffer">();
  if (vertex_count > g::kMaxBufferLength / kSpriteVertexStride) return 0;
  vdk::guest::StackLocal<vdk::be_u32> cell;
  const int32_t status = static_cast<int32_t>(
      core::kCreateVertexBuffer(Device(), kSpriteVertexStride * vertex_count, cell.address(), 0));
  return status < 0 ? 0 : cell->get();
}

uint32_t CreateQuadIndexBuffer(uint32_t n) {
  vdk::guest::Enter(kCreateQuadIndexBuffer);
  if (n > g::kMaxBufferLength / kIndexBytesPerUnit) return 0;
  const uint32_t buffer = CreateIndexBufferOnDevice(kIndexBytesPerUnit * n);
  if (buffer == 0) return 0;
  const vdk::GuestPtr<vdk::be_u16> indices(g::LockIndexBuffer(buffer, 0, 0, 0));
  if (indices.address() == 0) {
    g::Release(buffer);
    return 0;
  }
  const uint32_t quads = kQuadsPerIndexUnit * n;
  for (uint32_t q = 0; q < quads; ++q) {
    const uint16_t b = static_cast<uint16_t>(4 * q);
    vdk::GuestPtr<vdk::be_u16> at = indices + kQuadIndices * q;
    at[0] = b;
    at[1] = static_cast<uint16_t>(b + 1);
    at[2] = static_cast<uint16_t>(b + 2);
    at[3] = b;
    at[4] = static_cast<uint16_t>(b + 2);
    at[5] = static_cast<uint16_t>(b + 3);
  }
  g::UnlockIndexBuffer(buffer);
  return buffer;
}
VDK_GUEST_FUNCTION(kCreateQuadIndexBuffer, CreateQuadIndexBuffer);

void OpenSpriteBatch() {
  vdk::guest::Enter(kOpenSpriteBatch);
  vdk::guest::StackLocal<engine::transform::Matrix4> world;
  WriteWorldIdentity(world.ptr());
  if (static_cast<int32_t>(context::kUploadMatrixTimesView(Device(), 0, world.address())) < 0)
    return;
  EnsureSpriteBuffers(/*renew_material=*/true);
  LockSpriteBuffer();
}
VDK_GUEST_FUNCTION(kOpenSpriteBatch, OpenSpriteBatch);

vdk::GuestPtr<SpriteQuad> NextSpriteQuad() {
  const uint32_t at = *kSpriteWritePointer;
  SpriteQuadWriter writer;
  return writer.Next() != nullptr ? vdk::GuestPtr<SpriteQuad>(at) : vdk::GuestPtr<SpriteQuad>();
}

void FlushSpriteBatch() {
  vdk::guest::Enter<"FlushSpriteBatch">();
  const uint32_t buffer = CurrentSpriteBuffer();
  g::UnlockVertexBuffer(buffer);
  SpriteBatchWords& words = *kSpriteBatchWords;
  const uint32_t pending = words.pending_count;
  if (pending == 0) return;
  const uint32_t device = Device();
  g::SetStreamSource(device, 0, buffer, 0, kSpriteVertexStride, kStreamMask);
  g::SetIndices(device, *kSpriteIndexBuffer);
  const uint32_t first_quad = (words.vertex_count - pending) / kQuadVertices;
  g::DrawIndexedVertices(device, g::primitive::kTriangleList, 0, kQuadIndices * first_quad,
                         (pending & ~1u) + pending / 2);
  words.pending_count = 0;
}

void ResetSpriteBatch() {
  vdk::guest::Enter(kResetSpriteBatch);
  kSpriteBatchWords->vertex_count = 0;
  kSpriteBatchWords->pending_count = 0;
  *kSpriteBatchSlot = (*kSpriteBatchSlot - 1) & 1;
  // The write pointer still addresses the other slot's buffer after its vertices: a writer that
  // ran before the next opener would write there from count 0 on, past the buffer's end.
  SetSpriteWritePointer(0);
}
VDK_GUEST_FUNCTION(kResetSpriteBatch, ResetSpriteBatch);

void ForgetEffectBuffers() {
  vdk::guest::Enter<"ForgetEffectBuffers">();
  kSpriteVertexBuffers->slot[0] = 0;
  kSpriteVertexBuffers->slot[1] = 0;
  *kSpriteIndexBuffer = 0;
  // Nothing stays open for writing: a writer before the next opener would write into the
  // forgotten buffer and its flush draw from the empty slot.
  SetSpriteWritePointer(0);
}

}  // namespace tavo::render::geometry
