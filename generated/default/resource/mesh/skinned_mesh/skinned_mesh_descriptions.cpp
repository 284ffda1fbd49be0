// The skinned mesh's keyed descriptions (groups 3 and 7, and group 15 of the mesh with its own
// declaration), its processor-side buffers, its set-up from loaded data, and the draw with the
// mesh's own declaration and shader pair.
#include <array>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/device.h>

#include "render/geometry/state_cache/state_cache_records.h"
#include "render/resources/device_objects_api.h"
#include "resource/mesh/skinned_mesh/skinned_mesh_api.h"
#include "resource/mesh/skinned_mesh/skinned_mesh_internal.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::guest::At;

// One wanted key: the key and the guest address of the word that receives its value.
struct WantedBinding {
  vdk::be_u32 key;
  vdk::be_u32 destination;
};
// BindKeyedValues gets only a guest address and N, so the entries must lie as two packed 32-bit
// words each; any padding would shift every entry after the first.
VDK_RECORD_SIZE(WantedBinding, 8);

// Host-side form of the same pair, so that the group tables below can be written as plain
// constants; BindGroup turns them into the guest's byte order.
struct Wanted {
  uint32_t key;
  uint32_t destination;
};

// Binds the keys of one group, in table order, from the list; true when complete.
template <size_t N>
bool BindGroup(const std::array<Wanted, N>& wanted, uint32_t list, uint32_t count, uint32_t group) {
  // The table lives on the guest stack because BindKeyedValues takes a guest address; it is needed
  // only for the length of the call.
  const vdk::guest::StackLocal<std::array<WantedBinding, N>> table;
  for (size_t i = 0; i < N; ++i) {
    (*table)[i].key = wanted[i].key;
    (*table)[i].destination = wanted[i].destination;
  }
  return BindKeyedValues(table.address(), N, list, count, group);
}

// The guest address of a field of the mesh.
uint32_t FieldAddress(uint32_t mesh, size_t offset) {
  return mesh + static_cast<uint32_t>(offset);
}

// Bits are only added here: a later list that leaves the group incomplete does not take back a bit
// set by an earlier one.
void SetDescribed(RenderMesh& m, uint32_t bit) {
  m.described_flags = m.described_flags | bit;
}

// InitSkinCpuData with the loaded data's own size, which bounds the vertex copy, kept apart from
// the vertex byte count the GPU buffers are built with.
bool InitSkinCpuDataWithin(uint32_t mesh, uint32_t word, uint32_t vertex_data,
                           uint32_t vertex_bytes, uint32_t index_data, uint32_t index_bytes,
                           uint32_t vertex_count, uint32_t face_count, uint32_t data_bytes) {
  // The GPU buffers come first, and when they fail the function leaves before it touches the
  // processor-side buffers itself.
  if (BuildMeshGpuBuffers(mesh, word, vertex_data, vertex_bytes, index_data, index_bytes,
                          vertex_count, face_count) == 0) {
    return false;
  }
  VertexDataMesh& m = At<VertexDataMesh>(mesh);
  const int32_t vertex_size = m.source_vertex_size;
  // The copy is read as 72-byte vertices whatever the size says; it holds data_bytes at most.
  const uint64_t copy_bytes =
      static_cast<uint64_t>(vertex_size < 0 ? 0 : vertex_size) * vertex_count;
  // Computed in 64 bits so that the limit test below sees the true size: 357913942 vertices need
  // 4294967304 bytes, which would wrap to 8 in 32 bits.
  const uint64_t position_bytes = uint64_t{kSkinPositionBytes} * vertex_count;
  // The sign is tested before the cast, since -1 would become 4294967295 and pass the 72-byte
  // test. For example, size 80 with 100 vertices needs 8000 bytes of loaded data and 1200 bytes of
  // positions, while size 64 is refused whatever the count.
  if ((m.level1.described_flags & kDescribedSkinCpu) != 0 && vertex_size >= 0 &&
      static_cast<uint32_t>(vertex_size) >= kSkinVertexBytes && copy_bytes <= data_bytes &&
      position_bytes <= UINT32_MAX) {
    // Blocks of an earlier set-up go before their words are overwritten, or nothing would be left
    // to free them by.
    FreeSkinCpuBuffers(mesh);
    // Both results are stored in the mesh at once, so that when only one allocation succeeds the
    // FreeSkinCpuBuffers at the end still finds and frees it.
    m.cpu_vertex_copy = render::resources::AllocResourceBlock(static_cast<uint32_t>(copy_bytes));
    m.cpu_positions = render::resources::AllocResourceBlock(static_cast<uint32_t>(position_bytes));
    const uint32_t copy = m.cpu_vertex_copy, positions = m.cpu_positions;
    if (copy != 0 && positions != 0) {
      vdk::crt::Memcpy(copy, vertex_data, static_cast<uint32_t>(copy_bytes));
      vdk::crt::Memset(positions, 0, static_cast<uint32_t>(position_bytes));
      // This also replaces the four strides that group 3 may have supplied with 72 and 12. The
      // weights of vertex 1, for instance, are then read at copy + 32 + 72 = copy + 104.
      BindSkinStreams(m, copy, positions);
      return true;
    }
  }
  // Reached without the group 3 description, on a refused size or on a failed allocation. Buffers
  // of an earlier set-up are dropped too, as they hold the former vertices, while the GPU buffers
  // just built are not released here.
  FreeSkinCpuBuffers(mesh);
  return false;
}

}  // namespace

bool ReadSkinCpuDescription(uint32_t mesh, uint32_t list, uint32_t count) {
  vdk::guest::Enter<"ReadSkinCpuDescription">();
  const bool earlier = ApplyMeshParameters(mesh, list, count) != 0;
  // Once the processor copy exists the loaded vertex size is its layout, which bounds every
  // skinning stream and the copy written back: a later description leaves it as built.
  VertexDataMesh& data = At<VertexDataMesh>(mesh);
  const bool copy_built = data.cpu_vertex_copy != 0;
  // Taken before the binding, because key 1 of the group has this very field as its destination.
  const int32_t built_vertex_size = data.source_vertex_size;
  const std::array<Wanted, 6> group3{{
      {ParameterKey(3, 1), FieldAddress(mesh, offsetof(VertexDataMesh, source_vertex_size))},
      {ParameterKey(3, 2), FieldAddress(mesh, offsetof(VertexDataMesh, word_96))},
      {ParameterKey(3, 3), FieldAddress(mesh, offsetof(VertexDataMesh, src_stride))},
      {ParameterKey(3, 4), FieldAddress(mesh, offsetof(VertexDataMesh, dst_stride))},
      {ParameterKey(3, 5), FieldAddress(mesh, offsetof(VertexDataMesh, weight_stride))},
      {ParameterKey(3, 6), FieldAddress(mesh, offsetof(VertexDataMesh, bone_index_stride))},
  }};
  const bool bound = BindGroup(group3, list, count, 3);
  // Put back whether or not the group was complete. With a copy built at size 80, a list that
  // gives 64 leaves the field at 80.
  if (copy_built) data.source_vertex_size = built_vertex_size;
  if (bound) SetDescribed(At<RenderMesh>(mesh), kDescribedSkinCpu);
  return earlier || bound;
}

bool ReadSkinDescriptions(uint32_t mesh, uint32_t list, uint32_t count) {
  vdk::guest::Enter<"ReadSkinDescriptions">();
  // Key 7 goes to a temporary word instead of the mesh, since only one bit of its meaning is kept
  // there.
  const vdk::guest::StackLocal<vdk::be_u32> allow_gpu;
  const bool earlier = ReadSkinCpuDescription(mesh, list, count);
  const uint32_t parameters = FieldAddress(mesh, offsetof(SkinnedMesh, skin_parameters));
  // Keys 1 to 4 fill four consecutive words. Keys 5 and 6 are not in address order: 5 goes to +176
  // and 6 to +172.
  const std::array<Wanted, 7> group7{{
      {ParameterKey(7, 1), parameters},
      {ParameterKey(7, 2), parameters + 4},
      {ParameterKey(7, 3), parameters + 8},
      {ParameterKey(7, 4), parameters + 12},
      {ParameterKey(7, 5), FieldAddress(mesh, offsetof(SkinnedMesh, skin_parameter_5))},
      {ParameterKey(7, 6), FieldAddress(mesh, offsetof(SkinnedMesh, skin_parameter_6))},
      {ParameterKey(7, 7), allow_gpu.address()},
  }};
  const bool bound = BindGroup(group7, list, count, 7);
  // The temporary word is read only for a complete group, because otherwise key 7 may not have
  // supplied a value.
  if (bound) {
    SkinnedMesh& m = At<SkinnedMesh>(mesh);
    SetDescribed(m.level3.level1, kDescribedSkinGpu);
    // The other flag bits survive. Flags 0x85 become 0x05 when the value is 0 and stay 0x85 when
    // it is 1; a value such as 2 counts as off.
    const uint8_t kept = m.flags & static_cast<uint8_t>(~kFlagByteHigh);
    m.flags = *allow_gpu == 1 ? static_cast<uint8_t>(kept | kFlagByteHigh) : kept;
  }
  return earlier || bound;
}

// Each word is cleared as its block goes, so a repeated call frees nothing twice; the set-up and
// the record reader both rely on this.
void FreeSkinCpuBuffers(uint32_t mesh) {
  vdk::guest::Enter<"FreeSkinCpuBuffers">();
  VertexDataMesh& m = At<VertexDataMesh>(mesh);
  if (m.cpu_vertex_copy != 0) {
    render::resources::FreeResourceBlock(m.cpu_vertex_copy);
    m.cpu_vertex_copy = 0;
  }
  if (m.cpu_positions != 0) {
    render::resources::FreeResourceBlock(m.cpu_positions);
    m.cpu_positions = 0;
  }
  // Without its buffers the mesh is no longer skinned on the processor: its streams would lead
  // into freed blocks.
  m.level1.state_flags = m.level1.state_flags & ~kStateSkinCpu;
}

bool InitSkinCpuData(uint32_t mesh, uint32_t word, uint32_t vertex_data, uint32_t vertex_bytes,
                     uint32_t index_data, uint32_t index_bytes, uint32_t vertex_count,
                     uint32_t face_count) {
  vdk::guest::Enter<"InitSkinCpuData">();
  // The vertex byte count is passed twice, as the size of the GPU buffer and as the bound of the
  // copy, because here the two are the same.
  return InitSkinCpuDataWithin(mesh, word, vertex_data, vertex_bytes, index_data, index_bytes,
                               vertex_count, face_count, vertex_bytes);
}

bool InitSkinnedMesh(uint32_t mesh, uint32_t word, uint32_t vertex_data, uint32_t vertex_bytes,
                     uint32_t index_data, uint32_t index_bytes, uint32_t vertex_count,
                     uint32_t face_count) {
  vdk::guest::Enter<"InitSkinnedMesh">();
  SkinnedMesh& m = At<SkinnedMesh>(mesh);
  // Summed in 64 bits so that an overflow is refused instead of wrapping to a small buffer:
  // 0xFFFFFFF0 bytes with a stride of 32 give 0x100000010.
  const uint64_t room = uint64_t{vertex_bytes} + m.level3.level1.vertex_stride;
  if (room > UINT32_MAX) return false;
  // The last argument stays vertex_bytes, as the loaded data has no extra vertex. With 100
  // vertices of 72 bytes the buffer gets 7272 bytes but the copy may read only 7200.
  if (!InitSkinCpuDataWithin(mesh, word, vertex_data, static_cast<uint32_t>(room), index_data,
                             index_bytes, vertex_count, face_count, vertex_bytes)) {
    return false;
  }
  ReleaseShadowExtras(mesh);
  // False here does not mean that nothing was done: the GPU buffers and the processor copy are
  // already built and stay with the mesh.
  if ((m.level3.level1.described_flags & kDescribedSkinGpu) == 0) return false;
  m.topology = 0;
  m.level3.level1.state_flags = m.level3.level1.state_flags | kStateSkinGpu;
  return true;
}

uint32_t IsGpuSkinningReady(uint32_t mesh) {
  vdk::guest::Enter<"IsGpuSkinningReady">();
  if (MeshBuffersBuilt(mesh) == 0) return 0;
  return (At<RenderMesh>(mesh).state_flags & kStateSkinGpu) != 0 ? 1 : 0;
}

void CopySkinnedPositions(uint32_t mesh, uint32_t destination, uint32_t destination_stride,
                          uint32_t count) {
  vdk::guest::Enter<"CopySkinnedPositions">();
  const VertexDataMesh& m = At<VertexDataMesh>(mesh);
  // The positions block holds the mesh's vertex count of positions.
  if (m.dst_positions == 0 || (m.level1.state_flags & kStateSkinCpu) == 0) return;
  // A count of 150 on a mesh of 100 vertices copies 100 positions and leaves the rest of the
  // destination as it was.
  const uint32_t vertices = m.level1.vertex_count;
  CopyVec3Strided(destination, destination_stride, m.dst_positions, m.dst_stride,
                  count < vertices ? count : vertices);
}

// The skinned mesh's parameters and its set-up from loaded data in its class table.
VDK_GUEST_SLOT(kRenderMesh3Slots, 5, ReadSkinDescriptions);
VDK_GUEST_SLOT(kRenderMesh3Slots, 7, InitSkinnedMesh);

bool ApplyShaderOverrideParameters(uint32_t mesh, uint32_t list, uint32_t count) {
  vdk::guest::Enter<"ApplyShaderOverrideParameters">();
  // Kept in a variable so that group 15 is still tried when the earlier groups were complete; a
  // short-circuited test would skip it.
  const bool skin = ReadSkinDescriptions(mesh, list, count);
  // Keys 3 and 4 fill the pair that DrawMeshWithDeclaration uses, the vertex shader first and the
  // pixel shader second. Key 5 goes to +200 and key 6 to +196.
  const std::array<Wanted, 6> group15{{
      {ParameterKey(15, 1), FieldAddress(mesh, offsetof(DeclaredMesh, override_words))},
      {ParameterKey(15, 2), FieldAddress(mesh, offsetof(DeclaredMesh, override_words)) + 4},
      {ParameterKey(15, 3), FieldAddress(mesh, offsetof(DeclaredMesh, override_shaders))},
      {ParameterKey(15, 4), FieldAddress(mesh, offsetof(DeclaredMesh, override_shaders)) + 4},
      {ParameterKey(15, 5), FieldAddress(mesh, offsetof(DeclaredMesh, override_parameter_5))},
      {ParameterKey(15, 6), FieldAddress(mesh, offsetof(DeclaredMesh, override_parameter_6))},
  }};
  const bool bound = BindGroup(group15, list, count, 15);
  DeclaredMesh& m = At<DeclaredMesh>(mesh);
  if (bound) SetDescribed(m.level7.level3.level1, kDescribedOwnDeclaration);
  // The table entry is read at this moment, so a declaration registered later reaches the mesh
  // only through another call.
  m.declaration = kVertexDeclarationTable[kOwnDeclarationEntry];
  return skin || bound;
}

void DrawMeshWithDeclaration(uint32_t mesh, uint32_t constant_block, uint32_t extra) {
  vdk::guest::Enter<"DrawMeshWithDeclaration">();
  (void)extra;
  DeclaredMesh& m = At<DeclaredMesh>(mesh);
  RenderMesh& base = m.level7.level3.level1;
  // Without a complete group 15 nothing is drawn at all, not even with the mesh's ordinary
  // shaders.
  if ((base.described_flags & kDescribedOwnDeclaration) == 0) return;
  render::geometry::RenderStateCache& cache = *render::geometry::kRenderStateCache;
  const uint32_t device = *kMeshDevice;
  // The declaration to restore comes from the cache, not from the device, so the cache has to
  // match what is bound on entry.
  const uint32_t previous = cache.vertex_declaration;
  const uint32_t own = m.declaration;
  vdk::graphics::SetVertexDeclaration(device, own);
  cache.vertex_declaration = own;
  const uint32_t vertex_shader = base.vertex_shader, pixel_shader = base.pixel_shader;
  // DrawMesh has no shader arguments, so the pair is handed over by swapping the mesh's own words
  // for the length of the call.
  base.vertex_shader = static_cast<uint32_t>(m.override_shaders[0]);
  base.pixel_shader = static_cast<uint32_t>(m.override_shaders[1]);
  DrawMesh(mesh, constant_block);
  // An exit added between the swap and this point must restore the words as well, or the next call
  // would save the override pair as the mesh's own.
  base.vertex_shader = vertex_shader;
  base.pixel_shader = pixel_shader;
  vdk::graphics::SetVertexDeclaration(*kMeshDevice, previous);
  cache.vertex_declaration = previous;
}

}  // namespace tavo::resource::mesh
