// The fields the mesh queries read of a mesh, from either of the two mesh records that the queries
// accept: the collision mesh and the run-time mesh. Counts are loop bounds inside the mesh's extent
// (collision_records.h): signed, a negative count taken as 0, and 0 for an array whose pointer is 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/held.h>
#include <vdk/guest/pointer.h>

#include "render/collision/collision_records.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::collision {

// A mesh as the queries read it, wherever its record keeps the fields.
struct MeshView {
  uint32_t vertices;
  int32_t vertex_count;
  int32_t part_count;
  uint32_t kinds;
  uint32_t parts;
  uint32_t tri_array_offset;   // the triangle part's corner array pointer
  uint32_t tri_normal_offset;  // its face normal array pointer
  uint32_t tri_count_offset;   // its triangle count
};

inline MeshView ViewOfCollisionMesh(uint32_t address) {
  const vdk::GuestPtr<CollisionMesh> mesh(address);
  return {mesh->vertices.get().address(),
          VertexCountOf(*mesh),
          PartCountOf(*mesh),
          mesh->partKinds.get().address(),
          mesh->parts.get().address(),
          offsetof(TrianglePart, triangles),
          offsetof(TrianglePart, faceNormals),
          offsetof(TrianglePart, triangleCount)};
}

inline MeshView ViewOfDynamicMesh(uint32_t address) {
  const vdk::GuestPtr<spatial::DynamicMesh> mesh(address);
  const bool has_parts = mesh->kinds.get().address() != 0 && mesh->parts.get().address() != 0;
  return {mesh->positions.get().address(),
          mesh->positions.get().address() == 0
              ? 0
              : CountOf(static_cast<uint16_t>(mesh->vertexCount.get())),
          has_parts ? CountOf(static_cast<uint16_t>(mesh->partSlotCount.get())) : 0,
          mesh->kinds.get().address(),
          mesh->parts.get().address(),
          offsetof(spatial::TriangleListPart, triangles),
          offsetof(spatial::TriangleListPart, faceNormals),
          offsetof(spatial::TriangleListPart, triangleCount)};
}

// The part record of slot p, 0 for a slot outside the mesh or a free one; a slot whose word or
// kind lies outside the game's memory (a part count past the arrays) is free too.
inline uint32_t PartRecord(const MeshView& m, int32_t p) {
  if (p < 0 || p >= m.part_count) return 0;
  const uint32_t index = static_cast<uint32_t>(p);
  if (!vdk::guest::HoldsBytes(m.parts + 4 * index, 4) ||
      !vdk::guest::HoldsBytes(m.kinds + 2 * index, 2))
    return 0;
  return vdk::GuestPtr<vdk::be_u32>(m.parts)[p];
}
inline uint16_t KindOf(const MeshView& m, int32_t p) {
  if (PartRecord(m, p) == 0) return kPartFree;
  return vdk::GuestPtr<vdk::be_u16>(m.kinds)[p];
}
// The number of elements (triangles, spheres or boxes) of a part of kind 1, 7 or 8; none for a
// part without its arrays (a triangle part without corners or face normals).
inline int32_t ElementCountOf(const MeshView& m, uint16_t kind, uint32_t part) {
  if (kind == kPartTriangles) {
    if (vdk::guest::At<vdk::be_u32>(part + m.tri_array_offset) == 0u ||
        vdk::guest::At<vdk::be_u32>(part + m.tri_normal_offset) == 0u)
      return 0;
    return CountOf(vdk::guest::At<vdk::be_u16>(part + m.tri_count_offset));
  }
  return ElementCountOf(*vdk::GuestPtr<ElementPart>(part));
}

inline uint32_t VertexAt(const MeshView& m, uint16_t index) {
  return m.vertices + 12 * static_cast<uint32_t>(static_cast<int16_t>(index));
}

}  // namespace tavo::render::collision
