// Mesh topology helpers: the ascending used-vertex list of each indexed triangle list, and the
// unnormalised face normal of a triangle.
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

}  // namespace tavo::render::spatial
