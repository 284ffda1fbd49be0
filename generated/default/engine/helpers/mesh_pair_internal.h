// What the mesh-pair test's files share: single-precision vector steps on host floats, the
// checked view of a collision mesh, the transform and contact calls, and the routines' plain
// forms.
//
// Meshes and octrees come from the game's data and from mods. Counts are read as the unsigned
// 16-bit fields they are; every vertex index, edge number, part box index, octree pair and stamp
// slot is used only when it lies inside the array it indexes, and anything else is passed over
// (a triangle with a corner past the vertices is never tested, a sphere whose centre lies past
// them is never placed). Pointers are trusted to reach committed memory for their counts.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "engine/helpers/mesh_pair_records.h"
#include "engine/transform/transform_api.h"
#include "render/collision/collision_records.h"

namespace tavo::engine::helpers::mesh_pair {

using QueryPtr = vdk::GuestPtr<MeshPairQuery>;
using render::collision::CollisionMesh;
using render::collision::ElementPart;
using render::collision::SphereElement;
using render::collision::TrianglePart;
using vdk::ppc::Fmadd;

// ---- Vectors

struct Vec {
  float x, y, z;
};
inline Vec Load(const transform::Vector3& v) {
  return {v.x, v.y, v.z};
}
inline Vec LoadAt(uint32_t address) {
  return Load(vdk::guest::At<transform::Vector3>(address));
}
inline void Store(transform::Vector3& to, const Vec& v) {
  to.x = v.x;
  to.y = v.y;
  to.z = v.z;
}
inline Vec Sub(const Vec& a, const Vec& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec Add(const Vec& a, const Vec& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec Scale(const Vec& v, float s) {
  return {v.x * s, v.y * s, v.z * s};
}
// Each component's sign bit flipped.
inline Vec Negate(const Vec& v) {
  return {-v.x, -v.y, -v.z};
}
// a . b: the x product, then y and z fused.
inline float Dot(const Vec& a, const Vec& b) {
  return Fmadd(a.z, b.z, Fmadd(a.y, b.y, a.x * b.x));
}
inline bool IsZero(const Vec& v) {
  return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// A vector in a guest stack cell, for the calls that take addresses.
class Cell {
 public:
  Cell() = default;
  explicit Cell(const Vec& v) { Store(*cell_, v); }
  uint32_t address() const { return cell_.address(); }
  transform::Vector3Ptr ptr() const { return cell_.ptr(); }
  Vec get() const { return Load(*cell_); }
  void set(const Vec& v) const { Store(*cell_, v); }

 private:
  vdk::guest::StackLocal<transform::Vector3> cell_;
};

// ---- Transforms (through the transform library's entries)

inline transform::TransformPtr TransformAt(uint32_t address) {
  return transform::TransformPtr(address);
}
inline Vec TransformPointOf(uint32_t transform, const Vec& p) {
  Cell cell(p);
  transform::kTransformPoint(cell.ptr(), TransformAt(transform), cell.ptr());
  return cell.get();
}
inline Vec TransformDirectionOf(uint32_t transform, const Vec& d) {
  Cell cell(d);
  transform::kTransformDirection(cell.ptr(), TransformAt(transform), cell.ptr());
  return cell.get();
}
inline Vec TransformNormalOf(uint32_t transform, const Vec& n) {
  Cell cell(n);
  transform::kRotateDirection(cell.ptr(), TransformAt(transform), cell.ptr());
  return cell.get();
}
// The translation of a transform (the floats at +52, +56, +60).
inline Vec TranslationOf(uint32_t transform) {
  const auto& t = vdk::guest::At<transform::Transform>(transform);
  return {t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]};
}

// ---- The checked mesh view

// A guest pointer field's value.
template <typename T>
vdk::GuestPtr<T> P(const vdk::be_ptr<T>& field) {
  return field;
}

class MeshView {
 public:
  explicit MeshView(uint32_t mesh) : mesh_(mesh) {}
  uint32_t address() const { return mesh_.address(); }
  int32_t vertex_count() const { return mesh_->vertexCount; }
  int32_t part_count() const { return mesh_->partCount; }
  int32_t box_count() const { return mesh_->sectionCount; }
  // The vertex's address, 0 when the index lies past the vertices or the vertex does not lie in
  // guest memory (a mesh's counts and arrays come from level data).
  uint32_t Vertex(int32_t index) const {
    if (index < 0 || index >= vertex_count()) return 0;
    const uint32_t at = P(mesh_->vertices).address() + 12u * static_cast<uint32_t>(index);
    return vdk::guest::HoldsBytes(at, 12) ? at : 0;
  }
  // Whether the part's kind and record words lie in guest memory (a part count past the arrays
  // names words past them).
  bool HasPartSlot(int32_t part) const {
    const uint32_t index = static_cast<uint32_t>(part);
    return vdk::guest::HoldsBytes(P(mesh_->partKinds).address() + 2u * index, 2) &&
           vdk::guest::HoldsBytes(P(mesh_->parts).address() + 4u * index, 4);
  }
  uint16_t Kind(int32_t part) const { return P(mesh_->partKinds)[part]; }
  uint32_t Part(int32_t part) const { return P(mesh_->parts)[part]; }
  uint32_t BoxAddress(int32_t box) const {
    return P(mesh_->sectionBoxes).address() + 24u * static_cast<uint32_t>(box);
  }
  uint32_t tree() const { return P(mesh_->tree).address(); }

 private:
  vdk::GuestPtr<CollisionMesh> mesh_;
};

// Whether a part record of the kind lies whole in guest memory with the arrays the pair test reads
// of it (a triangle part's triangles, face normals, edge numbers and its edges' normals and
// cosines; a sphere or box part's elements): a part word of mesh B may name anything.
bool PartInMemory(uint16_t kind, uint32_t part);

// The three corner vertices of a triangle, 0 when one lies past the mesh's vertices.
struct Corners {
  uint32_t v[3];
  bool ok() const { return v[0] != 0 && v[1] != 0 && v[2] != 0; }
};
inline Corners TriangleCorners(const MeshView& mesh, vdk::GuestPtr<TrianglePart> part, int32_t j) {
  const auto& t = P(part->triangles)[j];
  return {{mesh.Vertex(t.v[0]), mesh.Vertex(t.v[1]), mesh.Vertex(t.v[2])}};
}

// ---- Filing a contact

struct ContactArgs {
  float time;
  uint32_t push, point, normal;
  uint32_t kind;
  uint32_t motion, center;
  float radius;
};
void FileContact(QueryPtr q, const ContactArgs& c);

// ---- The routines (the registered entries run these)

void BeginSphereSweepBound(QueryPtr q);
void SelectSweepBoundSphere(QueryPtr q);
void SelectCurrentSphere(QueryPtr q);
uint8_t SweepSphereAgainstTriangleFace(QueryPtr q, uint32_t unused);
void SweepSphereAgainstTriangleEdge(QueryPtr q, uint32_t edge_record);
void CollideSphereSetWithTriangleSet(QueryPtr q);
void SweepSphereAgainstSphere(QueryPtr q);
void CollideSphereSetWithSphereSet(QueryPtr q);
void SweepSphereAgainstBox(QueryPtr q);
void CollideSphereSetWithBoxSet(QueryPtr q);
void CollideSphereSetThroughOctree(QueryPtr q);
void CollideSphereSetWithMesh(QueryPtr q);
void RunMeshPairQuery(QueryPtr q);
void PrepareMeshPairQuery(QueryPtr q);
void CollideMeshPair(uint32_t mesh_a, uint32_t previous, uint32_t current, uint32_t mesh_b,
                     uint32_t transform_b, uint32_t word, uint16_t value, uint8_t b_unscaled,
                     uint8_t ninth);
uint8_t CollisionBoundsOverlap(uint32_t x_sphere, uint32_t x_transform, uint32_t y_volume,
                               uint32_t y_transform, uint8_t y_unscaled, uint32_t unused,
                               uint8_t y_is_box);
uint8_t MeshHasContent(uint32_t mesh);

// Places sphere element i of mesh A's current set for a test: +96, +572, the radius in mesh B
// units, the current and previous centres and the back vector (in mesh B space by the two
// placements), then the sweep bound. False, with nothing placed, when the element's centre lies
// past mesh A's vertices.
bool PlaceSphere(QueryPtr q, int32_t i);
// Sets the edge fields for side k of triangle j of the triangle part (the corners checked) and
// runs the edge test; nothing when the side's edge number lies past the part's edges.
void TestTriangleSide(QueryPtr q, vdk::GuestPtr<TrianglePart> part, const Corners& corners,
                      int32_t j, int32_t k);

}  // namespace tavo::engine::helpers::mesh_pair
