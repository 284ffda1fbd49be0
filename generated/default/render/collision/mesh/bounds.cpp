// A collision mesh's derived bounds: the section boxes of the vertices its parts use, the
// bounding sphere, and the preparation of a mesh that comes with the game's data.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/mesh/mesh_internal.h"

namespace tavo::render::collision {

namespace {

using vdk::GuestPtr;

// Widens the box by vertex (an index inside the mesh's vertices), seeding it with the vertex
// when it has no point yet.
struct SectionBox {
  // Points at the section's box inside the mesh's own array, so each change lands there at once
  // with no copy back.
  GuestPtr<BoundingBox> box;
  GuestPtr<Vector3> vertices;
  int32_t vertex_count;
  bool seeded = false;

  // Acts once, on the first vertex inside the mesh, and overwrites the box. A recomputed box can
  // therefore shrink, while a section that yields no vertex keeps what its box held before.
  void Seed(uint16_t vertex) {
    if (seeded || !VertexInside(vertex, vertex_count)) return;
    box->min = vertices[static_cast<int16_t>(vertex)];
    box->max = vertices[static_cast<int16_t>(vertex)];
    seeded = true;
  }
  void Add(uint16_t vertex) {
    if (!VertexInside(vertex, vertex_count)) return;
    ExtendBoxByPoint(box.Field(&BoundingBox::min).address(), box.Field(&BoundingBox::max).address(),
                     (vertices + static_cast<int16_t>(vertex)).address());
  }
};

}  // namespace

// Widens the box in place. Because of the else, a point below the minimum is not tested against
// the maximum, so the box must already hold a point: with min 10 and max -10, the value 5 sets min
// to 5 and leaves max at -10. SectionBox::Seed provides that first point. A NaN coordinate changes
// nothing.
void ExtendBoxByPoint(uint32_t min_address, uint32_t max_address, uint32_t point_address) {
  vdk::guest::Enter(kExtendBoxByPoint);
  const GuestPtr<vdk::be_f32> min(min_address);
  const GuestPtr<vdk::be_f32> max(max_address);
  const GuestPtr<vdk::be_f32> point(point_address);
  for (int k = 0; k < 3; ++k) {
    const float p = point[k];
    if (p < min[k])
      min[k] = p;
    else if (p > max[k])
      max[k] = p;
  }
}
VDK_GUEST_FUNCTION(kExtendBoxByPoint, ExtendBoxByPoint);

// The section is returned zero-extended, 0 to 65535, so -1 is left for a part that is out of
// range, free or of an unknown kind. Narrowing the result to 16 bits merges a stored 0xFFFF with
// that -1.
int32_t GetPartSection(uint32_t mesh_address, int16_t part) {
  vdk::guest::Enter(kGetPartSection);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  if (!Within(PartCountOf(*mesh), part)) return -1;
  const uint16_t kind = PartKindAt(mesh, part);
  if (kind == kPartTriangles)
    return static_cast<uint16_t>(PartAt<TrianglePart>(mesh, part)->section.get());
  if (kind == kPartSpheres || kind == kPartBoxes)
    return static_cast<uint16_t>(PartAt<ElementPart>(mesh, part)->section.get());
  return -1;
}
VDK_GUEST_FUNCTION(kGetPartSection, GetPartSection);

void AllocSectionBoxes(uint32_t mesh_address, int16_t section_count) {
  vdk::guest::Enter(kAllocSectionBoxes);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  // The count is stored before the early return, so it changes even when it is 0 or when boxes
  // already exist; an existing array is kept as it is.
  mesh->sectionCount = static_cast<uint16_t>(section_count);
  if (section_count == 0 || mesh->sectionBoxes) return;
  const int32_t count = CountOf(static_cast<uint16_t>(section_count));
  const GuestPtr<BoundingBox> boxes(
      engine::memory::kEngineAlloc(static_cast<uint32_t>(count) * sizeof(BoundingBox), 0));
  // Stored before the null test: after a failed allocation the mesh holds a null array, which
  // ComputeSectionBox takes as nothing to do.
  mesh->sectionBoxes = boxes;
  if (!boxes) return;
  // The empty-box values are moved as their words.
  const uint32_t low = tavo::image::kFarDistance.As<vdk::be_u32>()->get();
  const uint32_t high = tavo::image::kImageFloat93B8.As<vdk::be_u32>()->get();
  for (int32_t i = 0; i < count; ++i) {
    const GuestPtr<vdk::be_u32> words = (boxes + i).As<vdk::be_u32>();
    for (int k = 0; k < 3; ++k) {
      words[k] = low;
      words[3 + k] = high;
    }
  }
}
VDK_GUEST_FUNCTION(kAllocSectionBoxes, AllocSectionBoxes);

// Only the parts whose section is s, and only the vertices inside the mesh, reach the box.
void ComputeSectionBox(uint32_t mesh_address, int16_t section) {
  vdk::guest::Enter(kComputeSectionBox);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  if (!Holds(mesh->sectionCount, section) || !mesh->sectionBoxes) return;
  SectionBox box{mesh->sectionBoxes.get() + section, mesh->vertices, VertexCountOf(*mesh)};
  const int32_t part_count = PartCountOf(*mesh);
  for (int32_t j = 0; j < part_count; ++j) {
    // Both sides are compared as signed 16-bit numbers. A part without a section gives -1 and so
    // matches no section numbered from 0 up.
    if (static_cast<int16_t>(GetPartSection(mesh_address, static_cast<int16_t>(j))) != section)
      continue;
    const uint16_t kind = PartKindAt(mesh, j);
    if (kind == kPartTriangles) {
      const GuestPtr<TrianglePart> part = PartAt<TrianglePart>(mesh, j);
      const int32_t count = TriangleCountOf(*part);
      const GuestPtr<TriangleCorners> triangles = part->triangles;
      for (int32_t t = 0; t < count; ++t) {
        const TriangleCorners corners = triangles[t];
        // One bad corner drops the whole triangle, so its other corners do not widen the box
        // either.
        if (!CornersInside(corners, box.vertex_count)) continue;
        box.Seed(corners.v[0]);
        for (int k = 0; k < 3; ++k)
          box.Add(corners.v[k]);
      }
    } else if (kind == kPartSpheres) {
      const GuestPtr<ElementPart> part = PartAt<ElementPart>(mesh, j);
      const int32_t count = ElementCountOf(*part);
      const GuestPtr<SphereElement> spheres(part->elements);
      for (int32_t e = 0; e < count; ++e) {
        // Just the centre counts, not the radius: a sphere at x = 4 with radius 2 adds 4 to the
        // box, not 2 to 6. No test is needed here, as Seed and Add each skip a vertex outside the
        // mesh.
        box.Seed(spheres[e].center);
        box.Add(spheres[e].center);
      }
    } else if (kind == kPartBoxes) {
      const GuestPtr<ElementPart> part = PartAt<ElementPart>(mesh, j);
      const int32_t count = ElementCountOf(*part);
      const GuestPtr<BoxElement> boxes(part->elements);
      for (int32_t e = 0; e < count; ++e) {
        const BoxElement element = boxes[e];
        // A box element counts with both corners or not at all. Adding both also keeps the result
        // right when minVertex is not the lower one on some axis.
        if (!VertexInside(element.minVertex, box.vertex_count) ||
            !VertexInside(element.maxVertex, box.vertex_count))
          continue;
        box.Seed(element.minVertex);
        box.Add(element.minVertex);
        box.Add(element.maxVertex);
      }
    }
  }
}
VDK_GUEST_FUNCTION(kComputeSectionBox, ComputeSectionBox);

void ComputeSectionBoxes(uint32_t mesh_address) {
  vdk::guest::Enter(kComputeSectionBoxes);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  if (mesh->sectionCount == 0) return;
  if (!mesh->sectionBoxes)
    AllocSectionBoxes(mesh_address, static_cast<int16_t>(mesh->sectionCount.get()));
  // Each section walks all the parts again, so the cost is sections times parts: 10 sections over
  // 200 parts make 2000 visits.
  for (int32_t s = 0; s < CountOf(mesh->sectionCount); ++s)
    ComputeSectionBox(mesh_address, static_cast<int16_t>(s));
}
VDK_GUEST_FUNCTION(kComputeSectionBoxes, ComputeSectionBoxes);

// A mesh without vertices keeps its centre and gets the radius 0.0.
void ComputeMeshBounds(uint32_t mesh_address) {
  vdk::guest::Enter(kComputeMeshBounds);
  ComputeSectionBoxes(mesh_address);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  // The sphere starts as vertex 0 with radius 0 and is then grown in place from these two fields;
  // without the reset an old sphere could not shrink. With vertices at x = 0, 4 and 6 it goes from
  // centre 0, radius 0 to centre 2, radius 2, then to centre 3, radius 3. The result depends on
  // the vertex order.
  if (VertexCountOf(*mesh) > 0) mesh->boundCenter = mesh->vertices.get()[0];
  mesh.Field(&CollisionMesh::boundRadius).As<vdk::be_u32>()[0] =
      tavo::image::kZero.As<vdk::be_u32>()->get();
  kBoundingSphereFromPoints(mesh_address, mesh.Field(&CollisionMesh::boundCenter).address(),
                            mesh.Field(&CollisionMesh::boundRadius).address());
}
VDK_GUEST_FUNCTION(kComputeMeshBounds, ComputeMeshBounds);

void PrepareCollisionMesh(uint32_t mesh_address) {
  vdk::guest::Enter(kPrepareCollisionMesh);
  // Runs before the steps below follow the mesh's counts, parts and vertex numbers.
  CheckCollisionMesh(mesh_address);
  const GuestPtr<CollisionMesh> mesh = MeshAt(mesh_address);
  // Passes the stored count back to itself, so the effect is just to create the boxes when there
  // are none; ComputeMeshBounds then fills them.
  AllocSectionBoxes(mesh_address, static_cast<int16_t>(mesh->sectionCount.get()));
  ComputeMeshBounds(mesh_address);
  BuildTriangleEdges(mesh_address);
}
VDK_GUEST_FUNCTION(kPrepareCollisionMesh, PrepareCollisionMesh);

}  // namespace tavo::render::collision
