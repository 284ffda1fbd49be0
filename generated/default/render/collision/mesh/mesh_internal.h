// The mesh and tree code's shared helpers: reading a mesh's parts inside its extent
// (collision_records.h), and the functions its files call in each other.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdkruntime/logging.h>

#include "render/collision/collision_records.h"

namespace tavo::render::collision {

inline vdk::GuestPtr<CollisionMesh> MeshAt(uint32_t mesh) {
  return vdk::GuestPtr<CollisionMesh>(mesh);
}

// The kind in slot part (an index inside partCount) as the mesh's code sees it: a used slot
// without a part record reads as a free slot.
inline uint16_t PartKindAt(vdk::GuestPtr<CollisionMesh> mesh, int32_t part) {
  const uint16_t kind = mesh->partKinds.get()[part];
  if (kind != kPartFree && mesh->parts.get()[part] == 0u) return kPartFree;
  return kind;
}
template <typename Part>
vdk::GuestPtr<Part> PartAt(vdk::GuestPtr<CollisionMesh> mesh, int32_t part) {
  return vdk::GuestPtr<Part>(mesh->parts.get()[part]);
}

// Whether each of a triangle's corners is one of the mesh's vertices.
inline bool CornersInside(const TriangleCorners& corners, int32_t vertex_count) {
  for (int k = 0; k < 3; ++k)
    if (static_cast<int16_t>(corners.v[k]) >= vertex_count ||
        static_cast<int16_t>(corners.v[k]) < 0)
      return false;
  return true;
}
inline bool VertexInside(uint16_t vertex, int32_t vertex_count) {
  const int32_t index = static_cast<int16_t>(vertex);
  return index >= 0 && index < vertex_count;
}

// Construction (build.cpp).
uint32_t NewCollisionMesh(int16_t vertex_count, int16_t part_count);
void InitCollisionMesh(uint32_t mesh);
uint32_t NewTrianglePart(int16_t count);
uint32_t NewSpherePart(int16_t count);
uint32_t NewBoxPart(int16_t count);

// The room of a merge's destination: the records its vertex array and the element arrays of its
// sphere part (slot 0) and box part (slot 1) hold.
struct MergeRoom {
  int32_t vertices;
  int32_t spheres;
  int32_t boxes;
};
// The destination the game object model merges into: 30 vertices, ten spheres and ten boxes.
inline constexpr MergeRoom kMergeDestinationRoom{30, 10, 10};
// MergeCollisionMeshes into a destination of the given room.
void MergeMeshesWithin(uint32_t destination, uint32_t sources, int16_t count, MergeRoom room);

// Accessors (accessors.cpp).
void SetCollisionVertex(uint32_t mesh, uint32_t in, int16_t vertex);
void SetSphereElementRadius(uint32_t mesh, uint32_t part, uint32_t element, float radius);
void GetPartSurface(uint32_t mesh, int16_t part, uint32_t out);

// Bounds (bounds.cpp).
void AllocSectionBoxes(uint32_t mesh, int16_t section_count);
void ComputeMeshBounds(uint32_t mesh);
void ComputeSectionBoxes(uint32_t mesh);
void ComputeSectionBox(uint32_t mesh, int16_t section);
int32_t GetPartSection(uint32_t mesh, int16_t part);
void ExtendBoxByPoint(uint32_t min, uint32_t max, uint32_t point);

// Edge tables (edges.cpp).
void BuildTriangleEdges(uint32_t mesh);

// The log category of the mesh and tree code's reports (check.cpp).
vdk::LogCategoryId CollisionLog();

// The whole-mesh check the preparation runs (check.cpp): logs each kind of index
// outside the mesh's extent on "collision"; the count of faults found.
uint32_t CheckCollisionMesh(uint32_t mesh);

// Tree build (tree/build.cpp, tree/nodes.cpp).
void PrepareTreeItems(uint32_t mesh, uint32_t tree);
void CountTreeItems(uint32_t mesh, uint32_t tree);
void ComputeMeshBox(uint32_t min, uint32_t max, uint32_t mesh);
void BoxFromPoints(uint32_t min, uint32_t max, int16_t count, uint32_t points);
void ExtendBoxBySphere(uint32_t out_min, uint32_t out_max, uint32_t center, float radius,
                       uint32_t in_min, uint32_t in_max);
uint32_t BuildTreeNode(uint32_t mesh, uint32_t min, uint32_t max);
uint16_t CollectItemsInBox(uint32_t mesh, uint32_t tree, uint32_t min, uint32_t max,
                           uint32_t counter);
void ComputeSplitPoint(uint32_t mesh, uint32_t min, uint32_t max, uint32_t out);
void BoxCenter(uint32_t min, uint32_t max, uint32_t out);
void OctantBox(uint32_t out_min, uint32_t out_max, uint32_t min, uint32_t max, uint32_t split,
               int16_t octant);

}  // namespace tavo::render::collision
