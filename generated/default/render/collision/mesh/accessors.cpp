// Single fields of a collision mesh and its parts: vertices, part kinds and surfaces, triangles
// and face normals, sphere and box elements, and a mesh standing for one sphere. An index outside
// the mesh's extent, or a part of another kind than the field's, reads as 0 and writes nothing
// (the surface word at +0 exists in every part).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"

namespace tavo::render::collision {

namespace {

using vdk::GuestPtr;

// The part in slot part when it is one of the kinds, else null.
template <typename Part>
GuestPtr<Part> PartOfKind(GuestPtr<CollisionMesh> mesh, int32_t part, uint16_t kind_a,
                          uint16_t kind_b) {
  // The part number is tested before anything else, so the kind is read and the record fetched
  // just for a slot Within has accepted.
  if (!Within(PartCountOf(*mesh), part)) return GuestPtr<Part>(0);
  const uint16_t kind = PartKindAt(mesh, part);
  // Two kinds are accepted because sphere and box parts share the ElementPart record:
  // GetElementCount passes both. A caller that wants a single kind passes it twice.
  if (kind != kind_a && kind != kind_b) return GuestPtr<Part>(0);
  return PartAt<Part>(mesh, part);
}

// The part record in slot part whatever its kind (null for a free slot).
GuestPtr<vdk::be_u32> AnyPart(GuestPtr<CollisionMesh> mesh, int32_t part) {
  // The || settles the part number before the kind is looked up. The record is typed as a bare
  // word because the callers touch nothing past the surface word.
  if (!Within(PartCountOf(*mesh), part) || PartKindAt(mesh, part) == kPartFree)
    return GuestPtr<vdk::be_u32>(0);
  return PartAt<vdk::be_u32>(mesh, part);
}

// The corner triple of one triangle, or null when the part number, the part's kind or the triangle
// number fails its test. GetTriangle and SetTriangle rest on this one null for all three cases.
GuestPtr<TriangleCorners> TriangleAt(uint32_t mesh, int32_t part, int32_t triangle) {
  const GuestPtr<TrianglePart> record =
      PartOfKind<TrianglePart>(MeshAt(mesh), part, kPartTriangles, kPartTriangles);
  if (!record || !Within(TriangleCountOf(*record), triangle)) return GuestPtr<TriangleCorners>(0);
  return record->triangles.get() + triangle;
}

// One element of a sphere or box part, null when the part or the element number does not fit.
template <typename Element>
GuestPtr<Element> ElementAt(uint32_t mesh, int32_t part, int32_t element) {
  // The kind follows from the element type: SphereElement asks for a sphere part, and any other
  // type is taken as a box. Instantiate it with SphereElement or BoxElement alone, or the kind
  // test will pass for the wrong layout.
  constexpr uint16_t kKind = std::is_same_v<Element, SphereElement> ? kPartSpheres : kPartBoxes;
  const GuestPtr<ElementPart> record = PartOfKind<ElementPart>(MeshAt(mesh), part, kKind, kKind);
  if (!record || !Within(ElementCountOf(*record), element)) return GuestPtr<Element>(0);
  // The elements field is read as an array of Element on the strength of the kind test above;
  // without it a box part's data would be read with the sphere layout.
  return GuestPtr<Element>(record->elements) + element;
}

// Takes the number already sign-extended, so a stored 0xFFFF arrives as -1 and not as 65535.
// Callers holding a uint16_t or a full word cast to int16_t first.
GuestPtr<Vector3> VertexAt(GuestPtr<CollisionMesh> mesh, int32_t vertex) {
  if (!Within(VertexCountOf(*mesh), vertex)) return GuestPtr<Vector3>(0);
  return mesh->vertices.get() + vertex;
}

void StoreU16(uint32_t out, uint16_t value) {
  vdk::guest::At<vdk::be_u16>(out) = value;
}

}  // namespace

// Gives the stored halfword as it stands, whereas the index tests in this code go through
// VertexCountOf.
uint16_t GetVertexCount(uint32_t mesh) {
  vdk::guest::Enter(kGetVertexCount);
  return MeshAt(mesh)->vertexCount;
}
VDK_GUEST_FUNCTION(kGetVertexCount, GetVertexCount);

uint16_t GetPartCount(uint32_t mesh) {
  vdk::guest::Enter(kGetPartCount);
  return MeshAt(mesh)->partCount;
}
VDK_GUEST_FUNCTION(kGetPartCount, GetPartCount);

// The vertex number comes in a full word of which the low 16 bits count, as signed: 0x00010002
// reads vertex 2. The output is written in either case, so a caller never keeps a stale point.
void GetCollisionVertex(uint32_t mesh, uint32_t out, uint32_t vertex) {
  vdk::guest::Enter(kGetCollisionVertex);
  const GuestPtr<Vector3> from = VertexAt(MeshAt(mesh), static_cast<int16_t>(vertex));
  Vector3& to = vdk::guest::At<Vector3>(out);
  if (from) {
    to = *from;
  } else {
    to.x = 0.0f;
    to.y = 0.0f;
    to.z = 0.0f;
  }
}
VDK_GUEST_FUNCTION(kGetCollisionVertex, GetCollisionVertex);

// The input point is read just when the vertex exists. Nothing derived from the vertices is
// refreshed here: section boxes and the bounding sphere keep their values until ComputeMeshBounds
// runs again.
void SetCollisionVertex(uint32_t mesh, uint32_t in, int16_t vertex) {
  vdk::guest::Enter(kSetCollisionVertex);
  const GuestPtr<Vector3> to = VertexAt(MeshAt(mesh), vertex);
  if (to) *to = vdk::guest::At<Vector3>(in);
}
VDK_GUEST_FUNCTION(kSetCollisionVertex, SetCollisionVertex);

// Unlike the part accessors below, this one does not reject a free slot: inside the part count it
// returns whatever kind is stored, kPartFree included.
uint16_t GetPartKind(uint32_t mesh_address, int16_t part) {
  vdk::guest::Enter(kGetPartKind);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  return Within(PartCountOf(*mesh), part) ? mesh->partKinds.get()[part].get() : uint16_t{0};
}
VDK_GUEST_FUNCTION(kGetPartKind, GetPartKind);

// Works for a part of any kind but a free one. A result of 0 can mean either a missing part or a
// surface word that is 0, so callers who must tell them apart need GetPartKind.
void GetPartSurface(uint32_t mesh, int16_t part, uint32_t out) {
  vdk::guest::Enter(kGetPartSurface);
  const GuestPtr<vdk::be_u32> record = AnyPart(MeshAt(mesh), part);
  vdk::guest::At<vdk::be_u32>(out) = record ? record->get() : 0u;
}
VDK_GUEST_FUNCTION(kGetPartSurface, GetPartSurface);

void SetPartSurface(uint32_t mesh, int16_t part, uint32_t value) {
  vdk::guest::Enter(kSetPartSurface);
  const GuestPtr<vdk::be_u32> record = AnyPart(MeshAt(mesh), part);
  if (record) *record = value;
}
VDK_GUEST_FUNCTION(kSetPartSurface, SetPartSurface);

uint16_t GetTriangleCount(uint32_t mesh, int16_t part) {
  vdk::guest::Enter(kGetTriangleCount);
  const GuestPtr<TrianglePart> record =
      PartOfKind<TrianglePart>(MeshAt(mesh), part, kPartTriangles, kPartTriangles);
  return record ? record->triangleCount.get() : uint16_t{0};
}
VDK_GUEST_FUNCTION(kGetTriangleCount, GetTriangleCount);

// Corners are vertex numbers cut to 16 bits and stored without a test against the vertex count.
// Code that follows them has to test them first, as ComputeSectionBox does with CornersInside. The
// part's face normals are left as they were.
void SetTriangle(uint32_t mesh, int16_t part, int16_t triangle, uint32_t a, uint32_t b,
                 uint32_t c) {
  vdk::guest::Enter(kSetTriangle);
  const GuestPtr<TriangleCorners> corners = TriangleAt(mesh, part, triangle);
  if (!corners) return;
  corners->v[0] = static_cast<uint16_t>(a);
  corners->v[1] = static_cast<uint16_t>(b);
  corners->v[2] = static_cast<uint16_t>(c);
}
VDK_GUEST_FUNCTION(kSetTriangle, SetTriangle);

// All three cells are written whatever happens; a triangle that cannot be found gives 0, 0, 0,
// which also reads as three times vertex 0.
void GetTriangle(uint32_t mesh, int16_t part, int16_t triangle, uint32_t out_a, uint32_t out_b,
                 uint32_t out_c) {
  vdk::guest::Enter(kGetTriangle);
  const GuestPtr<TriangleCorners> corners = TriangleAt(mesh, part, triangle);
  StoreU16(out_a, corners ? corners->v[0].get() : uint16_t{0});
  StoreU16(out_b, corners ? corners->v[1].get() : uint16_t{0});
  StoreU16(out_c, corners ? corners->v[2].get() : uint16_t{0});
}
VDK_GUEST_FUNCTION(kGetTriangle, GetTriangle);

void GetFaceNormal(uint32_t mesh, int16_t part, int16_t triangle, uint32_t out) {
  vdk::guest::Enter(kGetFaceNormal);
  const GuestPtr<vdk::be_u32> words(out);
  // The output is cleared first, so each early return below leaves a zero vector. The zero is
  // moved as an integer word, not as a float.
  const uint32_t zero = tavo::image::kZero.As<vdk::be_u32>()->get();
  for (int k = 0; k < 3; ++k)
    words[k] = zero;
  const GuestPtr<TrianglePart> record =
      PartOfKind<TrianglePart>(MeshAt(mesh), part, kPartTriangles, kPartTriangles);
  // These are TriangleAt's tests repeated on the part record, since the normal lies in
  // faceNormals, an array beside triangles that is indexed by the same triangle number.
  if (!record || !Within(TriangleCountOf(*record), triangle)) return;
  vdk::guest::At<Vector3>(out) = record->faceNormals.get()[triangle];
}
VDK_GUEST_FUNCTION(kGetFaceNormal, GetFaceNormal);

// Two entries with one body.
inline constexpr vdk::guest::EntrySet<kGetElementCount, 0x8228A118> kGetElementCountEntries;

// Sphere and box parts both answer here, as their count sits in the same ElementPart field; a
// triangle part gives 0 and has GetTriangleCount instead.
uint16_t GetElementCount(uint32_t mesh, int16_t part) {
  vdk::guest::Enter(kGetElementCountEntries);
  const GuestPtr<ElementPart> record =
      PartOfKind<ElementPart>(MeshAt(mesh), part, kPartSpheres, kPartBoxes);
  return record ? record->elementCount.get() : uint16_t{0};
}
VDK_GUEST_FUNCTION(kGetElementCountEntries, GetElementCount);

float GetSphereElementRadius(uint32_t mesh, int16_t part, int16_t element) {
  vdk::guest::Enter(kGetSphereElementRadius);
  const GuestPtr<SphereElement> sphere = ElementAt<SphereElement>(mesh, part, element);
  return sphere ? sphere->radius.get() : 0.0f;
}
VDK_GUEST_FUNCTION(kGetSphereElementRadius, GetSphereElementRadius);

// Part and element arrive as full words and are narrowed to signed 16 bits before the lookup, so
// 0x00010003 addresses element 3.
void SetSphereElementRadius(uint32_t mesh, uint32_t part, uint32_t element, float radius) {
  vdk::guest::Enter(kSetSphereElementRadius);
  const GuestPtr<SphereElement> sphere =
      ElementAt<SphereElement>(mesh, static_cast<int16_t>(part), static_cast<int16_t>(element));
  if (sphere) sphere->radius = radius;
}
VDK_GUEST_FUNCTION(kSetSphereElementRadius, SetSphereElementRadius);

// The centre is a vertex number, not a position; the point itself comes from GetCollisionVertex.
// Since 0 is also a usable vertex number, it does not prove that the element is missing.
uint16_t GetSphereElementCenter(uint32_t mesh, int16_t part, int16_t element) {
  vdk::guest::Enter(kGetSphereElementCenter);
  const GuestPtr<SphereElement> sphere = ElementAt<SphereElement>(mesh, part, element);
  return sphere ? sphere->center.get() : uint16_t{0};
}
VDK_GUEST_FUNCTION(kGetSphereElementCenter, GetSphereElementCenter);

// The low 16 bits are stored with no test against the vertex count. GetMeshSphere and
// ComputeSectionBox test the number when they follow it.
void SetSphereElementCenter(uint32_t mesh, int16_t part, int16_t element, uint32_t vertex) {
  vdk::guest::Enter(kSetSphereElementCenter);
  const GuestPtr<SphereElement> sphere = ElementAt<SphereElement>(mesh, part, element);
  if (sphere) sphere->center = static_cast<uint16_t>(vertex);
}
VDK_GUEST_FUNCTION(kSetSphereElementCenter, SetSphereElementCenter);

// This word belongs to the single element and is separate from the part's own surface word, which
// GetPartSurface reads.
uint32_t GetSphereElementSurface(uint32_t mesh, int16_t part, int16_t element) {
  vdk::guest::Enter(kGetSphereElementSurface);
  const GuestPtr<SphereElement> sphere = ElementAt<SphereElement>(mesh, part, element);
  return sphere ? sphere->surface.get() : 0u;
}
VDK_GUEST_FUNCTION(kGetSphereElementSurface, GetSphereElementSurface);

void SetSphereElementSurface(uint32_t mesh, int16_t part, int16_t element, uint32_t value) {
  vdk::guest::Enter(kSetSphereElementSurface);
  const GuestPtr<SphereElement> sphere = ElementAt<SphereElement>(mesh, part, element);
  if (sphere) sphere->surface = value;
}
VDK_GUEST_FUNCTION(kSetSphereElementSurface, SetSphereElementSurface);

// Gives the two vertex numbers that span the box, not their positions. Both come back as 0 when
// there is no such box.
void GetCollisionPartIndexPair(uint32_t mesh, uint32_t part, uint32_t element, uint32_t out_min,
                               uint32_t out_max) {
  vdk::guest::Enter(kGetCollisionPartIndexPair);
  const GuestPtr<BoxElement> box =
      ElementAt<BoxElement>(mesh, static_cast<int16_t>(part), static_cast<int16_t>(element));
  StoreU16(out_min, box ? box->minVertex.get() : uint16_t{0});
  StoreU16(out_max, box ? box->maxVertex.get() : uint16_t{0});
}
VDK_GUEST_FUNCTION(kGetCollisionPartIndexPair, GetCollisionPartIndexPair);

// Both numbers are written or neither is. Their positions are not compared, so nothing here makes
// minVertex the lower corner on each axis.
void SetCollisionPartIndexPair(uint32_t mesh, int16_t part, int16_t element, uint32_t min_vertex,
                               uint32_t max_vertex) {
  vdk::guest::Enter(kSetCollisionPartIndexPair);
  const GuestPtr<BoxElement> box = ElementAt<BoxElement>(mesh, part, element);
  if (!box) return;
  box->minVertex = static_cast<uint16_t>(min_vertex);
  box->maxVertex = static_cast<uint16_t>(max_vertex);
}
VDK_GUEST_FUNCTION(kSetCollisionPartIndexPair, SetCollisionPartIndexPair);

uint32_t GetBoxElementSurface(uint32_t mesh, int16_t part, int16_t element) {
  vdk::guest::Enter(kGetBoxElementSurface);
  const GuestPtr<BoxElement> box = ElementAt<BoxElement>(mesh, part, element);
  return box ? box->surface.get() : 0u;
}
VDK_GUEST_FUNCTION(kGetBoxElementSurface, GetBoxElementSurface);

void SetBoxElementSurface(uint32_t mesh, int16_t part, int16_t element, uint32_t value) {
  vdk::guest::Enter(kSetBoxElementSurface);
  const GuestPtr<BoxElement> box = ElementAt<BoxElement>(mesh, part, element);
  if (box) box->surface = value;
}
VDK_GUEST_FUNCTION(kSetBoxElementSurface, SetBoxElementSurface);

// Follows element 0's centre vertex (SetMeshSphere writes vertex 0: the two agree for meshes
// built for one sphere, whose element 0 names vertex 0). The radius is moved as its word.
void GetMeshSphere(uint32_t out_center, uint32_t out_radius, uint32_t mesh_address) {
  vdk::guest::Enter(kGetMeshSphere);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const GuestPtr<SphereElement> sphere = ElementAt<SphereElement>(mesh_address, 0, 0);
  // The element's centre number is tested like any other vertex number. One that lies outside the
  // mesh leads to the same null as a missing element, so the radius is then given as 0.0 too, even
  // though the element has one.
  const GuestPtr<Vector3> center =
      sphere ? VertexAt(mesh, static_cast<int16_t>(sphere->center.get())) : GuestPtr<Vector3>(0);
  Vector3& to = vdk::guest::At<Vector3>(out_center);
  if (!center) {
    to.x = 0.0f;
    to.y = 0.0f;
    to.z = 0.0f;
    vdk::guest::At<vdk::be_f32>(out_radius) = 0.0f;
    return;
  }
  to = *center;
  // Reads the element's first word, so radius must stay the first field of SphereElement; moving
  // it would compile and return another field.
  vdk::guest::At<vdk::be_u32>(out_radius) = sphere.As<vdk::be_u32>()->get();
}
VDK_GUEST_FUNCTION(kGetMeshSphere, GetMeshSphere);

// Two independent writes, each with its own test: if part 0 is not a sphere part, vertex 0 still
// moves and the radius is dropped. Element 0's centre number is not set here, and the mesh's
// bounding sphere is not recomputed.
void SetMeshSphere(uint32_t center, uint32_t /*unused*/, uint32_t mesh, float radius) {
  vdk::guest::Enter(kSetMeshSphere);
  SetCollisionVertex(mesh, center, 0);
  SetSphereElementRadius(mesh, 0, 0, radius);
}
VDK_GUEST_FUNCTION(kSetMeshSphere, SetMeshSphere);

}  // namespace tavo::render::collision
