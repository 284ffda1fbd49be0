// The skinned mesh's stored record: its two levels' readers and writers, the release of its
// shadow extras, and the strided copy of 3-float vectors.
#include <cstddef>
#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/graphics/resource.h>

#include "resource/mesh/classes/chunk_stream_api.h"
#include "resource/mesh/skinned_mesh/skinned_mesh_api.h"
#include "resource/mesh/skinned_mesh/skinned_mesh_internal.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

namespace crt = vdk::crt;
using vdk::GuestPtr;

// The name read equals the 16-byte stored name (both compared as zero-terminated text).
bool ClassNameIs(const char (&name)[kClassNameBytes], const char (&stored)[kStoredClassNameBytes]) {
  return std::strncmp(name, stored, kStoredClassNameBytes) == 0 &&
         std::strlen(name) < kStoredClassNameBytes;
}

void OuterClassName(char (&stored)[kStoredClassNameBytes]) {
  std::memcpy(stored, vdk::guest::HostOf(kSkinnedMeshClassName), kStoredClassNameBytes);
}

// The blocks arrived whole and hold the mesh's vertex count of vertices (72 bytes each, or the
// source vertex size the writer gives them when larger) and of positions.
bool BlocksHoldVertices(const VertexDataMesh& m, const ChunkBlock& vertices,
                        const ChunkBlock& positions) {
  const uint32_t count = m.level1.vertex_count;
  const int32_t source_size = m.source_vertex_size;
  const uint64_t vertex_size =
      source_size > static_cast<int32_t>(kSkinVertexBytes) ? source_size : kSkinVertexBytes;
  return vertices.whole && positions.whole && vertex_size * count <= vertices.size &&
         uint64_t{kSkinPositionBytes} * count <= positions.size;
}

void DropTopology(SkinnedMesh& m) {
  ReleaseTopologyBlock(m.topology);
  m.topology = 0;
}

// The topology chunks after a "desc" header; a topology read before is replaced.
void ReadTopology(SkinnedMesh& m, uint32_t stream) {
  const vdk::guest::StackLocal<vdk::be_u32> cell;
  ReadTopologyChunks(stream, cell.ptr(), m.level3.level1.vertex_count);
  const uint32_t topology = *cell;
  if (topology == 0) return;
  if (m.topology != 0) ReleaseTopologyBlock(m.topology);
  m.topology = topology;
}

// The second buffer pair for a second index buffer of `bytes`: the mesh's vertex buffer with one
// more reference, the index buffer created; state bit 2 and the size when both are there. A mesh
// without a vertex buffer takes neither. The pair of an earlier read goes first, so that the
// second index buffer is of this size and the vertex buffer the mesh's present one.
void TakeShadowBuffers(uint32_t mesh, SkinnedMesh& m, uint32_t bytes) {
  const uint32_t vertex_buffer = m.level3.level1.vertex_buffer;
  if (vertex_buffer == 0) return;
  const uint32_t vertex_slot =
      mesh + static_cast<uint32_t>(offsetof(SkinnedMesh, shadow_vertex_buffer));
  const uint32_t index_slot =
      mesh + static_cast<uint32_t>(offsetof(SkinnedMesh, shadow_index_buffer));
  if (m.shadow_vertex_buffer != 0) ReleaseVertexBuffer(vertex_slot);
  if (m.shadow_index_buffer != 0) ReleaseIndexBuffer(index_slot);
  m.shadow_vertex_buffer = vertex_buffer;
  vdk::graphics::AddRef(vertex_buffer);
  EnsureIndexBuffer(mesh, index_slot, bytes);
  if (m.shadow_vertex_buffer != 0 && m.shadow_index_buffer != 0) {
    m.level3.level1.state_flags = m.level3.level1.state_flags | kStateSkinGpu;
    m.shadow_index_bytes = bytes;
  }
}

}  // namespace

void BindSkinStreams(VertexDataMesh& m, uint32_t vertex_copy, uint32_t positions) {
  m.cpu_vertex_copy = vertex_copy;
  m.cpu_positions = positions;
  m.src_positions = vertex_copy;
  m.src_stride = kSkinVertexBytes;
  m.weights = vertex_copy + kSkinWeightsOffset;
  m.weight_stride = kSkinVertexBytes;
  m.bone_indices = vertex_copy + kSkinBoneIndicesOffset;
  m.bone_index_stride = kSkinVertexBytes;
  m.dst_positions = positions;
  m.dst_stride = kSkinPositionBytes;
  m.level1.state_flags = m.level1.state_flags | kStateSkinCpu;
}

void ReadVertexDataMesh(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"ReadVertexDataMesh">();
  VertexDataMesh& m = vdk::guest::At<VertexDataMesh>(mesh);
  ChunkBlock vertices, positions;
  ChunkHeader header;
  char name[kClassNameBytes];
  // Each pass takes at least a header's 8 bytes off a finite stream.
  while (ReadChunkHeader(stream, header)) {
    const uint32_t size = header.size;
    switch (static_cast<uint32_t>(header.tag)) {
      case kTagSkinnedPositions:
        ReadDataChunk(stream, size, positions);
        break;
      case kTagVertexCopy:
        ReadDataChunk(stream, size, vertices);
        break;
      case kTagClassName:
        if (ReadClassNameChunk(stream, size, name) && ClassNameIs(name, kSkinVertexDataClassName)) {
          // The mesh record may change the vertex count: buffers of an earlier read go.
          FreeSkinCpuBuffers(mesh);
          ReadMeshRecord(mesh, stream);
        }
        break;
      default:
        SkipChunkPayload(stream, size);
        break;
    }
    if (vertices.address != 0 && positions.address != 0) {
      if (BlocksHoldVertices(m, vertices, positions)) {
        FreeSkinCpuBuffers(mesh);
        BindSkinStreams(m, vertices.address, positions.address);
        return;
      }
      break;
    }
    if (crt::StreamEof(stream)) break;
  }
  FreeChunkBlock(vertices);
  FreeChunkBlock(positions);
}

void ReadSkinnedMesh(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"ReadSkinnedMesh">();
  SkinnedMesh& m = vdk::guest::At<SkinnedMesh>(mesh);
  char outer[kStoredClassNameBytes];
  OuterClassName(outer);
  ChunkHeader header;
  char name[kClassNameBytes];
  while (ReadChunkHeader(stream, header)) {
    const uint32_t size = header.size;
    vdk::be_u32 bytes;
    bytes = 0;
    bool complete = false;
    switch (static_cast<uint32_t>(header.tag)) {
      case kTagShadowIndexBytes:
        complete = ReadWordChunk(stream, size, bytes) && bytes != 0;
        break;
      case kTagTopology:
        ReadTopology(m, stream);
        SkipChunkPayload(stream, size);
        break;
      case kTagClassName:
        if (ReadClassNameChunk(stream, size, name) && ClassNameIs(name, outer)) {
          const uint32_t vertices = m.level3.level1.vertex_count;
          ReadVertexDataMesh(mesh, stream);
          // A topology held was checked against the vertex count before: fewer vertices drop it.
          if (m.level3.level1.vertex_count < vertices) DropTopology(m);
        }
        break;
      default:
        SkipChunkPayload(stream, size);
        break;
    }
    if (complete) {
      TakeShadowBuffers(mesh, m, bytes);
      break;
    }
    if (crt::StreamEof(stream)) break;
  }
}

void WriteSkinnedVertexData(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"WriteSkinnedVertexData">();
  const VertexDataMesh& m = vdk::guest::At<VertexDataMesh>(mesh);
  ChunkHeader header;
  header.tag = kTagClassName;
  header.size = kStoredClassNameBytes;
  crt::StreamWriteFromHost(stream, &header, sizeof header);
  crt::StreamWriteFromHost(stream, kSkinVertexDataClassName, kStoredClassNameBytes);
  WriteMeshRecord(mesh, stream);
  const uint32_t count = m.level1.vertex_count;
  const uint32_t copy = m.cpu_vertex_copy, positions = m.cpu_positions;
  // A block the mesh does not hold is written empty, and so is a copy of a negative size.
  const int32_t vertex_size = m.source_vertex_size;
  WriteChunk(stream, kTagVertexCopy, copy,
             copy != 0 && vertex_size > 0 ? count * static_cast<uint32_t>(vertex_size) : 0);
  WriteChunk(stream, kTagSkinnedPositions, positions,
             positions != 0 ? kSkinPositionBytes * count : 0);
}

void WriteSkinnedMesh(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"WriteSkinnedMesh">();
  const SkinnedMesh& m = vdk::guest::At<SkinnedMesh>(mesh);
  WriteChunk(stream, kTagClassName, kSkinnedMeshClassName, kStoredClassNameBytes);
  WriteSkinnedVertexData(mesh, stream);
  WriteChunk(stream, kTagTopology, 0, 0);
  WriteTopologyChunks(stream, m.topology);
  WriteWordChunk(stream, kTagShadowIndexBytes, m.shadow_index_bytes);
}

void ReleaseShadowExtras(uint32_t mesh) {
  vdk::guest::Enter<"ReleaseShadowExtras">();
  SkinnedMesh& m = vdk::guest::At<SkinnedMesh>(mesh);
  if (m.topology != 0) DropTopology(m);
  if (m.shadow_vertex_buffer != 0)
    ReleaseVertexBuffer(mesh + static_cast<uint32_t>(offsetof(SkinnedMesh, shadow_vertex_buffer)));
  if (m.shadow_index_buffer != 0)
    ReleaseIndexBuffer(mesh + static_cast<uint32_t>(offsetof(SkinnedMesh, shadow_index_buffer)));
}

void CopyVec3Strided(uint32_t destination, uint32_t destination_stride, uint32_t source,
                     uint32_t source_stride, uint32_t count) {
  vdk::guest::Enter<"CopyVec3Strided">();
  for (uint32_t i = 0; i < count; ++i) {
    const GuestPtr<vdk::be_u32> from(source + i * source_stride);
    const GuestPtr<vdk::be_u32> to(destination + i * destination_stride);
    for (uint32_t k = 0; k < 3; ++k)
      to[k] = static_cast<uint32_t>(from[k]);
  }
}

// The skinned mesh's stream operations in its class table, which answer the stream.
uint32_t SkinnedMeshWriteStream(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"SkinnedMeshWriteStream">();
  WriteSkinnedMesh(mesh, stream);
  return stream;
}
uint32_t SkinnedMeshReadStream(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"SkinnedMeshReadStream">();
  ReadSkinnedMesh(mesh, stream);
  return stream;
}
VDK_GUEST_SLOT(kRenderMesh3Slots, 0, SkinnedMeshWriteStream);
VDK_GUEST_SLOT(kRenderMesh3Slots, 1, SkinnedMeshReadStream);

}  // namespace tavo::resource::mesh
