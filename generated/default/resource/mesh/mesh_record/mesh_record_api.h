// The mesh record and its GPU buffers: the buffer slots of a mesh (create, fill, clear, release),
// the buffer build from a record's data, the record's writer and reader (the mesh table's stream
// slots), and the keyed parameters that configure a mesh before its record is read.
//
// A buffer slot is a 32-bit word of the mesh: 0, or a vertex or index buffer. While the
// renderer's buffer pools are on (kVertexPoolsEnabled), buffers come from the pools and are never
// released one by one; otherwise they are the device's.
#pragma once

#include <cstdint>

#include "resource/mesh/mesh_class_records.h"

namespace tavo::resource::mesh {

// ---- Buffer slots (slot: the guest address of the mesh's slot word)

// A vertex buffer of bytes into the slot: from the pools (given the device, the size, the slot
// and the mesh's pool hint +80; true whatever they stored), else from the device with write-only
// usage (true when it gave one).
bool CreateVertexBufferFor(uint32_t mesh, uint32_t device, uint32_t bytes, uint32_t slot);
// The same for an index buffer of 16-bit indices.
bool CreateIndexBufferFor(uint32_t mesh, uint32_t device, uint32_t bytes, uint32_t slot);
// When the slot is empty and bytes is not 0, creates the buffer with the game's device; a filled
// slot is left as it is. True when the slot holds a buffer afterwards.
bool EnsureVertexBuffer(uint32_t mesh, uint32_t slot, uint32_t bytes);
bool EnsureIndexBuffer(uint32_t mesh, uint32_t slot, uint32_t bytes);
// Releases the slot's buffer object (the slot word unchanged): nothing while the pools are on;
// true unless the device's release answered a negative count.
bool ReleaseGpuBufferObject(uint32_t slot);
// Releases the slot's buffer and empties the slot; true when the slot is empty afterwards.
bool ReleaseVertexBuffer(uint32_t slot);
bool ReleaseIndexBuffer(uint32_t slot);
// Locks the whole buffer of the slot, copies bytes from source (or fills bytes with zero) and
// unlocks it; false, nothing written, when the lock gives no address or the bytes exceed the
// buffer.
bool FillGpuBuffer(uint32_t slot, uint32_t source, uint32_t bytes);
bool ClearGpuBuffer(uint32_t slot, uint32_t bytes);
// Empties the mesh's vertex slot (+20), then its index slot (+24).
void ReleaseMeshBuffers(uint32_t mesh);

// The level-data names of the same operations.
inline bool CreateVertexBufferSlot(uint32_t mesh, uint32_t device, uint32_t bytes, uint32_t slot) {
  return CreateVertexBufferFor(mesh, device, bytes, slot);
}
inline bool CreateIndexBufferSlot(uint32_t mesh, uint32_t device, uint32_t bytes, uint32_t slot) {
  return CreateIndexBufferFor(mesh, device, bytes, slot);
}
inline bool ReleaseVertexBufferCore(uint32_t slot) { return ReleaseGpuBufferObject(slot); }
inline bool ReleaseIndexBufferCore(uint32_t slot) { return ReleaseGpuBufferObject(slot); }
inline bool ReleaseVertexBufferSlot(uint32_t slot) { return ReleaseVertexBuffer(slot); }
inline bool ReleaseIndexBufferSlot(uint32_t slot) { return ReleaseIndexBuffer(slot); }
inline bool FillVertexBuffer(uint32_t slot, uint32_t source, uint32_t bytes) {
  return FillGpuBuffer(slot, source, bytes);
}
inline bool FillIndexBuffer(uint32_t slot, uint32_t source, uint32_t bytes) {
  return FillGpuBuffer(slot, source, bytes);
}
inline bool ClearVertexBuffer(uint32_t slot, uint32_t bytes) { return ClearGpuBuffer(slot, bytes); }

// ---- The mesh's buffers and record

// Builds the mesh's buffers from vertex and index data (request: not used at this level). Only
// with the mesh parameters applied (describedFlags bit 0): both slots emptied, a vertex buffer
// of vertex_bytes and an index buffer of index_bytes ensured, stride x vertex_count vertex bytes
// and 3 x face_count x index size index bytes copied in, then the sizes and counts stored and
// stateFlags bit 0 set: 1. Otherwise, or when a step fails, both slots emptied: 0, the sizes,
// counts and bit 0 as they were. Fill lengths beyond their data or buffer fail the build, and so
// do indices that name no vertex.
uint32_t BuildMeshGpuBuffers(uint32_t mesh, uint32_t request, uint32_t vertex_data,
                             uint32_t vertex_bytes, uint32_t index_data, uint32_t index_bytes,
                             uint32_t vertex_count, uint32_t face_count);
inline uint32_t CreateMeshBuffers(uint32_t mesh, uint32_t request, uint32_t vertex_data,
                                  uint32_t vertex_bytes, uint32_t index_data,
                                  uint32_t index_bytes, uint32_t vertex_count,
                                  uint32_t face_count) {
  return BuildMeshGpuBuffers(mesh, request, vertex_data, vertex_bytes, index_data, index_bytes,
                             vertex_count, face_count);
}
// stateFlags bit 0: the buffers are built (also called IsMeshReady).
uint32_t MeshBuffersBuilt(uint32_t mesh);
inline uint32_t IsMeshReady(uint32_t mesh) { return MeshBuffersBuilt(mesh); }
// The vertex buffer slot's word (+20).
uint32_t MeshVertexBuffer(uint32_t mesh);

// The mesh's class name as its record stores it (5 characters and the terminator).
inline constexpr char kMeshClassName[] = "Mesh3";
// The record: the class name, the vertex and face counts, then the vertex buffer's and the index
// buffer's whole contents (each only when its buffer locks). Returns the stream; stream errors are
// not reported. The mesh table's slot 0.
uint32_t WriteMeshRecord(uint32_t mesh, uint32_t stream);
// Reads a mesh record (the class name read, not compared) and, once both data chunks are in,
// builds the buffers from them when both arrived whole; the data blocks are freed before it
// returns. Stops behind the completing chunk, at a short header or at the end of the data.
// Returns the stream. The mesh table's slot 1.
uint32_t ReadMeshRecord(uint32_t mesh, uint32_t stream);

// ---- Keyed parameters

// Stores the value of each given entry of the group whose key a wanted entry names into that
// entry's field (the first wanted entry with the key; later given entries win), marking wanted
// entries 0 to 31. True when the highest marked entry is the table's last (an empty table: true).
bool BindKeyedValues(uint32_t wanted, uint32_t wanted_count, uint32_t given, uint32_t given_count,
                     uint32_t group);
inline bool BindParameters(uint32_t wanted, uint32_t wanted_count, uint32_t given,
                           uint32_t given_count, uint32_t group) {
  return BindKeyedValues(wanted, wanted_count, given, given_count, group);
}
// Group 1: keys 1 to 6 into the stride, index size, shaders and parameters 5 and 6 (+56..+76);
// when key 7 is bound too, bit 7 of the flag byte +28 becomes (value == 1) and describedFlags bit
// 0 is set. The binder's answer. The mesh table's slot 5.
uint32_t ApplyMeshParameters(uint32_t mesh, uint32_t list, uint32_t count);
// Answers key 0x00010007 with bit 7 of the flag byte (0 or 1); other keys stay unanswered.
// Always true.
uint32_t QueryMeshParameter(uint32_t mesh, uint32_t entry);

}  // namespace tavo::resource::mesh
