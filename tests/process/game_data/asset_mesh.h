// Each level's mesh: a render mesh record (class name, vertex and face counts, vertex data,
// 16-bit index data) in the tagged-chunk format, and the hashes the device's draw log gives a
// draw of the whole mesh.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace tavo::test::game_data {

// The mesh parameters the record does not carry: the level data gives them to the mesh.
inline constexpr uint32_t kMeshVertexStride = 32;  // position, normal, texture coordinates
inline constexpr uint32_t kMeshIndexSize = 2;
inline constexpr char kMeshClassText[] = "Mesh3";

struct MeshAsset {
  std::vector<uint8_t> file;  // the record
  uint32_t vertex_count = 0;
  uint32_t face_count = 0;
  std::vector<uint8_t> vertices;  // kMeshVertexStride bytes a vertex, big-endian floats
  std::vector<uint8_t> indices;   // three a face
  // A draw of every face from the index buffer's start, the vertices bound as stream 0 at offset
  // 0: the draw log's vertex hash (of the vertices the indices reach) and index hash.
  uint64_t vertex_hash = 0;
  uint64_t index_hash = 0;
  // The draw of the level scene's mesh node (level_objects.h: the asset's positions and texture
  // coordinates, one part of its faces, a one-stage material of blend mode 0 without a texture).
  // The renderer gives that part its static geometry: one vertex per face corner in the layout of
  // the part's technique (kPartVertexStride bytes: the corner's position, the colour 0xFFFFFFFF,
  // its texture coordinates) and the indices 0, 1, 2, ...; its draw reads every one, the vertices
  // bound as stream 0 at offset 0. The draw log's hashes of that draw:
  uint64_t part_vertex_hash = 0;
  uint64_t part_index_hash = 0;
};

inline constexpr uint32_t kPartVertexStride = 24;

// A vertex of a mesh asset: its position and texture coordinates (the normal is (0, 0, 1)).
struct MeshVertex {
  float x, y, z;
  float u, v;
};

// The asset of the vertices and faces (three indices a face, each below the vertex count): its
// record, its bytes and the hashes of both draws above.
MeshAsset BuildMeshAsset(const std::vector<MeshVertex>& vertices,
                         const std::vector<uint16_t>& indices);

// Level 1: a square of four vertices and two faces; level 2: a fan of five vertices and three
// faces. Another level number gives an empty asset.
MeshAsset BuildLevelMesh(uint32_t level);
// Writes the level's mesh record to the file; false when it cannot.
bool WriteLevelMesh(const std::filesystem::path& file, uint32_t level, MeshAsset* written = nullptr);

}  // namespace tavo::test::game_data
