// The edge tables of a mesh's triangle parts: each part's distinct edges in order of first
// appearance, the edge number of every triangle side, each edge's averaged normal, and the cosine
// that marks a convex edge.
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "engine/memory/memory_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"
#include "render/collision/mesh/mesh_internal.h"

namespace tavo::render::collision {

namespace {

using vdk::GuestPtr;

// Edge numbers are signed 16-bit: a part with more distinct edges keeps an edge count of 0, so no
// walk reads its edge data.
inline constexpr int32_t kMaxEdges = 32767;

geometry::Point PointOf(const Vector3& v) {
  return {{v.x, v.y, v.z}};
}

uint32_t EdgeKey(uint16_t p, uint16_t q) {
  return p < q ? (uint32_t{p} << 16) | q : (uint32_t{q} << 16) | p;
}

// Numbers the sides of every triangle. An edge already found keeps its number; a side matched by
// several earlier entries (a degenerate triangle records both orders of a pair) takes the highest,
// so the map keeps the last number recorded for each unordered pair. The lookups of a triangle see
// only the edges found before it. Returns the number of edges.
int32_t NumberEdges(GuestPtr<TriangleCorners> triangles, GuestPtr<TriangleCorners> edges,
                    int32_t count) {
  std::unordered_map<uint32_t, int32_t> found;
  found.reserve(static_cast<size_t>(count) * 2);
  int32_t next = 0;
  for (int32_t t = 0; t < count; ++t) {
    const TriangleCorners corners = triangles[t];
    const uint16_t a = corners.v[0], b = corners.v[1], c = corners.v[2];
    const uint32_t keys[3] = {EdgeKey(a, b), EdgeKey(b, c), EdgeKey(c, a)};
    int32_t side_edge[3];
    for (int s = 0; s < 3; ++s) {
      const auto it = found.find(keys[s]);
      side_edge[s] = it == found.end() ? -1 : it->second;
    }
    for (int s = 0; s < 3; ++s) {
      if (side_edge[s] >= 0) continue;
      side_edge[s] = next;
      found[keys[s]] = next;
      ++next;
    }
    for (int s = 0; s < 3; ++s)
      edges[t].v[s] = static_cast<uint16_t>(side_edge[s]);
  }
  return next;
}

void BuildPartEdges(GuestPtr<TrianglePart> part, GuestPtr<Vector3> vertices, int32_t vertex_count,
                    uint32_t mesh_address, int32_t part_index) {
  const int32_t count = TriangleCountOf(*part);
  part->edgeCount = 0;  // until the tables are complete
  const GuestPtr<TriangleCorners> edges(
      engine::memory::kEngineAlloc(static_cast<uint32_t>(count) * sizeof(TriangleCorners), 0));
  part->triangleEdges = edges;
  if (!edges) return;
  const GuestPtr<TriangleCorners> triangles = part->triangles;
  const int32_t edge_count = NumberEdges(triangles, edges, count);

  const GuestPtr<Vector3> normals(
      engine::memory::kEngineAlloc(static_cast<uint32_t>(edge_count) * sizeof(Vector3), 0));
  const GuestPtr<vdk::be_f32> cosines(
      engine::memory::kEngineAlloc(static_cast<uint32_t>(edge_count) * 4, 0));
  part->edgeNormals = normals;
  part->edgeCosines = cosines;
  if (!normals || !cosines) return;
  if (edge_count > kMaxEdges) {
    VDK_LOG_WARN(CollisionLog(),
                 "collision mesh {:08X} part {}: {} edges, more than edge numbers hold; the part "
                 "keeps no edge data",
                 mesh_address, part_index, edge_count);
    return;
  }
  const GuestPtr<Vector3> face_normals = part->faceNormals;
  for (int32_t t = 0; t < count; ++t) {
    const Vector3 face = face_normals[t];
    for (int s = 0; s < 3; ++s) {
      Vector3& sum = normals[static_cast<int16_t>(edges[t].v[s].get())];
      sum.x = sum.x + face.x;
      sum.y = sum.y + face.y;
      sum.z = sum.z + face.z;
    }
  }
  const uint32_t one_word = tavo::image::kOne.As<vdk::be_u32>()->get();
  const float one = *tavo::image::kOne;
  for (int32_t e = 0; e < edge_count; ++e) {
    Vector3& n = normals[e];
    const float x = n.x, y = n.y, z = n.z;
    if (x == 0.0f && y == 0.0f && z == 0.0f) {
      GuestPtr<Vector3>(normals + e).As<vdk::be_u32>()[2] = one_word;
      continue;
    }
    const float length2 = geometry::Fmadd(z, z, geometry::Fmadd(y, y, x * x));
    const float scale = one / std::sqrt(length2);
    n.x = x * scale;
    n.y = y * scale;
    n.z = z * scale;
  }
  part->edgeCount = static_cast<uint16_t>(edge_count);

  for (int32_t t = 0; t < count; ++t) {
    const TriangleCorners corners = triangles[t];
    if (!CornersInside(corners, vertex_count)) continue;  // no position to read
    const geometry::Point a = PointOf(vertices[static_cast<int16_t>(corners.v[0])]);
    const geometry::Point b = PointOf(vertices[static_cast<int16_t>(corners.v[1])]);
    const geometry::Point c = PointOf(vertices[static_cast<int16_t>(corners.v[2])]);
    // Per side: the opposite vertex less the end it is measured from.
    const geometry::Point d[3] = {geometry::Sub(c, b), geometry::Sub(a, b), geometry::Sub(b, c)};
    const geometry::Point face = PointOf(face_normals[t]);
    for (int s = 0; s < 3; ++s) {
      const int32_t e = static_cast<int16_t>(edges[t].v[s].get());
      const geometry::Point n = PointOf(normals[e]);
      if (geometry::Dot(n, d[s]) < 0.0f)
        cosines[e] = geometry::Dot(face, n);
      else
        cosines.As<vdk::be_u32>()[e] = one_word;
    }
  }
}

}  // namespace

void BuildTriangleEdges(uint32_t mesh_address) {
  vdk::guest::Enter(kBuildTriangleEdges);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t part_count = PartCountOf(*mesh);
  const int32_t vertex_count = VertexCountOf(*mesh);
  for (int32_t j = 0; j < part_count; ++j)
    if (PartKindAt(mesh, j) == kPartTriangles)
      BuildPartEdges(PartAt<TrianglePart>(mesh, j), mesh->vertices, vertex_count, mesh_address, j);
}
VDK_GUEST_FUNCTION(kBuildTriangleEdges, BuildTriangleEdges);

}  // namespace tavo::render::collision
