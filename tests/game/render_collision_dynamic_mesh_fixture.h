// Planting dynamic meshes for the collision queries that read them, at their literal offsets:
//   mesh: +0 vertices, +16 kinds (u16 each), +20 part records, +36 u16 vertex count,
//         +38 u16 part count
//   triangle part (kind 1, 80 bytes): +4 u16 count, +12 triangles, +20 face normals
#pragma once

#include <cstdint>
#include <vector>

#include "render_collision_mesh_fixture.h"

class DynamicMeshPlanting : public CollisionMeshTest {
 protected:
  // A dynamic mesh: +0 vertices, +16 kinds, +20 parts, +36 vertex count, +38 part count.
  uint32_t PlantDynamicMesh(const std::vector<std::vector<float>>& points, uint16_t slots) {
    const uint32_t mesh = Take(92);
    const uint32_t vertices = Take(12 * static_cast<uint32_t>(points.size()));
    PlantVertices(vertices, points);
    PlantU32(mesh + 0, vertices);
    PlantU32(mesh + 16, Take(2u * slots));
    PlantU32(mesh + 20, Take(4u * slots));
    PlantU16(mesh + 36, static_cast<uint16_t>(points.size()));
    PlantU16(mesh + 38, slots);
    return mesh;
  }
  void PlantDynamicSlot(uint32_t mesh, uint16_t slot, uint16_t kind, uint32_t record) {
    PlantU16(ReadU32(mesh + 16) + 2u * slot, kind);
    PlantU32(ReadU32(mesh + 20) + 4u * slot, record);
  }
  // A kind-1 part of a dynamic mesh: +4 u16 count, +12 triangles, +20 face normals.
  uint32_t PlantDynamicTriangles(uint32_t mesh, uint16_t slot,
                                 const std::vector<std::vector<uint16_t>>& triangles,
                                 const std::vector<std::vector<float>>& normals) {
    const uint32_t part = Take(80);
    const uint32_t corners = Take(6 * static_cast<uint32_t>(triangles.size()));
    const uint32_t faces = Take(12 * static_cast<uint32_t>(triangles.size()));
    for (size_t t = 0; t < triangles.size(); ++t) {
      for (size_t k = 0; k < 3; ++k)
        PlantU16(corners + static_cast<uint32_t>(6 * t + 2 * k), triangles[t][k]);
    }
    PlantVertices(faces, normals);
    PlantU16(part + 4, static_cast<uint16_t>(triangles.size()));
    PlantU32(part + 12, corners);
    PlantU32(part + 20, faces);
    PlantDynamicSlot(mesh, slot, 1, part);
    return part;
  }
};
