/*
 * Builds the level's static collision geometry in memory and writes it into the level's byte
 * buffer. The vertex list and the parts' corner lists are made separately and joined only by
 * index, so a change to the vertex order must be matched in the corners. For each part the edge
 * tables are derived from those two, then written beside the part's own arrays. Records that point
 * at one another are laid out first by computed offset, while the arrays go at the end of the
 * buffer and have their addresses patched into headers already written.
 */
#include "game_data/third_level_collision.h"

#include <cmath>

#include "game_data/level_objects.h"

namespace tavo::test::game_data {

namespace {

// Record sizes in bytes. The records' addresses are worked out from these before the bytes are
// written, so the writes must add up to them exactly: the owner's six words make 24, the model's
// four make 16.
constexpr size_t kCollisionMeshBytes = 44;
constexpr size_t kTrianglePartBytes = 36;
constexpr size_t kInstanceRecordBytes = 24;
constexpr size_t kModelRecordBytes = 16;
constexpr size_t kKeyedTableBytes = 24;
constexpr size_t kCollisionHolderBytes = 16;
constexpr size_t kNodeWalkMaskWord = 0x2C;
constexpr uint16_t kPartTriangles = 1;
constexpr uint32_t kNoMaterial = 0xFFFFFFFF;
constexpr uint16_t kNoSection = 0xFFFF;


struct Vec {
  float x, y, z;
};
Vec VertexOf(const std::vector<float>& v, uint16_t i) { return {v[3 * i], v[3 * i + 1], v[3 * i + 2]}; }
Vec Minus(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// x times x rounded, then each further product added with one rounding.
float Dot(const Vec& u, const Vec& w) {
  float r = u.x * w.x;
  r = std::fma(u.y, w.y, r);
  return std::fma(u.z, w.z, r);
}

// The slope's and the wall's vertices, in world coordinates: the slope one triangle, wide enough
// that the walk (along y = 0) stays more than the player's radius from its edges.
std::vector<float> CollisionVertices() {
  // With a rise of 0.5 and the foot at x = 3, the slope's corners come out at heights -4.5 (x =
  // -6), 5.5 (x = 14) and 0 (x = 3). They are vertices 0 to 2, and the wall's are 3 to 6.
  const float h = kCollisionHalfWidth;
  const auto slope = [](float x, float y) {
    return std::vector<float>{x, y, kSlopeRise * (x - kSlopeFootX)};
  };
  std::vector<float> v;
  for (const auto& corner : {slope(kSlopeFromX, -h), slope(kSlopeToX, -h), slope(kSlopeTopX, kSlopeTopY)})
    v.insert(v.end(), corner.begin(), corner.end());
  const std::vector<float> wall = {kWallX, -h, -h, kWallX, h, -h, kWallX, h, h, kWallX, -h, h};
  v.insert(v.end(), wall.begin(), wall.end());
  return v;
}

// Each triangle's corners go round its face normal (counter-clockwise seen from the side it faces).
std::vector<CollisionTriangles> CollisionParts() {
  const float length = std::sqrt(kSlopeRise * kSlopeRise + 1.0f);
  const float nx = -kSlopeRise / length, nz = 1.0f / length;
  return {
      {{0, 1, 2}, {nx, 0.0f, nz}},
      {{3, 5, 4, 3, 6, 5}, {-1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f}},
  };
}

}  // namespace

// Works in passes that depend on their order: number the edges, sum the face normals on each edge,
// make the sums unit, then take the cosines from the finished normals. The part needs three normal
// components for each triangle, and edge numbers must fit 16 bits.
TriangleEdges BuildTriangleEdges(const std::vector<float>& vertices, const CollisionTriangles& part) {
  TriangleEdges e;
  const size_t triangles = part.corners.size() / 3;
  std::vector<std::pair<uint16_t, uint16_t>> table;
  for (size_t t = 0; t < triangles; ++t) {
    const uint16_t a = part.corners[3 * t], b = part.corners[3 * t + 1], c = part.corners[3 * t + 2];
    const std::pair<uint16_t, uint16_t> sides[3] = {{a, b}, {b, c}, {c, a}};
    int32_t found[3] = {-1, -1, -1};
    // Only edges of earlier triangles are searched, so a triangle's own sides are not matched with
    // each other.
    const size_t before = table.size();
    for (size_t m = 0; m < before; ++m) {
      for (int s = 0; s < 3; ++s) {
        // Neighbours that wind the same way run along their shared side in opposite directions, so
        // both orders count as the same edge. The wall's second triangle has side (5, 3), which
        // finds edge 0, stored as (3, 5); its edges are 0, 1, 2 and then 3, 4, 0, five in all.
        const bool same = (table[m].first == sides[s].first && table[m].second == sides[s].second) ||
                          (table[m].first == sides[s].second && table[m].second == sides[s].first);
        if (same) found[s] = static_cast<int32_t>(m);
      }
    }
    for (int s = 0; s < 3; ++s) {
      if (found[s] < 0) {
        found[s] = static_cast<int32_t>(table.size());
        table.push_back(sides[s]);
      }
      e.triangle_edges.push_back(static_cast<uint16_t>(found[s]));
    }
  }
  const size_t edges = table.size();
  e.normals.assign(3 * edges, 0.0f);
  e.cosines.assign(edges, 0.0f);
  for (size_t t = 0; t < triangles; ++t) {
    for (int s = 0; s < 3; ++s) {
      const size_t edge = e.triangle_edges[3 * t + s];
      for (int k = 0; k < 3; ++k) e.normals[3 * edge + k] += part.normals[3 * t + k];
    }
  }
  for (size_t edge = 0; edge < edges; ++edge) {
    float* n = &e.normals[3 * edge];
    // Opposed face normals can cancel to exactly zero, which has no direction and would divide by
    // zero below; such an edge gets +z instead.
    if (n[0] == 0.0f && n[1] == 0.0f && n[2] == 0.0f) {
      n[2] = 1.0f;
      continue;
    }
    const float length = std::sqrt(Dot({n[0], n[1], n[2]}, {n[0], n[1], n[2]}));
    const float s = 1.0f / length;
    for (int k = 0; k < 3; ++k) n[k] *= s;
  }
  for (size_t t = 0; t < triangles; ++t) {
    const Vec a = VertexOf(vertices, part.corners[3 * t]);
    const Vec b = VertexOf(vertices, part.corners[3 * t + 1]);
    const Vec c = VertexOf(vertices, part.corners[3 * t + 2]);
    // Each vector runs from a corner on side s to the triangle's opposite corner, in the order of
    // the sides above: ab, bc, ca.
    const Vec d[3] = {Minus(c, b), Minus(a, b), Minus(b, c)};
    const Vec face{part.normals[3 * t], part.normals[3 * t + 1], part.normals[3 * t + 2]};
    for (int s = 0; s < 3; ++s) {
      const size_t edge = e.triangle_edges[3 * t + s];
      const Vec n{e.normals[3 * edge], e.normals[3 * edge + 1], e.normals[3 * edge + 2]};
      // A negative product means the triangle falls away from the edge normal, a ridge, and the
      // cosine between face and edge normal is stored; flat or hollow edges get 1. A shared edge
      // keeps the value of the last triangle that visits it.
      e.cosines[edge] = Dot(n, d[s]) < 0.0f ? Dot(face, n) : 1.0f;
    }
  }
  return e;
}

// The returned node and mesh are offsets into b, while every link written into the data is an
// address made with At from base.
CollisionRecords AppendLevelCollision(Bytes& b, uint32_t base, size_t volume_offset) {
  CollisionRecords r;
  b.AlignTo(16);
  const uint32_t local = At(base, b.size());
  AppendIdentityTransform(b);
  b.AlignTo(16);
  const uint32_t global = At(base, b.size());
  AppendIdentityTransform(b);
  b.AlignTo(16);
  r.node = b.size();
  const size_t owner = r.node + kSceneNodeBytes;
  const size_t model = owner + kInstanceRecordBytes;
  const size_t table = model + kModelRecordBytes;
  const size_t holder = table + kKeyedTableBytes;
  r.mesh = holder + kCollisionHolderBytes;
  AppendSceneNode(b, kOwnerCollisionGeometry, At(base, owner), At(base, volume_offset), local, global);
  b.Patch(r.node + kNodeWalkMaskWord, 0);
  // The owner, an animated-model instance: its model, no variants, never updated.
  b.U32(At(base, model)).U32(0).U32(0).U32(0).U32(0xFFFFFFFF).F32(0.0f);
  b.U32(At(base, table)).U32(At(base, holder)).U32(0).U32(0);  // level table, holder, spheres
  b.Fill(kKeyedTableBytes, 0);                               // no level meshes
  b.Fill(kCollisionHolderBytes, 0);
  b.Patch(holder + 0x0C, At(base, r.mesh));

  const std::vector<float> vertices = CollisionVertices();
  const std::vector<CollisionTriangles> parts = CollisionParts();
  const uint16_t vertex_count = static_cast<uint16_t>(vertices.size() / 3);
  const uint16_t part_count = static_cast<uint16_t>(parts.size());
  // The mesh: its counts, then its arrays after it (patched in as they are written).
  b.U16(vertex_count);
  b.U16(part_count);
  b.U16(0);  // no sections
  b.U16(0);
  b.Fill(kCollisionMeshBytes - 8, 0);
  // Gives the address of the next byte to be written, so it must be called after any alignment and
  // before the array it names.
  const auto here = [&] { return At(base, b.size()); };
  b.Patch(r.mesh + 8, here());
  for (const float v : vertices) b.F32(v);
  b.Patch(r.mesh + 12, here());
  for (uint16_t p = 0; p < part_count; ++p) b.U16(kPartTriangles);
  b.AlignTo(4);
  const size_t part_words = b.size();
  b.Patch(r.mesh + 16, here());
  // Reserves one pointer for each part; a part's place is known only when the loop below reaches
  // it.
  b.Fill(4 * part_count, 0);
  // The surface element every part names: no material.
  const size_t surface = b.size();
  b.U32(0).U32(kNoMaterial);
  for (uint16_t p = 0; p < part_count; ++p) {
    const CollisionTriangles& part = parts[p];
    const TriangleEdges edges = BuildTriangleEdges(vertices, part);
    const uint16_t triangles = static_cast<uint16_t>(part.corners.size() / 3);
    const size_t record = b.size();
    b.Patch(part_words + 4 * p, At(base, record));
    b.U32(At(base, surface));
    b.Fill(kTrianglePartBytes - 4, 0);
    // Halfword fields are patched byte by byte, high byte first: the wall's two triangles give 0,
    // 2.
    b.PatchByte(record + 12, static_cast<uint8_t>(triangles >> 8));
    b.PatchByte(record + 13, static_cast<uint8_t>(triangles));
    b.PatchByte(record + 14, static_cast<uint8_t>(kNoSection >> 8));
    b.PatchByte(record + 15, static_cast<uint8_t>(kNoSection));
    const uint16_t edge_count = static_cast<uint16_t>(edges.cosines.size());
    b.PatchByte(record + 32, static_cast<uint8_t>(edge_count >> 8));
    b.PatchByte(record + 33, static_cast<uint8_t>(edge_count));
    b.Patch(record + 4, here());
    for (const uint16_t corner : part.corners) b.U16(corner);
    // An odd number of halfwords, such as the slope's three corners, would leave the floats after
    // it off a word boundary.
    b.AlignTo(4);
    b.Patch(record + 8, here());
    for (const float n : part.normals) b.F32(n);
    b.Patch(record + 20, here());
    for (const uint16_t edge : edges.triangle_edges) b.U16(edge);
    b.AlignTo(4);
    b.Patch(record + 24, here());
    for (const float n : edges.normals) b.F32(n);
    b.Patch(record + 28, here());
    for (const float c : edges.cosines) b.F32(c);
  }
  return r;
}

}  // namespace tavo::test::game_data
