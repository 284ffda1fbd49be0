// Collision meshes built at run time: the mesh and its arrays, triangle, sphere and box parts in
// free slots, bulk vertices, part sections, and the merge of several meshes' spheres and boxes
// into one mesh.
#include <cstdint>
#include <type_traits>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"

namespace tavo::render::collision {

namespace {

using engine::memory::kEngineAlloc;
using vdk::GuestPtr;

// Bytes for count records of size bytes: a negative count (outside the data model) gets an empty
// array instead of an allocation of about 4 GB.
uint32_t ArrayBytes(int16_t count, uint32_t size) {
  return static_cast<uint32_t>(CountOf(static_cast<uint16_t>(count))) * size;
}

// The count a record keeps for its array: none when the allocator gave no block for a non-empty
// one, so that nothing is read or written through the null address (logged).
uint16_t CountHeld(int16_t count, bool allocated, uint32_t record, const char* array) {
  if (allocated || ArrayBytes(count, 1) == 0) return static_cast<uint16_t>(count);
  VDK_LOG_WARN(CollisionLog(), "collision record {:08X}: its {} could not be had; it holds none",
               record, array);
  return 0;
}

uint32_t NewElementPart(int16_t count, uint32_t element_size) {
  const GuestPtr<ElementPart> part(kEngineAlloc(sizeof(ElementPart), 0));
  if (!part) return 0;
  part->elements = kEngineAlloc(ArrayBytes(count, element_size), 0);
  part->elementCount = CountHeld(count, part->elements != 0u, part.address(), "elements");
  part->section = -1;
  return part.address();
}

// Takes the first free slot for a part of the kind: the kind, the slot's index at index_out, then
// the new part record. A mesh without a free slot is left alone.
template <uint32_t (*New)(int16_t)>
void AddPart(uint32_t mesh_address, uint32_t index_out, int16_t count, uint16_t kind) {
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t i = 0; i < part_count; ++i) {
    if (PartKindAt(mesh, i) != kPartFree) continue;
    mesh->partKinds.get()[i] = kind;
    vdk::guest::At<vdk::be_u16>(index_out) = static_cast<uint16_t>(i);
    const uint32_t part = New(count);
    mesh->parts.get()[i] = part;
    return;
  }
}

// Whether an element names only vertices of its own source (one that does not would name a vertex
// of another source once moved).
bool ElementInside(const SphereElement& sphere, int32_t source_vertices) {
  return VertexInside(sphere.center, source_vertices);
}
bool ElementInside(const BoxElement& box, int32_t source_vertices) {
  return VertexInside(box.minVertex, source_vertices) &&
         VertexInside(box.maxVertex, source_vertices);
}

// The elements of a source part that the merge takes.
template <typename Element>
int32_t ElementsTaken(GuestPtr<ElementPart> source, int32_t source_vertices) {
  const GuestPtr<Element> from(source->elements);
  const int32_t count = ElementCountOf(*source);
  int32_t taken = 0;
  for (int32_t e = 0; e < count; ++e)
    taken += ElementInside(from[e], source_vertices) ? 1 : 0;
  return taken;
}

// Appends the elements of a source part after the target's, their vertex numbers moved by offset.
template <typename Element>
void AppendElements(GuestPtr<ElementPart> target, GuestPtr<ElementPart> source, uint16_t offset,
                    int32_t source_vertices) {
  const GuestPtr<Element> from(source->elements);
  const GuestPtr<Element> to(target->elements);
  const int32_t count = ElementCountOf(*source);
  int32_t at = ElementCountOf(*target);
  for (int32_t e = 0; e < count; ++e) {
    Element element = from[e];
    if (!ElementInside(element, source_vertices)) continue;
    if (offset != 0) {
      if constexpr (std::is_same_v<Element, SphereElement>) {
        element.center = static_cast<uint16_t>(element.center + offset);
      } else {
        element.minVertex = static_cast<uint16_t>(element.minVertex + offset);
        element.maxVertex = static_cast<uint16_t>(element.maxVertex + offset);
      }
    }
    to[at] = element;
    ++at;
  }
  target->elementCount = static_cast<uint16_t>(at);
}

// What one source adds to the merge: its vertices and the spheres and boxes of its parts.
MergeRoom SourceNeeds(GuestPtr<CollisionMesh> source) {
  const int32_t vertex_count = VertexCountOf(*source);
  MergeRoom needs{vertex_count, 0, 0};
  const int32_t part_count = PartCountOf(*source);
  for (int32_t p = 0; p < part_count; ++p) {
    const uint16_t kind = PartKindAt(source, p);
    if (kind == kPartSpheres)
      needs.spheres += ElementsTaken<SphereElement>(PartAt<ElementPart>(source, p), vertex_count);
    else if (kind == kPartBoxes)
      needs.boxes += ElementsTaken<BoxElement>(PartAt<ElementPart>(source, p), vertex_count);
  }
  return needs;
}

}  // namespace

uint32_t NewCollisionMesh(int16_t vertex_count, int16_t part_count) {
  vdk::guest::Enter(kNewCollisionMesh);
  const GuestPtr<CollisionMesh> mesh(kEngineAlloc(sizeof(CollisionMesh), 0));
  if (!mesh) return 0;
  mesh->partKinds = GuestPtr<vdk::be_u16>(kEngineAlloc(ArrayBytes(part_count, 2), 0));
  mesh->parts = GuestPtr<vdk::be_u32>(kEngineAlloc(ArrayBytes(part_count, 4), 0));
  mesh->vertices = GuestPtr<Vector3>(kEngineAlloc(ArrayBytes(vertex_count, 12), 0));
  mesh->partCount = CountHeld(part_count, mesh->partKinds && mesh->parts, mesh.address(), "parts");
  mesh->vertexCount =
      CountHeld(vertex_count, static_cast<bool>(mesh->vertices), mesh.address(), "vertices");
  return mesh.address();
}
VDK_GUEST_FUNCTION(kNewCollisionMesh, NewCollisionMesh);

void InitCollisionMesh(uint32_t mesh_address) {
  vdk::guest::Enter(kInitCollisionMesh);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t p = 0; p < part_count; ++p)
    mesh->partKinds.get()[p] = kPartFree;
  mesh->tree = GuestPtr<CollisionTree>(0);
  mesh->sectionCount = 0;
  mesh->sectionBoxes = GuestPtr<BoundingBox>(0);
  const uint32_t zero = tavo::image::kZero.As<vdk::be_u32>()->get();
  mesh.Field(&CollisionMesh::boundRadius).As<vdk::be_u32>()[0] = zero;
  const GuestPtr<vdk::be_u32> center = mesh.Field(&CollisionMesh::boundCenter).As<vdk::be_u32>();
  for (int k = 0; k < 3; ++k)
    center[k] = zero;
}
VDK_GUEST_FUNCTION(kInitCollisionMesh, InitCollisionMesh);

void CreateCollisionMesh(uint32_t cell, int16_t vertex_count, int16_t part_count) {
  vdk::guest::Enter(kCreateCollisionMesh);
  const uint32_t mesh = NewCollisionMesh(vertex_count, part_count);
  vdk::guest::At<vdk::be_u32>(cell) = mesh;
  if (mesh != 0) InitCollisionMesh(mesh);
}
VDK_GUEST_FUNCTION(kCreateCollisionMesh, CreateCollisionMesh);

uint32_t NewTrianglePart(int16_t count) {
  vdk::guest::Enter(kNewTrianglePart);
  const GuestPtr<TrianglePart> part(kEngineAlloc(sizeof(TrianglePart), 0));
  if (!part) return 0;
  part->triangles = GuestPtr<TriangleCorners>(kEngineAlloc(ArrayBytes(count, 6), 0));
  part->faceNormals = GuestPtr<Vector3>(kEngineAlloc(ArrayBytes(count, 12), 0));
  part->triangleCount =
      CountHeld(count, part->triangles && part->faceNormals, part.address(), "triangles");
  part->section = -1;
  return part.address();
}
VDK_GUEST_FUNCTION(kNewTrianglePart, NewTrianglePart);

uint32_t NewSpherePart(int16_t count) {
  vdk::guest::Enter(kNewSpherePart);
  return NewElementPart(count, sizeof(SphereElement));
}
VDK_GUEST_FUNCTION(kNewSpherePart, NewSpherePart);

uint32_t NewBoxPart(int16_t count) {
  vdk::guest::Enter(kNewBoxPart);
  return NewElementPart(count, sizeof(BoxElement));
}
VDK_GUEST_FUNCTION(kNewBoxPart, NewBoxPart);

void AddTrianglePart(uint32_t mesh, uint32_t index_out, int16_t count) {
  vdk::guest::Enter(kAddTrianglePart);
  AddPart<NewTrianglePart>(mesh, index_out, count, kPartTriangles);
}
VDK_GUEST_FUNCTION(kAddTrianglePart, AddTrianglePart);

void AddSpherePart(uint32_t mesh, uint32_t index_out, int16_t count) {
  vdk::guest::Enter(kAddSpherePart);
  AddPart<NewSpherePart>(mesh, index_out, count, kPartSpheres);
}
VDK_GUEST_FUNCTION(kAddSpherePart, AddSpherePart);

void AddBoxPart(uint32_t mesh, uint32_t index_out, int16_t count) {
  vdk::guest::Enter(kAddBoxPart);
  AddPart<NewBoxPart>(mesh, index_out, count, kPartBoxes);
}
VDK_GUEST_FUNCTION(kAddBoxPart, AddBoxPart);

// Vertices first .. first + count - 1 from the source; those outside the mesh's vertices are not
// written.
void SetCollisionVertices(uint32_t mesh_address, uint32_t source, int16_t count, int16_t first) {
  vdk::guest::Enter(kSetCollisionVertices);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  const int32_t vertex_count = VertexCountOf(*mesh);
  const GuestPtr<Vector3> from(source);
  const GuestPtr<Vector3> to(mesh->vertices);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t vertex = first + i;
    if (vertex < 0 || vertex >= vertex_count) continue;
    to[vertex] = from[i];
  }
}
VDK_GUEST_FUNCTION(kSetCollisionVertices, SetCollisionVertices);

void SetPartSection(uint32_t mesh_address, int16_t part, uint32_t section) {
  vdk::guest::Enter(kSetPartSection);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  if (!Within(PartCountOf(*mesh), part)) return;
  const uint16_t kind = PartKindAt(mesh, part);
  if (kind == kPartTriangles)
    PartAt<TrianglePart>(mesh, part)->section = static_cast<int16_t>(section);
  else if (kind == kPartSpheres || kind == kPartBoxes)
    PartAt<ElementPart>(mesh, part)->section = static_cast<int16_t>(section);
}
VDK_GUEST_FUNCTION(kSetPartSection, SetPartSection);

// What the sources say is kept inside each source's extent (its vertices, parts and elements, and
// element vertex numbers that name its own vertices), and what they add inside the destination's
// room: a source that does not fit in what is left is left out whole (logged), and later sources
// that fit are still taken.
void MergeMeshesWithin(uint32_t destination, uint32_t sources, int16_t count, MergeRoom room) {
  const GuestPtr<CollisionMesh> target = MeshAt(destination);
  // Without its sphere part in slot 0 and its box part in slot 1 the destination has nowhere to
  // put them (the counts would land in another kind's fields).
  if (PartCountOf(*target) < 2 || PartKindAt(target, 0) != kPartSpheres ||
      PartKindAt(target, 1) != kPartBoxes) {
    VDK_LOG_WARN(CollisionLog(),
                 "merge into collision mesh {:08X}: no sphere part in slot 0 and box part in slot "
                 "1; nothing merged",
                 destination);
    return;
  }
  const GuestPtr<ElementPart> spheres = PartAt<ElementPart>(target, 0);
  const GuestPtr<ElementPart> boxes = PartAt<ElementPart>(target, 1);
  spheres->elementCount = 0;
  boxes->elementCount = 0;
  uint16_t offset = 0;
  const GuestPtr<vdk::be_u32> list(sources);
  for (int32_t k = 0; k < count; ++k) {
    const GuestPtr<CollisionMesh> source = MeshAt(list[k]);
    const int32_t vertex_count = VertexCountOf(*source);
    if (vertex_count == 0) continue;
    const MergeRoom needs = SourceNeeds(source);
    const MergeRoom left{room.vertices - offset, room.spheres - ElementCountOf(*spheres),
                         room.boxes - ElementCountOf(*boxes)};
    if (needs.vertices > left.vertices || needs.spheres > left.spheres ||
        needs.boxes > left.boxes) {
      VDK_LOG_WARN(CollisionLog(),
                   "merge into collision mesh {:08X}: source {} ({:08X}) of {} vertices, {} "
                   "spheres and {} boxes does not fit in the {} vertices, {} spheres and {} boxes "
                   "left; left out",
                   destination, k, list[k].get(), needs.vertices, needs.spheres, needs.boxes,
                   left.vertices, left.spheres, left.boxes);
      continue;
    }
    const GuestPtr<Vector3> from(source->vertices);
    const GuestPtr<Vector3> to(target->vertices);
    for (int32_t v = 0; v < vertex_count; ++v)
      to[offset + v] = from[v];
    const int32_t part_count = PartCountOf(*source);
    for (int32_t p = 0; p < part_count; ++p) {
      const uint16_t kind = PartKindAt(source, p);
      if (kind == kPartSpheres)
        AppendElements<SphereElement>(spheres, PartAt<ElementPart>(source, p), offset,
                                      vertex_count);
      else if (kind == kPartBoxes)
        AppendElements<BoxElement>(boxes, PartAt<ElementPart>(source, p), offset, vertex_count);
    }
    offset = static_cast<uint16_t>(offset + vertex_count);
  }
  target->vertexCount = offset;
}

void MergeCollisionMeshes(uint32_t destination, uint32_t sources, int16_t count) {
  vdk::guest::Enter(kMergeCollisionMeshes);
  MergeMeshesWithin(destination, sources, count, kMergeDestinationRoom);
}
VDK_GUEST_FUNCTION(kMergeCollisionMeshes, MergeCollisionMeshes);

}  // namespace tavo::render::collision
