// The morph mesh's stored record: its class name, the skinned mesh's record, the target count,
// the target stride and the targets' bytes.
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/graphics/buffers.h>

#include "resource/mesh/classes/chunk_stream_api.h"
#include "resource/mesh/mesh_api.h"
#include "resource/mesh/morph_mesh/morph_mesh_api.h"

namespace tavo::resource::mesh {

namespace {

namespace crt = vdk::crt;
namespace g = vdk::graphics;
using vdk::guest::At;

// Writes bytes zero bytes (a target that has no buffer or cannot be locked).
void WriteZeros(uint32_t stream, uint32_t bytes) {
  static constexpr uint8_t kZeros[4096] = {};
  while (bytes > 0) {
    const uint32_t n = bytes < sizeof kZeros ? bytes : sizeof kZeros;
    crt::StreamWriteFromHost(stream, kZeros, n);
    bytes -= n;
  }
}

}  // namespace

uint32_t WriteMorphMesh(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"WriteMorphMesh">();
  const MorphMesh& m = At<MorphMesh>(mesh);
  WriteClassNameChunk(stream, kMorphMeshClassName);
  WriteSkinnedMesh(mesh, stream);
  WriteWordChunk(stream, kTagTargetCount, m.target_count);
  WriteWordChunk(stream, kTagTargetParameter, m.target_stride);
  // One part per target the count names, within the twenty slots, so that the size always
  // matches the bytes that follow.
  uint32_t count = m.target_count < kMorphTargetLimit ? uint32_t{m.target_count} : kMorphTargetLimit;
  const uint32_t part = m.part_length;
  if (uint64_t{count} * part > UINT32_MAX) count = 0;
  ChunkHeader header;
  header.tag = kTagTargetData;
  header.size = count * part;
  crt::StreamWriteFromHost(stream, &header, sizeof header);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t buffer = m.target_buffers[i];
    const uint32_t memory = buffer != 0 ? g::LockVertexBuffer(buffer, 0, part, 0) : 0;
    if (memory != 0) {
      crt::StreamWrite(stream, memory, part);
    } else {
      WriteZeros(stream, part);
    }
    if (buffer != 0) g::UnlockVertexBuffer(buffer);
  }
  return stream;
}

uint32_t ReadMorphMesh(uint32_t mesh, uint32_t stream) {
  vdk::guest::Enter<"ReadMorphMesh">();
  char name[kClassNameBytes];
  ChunkBlock targets;
  ChunkHeader header;
  while (ReadChunkHeader(stream, header)) {
    const uint32_t size = header.size;
    switch (header.tag) {
      case kTagClassName:
        if (ReadClassNameChunk(stream, size, name) && std::strcmp(name, kMorphMeshClassName) == 0)
          ReadSkinnedMesh(mesh, stream);
        break;
      case kTagTargetCount:
      case kTagTargetParameter: {
        vdk::be_u32 stored;  // read and not applied: the mesh's own parameters split the data
        ReadWordChunk(stream, size, stored);
        break;
      }
      case kTagTargetData:
        ReadDataChunk(stream, size, targets);
        break;
      default:
        SkipChunkPayload(stream, size);
        break;
    }
    if (targets.address != 0) {
      // Targets cut short are not built: their missing bytes were never read.
      if (targets.whole) {
        const RenderMesh& base = At<RenderMesh>(mesh);
        LoadMorphTargets(mesh, kMorphGroup, targets.address, targets.size, 0, 0,
                         base.vertex_count, base.face_count);
      }
      break;
    }
    if (crt::StreamEof(stream)) break;
  }
  FreeChunkBlock(targets);
  return stream;
}

}  // namespace tavo::resource::mesh
