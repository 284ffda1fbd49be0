// Mesh topology helpers: the ascending used-vertex list of each indexed triangle list, the
// mesh's count of distinct edges, the unique-index add, the unnormalised face normal of a triangle
// and the look-up of a stored one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

using collision::CountOf;
using collision::Holds;
using detail::KindCell;
using detail::PartAt;

void BuildPartVertexLists(MeshPtr mesh) {
  vdk::guest::Enter<"BuildPartVertexLists">();
  if (!mesh->kinds || !mesh->parts) return;
  const uint16_t vertices = static_cast<uint16_t>(mesh->vertexCount.get());
  const int32_t vertex_count = CountOf(vertices);
  const int32_t slots = mesh->partSlotCount;
  for (int32_t slot = 0; slot < slots; ++slot) {
    const auto s = static_cast<int16_t>(slot);
    if (*KindCell(mesh, s) != kPartTriangles) continue;
    const vdk::GuestPtr<TriangleListPart> part = PartAt<TriangleListPart>(mesh, s);
    if (!part) continue;
    // One bit per mesh vertex, sized from the mesh (indices past its vertices mark nothing).
    std::vector<uint8_t> marks(static_cast<size_t>((vertex_count + 7) / 8), 0);
    const vdk::GuestPtr<IndexTriple> triangles = part->triangles;
    const int32_t count = triangles ? CountOf(part->triangleCount) : 0;
    for (int32_t t = 0; t < count; ++t) {
      for (int32_t k = 0; k < 3; ++k) {
        const auto index = static_cast<int16_t>(static_cast<uint16_t>(triangles[t].v[k]));
        if (Holds(vertices, index)) marks[static_cast<size_t>(index / 8)] |= 1u << (index % 8);
      }
    }
    uint16_t used = 0;
    for (uint8_t byte : marks)
      for (int32_t bit = 0; bit < 8; ++bit)
        used = static_cast<uint16_t>(used + ((byte >> bit) & 1));
    part->usedVertexCount = used;
    const U16Ptr list(detail::Allocate(uint32_t{used} * 2, detail::kFirstChannel));
    part->usedVertices = list;
    if (!list) continue;
    int32_t next = 0;
    for (size_t byte = 0; byte < marks.size(); ++byte)
      for (int32_t bit = 0; bit < 8; ++bit)
        if ((marks[byte] >> bit) & 1) list[next++] = static_cast<uint16_t>(8 * byte + bit);
  }
}

void ComputeTriangleNormal(Vec3Ptr out, Vec3Ptr a, Vec3Ptr b, Vec3Ptr c) {
  vdk::guest::Enter(kComputeTriangleNormal);
  const float ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
  const float wx = c->x - a->x, wy = c->y - a->y, wz = c->z - a->z;
  using vdk::ppc::MultiplySubtractSingle;
  const auto x = static_cast<float>(MultiplySubtractSingle(uy, wz, uz * wy));
  const auto y = static_cast<float>(MultiplySubtractSingle(uz, wx, ux * wz));
  const auto z = static_cast<float>(MultiplySubtractSingle(ux, wy, uy * wx));
  out->x = x;
  out->y = y;
  out->z = z;
}
VDK_GUEST_FUNCTION(kComputeTriangleNormal, ComputeTriangleNormal);

namespace {

// The sides {a, b} of the mesh's triangle and line parts with both vertices inside the mesh, each
// as (lower << 16 | higher); sides of one vertex are not edges.
void CollectSide(std::vector<uint32_t>& sides, uint16_t vertices, uint16_t a, uint16_t b) {
  const int32_t x = static_cast<int16_t>(a), y = static_cast<int16_t>(b);
  if (x == y || !Holds(vertices, x) || !Holds(vertices, y)) return;
  const auto low = static_cast<uint32_t>(std::min(x, y)),
             high = static_cast<uint32_t>(std::max(x, y));
  sides.push_back(low << 16 | high);
}
void CollectTriangle(std::vector<uint32_t>& sides, uint16_t vertices, const IndexTriple& t) {
  CollectSide(sides, vertices, t.v[0], t.v[1]);
  CollectSide(sides, vertices, t.v[1], t.v[2]);
  CollectSide(sides, vertices, t.v[0], t.v[2]);
}

// Past this many sides the list is sorted and cut to its distinct pairs after each slot, so many
// slots sharing large arrays hold no more than the distinct pairs and one slot's sides.
inline constexpr size_t kSideCompactionLimit = size_t{1} << 20;

void KeepDistinct(std::vector<uint32_t>& sides) {
  std::sort(sides.begin(), sides.end());
  sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
}

}  // namespace

// Every undirected edge once, at its lower vertex: the number of distinct vertex pairs that a
// triangle side or a line joins. The pairs are sorted and counted instead of scanned per vertex
// (the same count, in time of the sides rather than vertices times sides); a side to a vertex
// outside the mesh is no edge.
void CountMeshEdges(MeshPtr mesh) {
  vdk::guest::Enter<"CountMeshEdges">();
  const uint16_t vertices = static_cast<uint16_t>(mesh->vertexCount.get());
  std::vector<uint32_t> sides;
  const int32_t slots = (mesh->kinds && mesh->parts) ? int32_t{mesh->partSlotCount} : 0;
  for (int32_t slot = 0; slot < slots; ++slot) {
    const auto s = static_cast<int16_t>(slot);
    const uint16_t kind = *KindCell(mesh, s);
    if (kind == kPartTriangles) {
      const vdk::GuestPtr<TriangleListPart> part = PartAt<TriangleListPart>(mesh, s);
      if (!part || !part->triangles) continue;
      for (int32_t t = 0; t < CountOf(part->triangleCount); ++t)
        CollectTriangle(sides, vertices, part->triangles.get()[t]);
    } else if (kind == kPartTexTriangles) {
      const vdk::GuestPtr<TexTrianglePart> part = PartAt<TexTrianglePart>(mesh, s);
      if (!part || !part->triangles) continue;
      for (int32_t t = 0; t < CountOf(part->triangleCount); ++t)
        CollectTriangle(sides, vertices, part->triangles.get()[t].v);
    } else if (kind == kPartLines) {
      const vdk::GuestPtr<LinePart> part = PartAt<LinePart>(mesh, s);
      if (!part || !part->lines) continue;
      for (int32_t l = 0; l < CountOf(part->lineCount); ++l) {
        const IndexPair& line = part->lines.get()[l];
        CollectSide(sides, vertices, line.first, line.second);
      }
    }
    if (sides.size() > kSideCompactionLimit) KeepDistinct(sides);
  }
  KeepDistinct(sides);
  mesh->edgeCount = static_cast<uint16_t>(sides.size());  // in 16 bits, as the field holds it
}

bool AddUniqueIndex(U16Ptr array, U16Ptr count, uint16_t value) {
  vdk::guest::Enter<"AddUniqueIndex">();
  const uint16_t n = *count;
  for (uint32_t i = 0; i < n; ++i)
    if (static_cast<int16_t>(array[i].get()) == static_cast<int16_t>(value)) return false;
  array[n] = value;
  *count = static_cast<uint16_t>(n + 1);
  return true;
}

void GetTriangleFaceNormal(MeshPtr mesh, int16_t slot, int16_t triangle, Vec3Ptr out) {
  vdk::guest::Enter<"GetTriangleFaceNormal">();
  out->x = 0.0f;
  out->y = 0.0f;
  out->z = 0.0f;
  const uint16_t kind = *KindCell(mesh, slot);
  if (kind == kPartTriangles)
    detail::CopyRecord(out, PartAt<TriangleListPart>(mesh, slot)->faceNormals.get() + triangle);
  else if (kind == kPartTexTriangles)
    detail::CopyRecord(out, PartAt<TexTrianglePart>(mesh, slot)->faceNormals.get() + triangle);
}

}  // namespace tavo::render::spatial
