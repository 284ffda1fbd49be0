// Normals of a deformed mesh: every triangle with a moved vertex gives its face normal to its
// three vertices, whose normals are then the normalised sums.
#include <array>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/math.h>

#include "motion/animation/channel_nodes_internal.h"
#include "motion/animation/deformation/deformation_api.h"
#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_records.h"

namespace tavo::motion::animation {
namespace {

using render::spatial::DynamicMesh;
using render::spatial::TriangleListPart;
using engine::transform::Vector3;

// The part kind of a triangle list.
constexpr uint16_t kTriangleList = 1;

bool IsZero(float v) { return v == 0.0f; }  // either sign

// Calls visit(a, b, c) for each triangle of the mesh's triangle lists that has a moved vertex.
// Triangles naming a vertex outside the mesh are skipped.
template <typename Visit>
void ForEachMovedTriangle(vdk::GuestPtr<DynamicMesh> mesh, uint32_t moved, uint32_t vertices,
                          Visit visit) {
  const int32_t groups = mesh->partSlotCount;
  const vdk::GuestPtr<vdk::be_u16> kinds = mesh->kinds;
  const vdk::GuestPtr<vdk::be_u32> parts = mesh->parts;
  for (int32_t g = 0; g < groups; ++g) {
    if (kinds[g] != kTriangleList) continue;
    const vdk::GuestPtr<TriangleListPart> part(uint32_t{parts[g]});
    const int32_t count = static_cast<int16_t>(uint16_t{part->triangleCount});
    const auto triangles = part->triangles.get();
    for (int32_t t = 0; t < count; ++t) {
      const uint32_t a = triangles[t].v[0], b = triangles[t].v[1], c = triangles[t].v[2];
      if (a >= vertices || b >= vertices || c >= vertices) continue;
      const auto mark = [&](uint32_t v) { return vdk::guest::At<vdk::be_u8>(moved + v) != 0u; };
      if (mark(a) || mark(b) || mark(c)) visit(a, b, c);
    }
  }
}

}  // namespace

void RecomputeDeformedNormals(uint32_t mesh_address, uint32_t moved) {
  vdk::guest::Enter(kRecomputeDeformedNormals);
  const vdk::GuestPtr<DynamicMesh> mesh(mesh_address);
  const int32_t vertex_count = mesh->vertexCount;
  if (vertex_count == 0) return;
  // The visited marks are a fixed 5000-byte buffer: a larger (or negative) count is refused.
  if (vertex_count < 0 || static_cast<uint32_t>(vertex_count) > kMaxDeformedVertices) return;
  const uint32_t vertices = static_cast<uint32_t>(vertex_count);
  std::array<uint8_t, kMaxDeformedVertices> visited{};
  const vdk::GuestPtr<Vector3> positions = mesh->positions;
  const vdk::GuestPtr<Vector3> normals = mesh->normals;
  const uint32_t zero = vdk::guest::At<vdk::be_u32>(image::kZero.address());

  ForEachMovedTriangle(mesh, moved, vertices, [&](uint32_t a, uint32_t b, uint32_t c) {
    for (const uint32_t v : {a, b, c}) {
      if (visited[v] != 0) continue;
      const auto words = (normals + v).As<vdk::be_u32>();
      words[0] = zero;
      words[1] = zero;
      words[2] = zero;
      visited[v] = 1;
    }
  });
  vdk::guest::StackLocal<Vector3> n;
  ForEachMovedTriangle(mesh, moved, vertices, [&](uint32_t a, uint32_t b, uint32_t c) {
    render::spatial::kComputeTriangleNormal(n.ptr(), positions + a, positions + b, positions + c);
    if (IsZero(n->x) && IsZero(n->y) && IsZero(n->z)) return;
    for (const uint32_t v : {a, b, c}) {
      normals[v].x = float{normals[v].x} + float{n->x};
      normals[v].y = float{normals[v].y} + float{n->y};
      normals[v].z = float{normals[v].z} + float{n->z};
    }
  });
  for (uint32_t v = 0; v < vertices; ++v) {
    if (visited[v] == 0) continue;
    const float x = normals[v].x, y = normals[v].y, z = normals[v].z;
    if (IsZero(x) && IsZero(y) && IsZero(z)) {
      const auto words = (normals + v).As<vdk::be_u32>();
      words[0] = zero;
      words[1] = zero;
      words[2] = uint32_t{vdk::guest::At<vdk::be_u32>(image::kOne.address())};
      continue;
    }
    float s = x * x;
    s = vdk::ppc::Fmadd(y, y, s);
    s = vdk::ppc::Fmadd(z, z, s);
    const float inv = float{*image::kOne} / vdk::crt::Sqrtf(s);
    normals[v].x = x * inv;
    normals[v].y = y * inv;
    normals[v].z = z * inv;
  }
}
VDK_GUEST_FUNCTION(kRecomputeDeformedNormals, RecomputeDeformedNormals);

}  // namespace tavo::motion::animation
