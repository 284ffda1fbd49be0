// The mesh record: its writer and reader, the mesh table's two stream slots.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>

#include "resource/mesh/classes/chunk_stream_api.h"
#include "resource/mesh/mesh_record/mesh_record_api.h"

namespace tavo::resource::mesh {

namespace {

namespace graphics = vdk::graphics;
using vdk::guest::At;

// A data chunk of the buffer's whole contents, when the buffer locks.
template <typename Lock, typename Unlock>
void WriteBufferChunk(uint32_t stream, uint32_t tag, uint32_t buffer, uint32_t bytes, Lock lock,
                      Unlock unlock) {
  // An empty slot or a failed lock leaves the chunk out altogether. A record that lacks either
  // data chunk makes ReadMeshRecord build nothing.
  if (buffer == 0) return;
  const uint32_t data = lock(buffer, 0, 0, 0);
  if (data == 0) return;
  // Must run between lock and unlock, while the address still gives the buffer's contents.
  WriteChunk(stream, tag, data, bytes);
  unlock(buffer);
}

}  // namespace

uint32_t WriteMeshRecord(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"WriteMeshRecord">();
  const RenderMesh& m = At<RenderMesh>(mesh);
  WriteClassNameChunk(stream, kMeshClassName);
  // The counts have to come before the data chunks: the reader builds and stops as soon as it has
  // both blocks, so counts written later would not be read.
  WriteWordChunk(stream, kTagVertexCount, m.vertex_count);
  WriteWordChunk(stream, kTagFaceCount, m.face_count);
  WriteBufferChunk(stream, kTagVertexData, m.vertex_buffer, m.vertex_bytes,
                   graphics::LockVertexBuffer, graphics::UnlockVertexBuffer);
  WriteBufferChunk(stream, kTagIndexData, m.index_buffer, m.index_bytes,
                   graphics::LockIndexBuffer, graphics::UnlockIndexBuffer);
  return stream;
}

uint32_t ReadMeshRecord(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"ReadMeshRecord">();
  vdk::be_u32 vertex_count;
  vdk::be_u32 face_count;
  // A record without a count chunk is then built with a count of 0, which makes the matching fill
  // length 0.
  vertex_count = 0;
  face_count = 0;
  ChunkBlock vertices;
  ChunkBlock indices;
  char name[kClassNameBytes];
  ChunkHeader header;
  while (ReadChunkHeader(stream, header)) {
    const uint32_t size = header.size;
    switch (header.tag) {
      case kTagClassName: ReadClassNameChunk(stream, size, name); break;
      case kTagVertexCount: ReadWordChunk(stream, size, vertex_count); break;
      case kTagFaceCount: ReadWordChunk(stream, size, face_count); break;
      case kTagVertexData: ReadDataChunk(stream, size, vertices); break;
      case kTagIndexData: ReadDataChunk(stream, size, indices); break;
      // Stepping over an unknown payload puts the stream at the next chunk header.
      default: SkipChunkPayload(stream, size); break;
    }
    // Checked after each chunk, so the two data chunks may come in either order. What follows the
    // second one stays unread.
    if (vertices.address != 0 && indices.address != 0) {
      // Data cut short builds nothing.
      if (vertices.whole && indices.whole) {
        // The mesh must already have its group 1 parameters, or the build returns 0. That result
        // is not passed on: the caller gets the stream back either way and can ask
        // MeshBuffersBuilt.
        BuildMeshGpuBuffers(mesh, 1, vertices.address, vertices.size, indices.address,
                            indices.size, vertex_count, face_count);
      }
      break;
    }
    if (vdk::crt::StreamEof(stream)) break;
  }
  // Each way out of the loop arrives here. The blocks can go because the build has copied their
  // contents into the GPU buffers.
  FreeChunkBlock(vertices);
  FreeChunkBlock(indices);
  return stream;
}

VDK_GUEST_SLOT(kRenderMesh1Slots, kSlotWriteStream, WriteMeshRecord);
VDK_GUEST_SLOT(kRenderMesh1Slots, kSlotReadStream, ReadMeshRecord);

}  // namespace tavo::resource::mesh
