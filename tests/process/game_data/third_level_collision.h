// The third level's collision geometry: one collision mesh of two triangle parts, a slope that
// rises along the pad player's walk and a wall across it, reached the way the moving objects'
// collision walk reaches a level's static geometry: a node under the level's volume whose owner
// kind has the geometry bit 0x20 (an animated-model node), its owner an instance record whose
// first word is a model record, the model's second word a collision holder whose word +0x0C is the
// mesh. The model's level table is empty, so the level lists no render mesh of it, and the node's
// walk mask is 0, so no draw visits it.
//
// The mesh comes prepared, as a level's data brings it: its triangles' edge tables, edge normals
// and edge cosines are built here the way the collision layer builds them; it has no section
// boxes and no tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game_data/level_data_encoders.h"

namespace tavo::test::game_data {

// The owner kind of the geometry node: an animated-model node (kind 0x40, the other geometry
// kind, is a view surface's).
inline constexpr uint32_t kOwnerCollisionGeometry = 0x20;

// The slope: one triangle of the plane z = kSlopeRise * (x - kSlopeFootX), its corners at
// (kSlopeFromX, -kCollisionHalfWidth), (kSlopeToX, -kCollisionHalfWidth) and (kSlopeTopX,
// kSlopeTopY). Its face normal is (-kSlopeRise, 0, 1) made unit.
inline constexpr float kSlopeRise = 0.5f;
inline constexpr float kSlopeFootX = 3.0f;
inline constexpr float kSlopeFromX = -6.0f;
inline constexpr float kSlopeToX = 14.0f;
inline constexpr float kSlopeTopX = 3.0f;
inline constexpr float kSlopeTopY = 40.0f;
// The wall: the plane x = kWallX facing the walk (normal (-1, 0, 0)), |y| and |z| up to
// kCollisionHalfWidth.
inline constexpr float kWallX = 6.0f;
inline constexpr float kCollisionHalfWidth = 10.0f;

// One triangle part: its triangles (vertex indices) and their face normals.
struct CollisionTriangles {
  std::vector<uint16_t> corners;  // three a triangle
  std::vector<float> normals;     // three a triangle
};

// The edge tables a triangle part carries: the three edges of each triangle, each edge's unit
// normal and its cosine.
struct TriangleEdges {
  std::vector<uint16_t> triangle_edges;  // three a triangle
  std::vector<float> normals;            // three an edge
  std::vector<float> cosines;            // one an edge
};
TriangleEdges BuildTriangleEdges(const std::vector<float>& vertices, const CollisionTriangles& part);

struct CollisionRecords {
  size_t node = 0;
  size_t mesh = 0;
};

// Appends (16-aligned) the geometry node's transforms (identity: the mesh is in world
// coordinates), the node under the volume node at volume_offset, its owner, model, empty level
// table, collision holder and the mesh with its arrays. The caller links the node under the
// volume node.
CollisionRecords AppendLevelCollision(Bytes& b, uint32_t base, size_t volume_offset);

}  // namespace tavo::test::game_data
