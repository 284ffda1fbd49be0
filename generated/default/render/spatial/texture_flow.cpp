// Texture flow on a mesh triangle: the material's texture-coordinate motion mapped back through
// the triangle's texture mapping onto its plane, in the mesh's space.
//
// The triangle, its three vertices and its three texture coordinates are checked against the
// part's and the mesh's counts; one outside gives no flow (0). The first texture index set's
// triples come first in the texture index array, one per triangle.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/geometry/geometry_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::spatial {

namespace {

using collision::Holds;

// Texture-space displacement per unit of the material's motion. The pattern moves against the
// coordinate change, hence the negation below.
constexpr float kTextureFlowScale = 1.0f;
constexpr int32_t kFirstStage = -1;

using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

}  // namespace

uint32_t GetTriangleTextureFlow(MeshPtr mesh, int16_t slot, uint16_t triangle, Vec3Ptr out,
                                int32_t stage) {
  vdk::guest::Enter<"GetTriangleTextureFlow">();
  const float zero = *image::kZero;
  out->x = zero;
  out->y = zero;
  out->z = zero;
  if (!Holds(static_cast<uint16_t>(mesh->partSlotCount), slot)) return 0;
  const vdk::GuestPtr<vdk::be_u16> kinds = mesh->kinds;
  if (kinds[slot] != kPartTriangles) return 0;
  const vdk::GuestPtr<vdk::be_u32> parts = mesh->parts;
  const TriangleListPart& part = vdk::guest::At<TriangleListPart>(parts[slot]);

  vdk::guest::StackLocal<vdk::be_u32> mode;
  vdk::guest::StackLocal<vdk::be_f32> mu, mv;
  if (stage == kFirstStage) {
    geometry::kGetMaterialUvMotion(part.material, 0, mode.address(), mu.address(), mv.address());
    if (*mode == 0) return 0;
  } else {
    // The per-stage query supplies no motion: the motion stays zero.
    geometry::GetMaterialStageUvMotion(part.material, static_cast<uint32_t>(stage), mu.address(),
                                       mv.address());
  }
  const float su = -(kTextureFlowScale * static_cast<float>(*mu));
  const float sv = -(kTextureFlowScale * static_cast<float>(*mv));

  if (!Holds(part.triangleCount, static_cast<int16_t>(triangle)) || !part.texIndices ||
      !part.texCoords)
    return 0;
  const collision::TriangleCorners& corners = vdk::GuestPtr<IndexTriple>(part.triangles)[triangle];
  const collision::TriangleCorners& tex = vdk::GuestPtr<IndexTriple>(part.texIndices)[triangle];
  Vector3 p[3];
  TexPair t[3];
  for (int k = 0; k < 3; ++k) {
    if (!Holds(static_cast<uint16_t>(mesh->vertexCount), static_cast<int16_t>(corners.v[k])) ||
        !Holds(part.texCoordCount, static_cast<int16_t>(tex.v[k])))
      return 0;
    p[k] = vdk::GuestPtr<Vector3>(mesh->positions)[corners.v[k]];
    t[k] = vdk::GuestPtr<TexPair>(part.texCoords)[tex.v[k]];
  }

  const float e1[3] = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
  const float e2[3] = {p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
  const float du1 = t[1].u - t[0].u, dv1 = t[1].v - t[0].v;
  const float du2 = t[2].u - t[0].u, dv2 = t[2].v - t[0].v;
  const float det = Fmsub(dv2, du1, dv1 * du2);
  const float inv = *image::kOne / det;
  const float minus_du2 = -(du2 * inv), dv2_inv = dv2 * inv;
  const float du1_inv = du1 * inv, minus_dv1 = -(dv1 * inv);
  const float a = Fmadd(minus_du2, sv, dv2_inv * su);
  const float b = Fmadd(minus_dv1, su, du1_inv * sv);
  out->x = Fmadd(e2[0], b, a * e1[0]);
  out->y = Fmadd(e2[1], b, a * e1[1]);
  out->z = Fmadd(e2[2], b, a * e1[2]);
  return 1;
}

// The address the object layer's probes call: the texture flow of the face hit.
uint32_t GetSurfaceMaterialVector(uint32_t mesh, uint32_t part, uint32_t face, uint32_t out,
                                  uint32_t parameter) {
  vdk::guest::Enter(kGetSurfaceMaterialVector);
  if (mesh == 0) return 0;
  return GetTriangleTextureFlow(MeshPtr(mesh), static_cast<int16_t>(part),
                                static_cast<uint16_t>(face), Vec3Ptr(out),
                                static_cast<int32_t>(parameter));
}
VDK_GUEST_FUNCTION(kGetSurfaceMaterialVector, GetSurfaceMaterialVector);

}  // namespace tavo::render::spatial
