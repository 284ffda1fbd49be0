// Whether two collision meshes, each placed in the world by its transform, touch: their sphere and
// box parts pair by pair (triangle parts take no part), stopping at the first touching pair.
// Spheres meet in the world, a sphere and a box in the box's own mesh space, two boxes by the
// twelve edges of each carried into the other's space against the other box.
//
// A sphere or box whose vertex index lies outside its mesh's vertices touches nothing, and an edge
// of the edge table naming a corner past the eighth is passed over.
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"

namespace tavo::render::collision {

using engine::transform::Transform;
using engine::transform::TransformPtr;
using engine::transform::Vector3;
using engine::transform::Vector3Ptr;
using vdk::GuestPtr;

namespace {

// The twelve edges of a box as pairs of corner numbers (the corner numbering of GetBoxCorners).
struct BoxEdge {
  vdk::be_u16 first;
  vdk::be_u16 second;
};
VDK_RECORD_SIZE(BoxEdge, 4);
constexpr int32_t kBoxEdges = 12;
constexpr int32_t kBoxCorners = 8;
inline constexpr GuestPtr<BoxEdge> kBoxEdgeTable{0x8283D680};

// What the pairing reads of one mesh.
struct Placed {
  GuestPtr<CollisionMesh> mesh;
  uint32_t transform;
  int32_t vertex_count;
  uint32_t Vertex(uint16_t index) const {
    return mesh->vertices.get().address() + 12 * static_cast<uint32_t>(static_cast<int16_t>(index));
  }
  bool Has(uint16_t index) const { return VertexInside(index, vertex_count); }
};

Placed PlacedAt(uint32_t mesh, uint32_t transform) {
  const GuestPtr<CollisionMesh> m = MeshAt(mesh);
  return {m, transform, VertexCountOf(*m)};
}

void CarryPoint(uint32_t out, uint32_t transform, uint32_t point) {
  engine::transform::kTransformPoint(Vector3Ptr(out), TransformPtr(transform), Vector3Ptr(point));
}

// The transform that carries points of A's space into B's: the inverse of B after A.
void SpaceAToB(uint32_t out, const Placed& a, const Placed& b) {
  vdk::guest::StackLocal<Transform> inverse_b;
  engine::transform::kInvertTransform(TransformPtr(inverse_b.address()), TransformPtr(b.transform));
  engine::transform::kMultiplyTransforms(TransformPtr(out), TransformPtr(inverse_b.address()),
                                         TransformPtr(a.transform));
}

// The elements of a part, each with its record's address.
struct Elements {
  uint32_t first;
  int32_t count;
};
Elements ElementsOf(const Placed& m, int32_t part) {
  const auto& p = vdk::guest::At<ElementPart>(m.mesh->parts.get()[part]);
  return {p.elements, ElementCountOf(p)};
}

// The touching pair's surface words, copied as they are.
struct Contact {
  uint32_t surface_a;
  uint32_t surface_b;
};

uint32_t SurfaceOf(uint32_t element) {
  return vdk::guest::At<vdk::be_u32>(element + 4);
}

// Whether an edge of the box whose corners are at corners (carried into the other space) meets
// the box (min, max).
bool BoxEdgesMeet(uint32_t corners, uint32_t min, uint32_t max) {
  vdk::guest::StackLocal<Vector3> delta;
  for (int32_t k = 0; k < kBoxEdges; ++k) {
    const int32_t p = kBoxEdgeTable[k].first;
    const int32_t q = kBoxEdgeTable[k].second;
    if (p >= kBoxCorners || q >= kBoxCorners) continue;
    const auto& from = vdk::guest::At<Vector3>(corners + 12 * p);
    const auto& to = vdk::guest::At<Vector3>(corners + 12 * q);
    delta->x = to.x - from.x;
    delta->y = to.y - from.y;
    delta->z = to.z - from.z;
    if (IntersectSegmentBox(corners + 12 * p, delta.address(), min, max, 0) != 0) return true;
  }
  return false;
}

// The corners of the box (min, max) carried by the transform into out (eight points).
void CarriedCorners(uint32_t out, uint32_t min, uint32_t max, uint32_t transform) {
  GetBoxCorners(out, min, max);
  for (int32_t k = 0; k < kBoxCorners; ++k)
    CarryPoint(out + 12 * k, transform, out + 12 * k);
}

// Sphere e of A (its world centre and radius at hand) against every part of B.
bool SphereAgainstB(const Placed& a, uint32_t e, uint32_t world_center, float r_a, const Placed& b,
                    float s_b, Contact& contact) {
  const auto& sphere = vdk::guest::At<SphereElement>(e);
  const int32_t parts = PartCountOf(*b.mesh);
  for (int32_t j = 0; j < parts; ++j) {
    const uint16_t kind = PartKindAt(b.mesh, j);
    if (kind == kPartSpheres) {
      const Elements fs = ElementsOf(b, j);
      vdk::guest::StackLocal<Vector3> c_b;
      for (int32_t i = 0; i < fs.count; ++i) {
        const uint32_t f = fs.first + sizeof(SphereElement) * i;
        const auto& other = vdk::guest::At<SphereElement>(f);
        if (!b.Has(other.center)) continue;
        CarryPoint(c_b.address(), b.transform, b.Vertex(other.center));
        if (SpheresOverlap(world_center, r_a, c_b.address(), other.radius * s_b) != 0) {
          contact = {SurfaceOf(e), SurfaceOf(f)};
          return true;
        }
      }
    } else if (kind == kPartBoxes) {
      vdk::guest::StackLocal<Transform> a_to_b;
      vdk::guest::StackLocal<Vector3> c;
      SpaceAToB(a_to_b.address(), a, b);
      CarryPoint(c.address(), a_to_b.address(), a.Vertex(sphere.center));
      const float k = *image::kOne / s_b;
      const Elements gs = ElementsOf(b, j);
      for (int32_t i = 0; i < gs.count; ++i) {
        const uint32_t g = gs.first + sizeof(BoxElement) * i;
        const auto& box = vdk::guest::At<BoxElement>(g);
        if (!b.Has(box.minVertex) || !b.Has(box.maxVertex)) continue;
        if (SphereOverlapsBox(c.address(), r_a * k, b.Vertex(box.minVertex),
                              b.Vertex(box.maxVertex)) != 0) {
          contact = {SurfaceOf(e), SurfaceOf(g)};
          return true;
        }
      }
    }
  }
  return false;
}

// Box e of A against every part of B, with the transforms between the two spaces at hand.
bool BoxAgainstB(const Placed& a, uint32_t e, uint32_t a_to_b, uint32_t b_to_a, float s_a,
                 const Placed& b, float s_b, Contact& contact) {
  const auto& box = vdk::guest::At<BoxElement>(e);
  const uint32_t a_min = a.Vertex(box.minVertex);
  const uint32_t a_max = a.Vertex(box.maxVertex);
  const int32_t parts = PartCountOf(*b.mesh);
  for (int32_t j = 0; j < parts; ++j) {
    const uint16_t kind = PartKindAt(b.mesh, j);
    if (kind == kPartSpheres) {
      const float k = *image::kOne / s_a;
      const Elements fs = ElementsOf(b, j);
      vdk::guest::StackLocal<Vector3> c;
      for (int32_t i = 0; i < fs.count; ++i) {
        const uint32_t f = fs.first + sizeof(SphereElement) * i;
        const auto& sphere = vdk::guest::At<SphereElement>(f);
        if (!b.Has(sphere.center)) continue;
        CarryPoint(c.address(), b_to_a, b.Vertex(sphere.center));
        const float r = sphere.radius * s_b;
        if (SphereOverlapsBox(c.address(), r * k, a_min, a_max) != 0) {
          contact = {SurfaceOf(e), SurfaceOf(f)};
          return true;
        }
      }
    } else if (kind == kPartBoxes) {
      const Elements gs = ElementsOf(b, j);
      vdk::guest::StackLocal<Vector3[kBoxCorners]> corners;
      for (int32_t i = 0; i < gs.count; ++i) {
        const uint32_t g = gs.first + sizeof(BoxElement) * i;
        const auto& other = vdk::guest::At<BoxElement>(g);
        if (!b.Has(other.minVertex) || !b.Has(other.maxVertex)) continue;
        const uint32_t b_min = b.Vertex(other.minVertex);
        const uint32_t b_max = b.Vertex(other.maxVertex);
        CarriedCorners(corners.address(), b_min, b_max, b_to_a);
        bool touch = BoxEdgesMeet(corners.address(), a_min, a_max);
        if (!touch) {
          CarriedCorners(corners.address(), a_min, a_max, a_to_b);
          touch = BoxEdgesMeet(corners.address(), b_min, b_max);
        }
        if (touch) {
          contact = {SurfaceOf(e), SurfaceOf(g)};
          return true;
        }
      }
    }
  }
  return false;
}

bool FindContact(const Placed& a, const Placed& b, Contact& contact) {
  const float s_a = engine::transform::kGetTransformMaxScale(GuestPtr<Transform>(a.transform));
  const float s_b = engine::transform::kGetTransformMaxScale(GuestPtr<Transform>(b.transform));
  const int32_t parts = PartCountOf(*a.mesh);
  for (int32_t i = 0; i < parts; ++i) {
    const uint16_t kind = PartKindAt(a.mesh, i);
    if (kind == kPartSpheres) {
      const Elements es = ElementsOf(a, i);
      vdk::guest::StackLocal<Vector3> world_center;
      for (int32_t n = 0; n < es.count; ++n) {
        const uint32_t e = es.first + sizeof(SphereElement) * n;
        const auto& sphere = vdk::guest::At<SphereElement>(e);
        if (!a.Has(sphere.center)) continue;
        CarryPoint(world_center.address(), a.transform, a.Vertex(sphere.center));
        const float r_a = sphere.radius * s_a;
        if (SphereAgainstB(a, e, world_center.address(), r_a, b, s_b, contact)) return true;
      }
    } else if (kind == kPartBoxes) {
      vdk::guest::StackLocal<Transform> a_to_b;
      vdk::guest::StackLocal<Transform> b_to_a;
      SpaceAToB(a_to_b.address(), a, b);
      engine::transform::kInvertTransform(TransformPtr(b_to_a.address()),
                                          TransformPtr(a_to_b.address()));
      const Elements es = ElementsOf(a, i);
      for (int32_t n = 0; n < es.count; ++n) {
        const uint32_t e = es.first + sizeof(BoxElement) * n;
        const auto& box = vdk::guest::At<BoxElement>(e);
        if (!a.Has(box.minVertex) || !a.Has(box.maxVertex)) continue;
        if (BoxAgainstB(a, e, a_to_b.address(), b_to_a.address(), s_a, b, s_b, contact))
          return true;
      }
    }
  }
  return false;
}

}  // namespace

uint32_t TestMeshContact(uint32_t mesh_a, uint32_t transform_a, uint32_t mesh_b,
                         uint32_t transform_b, uint32_t surface_a_out, uint32_t surface_b_out) {
  vdk::guest::Enter(kTestMeshContact);
  Contact contact{};
  if (!FindContact(PlacedAt(mesh_a, transform_a), PlacedAt(mesh_b, transform_b), contact)) return 0;
  vdk::guest::At<vdk::be_u32>(surface_a_out) = contact.surface_a;
  vdk::guest::At<vdk::be_u32>(surface_b_out) = contact.surface_b;
  return 1;
}
VDK_GUEST_FUNCTION(kTestMeshContact, TestMeshContact);

}  // namespace tavo::render::collision
