/*
 * Builds a level's mesh as big-endian bytes and works out ahead the hashes its draws should have
 * in a draw log. BuildLevelMesh picks fixed geometry and hands it to BuildMeshAsset, which
 * serialises it once as the indexed record and once more, unindexed, as the per-corner geometry of
 * the part's draw. Only the first form reaches the file; the second is kept just as hashes.
 */
#include "game_data/asset_mesh.h"

#include <bit>

#include <vdkruntime/graphics/draw_hashes.h>

#include "game_data/asset_chunks.h"
#include "game_data/asset_files.h"

namespace tavo::test::game_data {

namespace {

using Vertex = MeshVertex;

// 1.0f has the bits 0x3F800000 and goes out as 3F 80 00 00 whatever the host's byte order.
void PutFloat(std::vector<uint8_t>& out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
}

// Position, the normal (0, 0, 1) and the texture coordinates.
std::vector<uint8_t> VertexBytes(const std::vector<Vertex>& vertices) {
  std::vector<uint8_t> out;
  for (const Vertex& v : vertices) {
    for (const float f : {v.x, v.y, v.z, 0.0f, 0.0f, 1.0f, v.u, v.v}) PutFloat(out, f);
  }
  return out;
}

// The part's static geometry of the mesh's faces: for each corner its position, the colour
// 0xFFFFFFFF and its texture coordinates, big-endian.
std::vector<uint8_t> PartVertexBytes(const std::vector<Vertex>& vertices,
                                     const std::vector<uint16_t>& corners) {
  std::vector<uint8_t> out;
  for (const uint16_t c : corners) {
    // at() throws for an index past the vertices.
    const Vertex& v = vertices.at(c);
    for (const float f : {v.x, v.y, v.z}) PutFloat(out, f);
    // 12 bytes of position, 4 of colour and 8 of texture coordinates make up kPartVertexStride,
    // 24.
    for (int k = 0; k < 4; ++k) out.push_back(0xFF);
    for (const float f : {v.u, v.v}) PutFloat(out, f);
  }
  return out;
}

}  // namespace

MeshAsset BuildLevelMesh(uint32_t level) {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
  if (level == 1) {
    vertices = {{-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}, {1, 1, 0, 1, 0}, {-1, 1, 0, 0, 0}};
    indices = {0, 1, 2, 0, 2, 3};
  } else if (level == 2) {
    vertices = {{0, 0, 0, 0.5f, 0.5f}, {2, 0, 0, 1, 0.5f}, {1, 2, 0, 0.75f, 0},
                {-1, 2, 0, 0.25f, 0}, {-2, 0, 0, 0, 0.5f}};
    indices = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  } else {
    return {};
  }
  return BuildMeshAsset(vertices, indices);
}

MeshAsset BuildMeshAsset(const std::vector<MeshVertex>& vertices,
                         const std::vector<uint16_t>& indices) {
  MeshAsset mesh;
  mesh.vertex_count = static_cast<uint32_t>(vertices.size());
  mesh.face_count = static_cast<uint32_t>(indices.size() / 3);
  mesh.vertices = VertexBytes(vertices);
  mesh.indices = Indices16(indices);
  ChunkBuilder record;
  record.Name(kMeshClassText)
      .WordChunk(kChunkVertexCount, mesh.vertex_count)
      .WordChunk(kChunkFaceCount, mesh.face_count)
      .Chunk(kChunkVertexData, mesh.vertices)
      .Chunk(kChunkIndexData, mesh.indices);
  mesh.file = record.bytes();
  // The hash takes in the whole vertex buffer, so it matches the vertices a draw reaches only when
  // the indices use the last one, as both levels' do.
  const uint64_t stream = vdk::graphics::HashDrawBytes(
      mesh.vertices.data(), static_cast<uint32_t>(mesh.vertices.size()));
  mesh.vertex_hash = vdk::graphics::CombineStreamHashes(&stream, 1);
  mesh.index_hash =
      vdk::graphics::HashDrawBytes(mesh.indices.data(), static_cast<uint32_t>(mesh.indices.size()));
  // The square's 6 corners become 6 vertices, 144 bytes, with shared corners repeated, and the
  // indices 0 to 5.
  const std::vector<uint8_t> part_vertices = PartVertexBytes(vertices, indices);
  const uint64_t part_stream = vdk::graphics::HashDrawBytes(
      part_vertices.data(), static_cast<uint32_t>(part_vertices.size()));
  mesh.part_vertex_hash = vdk::graphics::CombineStreamHashes(&part_stream, 1);
  std::vector<uint16_t> counting(indices.size());
  // Indices are 16-bit, so past 65536 corners the count would wrap to 0.
  for (size_t c = 0; c < counting.size(); ++c) counting[c] = static_cast<uint16_t>(c);
  const std::vector<uint8_t> part_indices = Indices16(counting);
  mesh.part_index_hash =
      vdk::graphics::HashDrawBytes(part_indices.data(), static_cast<uint32_t>(part_indices.size()));
  return mesh;
}

bool WriteLevelMesh(const std::filesystem::path& file, uint32_t level, MeshAsset* written) {
  MeshAsset mesh = BuildLevelMesh(level);
  if (mesh.file.empty()) return false;
  if (!WriteAssetFile(file, mesh.file)) return false;
  // Moved out only after the write, so a failure leaves the caller's asset as it was.
  if (written != nullptr) *written = std::move(mesh);
  return true;
}

}  // namespace tavo::test::game_data
