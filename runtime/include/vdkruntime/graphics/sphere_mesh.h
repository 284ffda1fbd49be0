// The helper library's sphere mesh: a vertex and an index buffer of a sphere around the origin,
// its vertex declaration elements, and the draw of its one subset.
//
// Vertices (24 bytes: position x, y, z, then the unit normal x, y, z, big-endian floats): the pole
// (0, 0, r), then stacks - 1 rings from the top down, each of `slices` vertices, then the pole
// (0, 0, -r). Ring i (1 to stacks - 1) lies at the angle pi i / stacks from +z, vertex j of it at
// 2 pi j / slices around z from +x. Faces (16-bit indices, clockwise seen from outside): the top
// fan, two triangles for each quad between rings, the bottom fan: 2 slices (stacks - 1) faces.
// Slices 3 to 255 and stacks 2 to 255 are taken (the vertex count stays below 65536).
//
// The mesh record (32 bytes, in guest memory): the count first, then the device, the two buffers
// and the counts. Released to 0 it releases its buffers and frees itself.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::graphics {

inline constexpr uint32_t kSphereVertexBytes = 24;
inline constexpr uint32_t kMinSphereSlices = 3;
inline constexpr uint32_t kMinSphereStacks = 2;
inline constexpr uint32_t kMaxSphereSlicesOrStacks = 255;
// The declaration elements GetMeshDeclaration writes: position, normal, the end marker.
inline constexpr uint32_t kSphereDeclarationElements = 3;

struct MeshRecord {
  be_u32 reference_count;  // +0
  be_u32 device;           // +4
  be_u32 vertex_buffer;    // +8
  be_u32 index_buffer;     // +12
  be_u32 vertex_count;     // +16
  be_u32 face_count;       // +20
  be_u32 stride;           // +24
  be_u32 unused;           // +28
};
VDK_RECORD_SIZE(MeshRecord, 32);

// mesh_out receives the new mesh; adjacency_out must be 0 (no adjacency is made). 0 on success,
// status::kInvalidCall (nothing written) for a radius that is not positive and finite, slices or
// stacks outside their range or a missing out word; status::kOutOfMemory when no buffer could be
// had.
uint32_t CreateSphere(uint32_t device, float radius, uint32_t slices, uint32_t stacks,
                      uint32_t mesh_out, uint32_t adjacency_out);

// Writes the vertex declaration elements (12 bytes each) to elements_out: position (three floats,
// usage 0) at 0 and normal (three floats, usage 3) at 12 in stream 0, and the end marker.
uint32_t GetMeshDeclaration(uint32_t mesh, uint32_t elements_out);

// Binds the buffers to stream 0 and the indices of the mesh's device and draws subset 0 as an
// indexed triangle list (recorded as every draw is); another subset is refused.
uint32_t DrawMeshSubset(uint32_t mesh, uint32_t subset);

uint32_t AddRefMesh(uint32_t mesh);
uint32_t ReleaseMesh(uint32_t mesh);

}  // namespace vdk::graphics
