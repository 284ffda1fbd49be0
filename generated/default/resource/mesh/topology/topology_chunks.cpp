// The stored form of a mesh's edge topology: the two record sizes, then the edge and face arrays
// byte for byte. A read topology is packed from the arrays and kept only when it is whole and
// stays inside its blocks and the mesh.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/trap.h>

#include "resource/mesh/classes/chunk_stream_api.h"
#include "resource/mesh/topology/topology_api.h"

namespace tavo::resource::mesh {

using vdk::GuestPtr;

namespace {

// A data chunk's records: its size over the record size read before it. A missing or zero record
// size counts 0 records and raises the division's trap, as the image's code does.
uint32_t RecordCount(uint32_t chunk_size, uint32_t record_size) {
  if (record_size == 0) {
    vdk::guest::Trap(vdk::trap::kRegisterForm);
    return 0;
  }
  return chunk_size / record_size;
}

// Every vertex the edges name lies below the mesh's vertex count.
bool EdgesInsideMesh(GuestPtr<MeshTopology> topology, uint32_t vertex_count) {
  const GuestPtr<TopologyEdge> edges(topology->edges);
  const uint32_t count = topology->edge_count;
  for (uint32_t e = 0; e < count; ++e) {
    const GuestPtr<TopologyEdge> edge = edges + static_cast<int32_t>(e);
    if (edge->a >= vertex_count || edge->b >= vertex_count) return false;
  }
  return true;
}

// The packed topology of the two arrays, or 0 when either is incomplete or its count does not fit
// its block, or when the packed records leave their edges or the mesh.
uint32_t PackReadTopology(const ChunkBlock& faces, uint32_t face_count, const ChunkBlock& edges,
                          uint32_t edge_count, uint32_t vertex_count) {
  if (!faces.whole || !edges.whole) return 0;
  if (uint64_t{face_count} * sizeof(TopologyFace) > faces.size ||
      uint64_t{edge_count} * sizeof(TopologyEdge) > edges.size)
    return 0;
  const uint32_t topology = PackTopology(faces.address, edges.address, face_count, edge_count);
  if (topology != 0 && !EdgesInsideMesh(GuestPtr<MeshTopology>(topology), vertex_count)) {
    ReleaseTopologyBlock(topology);
    return 0;
  }
  return topology;
}

}  // namespace

uint32_t WriteTopologyChunks(uint32_t stream, uint32_t topology) {
  vdk::guest::Enter<"WriteTopologyChunks">();
  WriteWordChunk(stream, kTagFaceRecordSize, sizeof(TopologyFace));
  WriteWordChunk(stream, kTagEdgeRecordSize, sizeof(TopologyEdge));
  // A mesh without a topology is written as an empty one rather than read from address 0.
  uint32_t faces = 0, edges = 0, face_count = 0, edge_count = 0;
  if (topology != 0) {
    const GuestPtr<MeshTopology> t(topology);
    faces = t->faces;
    edges = t->edges;
    face_count = t->face_count;
    edge_count = t->edge_count;
  }
  WriteChunk(stream, kTagEdgeRecords, edges, edge_count * uint32_t{sizeof(TopologyEdge)});
  WriteChunk(stream, kTagFaceRecords, faces, face_count * uint32_t{sizeof(TopologyFace)});
  return stream;
}

uint32_t ReadTopologyChunks(uint32_t stream, GuestPtr<vdk::be_u32> topology,
                            uint32_t vertex_count) {
  vdk::guest::Enter<"ReadTopologyChunks">();
  vdk::be_u32 face_record_size;
  vdk::be_u32 edge_record_size;
  face_record_size = 0;
  edge_record_size = 0;
  ChunkBlock faces, edges;
  uint32_t face_count = 0, edge_count = 0;
  ChunkHeader header;
  // Every pass reads a header or stops, so the stream's end bounds the loop.
  while (ReadChunkHeader(stream, header)) {
    const uint32_t size = header.size;
    switch (header.tag.get()) {
      case kTagFaceRecordSize:
        ReadWordChunk(stream, size, face_record_size);
        break;
      case kTagEdgeRecordSize:
        ReadWordChunk(stream, size, edge_record_size);
        break;
      case kTagFaceRecords:
        face_count = RecordCount(size, face_record_size);
        ReadDataChunk(stream, size, faces);
        break;
      case kTagEdgeRecords:
        edge_count = RecordCount(size, edge_record_size);
        ReadDataChunk(stream, size, edges);
        break;
      default:
        SkipChunkPayload(stream, size);
        break;
    }
    if (faces.address != 0 && edges.address != 0) {
      const uint32_t packed = PackReadTopology(faces, face_count, edges, edge_count, vertex_count);
      if (packed != 0) *topology = packed;
      break;
    }
    if (vdk::crt::StreamEof(stream)) break;
  }
  FreeChunkBlock(faces);
  FreeChunkBlock(edges);
  return stream;
}

}  // namespace tavo::resource::mesh
