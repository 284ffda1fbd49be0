// The skinned mesh (the class of table 0x82010F7C): its stored record (the inner level with the
// loaded vertices and skinned positions over the mesh record, the outer level with the edge
// topology and the second index buffer's size), its keyed descriptions (groups 3 and 7) and its
// processor-side buffers; the group-15 parameters and the draw with its own declaration and
// shader pair; the keyed value gathering of the resource builders.
//
// Readers keep inside their blocks whatever the chunks say: a level is built only from data
// chunks whose whole payload arrived and that hold the mesh's vertex count, a scalar chunk is
// used only when it is 4 bytes, and a topology read again replaces the one held.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "resource/mesh/mesh_class_records.h"

namespace tavo::resource::mesh {

// The renderer's vertex declarations registered by name; entry 13 is the one the meshes with
// their own shader pair are drawn with.
inline constexpr vdk::GuestPtr<vdk::be_u32> kVertexDeclarationTable{0x829A42D0};
inline constexpr uint32_t kOwnDeclarationEntry = 13;

// The processor-side layout the skinning reads from every loaded vertex: the position at +0,
// four float weights at +32, four 16-bit bone indices at +48, 72 bytes a vertex; 12 bytes a
// skinned position.
inline constexpr uint32_t kSkinVertexBytes = 72;
inline constexpr uint32_t kSkinWeightsOffset = 32;
inline constexpr uint32_t kSkinBoneIndicesOffset = 48;
inline constexpr uint32_t kSkinPositionBytes = 12;

// The class names of the two stored levels, 16 bytes each as written: the outer one is the
// image's text, the inner one (whose text the image holds where no code names it) is our own.
inline constexpr uint32_t kSkinnedMeshClassName = 0x82012680;
inline constexpr uint32_t kStoredClassNameBytes = 16;
inline constexpr char kSkinVertexDataClassName[kStoredClassNameBytes] = "SkinVertexData";

// ---- The stored record

// The inner level: its class name, the mesh record, the loaded vertices ("adbv") and the skinned
// positions ("aded"). Stops as soon as both blocks arrived; builds the level (the blocks at +84
// and +88, the four streams, state bit 1) only when both arrived whole and hold the mesh's vertex
// count of 72-byte vertices and 12-byte positions.
void ReadVertexDataMesh(uint32_t mesh, uint32_t stream);
// The whole record: the outer class name (then the inner level), the topology ("desc" and its
// chunks) and the second index buffer's byte size ("siib"), which completes it: the mesh's vertex
// buffer taken a second time into +132, the second index buffer created into +136, state bit 2
// and +148 set when both are there. Also called ReadTopologyMesh. The class table's slot 1 (its
// answer the stream).
void ReadSkinnedMesh(uint32_t mesh, uint32_t stream);
inline void ReadTopologyMesh(uint32_t mesh, uint32_t stream) {
  ReadSkinnedMesh(mesh, stream);
}
// The inner level's chunks. Also called WriteVertexDataMesh.
void WriteSkinnedVertexData(uint32_t mesh, uint32_t stream);
inline void WriteVertexDataMesh(uint32_t mesh, uint32_t stream) {
  WriteSkinnedVertexData(mesh, stream);
}
// The whole record: the outer class name, the inner level, "desc" and the topology chunks, then
// "siib". The class table's slot 0 (its answer the stream).
void WriteSkinnedMesh(uint32_t mesh, uint32_t stream);

// ---- Teardown

// The topology block, then the second vertex buffer, then the second index buffer, each released
// when present and its word cleared. Also called ReleaseTopologyMeshMembers.
void ReleaseShadowExtras(uint32_t mesh);
inline void ReleaseTopologyMeshMembers(uint32_t mesh) {
  ReleaseShadowExtras(mesh);
}
// The skinned mesh's destructor is DestroyRenderMesh7 (mesh_api.h; also called DestroySkinnedMesh
// and DestroyTopologyMesh): the shadow extras, then DestroyRenderMesh3 (also called
// DestroyVertexDataMesh): the processor-side buffers, then the mesh's own. DestroyRenderMesh15
// (also called ResourceMiddleDestruct) releases nothing of its own.

// Copies count 3-float vectors (12 bytes each) between strided guest arrays, in increasing
// order. Also called CopyFloat3Strided.
void CopyVec3Strided(uint32_t destination, uint32_t destination_stride, uint32_t source,
                     uint32_t source_stride, uint32_t count);
inline void CopyFloat3Strided(uint32_t destination, uint32_t destination_stride, uint32_t source,
                              uint32_t source_stride, uint32_t count) {
  CopyVec3Strided(destination, destination_stride, source, source_stride, count);
}

// ---- Descriptions and the processor-side buffers

// The stream operations of the skinned mesh's class table (and of the mesh with its own
// declaration, which stores nothing of its own): the record written or read, the stream answered.
uint32_t SkinnedMeshWriteStream(uint32_t mesh, uint32_t stream);
uint32_t SkinnedMeshReadStream(uint32_t mesh, uint32_t stream);

// Group 1 (the mesh), then group 3: +92, +96, +104, +128, +112, +120; described bit 1 when
// complete. True when either group was complete.
bool ReadSkinCpuDescription(uint32_t mesh, uint32_t list, uint32_t count);
// ReadSkinCpuDescription, then group 7: +156, +160, +164, +168, +176, +172 and the GPU switch
// (bit 7 of +140 set when key 7 is 1); described bit 2 when complete.
bool ReadSkinDescriptions(uint32_t mesh, uint32_t list, uint32_t count);
// Frees the vertex copy and the positions block, each when present, and clears its word and
// state bit 1. Also called ReleaseVertexDataMeshMembers.
void FreeSkinCpuBuffers(uint32_t mesh);
inline void ReleaseVertexDataMeshMembers(uint32_t mesh) {
  FreeSkinCpuBuffers(mesh);
}
// The mesh's GPU buffers, then (with the CPU description) the vertex copy of sourceVertexSize x
// vertex_count bytes and the zeroed positions with their streams; state bit 1. A source vertex
// size below 72, or one whose copy needs more than vertex_bytes, refuses the processor buffers.
bool InitSkinCpuData(uint32_t mesh, uint32_t word, uint32_t vertex_data, uint32_t vertex_bytes,
                     uint32_t index_data, uint32_t index_bytes, uint32_t vertex_count,
                     uint32_t face_count);
// InitSkinCpuData with one more vertex's room in the vertex buffer, then the shadow extras
// released; with the GPU description the topology cleared and state bit 2 set (true).
bool InitSkinnedMesh(uint32_t mesh, uint32_t word, uint32_t vertex_data, uint32_t vertex_bytes,
                     uint32_t index_data, uint32_t index_bytes, uint32_t vertex_count,
                     uint32_t face_count);
// 1 when the GPU buffers are built and state bit 2 is set, else 0.
uint32_t IsGpuSkinningReady(uint32_t mesh);
// Copies count skinned positions (at most the mesh's vertex count; none without positions) to
// destination. Also called CopyPerVertexStream.
void CopySkinnedPositions(uint32_t mesh, uint32_t destination, uint32_t destination_stride,
                          uint32_t count);
inline void CopyPerVertexStream(uint32_t mesh, uint32_t destination, uint32_t destination_stride,
                                uint32_t count) {
  CopySkinnedPositions(mesh, destination, destination_stride, count);
}

// ---- Group 15 and the draw with the mesh's own declaration

// ReadSkinDescriptions, then group 15: +180, +184, +188, +192, +200, +196; described bit 3 when
// complete; +204 always the renderer's declaration for such meshes. True when either was.
bool ApplyShaderOverrideParameters(uint32_t mesh, uint32_t list, uint32_t count);
// With described bit 3: the mesh drawn with its own declaration (+204) and shader pair (+188,
// +192); the shader words and the bound declaration restored afterwards. Also called
// DrawWithAlternateShader.
void DrawMeshWithDeclaration(uint32_t mesh, uint32_t constant_block, uint32_t extra);
inline void DrawWithAlternateShader(uint32_t mesh, uint32_t constant_block, uint32_t extra) {
  DrawMeshWithDeclaration(mesh, constant_block, extra);
}

// ---- Keyed values of the resource builders

// For each element (0 skipped, its block still counted) and each of its value records, the 12
// value bytes copied into the slot of every key equal to the record's sign-extended id; element
// i's block of *key_count 12-byte slots at out + 12 x K x i.
void GatherKeyedValues(uint32_t out, uint32_t keys, uint32_t key_count, uint32_t unused_a,
                       uint32_t unused_b, uint32_t elements, uint32_t element_count);
// The first 8-byte entry of the table whose u16 at +4 equals id, or 0.
uint32_t FindEntryById16(uint32_t id, uint32_t table);

}  // namespace tavo::resource::mesh
