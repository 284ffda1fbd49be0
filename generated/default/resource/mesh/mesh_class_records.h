// The render mesh class chain: one object per drawn mesh part, five levels over a polymorphic base.
// Each level adds fields and one keyed parameter group; its group mask (1, 3, 7, 15, 31) is what
// the object answers when asked which groups it accepts and the high half of its parameters' keys.
//
//   level 1  the mesh resource: textures, the vertex and index buffer slots, counts, shaders
//   level 3  the processor-side vertex data: the vertex copy, the skinned positions, four streams
//   level 7  the topology and skinning level: a second buffer pair, the topology, skin words
//            (levels 3 and 7 are one class, the skinned mesh, with one table)
//   level 15 the mesh with its own vertex declaration and shader pair
//   level 31 the morph mesh: twenty target buffers, the active mask and the morph parameters
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/registry.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"

namespace tavo::resource::mesh {

// The polymorphic base: its method table and nothing else.
struct RenderMeshBase {
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(RenderMeshBase, 4);

// Level 1, the mesh resource.
struct RenderMesh {
  vdk::be_u32 table;
  vdk::be_u32 textures[4];    // samplers 0 to 3
  vdk::be_u32 vertex_buffer;  // buffer slot
  vdk::be_u32 index_buffer;   // buffer slot
  vdk::be_u8 flags;           // bit 7: parameter 7 of group 1
  vdk::Pad<3> unused_29;
  vdk::be_u32 described_flags;  // kDescribed...: the parameter groups applied
  vdk::be_u32 state_flags;      // kState...: the resources built
  vdk::be_u32 vertex_bytes;
  vdk::be_u32 index_bytes;
  vdk::be_u32 vertex_count;
  vdk::be_u32 face_count;
  vdk::be_u32 vertex_stride;  // parameter 1
  vdk::be_u32 index_size;     // parameter 2
  vdk::be_u32 vertex_shader;  // parameter 3
  vdk::be_u32 pixel_shader;   // parameter 4
  vdk::be_u32 parameter_5;
  vdk::be_u32 parameter_6;
  vdk::be_u32 owner_phase;  // memory phase of the drawn mesh; the buffer creation's pool hint
};
VDK_RECORD_SIZE(RenderMesh, 84);
VDK_RECORD_OFFSET(RenderMesh, vertex_buffer, 20);
VDK_RECORD_OFFSET(RenderMesh, flags, 28);
VDK_RECORD_OFFSET(RenderMesh, described_flags, 32);
VDK_RECORD_OFFSET(RenderMesh, vertex_stride, 56);
VDK_RECORD_OFFSET(RenderMesh, owner_phase, 80);

// Level 3, the processor-side vertex data of the skinned mesh (resource blocks owned by the
// object) and the streams of its processor skinning: address and stride of the source positions,
// the weights, the bone indices and the skinned output.
struct VertexDataMesh {
  RenderMesh level1;
  vdk::be_u32 cpu_vertex_copy;     // the loaded vertices, 0 when none
  vdk::be_u32 cpu_positions;       // skinned positions, 12 bytes per vertex, 0 when none
  vdk::be_s32 source_vertex_size;  // bytes per loaded vertex
  vdk::be_u32 word_96;
  vdk::be_u32 src_positions;
  vdk::be_u32 src_stride;
  vdk::be_u32 weights;
  vdk::be_u32 weight_stride;
  vdk::be_u32 bone_indices;
  vdk::be_u32 bone_index_stride;
  vdk::be_u32 dst_positions;
  vdk::be_u32 dst_stride;
};
VDK_RECORD_SIZE(VertexDataMesh, 132);
VDK_RECORD_OFFSET(VertexDataMesh, cpu_vertex_copy, 84);
VDK_RECORD_OFFSET(VertexDataMesh, src_positions, 100);
VDK_RECORD_OFFSET(VertexDataMesh, dst_stride, 128);

// Level 7, the skinned mesh: the processor-side level, then the shadow buffers and topology and
// the switches of the GPU skinning pass. Levels 3 and 7 are one class (the skinned mesh's table).
struct SkinnedMesh {
  VertexDataMesh level3;
  vdk::be_u32 shadow_vertex_buffer;  // a second reference to the vertex buffer
  vdk::be_u32 shadow_index_buffer;
  vdk::be_u8 flags;  // bit 7: GPU skinning allowed
  vdk::Pad<3> unused_141;
  vdk::be_u32 word_144;
  vdk::be_u32 shadow_index_bytes;
  vdk::be_u32 topology;  // edge topology block, 0 when none
  vdk::be_u32 skin_parameters[4];  // group 7 keys 1 to 4
  vdk::be_u32 skin_parameter_6;
  vdk::be_u32 skin_parameter_5;
};
VDK_RECORD_SIZE(SkinnedMesh, 180);
VDK_RECORD_OFFSET(SkinnedMesh, shadow_vertex_buffer, 132);
VDK_RECORD_OFFSET(SkinnedMesh, flags, 140);
VDK_RECORD_OFFSET(SkinnedMesh, shadow_index_bytes, 148);
VDK_RECORD_OFFSET(SkinnedMesh, topology, 152);
VDK_RECORD_OFFSET(SkinnedMesh, skin_parameter_5, 176);

// Level 15, the mesh with its own vertex declaration and shader pair.
struct DeclaredMesh {
  SkinnedMesh level7;
  vdk::be_u32 override_words[2];    // parameters 1 and 2
  vdk::be_u32 override_shaders[2];  // parameters 3 and 4: vertex and pixel shader
  vdk::be_u32 override_parameter_6;
  vdk::be_u32 override_parameter_5;
  vdk::be_u32 declaration;
};
VDK_RECORD_SIZE(DeclaredMesh, 208);
VDK_RECORD_OFFSET(DeclaredMesh, override_shaders, 188);
VDK_RECORD_OFFSET(DeclaredMesh, declaration, 204);

// Level 31, the morph mesh.
inline constexpr uint32_t kMorphTargetLimit = 20;
struct MorphMesh {
  DeclaredMesh level15;
  vdk::be_u32 target_buffers[kMorphTargetLimit];
  vdk::be_u32 part_length;
  vdk::be_u32 active_mask;
  vdk::be_u32 target_count;  // parameter 7
  vdk::be_u32 target_stride;  // parameter 1
  vdk::be_u32 parameter_2;
  vdk::be_u32 morph_shaders[2];  // parameters 3 and 4
  vdk::be_u32 morph_parameter_6;
  vdk::be_u32 morph_parameter_5;
};
VDK_RECORD_SIZE(MorphMesh, 324);
VDK_RECORD_OFFSET(MorphMesh, target_buffers, 208);
VDK_RECORD_OFFSET(MorphMesh, target_count, 296);
VDK_RECORD_OFFSET(MorphMesh, morph_parameter_5, 320);

// The level-data code's names for the same records.
using MeshResource = RenderMesh;
using TopologyMesh = SkinnedMesh;
using BufferSetModel = MorphMesh;

// Bits of RenderMesh::described_flags and state_flags.
inline constexpr uint32_t kDescribedMesh = 0x1;
inline constexpr uint32_t kDescribedSkinCpu = 0x2;
inline constexpr uint32_t kDescribedSkinGpu = 0x4;
inline constexpr uint32_t kDescribedOwnDeclaration = 0x8;
inline constexpr uint32_t kDescribedMorph = 0x10;
inline constexpr uint32_t kStateMeshBuffers = 0x1;    // the GPU buffers are built
inline constexpr uint32_t kStateSkinCpu = 0x2;        // the CPU skinning buffers exist
inline constexpr uint32_t kStateSkinGpu = 0x4;        // GPU skinning is ready
inline constexpr uint32_t kStateMorphTargets = 0x10;  // the morph target buffers are loaded
// The flag bytes' bit 7 (RenderMesh::flags, SkinnedMesh::flags).
inline constexpr uint8_t kFlagByteHigh = 0x80;

// One keyed parameter: key (group mask << 16) | number (1 to 7), then the value.
struct ParameterPair {
  vdk::be_u32 key;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(ParameterPair, 8);
using KeyedValue = ParameterPair;
// One entry of a wanted-key table: the key and the guest address of the word that receives it.
struct KeyedBinding {
  vdk::be_u32 key;
  vdk::be_u32 field;
};
VDK_RECORD_SIZE(KeyedBinding, 8);
constexpr uint32_t ParameterKey(uint32_t group_mask, uint32_t number) {
  return (group_mask << 16) | number;
}

// The levels by group mask.
enum class RenderMeshLevel : uint32_t {
  kBase = 0,
  k1 = 1,
  k3 = 3,
  k7 = 7,
  k15 = 15,
  k31 = 31,
};

// ---- Method tables

// The image's tables of the base, the mesh (level 1) and the skinned mesh (levels 3 and 7, one
// class); the mesh's table holds nine slots, up to the skinned mesh's.
inline constexpr uint32_t kRenderMeshBaseTable = 0x82010E60;
inline constexpr uint32_t kRenderMesh1Table = 0x82010F58;
inline constexpr uint32_t kRenderMesh3Table = 0x82010F7C;
inline constexpr uint32_t kSkinnedMeshTable = kRenderMesh3Table;
inline constexpr uint32_t kRenderMeshTableSlots = 12;
inline constexpr vdk::guest::ImageTable kRenderMeshBaseSlots{kRenderMeshBaseTable, 4, 4};
inline constexpr vdk::guest::ImageTable kRenderMesh1Slots{kRenderMesh1Table, 4, 9};
inline constexpr vdk::guest::ImageTable kRenderMesh3Slots{kRenderMesh3Table, 4, 9};
inline constexpr vdk::guest::ImageTable kSkinnedMeshSlots = kRenderMesh3Slots;

// Levels 15 and 31, whose tables the image does not reveal: two tables of twelve slots in a
// placed range, in that order. Their constructors write the slots this chain owns (the group
// answer and the deleting destructor, at addresses of our own); the level-data code's slots stay
// as they are.
inline constexpr uint32_t kRenderMeshPlacedLevels = 2;
struct RenderMeshPlacedTables {
  vdk::be_u32 slots[kRenderMeshPlacedLevels][kRenderMeshTableSlots];
};
inline constexpr vdk::GuestPtr<RenderMeshPlacedTables> kRenderMeshPlacedTables{
    placed::kRenderMeshTables.first};
static_assert(sizeof(RenderMeshPlacedTables) <= placed::kRenderMeshTables.size);
// Our own addresses: the group answers of levels 15 and 31, then their deleting destructors.
inline constexpr vdk::own::Block kRenderMeshMethods = vdk::own::kRenderMeshMethods;
// Our own addresses of the placed tables' write, read, parameter and build slots: level 15's four,
// then level 31's.
inline constexpr vdk::own::Block kPlacedMeshClassMethods = vdk::own::kPlacedMeshClassMethods;
inline constexpr uint32_t kPlacedClassSlots[] = {0, 1, 5, 7};

// The slots, in table order (the base table ends after slot 3).
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t stream)> kWriteStream;
inline constexpr vdk::guest::Method<1, uint32_t(uint32_t object, uint32_t stream)> kReadStream;
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t object)> kGetParameterGroups;
inline constexpr vdk::guest::Method<3, uint32_t(uint32_t object, uint32_t flags)>
    kDeletingDestructor;
inline constexpr vdk::guest::Method<5, uint32_t(uint32_t object, uint32_t pairs, uint32_t count)>
    kSetParameters;
// The level's buffer build: kind (the request word; bit 4 asks for the morph targets), the vertex
// data and its bytes, the index data and its bytes, the vertex and face counts.
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t object, uint32_t kind, uint32_t data,
                                                uint32_t bytes, uint32_t index_data,
                                                uint32_t index_bytes, uint32_t vertex_count,
                                                uint32_t face_count)>
    kSetStreamData;
inline constexpr uint32_t kSlotWriteStream = 0;
inline constexpr uint32_t kSlotReadStream = 1;
inline constexpr uint32_t kSlotGetParameterGroups = 2;
inline constexpr uint32_t kSlotDeletingDestructor = 3;
inline constexpr uint32_t kSlotSetParameters = 5;
inline constexpr uint32_t kSlotSetStreamData = 7;

// Stream kinds of SetStreamData.
inline constexpr uint32_t kStreamVertices = 1;       // 72-byte vertices and 16-bit triangles
inline constexpr uint32_t kStreamMorphTargets = 31;  // 12 bytes per vertex per channel

}  // namespace tavo::resource::mesh
