// Weak stand-ins for the lower mesh levels' routines of mesh_drawing_pending.h, so that every
// program links before their owners' definitions are in; an owner's definition replaces each at
// link time. The buffer slots and the keyed binding do what their declarations say; the skinned
// level reads, writes and builds nothing.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>

#include "render/core/vertex_pool_records.h"
#include "render/geometry/state_cache_records.h"
#include "resource/mesh/mesh_api.h"
#include "resource/mesh/mesh_drawing_pending.h"

namespace tavo::resource::mesh {

namespace g = vdk::graphics;
using vdk::guest::At;

// A slot that already holds a buffer keeps it whatever its size, since bytes matters just for an
// empty slot. With bytes 0 an empty slot stays empty and the answer is false.
[[gnu::weak]] bool EnsureVertexBuffer(uint32_t /*mesh*/, uint32_t slot, uint32_t bytes) {
  vdk::be_u32& word = At<vdk::be_u32>(slot);
  if (word == 0 && bytes != 0) word = g::CreateVertexBuffer(bytes, 0, 0);
  return word != 0;
}

[[gnu::weak]] bool ReleaseVertexBuffer(uint32_t slot) {
  vdk::be_u32& word = At<vdk::be_u32>(slot);
  // With the vertex pools on, the test short-circuits and the slot is emptied without a Release
  // call. Otherwise the result of Release is read as signed, and a negative one keeps the word, so
  // the caller gets false and the slot still names its buffer.
  if (word != 0 && (*render::core::kVertexPoolsEnabled != 0 ||
                    static_cast<int32_t>(g::Release(word)) >= 0))
    word = 0;
  return word == 0;
}

namespace {
// Runs step on the locked memory between lock and unlock, for both the fill and the clear. The
// step learns the address but not the buffer's size, so the caller must pass a filled slot and a
// byte count within that buffer.
template <typename Step>
bool WithLockedBuffer(uint32_t slot, Step step) {
  const uint32_t buffer = At<vdk::be_u32>(slot);
  const uint32_t memory = g::LockVertexBuffer(buffer, 0, 0, 0);
  if (memory != 0) step(memory);
  g::UnlockVertexBuffer(buffer);
  return memory != 0;
}
}  // namespace

[[gnu::weak]] bool FillGpuBuffer(uint32_t slot, uint32_t source, uint32_t bytes) {
  return WithLockedBuffer(slot, [&](uint32_t to) { vdk::crt::Memcpy(to, source, bytes); });
}

[[gnu::weak]] bool ClearGpuBuffer(uint32_t slot, uint32_t bytes) {
  return WithLockedBuffer(slot, [&](uint32_t to) { vdk::crt::Memset(to, 0, bytes); });
}

[[gnu::weak]] bool BindKeyedValues(uint32_t wanted, uint32_t wanted_count, uint32_t given,
                                   uint32_t given_count, uint32_t group) {
  uint32_t found = 0;
  for (uint32_t i = 0; i < given_count; ++i) {
    const ParameterPair& pair = At<ParameterPair>(given + 8 * i);
    if ((pair.key >> 16) != group) continue;
    for (uint32_t j = 0; j < wanted_count; ++j) {
      const KeyedBinding& binding = At<KeyedBinding>(wanted + 8 * j);
      if (binding.key != pair.key) continue;
      // Values are stored as they are met, so a call that ends in false may still have changed
      // some destinations. When a key is given twice, the later value stays.
      At<vdk::be_u32>(binding.destination) = pair.value;
      // The guard keeps the shift below the width of the word; entries from 32 on are stored but
      // leave no mark in found.
      if (j < 32) found |= 1u << j;
      break;
    }
  }
  // Position of the highest bound entry, counted from 1. Zero is handled apart because
  // __builtin_clz is undefined for it. With three wanted entries and the first and third bound,
  // found is 0b101, significant is 3 and the result is true; with the first two bound it is 2 and
  // the result is false.
  const uint32_t significant = found == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(found));
  return significant == wanted_count;
}

[[gnu::weak]] void ReadSkinnedMesh(uint32_t, uint32_t) {}
[[gnu::weak]] void WriteSkinnedMesh(uint32_t, uint32_t) {}
[[gnu::weak]] bool InitSkinnedMesh(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                   uint32_t, uint32_t) {
  return false;
}
// Needs both kStateMeshBuffers (1) and kStateSkinGpu (4): a state of 5 answers 1, a state of 1 or
// 4 answers 0.
[[gnu::weak]] uint32_t IsGpuSkinningReady(uint32_t mesh) {
  const uint32_t state = At<RenderMesh>(mesh).state_flags;
  return (state & 1) != 0 && (state & 4) != 0 ? 1 : 0;
}
[[gnu::weak]] bool ApplyShaderOverrideParameters(uint32_t, uint32_t, uint32_t) { return false; }

[[gnu::weak]] void DrawMeshWithDeclaration(uint32_t mesh, uint32_t block, uint32_t /*extra*/) {
  DeclaredMesh& m = At<DeclaredMesh>(mesh);
  RenderMesh& base = m.level7.level3.level1;
  if ((base.described_flags & kDescribedOwnDeclaration) == 0) return;
  const uint32_t device = *kMeshDevice;
  // The declaration to put back comes from the render state cache, so the cache must agree with
  // the device on entry. That is why each SetVertexDeclaration here is paired with a cache update.
  const uint32_t previous = render::geometry::kRenderStateCache->vertex_declaration;
  g::SetVertexDeclaration(device, m.declaration);
  render::geometry::kRenderStateCache->vertex_declaration = m.declaration;
  const uint32_t vs = base.vertex_shader, ps = base.pixel_shader;
  // DrawMesh receives just the mesh and the block, so the override pair is lent to it through the
  // level 1 shader fields. The saved pair must go back after the draw, or later plain draws of
  // this mesh would find the override shaders there.
  base.vertex_shader = m.override_shaders[0];
  base.pixel_shader = m.override_shaders[1];
  DrawMesh(mesh, block);
  base.vertex_shader = vs;
  base.pixel_shader = ps;
  g::SetVertexDeclaration(device, previous);
  render::geometry::kRenderStateCache->vertex_declaration = previous;
}

}  // namespace tavo::resource::mesh
