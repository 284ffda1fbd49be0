// Routines and record constants of the mesh record, topology and drawing code the skinned mesh
// uses, declared here until their own headers carry them (mesh_record_api.h, topology_api.h,
// mesh_drawing_api.h), with weak placeholders in skinned_mesh_pending.cpp. Guest addresses are
// passed as 32-bit words.
#pragma once

#include <cstdint>
#include <functional>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::mesh {

// ---- The mesh record (mesh_record_api.h)

// Copies the values of the given keyed list whose key's group is `group` into the words the
// wanted table (key, destination address) names; true when the last wanted entry was bound.
bool BindKeyedValues(uint32_t wanted, uint32_t wanted_count, uint32_t given, uint32_t given_count,
                     uint32_t group);
// Group 1, the mesh parameters; sets the described bit 0 when complete.
uint32_t ApplyMeshParameters(uint32_t mesh, uint32_t list, uint32_t count);
// Creates and fills the mesh's vertex and index buffers (only with group 1 applied).
uint32_t BuildMeshGpuBuffers(uint32_t mesh, uint32_t request, uint32_t vertex_data,
                             uint32_t vertex_bytes, uint32_t index_data, uint32_t index_bytes,
                             uint32_t vertex_count, uint32_t face_count);
// Creates an index buffer of `bytes` into the slot (a guest word) when it is empty.
bool EnsureIndexBuffer(uint32_t mesh, uint32_t slot, uint32_t bytes);
// Release the buffer the slot holds; true when the slot is empty afterwards.
bool ReleaseVertexBuffer(uint32_t slot);
bool ReleaseIndexBuffer(uint32_t slot);
// Bit 0 of the state flags: the GPU buffers are built.
uint32_t MeshBuffersBuilt(uint32_t mesh);
// The mesh record's reader and writer (the level below the skinned mesh's inner level).
uint32_t ReadMeshRecord(uint32_t mesh, uint32_t stream);
uint32_t WriteMeshRecord(uint32_t mesh, uint32_t stream);

// ---- The edge topology (topology_api.h)

// Reads the four topology chunks; stores the packed block's address in the cell when they are
// whole and name no vertex at or above vertex_count.
uint32_t ReadTopologyChunks(uint32_t stream, vdk::GuestPtr<vdk::be_u32> topology,
                            uint32_t vertex_count);
uint32_t WriteTopologyChunks(uint32_t stream, uint32_t topology);
void ReleaseTopologyBlock(uint32_t topology);

// ---- Mesh drawing (mesh_drawing_api.h)

void DrawMesh(uint32_t mesh, uint32_t constant_block);
// Called by the placeholder DrawMesh of skinned_mesh_pending.cpp, when set.
std::function<void(uint32_t mesh, uint32_t block)>& PendingDrawMeshObserver();

// ---- Globals

// The game's device pointer that the mesh code draws with.
inline constexpr vdk::GuestPtr<vdk::be_u32> kMeshDevice{0x82B398B0};
// Bits of RenderMesh::state_flags (mesh_class_records.h): the CPU skinning buffers exist, GPU
// skinning is ready.
inline constexpr uint32_t kStateSkinCpu = 0x2;
inline constexpr uint32_t kStateSkinGpu = 0x4;

}  // namespace tavo::resource::mesh
