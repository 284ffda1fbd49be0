// Seams between volumes: coincident border vertices of the meshes below a volume node and below
// the volume nodes its seam links name get one normal from the triangles of all the meshes;
// vertices of the deep level-of-detail meshes that lie within the weld distance are also moved
// onto each other. Positions are compared as stored, without transforms.
#include <array>
#include <cmath>
#include <vector>

#include <vdk/guest/guest.h>

#include "render/scene_driver/volumes/volumes_api.h"
#include "render/scene_driver/volumes/volumes_internal.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

using detail::PointValue;
using engine::transform::Vector3;
using spatial::MeshPtr;

enum class MeshClass { kPlain, kLodDeep, kLodShallow };
constexpr size_t kClassCount = 3;

// The class of a geometry child, by its type word: exactly 1024, any value with bit 32 or 64,
// exactly 8.
bool IsOfClass(uint32_t type, MeshClass c) {
  switch (c) {
    case MeshClass::kPlain:
      return type == detail::kGeometryPlain;
    case MeshClass::kLodDeep:
      return (type & (detail::kGeometryLodDeep32 | detail::kGeometryLodDeep64)) != 0;
    case MeshClass::kLodShallow:
      return type == detail::kGeometryLodShallow;
  }
  return false;
}

MeshPtr MeshOfClass(SceneNodePtr child, MeshClass c) {
  if (!IsOfClass(child->owner_kind, c)) return MeshPtr(0);
  if (c == MeshClass::kPlain) return MeshPtr(child->owner);
  return detail::LodMesh(child->owner, c == MeshClass::kLodDeep);
}

// A mesh the seams can work on: positions and normals for its vertices.
bool Usable(MeshPtr mesh) {
  return mesh.address() != 0 && mesh->normals.get().address() != 0 &&
         detail::VertexCountOf(*mesh) > 0;
}

// The usable meshes of one class below the linked volume nodes, in link then child order. Forged
// links can name the same crowded node many times: no more than kMaxWalkSteps meshes are taken
// (far more than are ever linked to one volume).
std::vector<MeshPtr> PartnerMeshes(const std::vector<SceneNodePtr>& targets, MeshClass c) {
  std::vector<MeshPtr> meshes;
  const size_t most = static_cast<size_t>(detail::kMaxWalkSteps);
  for (const SceneNodePtr target : targets) {
    if (meshes.size() >= most) break;
    detail::ForEachChild(target, [&](SceneNodePtr child) {
      if (meshes.size() >= most) return;
      const MeshPtr mesh = MeshOfClass(child, c);
      if (Usable(mesh)) meshes.push_back(mesh);
    });
  }
  return meshes;
}

Vector3& PositionOf(MeshPtr mesh, int32_t vertex) {
  return mesh->positions.get()[vertex];
}
Vector3& NormalOf(MeshPtr mesh, int32_t vertex) {
  return mesh->normals.get()[vertex];
}

// The sum of the unnormalised normals of the triangles (triangle-list parts) that use the vertex.
// A triangle with a corner outside the vertex count is passed over.
PointValue VertexNormalSum(MeshPtr mesh, int32_t vertex) {
  PointValue sum{0.0f, 0.0f, 0.0f};
  const spatial::DynamicMesh& m = *mesh;
  const int32_t vertices = detail::VertexCountOf(m);
  const int32_t parts = m.partSlotCount;
  if (parts <= 0 || m.kinds.get().address() == 0 || m.parts.get().address() == 0) return sum;
  vdk::guest::StackLocal<Vector3> normal;
  for (int32_t p = 0; p < parts; ++p) {
    if (m.kinds.get()[p].get() != spatial::kPartTriangles) continue;
    const vdk::GuestPtr<spatial::TriangleListPart> part(m.parts.get()[p].get());
    if (part.address() == 0 || part->triangles.get().address() == 0) continue;
    const int32_t triangles = static_cast<int16_t>(part->triangleCount.get());
    for (int32_t t = 0; t < triangles; ++t) {
      const spatial::IndexTriple& corners = part->triangles.get()[t];
      const int32_t a = corners.v[0], b = corners.v[1], c = corners.v[2];
      if (a != vertex && b != vertex && c != vertex) continue;
      if (a >= vertices || b >= vertices || c >= vertices) continue;
      const vdk::GuestPtr<Vector3> positions = m.positions.get();
      spatial::ComputeTriangleNormal(normal.ptr(), positions + a, positions + b, positions + c);
      sum.x = sum.x + normal->x;
      sum.y = sum.y + normal->y;
      sum.z = sum.z + normal->z;
    }
  }
  return sum;
}

PointValue Add(const PointValue& a, const PointValue& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Scaled to unit length unless every component is zero.
PointValue Normalised(const PointValue& s) {
  if (s.x == 0.0f && s.y == 0.0f && s.z == 0.0f) return s;
  float sum = s.x * s.x;
  sum = sum + s.y * s.y;
  sum = sum + s.z * s.z;
  const float inverse = 1.0f / std::sqrt(sum);
  return {s.x * inverse, s.y * inverse, s.z * inverse};
}

void Store(Vector3& to, const PointValue& p) {
  to.x = p.x;
  to.y = p.y;
  to.z = p.z;
}

bool SamePosition(const Vector3& a, const Vector3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool DifferentNormal(const Vector3& a, const Vector3& b) {
  return !(a.x == b.x) || !(a.y == b.y) || !(a.z == b.z);
}

// Plain and shallow classes: each coincident pair whose normals differ gets the normalised sum of
// both vertex normal sums; later pairs see the normals earlier ones wrote.
void SmoothCoincident(MeshPtr a, const std::vector<MeshPtr>& partners) {
  const int32_t count = detail::VertexCountOf(*a);
  for (int32_t v = 0; v < count; ++v) {
    for (const MeshPtr b : partners) {
      const int32_t partner_count = detail::VertexCountOf(*b);
      for (int32_t w = 0; w < partner_count; ++w) {
        if (!SamePosition(PositionOf(a, v), PositionOf(b, w))) continue;
        if (!DifferentNormal(NormalOf(a, v), NormalOf(b, w))) continue;
        const PointValue s = Normalised(Add(VertexNormalSum(a, v), VertexNormalSum(b, w)));
        Store(NormalOf(a, v), s);
        Store(NormalOf(b, w), s);
      }
    }
  }
}

// The partners a deep vertex was welded to: the first 199 count; a further one overwrites the
// last slot without being counted.
constexpr int32_t kMaxWeldMatches = 199;
struct WeldMatch {
  int32_t vertex;
  MeshPtr mesh;
};

// Deep level-of-detail class: each vertex moves onto every partner vertex within the weld
// distance in turn, then it and its first 199 partners get one normal.
void WeldAndSmooth(MeshPtr a, const std::vector<MeshPtr>& partners) {
  const float weld = kSeamWeldDistanceSquared;
  const int32_t count = detail::VertexCountOf(*a);
  std::array<WeldMatch, kMaxWeldMatches + 1> matches{};
  for (int32_t v = 0; v < count; ++v) {
    int32_t matched = 0;
    Vector3& position = PositionOf(a, v);
    for (const MeshPtr b : partners) {
      const int32_t partner_count = detail::VertexCountOf(*b);
      for (int32_t w = 0; w < partner_count; ++w) {
        const Vector3& other = PositionOf(b, w);
        const float dy = position.y - other.y;
        const float dx = position.x - other.x;
        const float dz = position.z - other.z;
        float d2 = dy * dy;
        d2 = d2 + dx * dx;
        d2 = d2 + dz * dz;
        if (!(d2 < weld)) continue;
        matches[matched] = {w, b};
        if (matched < kMaxWeldMatches) ++matched;
        position = other;
      }
    }
    if (matched == 0) continue;
    PointValue s = VertexNormalSum(a, v);
    for (int32_t k = 0; k < matched; ++k)
      s = Add(s, VertexNormalSum(matches[k].mesh, matches[k].vertex));
    s = Normalised(s);
    Store(NormalOf(a, v), s);
    for (int32_t k = 0; k < matched; ++k)
      Store(NormalOf(matches[k].mesh, matches[k].vertex), s);
  }
}

}  // namespace

void ComputeVertexNormal(Vec3Ptr out, int32_t vertex, MeshPtr mesh) {
  vdk::guest::Enter<"ComputeVertexNormal">();
  Store(*out, VertexNormalSum(mesh, vertex));
}

void SmoothVolumeSeams(SceneNodePtr node) {
  vdk::guest::Enter<"SmoothVolumeSeams">();
  if (node->owner == 0) return;
  const std::vector<SceneNodePtr> targets = detail::SeamLinkTargets(*VolumePtr(node->owner));
  if (targets.empty()) return;
  std::array<std::vector<MeshPtr>, kClassCount> partners;
  const MeshClass classes[kClassCount] = {MeshClass::kPlain, MeshClass::kLodDeep,
                                          MeshClass::kLodShallow};
  for (size_t k = 0; k < kClassCount; ++k)
    partners[k] = PartnerMeshes(targets, classes[k]);
  detail::ForEachChild(node, [&](SceneNodePtr child) {
    for (size_t k = 0; k < kClassCount; ++k) {
      const MeshPtr mesh = MeshOfClass(child, classes[k]);
      if (!Usable(mesh)) continue;
      if (classes[k] == MeshClass::kLodDeep) {
        WeldAndSmooth(mesh, partners[k]);
      } else {
        SmoothCoincident(mesh, partners[k]);
      }
    }
  });
}

}  // namespace tavo::render::scene_driver
