// Mesh normals: unit face normals of the triangle parts (kinds 1 and 2) and smoothed unit vertex
// normals, which sum the unnormalised face normals so that larger triangles weigh more.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

using collision::CountOf;
using collision::Holds;
using detail::KindCell;
using detail::PartAt;

namespace {

// The test is exact. It keeps InverseLength from dividing by a zero length.
bool IsZero(const Vector3& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;  // +0 or -0 each
}

// 1 / the vector's length; the squares summed as x*x, then two fused multiply-adds.
float InverseLength(const Vector3& v) {
  // For (3, 0, 4) the sum goes 9, 9, 25 and the result is 1/5. Each fused step rounds once, so
  // regrouping the terms or using plain multiplies can change the last bit. A zero vector would
  // give infinity, hence the IsZero tests in the callers.
  const float x = v.x, y = v.y, z = v.z;
  float sum = x * x;
  sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(y, y, sum));
  sum = static_cast<float>(vdk::ppc::MultiplyAddSingle(z, z, sum));
  return 1.0f / std::sqrt(sum);
}

void Scale(Vector3& v, float factor) {
  v.x = v.x * factor;
  v.y = v.y * factor;
  v.z = v.z * factor;
}

// A triangle's face normal into face, added to its three vertex normals, then made unit length.
// A triangle with a corner past the mesh's vertices is passed over.
void AddTriangle(MeshPtr mesh, const uint16_t (&v)[3], Vec3Ptr face) {
  // All three corners are checked before anything is written, so a rejected triangle leaves its
  // face normal and every vertex sum untouched.
  const uint16_t vertices = static_cast<uint16_t>(mesh->vertexCount.get());
  for (uint16_t index : v)
    if (!Holds(vertices, static_cast<int16_t>(index))) return;
  const Vec3Ptr positions = mesh->positions;
  const Vec3Ptr normals = mesh->normals;
  ComputeTriangleNormal(face, positions + static_cast<int16_t>(v[0]),
                        positions + static_cast<int16_t>(v[1]),
                        positions + static_cast<int16_t>(v[2]));
  // A triangle without area adds nothing, and its stored face normal stays zero.
  if (IsZero(*face)) return;
  for (uint16_t index : v) {
    Vector3& n = normals[static_cast<int16_t>(index)];
    n.x = n.x + face->x;
    n.y = n.y + face->y;
    n.z = n.z + face->z;
  }
  // Scaling comes last because the sums above need the unscaled length as their weight; done
  // earlier, every triangle would count the same.
  Scale(*face, InverseLength(*face));
}

}  // namespace

// Works in three passes: clear the vertex normals, add up the face normals of each triangle part,
// then scale each sum to unit length.
void ComputeMeshNormals(MeshPtr mesh) {
  vdk::guest::Enter<"ComputeMeshNormals">();
  const int32_t vertices = CountOf(static_cast<uint16_t>(mesh->vertexCount.get()));
  if (vertices == 0 || !mesh->positions) return;
  // An existing array is reused without a size check, so it must have room for vertexCount
  // normals.
  if (!mesh->normals)
    mesh->normals = Vec3Ptr(
        detail::Allocate(static_cast<uint32_t>(vertices) * sizeof(Vector3), detail::kFirstChannel));
  const Vec3Ptr normals = mesh->normals;
  if (!normals) return;
  // A reused array still holds the last run's normals, which would otherwise be added into the new
  // sums.
  for (int32_t i = 0; i < vertices; ++i) {
    normals[i].x = 0.0f;
    normals[i].y = 0.0f;
    normals[i].z = 0.0f;
  }
  if (mesh->kinds && mesh->parts) {
    const int32_t slots = mesh->partSlotCount;
    for (int32_t slot = 0; slot < slots; ++slot) {
      const auto s = static_cast<int16_t>(slot);
      const uint16_t kind = *KindCell(mesh, s);
      if (kind == kPartTriangles) {
        const auto part = PartAt<TriangleListPart>(mesh, s);
        if (!part) continue;
        const vdk::GuestPtr<IndexTriple> tris = part->triangles;
        const Vec3Ptr faces = part->faceNormals;
        // Without a face normal array the part is skipped entirely, so its triangles do not shape
        // the vertex normals either.
        if (!tris || !faces) continue;
        const int32_t count = CountOf(part->triangleCount);
        for (int32_t t = 0; t < count; ++t) {
          // Copying the indices into a plain array lets both triangle layouts share AddTriangle.
          const uint16_t v[3] = {tris[t].v[0], tris[t].v[1], tris[t].v[2]};
          AddTriangle(mesh, v, faces + t);
        }
      } else if (kind == kPartTexTriangles) {
        const auto part = PartAt<TexTrianglePart>(mesh, s);
        if (!part) continue;
        const vdk::GuestPtr<TexTriangle> tris = part->triangles;
        const Vec3Ptr faces = part->faceNormals;
        if (!tris || !faces) continue;
        const int32_t count = CountOf(part->triangleCount);
        for (int32_t t = 0; t < count; ++t) {
          const uint16_t v[3] = {tris[t].v.v[0], tris[t].v.v[1], tris[t].v.v[2]};
          AddTriangle(mesh, v, faces + t);
        }
      }
    }
  }
  for (int32_t i = 0; i < vertices; ++i) {
    Vector3& n = normals[i];
    // The sum is zero for a vertex no triangle touched, or where opposite faces cancel out. Such a
    // vertex gets (0, 0, 1), so every normal ends with a usable direction.
    if (IsZero(n)) {
      n.x = 0.0f;
      n.y = 0.0f;
      n.z = 1.0f;
    } else {
      Scale(n, InverseLength(n));
    }
  }
}

// Normals are recomputed only where the mesh already has them; a mesh without the array does not
// gain one here.
void RefreshMeshNormals(MeshPtr mesh) {
  vdk::guest::Enter<"RefreshMeshNormals">();
  if (mesh->normals) ComputeMeshNormals(mesh);
}

}  // namespace tavo::render::spatial
