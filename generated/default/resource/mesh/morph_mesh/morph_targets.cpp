// The morph mesh's targets, its group-31 parameters, its readiness and the default morph stream.
#include <array>

#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/resource.h>

#include "resource/mesh/mesh_api.h"
#include "resource/mesh/drawing/mesh_drawing_records.h"
#include "resource/mesh/morph_mesh/morph_mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::guest::AddressOf;
using vdk::guest::At;

// The vertex count and the state and described flags live in this innermost record, shared with
// the lower levels.
RenderMesh& Base(MorphMesh& m) { return m.level15.level7.level3.level1; }

}  // namespace

void ReleaseMorphTargets(uint32_t mesh) {
  vdk::guest::Enter<"ReleaseMorphTargets">();
  MorphMesh& m = At<MorphMesh>(mesh);
  // Walks every slot rather than target_count of them, so buffers from a build with a larger count
  // go too.
  for (vdk::be_u32& slot : m.target_buffers) ReleaseVertexBuffer(AddressOf(&slot));
}

bool KeepDefaultMorphStream(uint32_t mesh, uint32_t bytes) {
  vdk::guest::Enter<"KeepDefaultMorphStream">();
  const uint32_t slot = kDefaultMorphStream.address();
  const uint32_t held = *kDefaultMorphStream;
  if (held != 0 && At<vdk::graphics::VertexBufferHeader>(held).size >= bytes) return true;
  // The release must come first: EnsureVertexBuffer leaves a filled slot as it is, so the short
  // buffer would stay. The slot is shared by the morph meshes, so it only grows: with 4096 bytes
  // held, a request for 3000 returns above and one for 6000 replaces the buffer.
  if (!ReleaseVertexBuffer(slot) || !EnsureVertexBuffer(mesh, slot, bytes)) return false;
  return ClearGpuBuffer(slot, bytes);
}

uint32_t LoadMorphTargets(uint32_t mesh, uint32_t request, uint32_t data, uint32_t length,
                          uint32_t word_5, uint32_t word_6, uint32_t vertex_count,
                          uint32_t face_count) {
  vdk::guest::Enter<"LoadMorphTargets">();
  MorphMesh& m = At<MorphMesh>(mesh);
  const uint32_t count = m.target_count;
  // The zero test also guards the division below. ReadMorphMesh passes 31 (0x1F), which contains
  // bit 0x10.
  if ((request & kBuildMorphTargets) == 0 || count == 0) {
    return InitSkinnedMesh(mesh, request, data, length, word_5, word_6, vertex_count, face_count)
               ? 1
               : 0;
  }
  // The count comes with the parameters and the length with the data: no more targets than
  // slots, and each target long enough for every vertex the morph draw reads from it.
  if (count > kMorphTargetLimit) return 0;
  // 1000 bytes for 3 targets give 333 each, at offsets 0, 333 and 666.
  const uint32_t part = length / count;
  // Uses the mesh's own vertex count, not the argument, so the skinned record has to be in first.
  // The product is 64-bit so that it cannot wrap below part. A refusal here leaves the old targets
  // in place.
  if (uint64_t{Base(m).vertex_count} * m.target_stride > part) return 0;
  ReleaseMorphTargets(mesh);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t slot = AddressOf(&m.target_buffers[i]);
    if (!EnsureVertexBuffer(mesh, slot, part) || !FillGpuBuffer(slot, data + i * part, part))
      return 0;
  }
  // BindMorphStreams binds this stream for inactive targets at the same stride, hence the same
  // length.
  KeepDefaultMorphStream(mesh, part);
  m.part_length = part;
  Base(m).state_flags = Base(m).state_flags | kStateMorphTargets;
  return 1;
}

uint32_t ReadMorphParameters(uint32_t mesh, uint32_t list, uint32_t count) {
  vdk::guest::Enter<"ReadMorphParameters">();
  const bool lower = ApplyShaderOverrideParameters(mesh, list, count);
  MorphMesh& m = At<MorphMesh>(mesh);
  // Entry i belongs to key i + 1, so the order is fixed. The target count stays last because
  // BindKeyedValues answers by the table's last entry.
  const uint32_t destinations[kMorphParameterCount] = {
      AddressOf(&m.target_stride),     AddressOf(&m.parameter_2),
      AddressOf(&m.morph_shaders[0]),  AddressOf(&m.morph_shaders[1]),
      AddressOf(&m.morph_parameter_5), AddressOf(&m.morph_parameter_6),
      AddressOf(&m.target_count)};
  const vdk::guest::StackLocal<std::array<KeyedBinding, kMorphParameterCount>> table;
  for (uint32_t i = 0; i < kMorphParameterCount; ++i) {
    (*table)[i].key = ParameterKey(kMorphGroup, i + 1);
    (*table)[i].field = destinations[i];
  }
  const bool own = BindKeyedValues(table.address(), kMorphParameterCount, list, count, kMorphGroup);
  if (own) Base(m).described_flags = Base(m).described_flags | kDescribedMorph;
  return lower || own ? 1 : 0;
}

uint32_t IsMorphMeshReady(uint32_t mesh) {
  vdk::guest::Enter<"IsMorphMeshReady">();
  if (IsGpuSkinningReady(mesh) != 1) return 0;
  return (At<RenderMesh>(mesh).state_flags & kStateMorphTargets) != 0 ? 1 : 0;
}

}  // namespace tavo::resource::mesh
