// Until the mesh record, topology and drawing code is merged with the skinned mesh, weak
// definitions of the routines it calls (skinned_mesh_pending.h), each doing what its contract
// says in the fewest steps: the mesh record's chunks, the buffer slots through the graphics layer,
// the topology as one block of its header, faces and edges. The routines' own definitions
// replace them; this file goes when they are merged.
#include "resource/mesh/skinned_mesh_pending.h"

#include <array>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>

#include "render/resources/device_objects_api.h"
#include "resource/mesh/chunk_stream_api.h"
#include "resource/mesh/mesh_class_records.h"

namespace tavo::resource::mesh {

// Moves a mesh between a chunk stream, guest memory and GPU buffers. Reading gathers two counts
// and two data blocks and hands them to the buffer builder, which refuses unless the parameter
// step has set kDescribedMesh. Writing locks the same buffers and emits chunks in an order the
// reader can consume. Topology lives in one allocation whose first two words point into itself.
// Drawing only forwards its arguments to the observer kept in this function's static, which is set
// through the returned reference.
std::function<void(uint32_t mesh, uint32_t block)>& PendingDrawMeshObserver() {
  static std::function<void(uint32_t, uint32_t)> observer;
  return observer;
}

[[gnu::weak]] bool BindKeyedValues(uint32_t wanted, uint32_t wanted_count, uint32_t given,
                                   uint32_t given_count, uint32_t group) {
  uint32_t found = 0;
  for (uint32_t g = 0; g < given_count; ++g) {
    const uint32_t key = vdk::guest::At<vdk::be_u32>(given + 8 * g);
    // The upper 16 bits of a key are its group, so key 0x00010003 is looked at only when group is
    // 1.
    if ((key >> 16) != group) continue;
    for (uint32_t w = 0; w < wanted_count; ++w) {
      if (vdk::guest::At<vdk::be_u32>(wanted + 8 * w) != key) continue;
      // The second word of a wanted entry is a destination address, while the second word of a
      // given entry is the value itself. The value moves as a raw word, so floats keep their bits.
      // A key given twice leaves the later value, and words are written even if the call ends up
      // returning false.
      vdk::guest::At<vdk::be_u32>(vdk::guest::At<vdk::be_u32>(wanted + 8 * w + 4)) =
          static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(given + 8 * g + 4));
      // Entries from 32 on are still written but cannot be recorded, because the mask has 32 bits
      // and a wider shift would be undefined.
      if (w < 32) found |= 1u << w;
      break;
    }
  }
  // Counts up to the highest bit set, so only the last wanted entry decides the result. With seven
  // wanted, binding just entry 6 gives found = 0x40, bits = 7 and true; binding entries 0 to 5
  // gives 0x3F, bits = 6 and false. The bits < 32 test must come first to keep the shift in range.
  uint32_t bits = 0;
  while (bits < 32 && (found >> bits) != 0)
    ++bits;
  return bits == wanted_count;
}

[[gnu::weak]] uint32_t ApplyMeshParameters(uint32_t mesh, uint32_t list, uint32_t count) {
  const vdk::guest::StackLocal<std::array<ParameterPair, 7>> wanted;
  const vdk::guest::StackLocal<vdk::be_u32> flag;
  // Key numbers start at 1 while destinations count from 0: i = 2 asks for number 3 and points at
  // mesh + 64. The first six values land directly in the mesh at +56 to +76; the seventh goes to
  // the stack word because it has to be folded into a single bit.
  for (uint32_t i = 0; i < 7; ++i) {
    (*wanted)[i].key = ParameterKey(1, i + 1);
    (*wanted)[i].value = i < 6 ? mesh + 56 + 4 * i : flag.address();
  }
  const bool bound = BindKeyedValues(wanted.address(), 7, list, count, 1);
  if (bound) {
    RenderMesh& m = vdk::guest::At<RenderMesh>(mesh);
    // The flag word is read only after a successful bind, which guarantees that the seventh entry
    // wrote it. The low seven bits of flags are kept, and a value other than 1 clears the top bit.
    m.flags = static_cast<uint8_t>((m.flags & 0x7F) | (*flag == 1 ? 0x80 : 0));
    m.described_flags = m.described_flags | kDescribedMesh;
  }
  return bound;
}

[[gnu::weak]] bool ReleaseVertexBuffer(uint32_t slot) {
  vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(slot);
  if (word != 0) vdk::graphics::Release(word);
  // Emptying the slot makes a second release do nothing and lets EnsureIndexBuffer create a new
  // buffer there.
  word = 0;
  return true;
}
[[gnu::weak]] bool ReleaseIndexBuffer(uint32_t slot) {
  return ReleaseVertexBuffer(slot);
}

[[gnu::weak]] bool EnsureIndexBuffer(uint32_t, uint32_t slot, uint32_t bytes) {
  vdk::be_u32& word = vdk::guest::At<vdk::be_u32>(slot);
  // A buffer already in the slot is kept whatever its size, so a caller that needs a new size has
  // to release the slot first. Zero bytes with an empty slot creates nothing and returns false.
  if (word == 0 && bytes != 0) word = vdk::graphics::CreateIndexBuffer(bytes, 8, 1, 0);
  return word != 0;
}

[[gnu::weak]] uint32_t BuildMeshGpuBuffers(uint32_t mesh, uint32_t, uint32_t vertex_data,
                                           uint32_t vertex_bytes, uint32_t index_data,
                                           uint32_t index_bytes, uint32_t vertex_count,
                                           uint32_t face_count) {
  RenderMesh& m = vdk::guest::At<RenderMesh>(mesh);
  if ((m.described_flags & kDescribedMesh) == 0) return 0;
  // The old buffers go before the size checks, so a refusal below leaves both slots empty rather
  // than holding the previous mesh's data.
  ReleaseVertexBuffer(mesh + 20);
  ReleaseIndexBuffer(mesh + 24);
  // Worked out in 64 bits because a 32-bit product could wrap and pass the check: a stride of 32
  // with 0x08000000 vertices is exactly 2^32, which would become 0. For indices, 100 faces of
  // 2-byte indices need 600 bytes.
  const uint64_t fill = uint64_t{m.vertex_stride} * vertex_count;
  const uint64_t index_fill = uint64_t{m.index_size} * 3 * face_count;
  if (fill > vertex_bytes || index_fill > index_bytes) return 0;
  m.vertex_buffer = vdk::graphics::CreateVertexBuffer(vertex_bytes, 8, 0);
  EnsureIndexBuffer(mesh, mesh + 24, index_bytes);
  // If either creation fails both slots are emptied, so the mesh never leaves here with only one
  // of the two buffers.
  if (m.vertex_buffer == 0 || m.index_buffer == 0) {
    ReleaseVertexBuffer(mesh + 20);
    ReleaseIndexBuffer(mesh + 24);
    return 0;
  }
  vdk::crt::Memcpy(vdk::graphics::LockVertexBuffer(m.vertex_buffer, 0, 0, 0), vertex_data,
                   static_cast<uint32_t>(fill));
  vdk::crt::Memcpy(vdk::graphics::LockIndexBuffer(m.index_buffer, 0, 0, 0), index_data,
                   static_cast<uint32_t>(index_fill));
  // These are the full block sizes, which may exceed the bytes copied above; WriteMeshRecord uses
  // them as its chunk sizes.
  m.vertex_bytes = vertex_bytes;
  m.index_bytes = index_bytes;
  m.vertex_count = vertex_count;
  m.face_count = face_count;
  m.state_flags = m.state_flags | 1u;
  return 1;
}

[[gnu::weak]] uint32_t MeshBuffersBuilt(uint32_t mesh) {
  return vdk::guest::At<RenderMesh>(mesh).state_flags & 1u;
}

[[gnu::weak]] uint32_t ReadMeshRecord(uint32_t mesh, uint32_t stream) {
  vdk::be_u32 vertices, faces;
  // A stream may lack either count chunk, so both start from a defined zero.
  vertices = 0;
  faces = 0;
  ChunkBlock vertex_data, index_data;
  ChunkHeader header;
  char name[kClassNameBytes];
  while (ReadChunkHeader(stream, header)) {
    switch (static_cast<uint32_t>(header.tag)) {
      case kTagClassName:
        ReadClassNameChunk(stream, header.size, name);
        break;
      case kTagVertexCount:
        ReadWordChunk(stream, header.size, vertices);
        break;
      case kTagFaceCount:
        ReadWordChunk(stream, header.size, faces);
        break;
      case kTagVertexData:
        ReadDataChunk(stream, header.size, vertex_data);
        break;
      case kTagIndexData:
        ReadDataChunk(stream, header.size, index_data);
        break;
      default:
        // Stepping over the payload leaves the stream at the next header, so unknown chunks do not
        // disturb the loop.
        SkipChunkPayload(stream, header.size);
        break;
    }
    // The two data chunks may come in either order, but the counts must precede the second one,
    // because reading stops here. What follows stays in the stream for the next reader. A block
    // that was cut short ends the loop without a build.
    if (vertex_data.address != 0 && index_data.address != 0) {
      if (vertex_data.whole && index_data.whole) {
        BuildMeshGpuBuffers(mesh, 1, vertex_data.address, vertex_data.size, index_data.address,
                            index_data.size, vertices, faces);
      }
      break;
    }
    if (vdk::crt::StreamEof(stream)) break;
  }
  // The builder has copied the bytes into the GPU buffers by now, so the blocks are released on
  // every path.
  FreeChunkBlock(vertex_data);
  FreeChunkBlock(index_data);
  return stream;
}

[[gnu::weak]] uint32_t WriteMeshRecord(uint32_t mesh, uint32_t stream) {
  const RenderMesh& m = vdk::guest::At<RenderMesh>(mesh);
  WriteClassNameChunk(stream, "Mesh_");
  WriteWordChunk(stream, kTagVertexCount, m.vertex_count);
  WriteWordChunk(stream, kTagFaceCount, m.face_count);
  const uint32_t vertex_data = vdk::graphics::LockVertexBuffer(m.vertex_buffer, 0, 0, 0);
  const uint32_t index_data = vdk::graphics::LockIndexBuffer(m.index_buffer, 0, 0, 0);
  // A lock that yields address 0 writes an empty chunk, so both data tags still appear in the
  // stream.
  WriteChunk(stream, kTagVertexData, vertex_data, vertex_data != 0 ? uint32_t{m.vertex_bytes} : 0);
  WriteChunk(stream, kTagIndexData, index_data, index_data != 0 ? uint32_t{m.index_bytes} : 0);
  return stream;
}

// The topology block: faces, edges, face count, edge count, then 16-byte faces and 8-byte edges.
[[gnu::weak]] uint32_t WriteTopologyChunks(uint32_t stream, uint32_t topology) {
  // Without a topology both counts are zero, and the four chunks are still written, the record
  // chunks with no payload.
  const uint32_t faces = topology != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(topology + 8)} : 0;
  const uint32_t edges = topology != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(topology + 12)} : 0;
  WriteWordChunk(stream, kTagFaceRecordSize, 16);
  WriteWordChunk(stream, kTagEdgeRecordSize, 8);
  // Edges go before faces because ReadTopologyChunks stops at the face chunk and would leave later
  // edges unread. Twelve edges make a payload of 96 bytes.
  WriteChunk(stream, kTagEdgeRecords,
             topology != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(topology + 4)} : 0, 8 * edges);
  WriteChunk(stream, kTagFaceRecords,
             topology != 0 ? uint32_t{vdk::guest::At<vdk::be_u32>(topology)} : 0, 16 * faces);
  return stream;
}

[[gnu::weak]] uint32_t ReadTopologyChunks(uint32_t stream, vdk::GuestPtr<vdk::be_u32> topology_cell,
                                          uint32_t) {
  ChunkBlock edges, faces;
  ChunkHeader header;
  vdk::be_u32 size;
  while (ReadChunkHeader(stream, header)) {
    switch (static_cast<uint32_t>(header.tag)) {
      // The sizes are read only to move past them; the checks below use the fixed 16 and 8.
      case kTagFaceRecordSize:
      case kTagEdgeRecordSize:
        ReadWordChunk(stream, header.size, size);
        break;
      case kTagEdgeRecords:
        ReadDataChunk(stream, header.size, edges);
        break;
      case kTagFaceRecords:
        ReadDataChunk(stream, header.size, faces);
        break;
      default:
        SkipChunkPayload(stream, header.size);
        break;
    }
    if (static_cast<uint32_t>(header.tag) == kTagFaceRecords) break;
    if (vdk::crt::StreamEof(stream)) break;
  }
  uint32_t topology = 0;
  // Edges may be absent, but partial records are refused. The sum is taken in 64 bits and capped,
  // so adding the 16-byte header cannot overflow.
  if (faces.whole && (edges.whole || edges.size == 0) && faces.size % 16 == 0 &&
      edges.size % 8 == 0 && uint64_t{faces.size} + edges.size < 0x1000000) {
    topology = render::resources::AllocResourceBlock(16 + faces.size + edges.size);
    if (topology != 0) {
      // Ten faces and 15 edges take 16 + 160 + 120 = 296 bytes: faces at +16, edges at +176, and
      // the counts 10 and 15 at +8 and +12.
      vdk::guest::At<vdk::be_u32>(topology) = topology + 16;
      vdk::guest::At<vdk::be_u32>(topology + 4) = topology + 16 + faces.size;
      vdk::guest::At<vdk::be_u32>(topology + 8) = faces.size / 16;
      vdk::guest::At<vdk::be_u32>(topology + 12) = edges.size / 8;
      if (faces.size != 0) vdk::crt::Memcpy(topology + 16, faces.address, faces.size);
      if (edges.size != 0) vdk::crt::Memcpy(topology + 16 + faces.size, edges.address, edges.size);
    }
  }
  FreeChunkBlock(edges);
  FreeChunkBlock(faces);
  // On failure the cell keeps what it held. On success the block passes to the cell's owner, who
  // frees it through ReleaseTopologyBlock.
  if (topology != 0) *topology_cell = topology;
  return stream;
}

[[gnu::weak]] void ReleaseTopologyBlock(uint32_t topology) {
  // One free is enough, since the face and edge arrays lie inside the block.
  render::resources::FreeResourceBlock(topology);
}

[[gnu::weak]] void DrawMesh(uint32_t mesh, uint32_t block) {
  if (PendingDrawMeshObserver()) PendingDrawMeshObserver()(mesh, block);
}
}  // namespace tavo::resource::mesh
