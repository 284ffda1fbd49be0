// The helper library's sphere mesh (vdkruntime/graphics/sphere_mesh.h).
#include <cmath>
#include <numbers>

#include <vdk/guest/pointer.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/declarations.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/sphere_mesh.h>
#include <vdkruntime/heap/guest_heap.h>
#include <vdkruntime/heap/process_heap.h>

#include "device_host.h"

namespace vdk::graphics {
namespace {

constexpr uint32_t kThreeFloats = 0x002A23B9;  // the element type code of three floats
constexpr uint8_t kUsagePosition = 0;
constexpr uint8_t kUsageNormal = 3;

// The point (x, y, z) lies on the unit sphere, so it serves as the normal unchanged and, scaled by
// the radius, as the position. The order of position then normal must match the offsets in
// GetMeshDeclaration.
void WriteVertex(uint32_t address, float radius, double x, double y, double z) {
  const auto v = GuestPtr<be_f32>(address);
  const float nx = static_cast<float>(x), ny = static_cast<float>(y), nz = static_cast<float>(z);
  v[0] = radius * nx;
  v[1] = radius * ny;
  v[2] = radius * nz;
  v[3] = nx;
  v[4] = ny;
  v[5] = nz;
}

// Vertices are laid out as the top pole, then stacks - 1 rings of slices vertices each, then the
// bottom pole. WriteIndices computes its numbers from this order, so the two must change together.
// With 8 slices and 6 stacks that is 1 + 5 * 8 + 1 = 42 vertices.
void WriteVertices(uint32_t data, float radius, uint32_t slices, uint32_t stacks) {
  uint32_t at = data;
  WriteVertex(at, radius, 0, 0, 1);
  at += kSphereVertexBytes;
  for (uint32_t i = 1; i < stacks; ++i) {
    // The angle down from the +z pole. The loop leaves out 0 and pi, since each pole is a single
    // vertex; with 6 stacks, i = 3 gives pi / 2, the equator.
    const double phi = std::numbers::pi * i / stacks;
    for (uint32_t j = 0; j < slices; ++j) {
      // j stops short of slices, so a ring has no doubled vertex where it closes.
      const double theta = 2 * std::numbers::pi * j / slices;
      WriteVertex(at, radius, std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta),
                  std::cos(phi));
      at += kSphereVertexBytes;
    }
  }
  WriteVertex(at, radius, 0, 0, -1);
}

void WriteIndices(uint32_t data, uint32_t slices, uint32_t stacks) {
  const auto index = GuestPtr<be_u16>(data);
  uint32_t n = 0;
  // Appends one triangle; n runs on through all three loops below.
  const auto face = [&](uint32_t a, uint32_t b, uint32_t c) {
    index[static_cast<int32_t>(n++)] = static_cast<uint16_t>(a);
    index[static_cast<int32_t>(n++)] = static_cast<uint16_t>(b);
    index[static_cast<int32_t>(n++)] = static_cast<uint16_t>(c);
  };
  // Vertex number of slot j on ring i, with rings counted from 1. The remainder closes the ring:
  // with 8 slices, ring(2, 8) is 1 + 8 + 0 = 9, the same as ring(2, 0).
  const auto ring = [slices](uint32_t i, uint32_t j) { return 1 + (i - 1) * slices + j % slices; };
  // The last vertex written by WriteVertices: 1 + 5 * 8 = 41 for 8 slices and 6 stacks.
  const uint32_t bottom = 1 + (stacks - 1) * slices;
  // The top fan takes j + 1 before j and the bottom fan j before j + 1. This way every triangle of
  // the sphere runs clockwise when seen from outside, which back-face culling depends on.
  for (uint32_t j = 0; j < slices; ++j)
    face(0, ring(1, j + 1), ring(1, j));
  // Each pass joins ring i to ring i + 1 with two triangles per slice, so there are stacks - 2
  // bands.
  for (uint32_t i = 1; i + 1 < stacks; ++i) {
    for (uint32_t j = 0; j < slices; ++j) {
      face(ring(i, j), ring(i, j + 1), ring(i + 1, j));
      face(ring(i, j + 1), ring(i + 1, j + 1), ring(i + 1, j));
    }
  }
  for (uint32_t j = 0; j < slices; ++j)
    face(bottom, ring(stacks - 1, j), ring(stacks - 1, j + 1));
}

}  // namespace

uint32_t CreateSphere(uint32_t device, float radius, uint32_t slices, uint32_t stacks,
                      uint32_t mesh_out, uint32_t adjacency_out) {
  // Writing the test as !(radius > 0) also turns away NaN, which a plain radius <= 0 would let
  // through. Adjacency output is not offered, so asking for it is refused.
  if (!(radius > 0.0f) || !std::isfinite(radius) || slices < kMinSphereSlices ||
      slices > kMaxSphereSlicesOrStacks || stacks < kMinSphereStacks ||
      stacks > kMaxSphereSlicesOrStacks || mesh_out == 0 || adjacency_out != 0) {
    VDK_LOG_ERROR(GraphicsLog(), "CreateSphere refused: radius {}, {} slices, {} stacks", radius,
                  slices, stacks);
    return status::kInvalidCall;
  }
  const uint32_t vertices = 2 + (stacks - 1) * slices;
  // Two fans of slices triangles plus 2 * slices for each of the stacks - 2 bands. With 8 slices
  // and 6 stacks: 16 + 64 = 80.
  const uint32_t faces = 2 * slices * (stacks - 1);
  const uint32_t vertex_buffer = CreateVertexBuffer(vertices * kSphereVertexBytes, 0, 0);
  // Each step is tried only if the one before succeeded, so a single test of mesh covers all
  // failures. The size is three indices of two bytes per face.
  const uint32_t index_buffer =
      vertex_buffer != 0 ? CreateIndexBuffer(faces * 3 * 2, 0, index_format::k16Bit, 0) : 0;
  heap::GuestHeap* heap = heap::ProcessHeap();
  const uint32_t mesh =
      index_buffer != 0 && heap != nullptr ? heap->AllocateZeroed(1, sizeof(MeshRecord)) : 0;
  if (mesh == 0) {
    Release(index_buffer);
    Release(vertex_buffer);
    return status::kOutOfMemory;
  }
  // The buffers are filled before the mesh address is handed out, and each is unlocked once
  // written.
  WriteVertices(LockVertexBuffer(vertex_buffer, 0, 0, 0), radius, slices, stacks);
  UnlockVertexBuffer(vertex_buffer);
  WriteIndices(LockIndexBuffer(index_buffer, 0, 0, 0), slices, stacks);
  UnlockIndexBuffer(index_buffer);
  const GuestPtr<MeshRecord> record(mesh);
  // The record takes over the references gained by creating the two buffers; ReleaseMesh gives
  // them back. The device is only noted, with no reference added here.
  record->reference_count = 1;
  record->device = device;
  record->vertex_buffer = vertex_buffer;
  record->index_buffer = index_buffer;
  record->vertex_count = vertices;
  record->face_count = faces;
  record->stride = kSphereVertexBytes;
  // Written only on success; on an error return the caller's variable is left as it was.
  vdk::guest::At<be_u32>(mesh_out) = mesh;
  return status::kOk;
}

// The answer is the same for every mesh, whose address is only tested for 0. The caller's array
// needs room for three elements, counting the end marker.
uint32_t GetMeshDeclaration(uint32_t mesh, uint32_t elements_out) {
  if (mesh == 0 || elements_out == 0) return status::kInvalidCall;
  const auto element = GuestPtr<VertexElement>(elements_out);
  const auto put = [&](int32_t k, uint16_t stream, uint16_t offset, uint32_t type, uint8_t usage) {
    element[k].stream = stream;
    element[k].offset = offset;
    element[k].type = type;
    element[k].method = 0;
    element[k].usage = usage;
    element[k].usage_index = 0;
    element[k].pad = 0;
  };
  put(0, 0, 0, kThreeFloats, kUsagePosition);
  // The normal starts after the position's three floats of four bytes, as WriteVertex lays them
  // out.
  put(1, 0, 12, kThreeFloats, kUsageNormal);
  put(2, kEndStream, 0, kEndType, 0);
  return status::kOk;
}

// The mesh has one subset, number 0, which is the whole sphere. Drawing leaves the mesh's buffers
// set on the device as stream 0 and indices.
uint32_t DrawMeshSubset(uint32_t mesh, uint32_t subset) {
  if (mesh == 0 || subset != 0) return status::kInvalidCall;
  const GuestPtr<MeshRecord> record(mesh);
  const uint32_t device = record->device;
  SetStreamSource(device, 0, record->vertex_buffer, 0, record->stride, 0);
  SetIndices(device, record->index_buffer);
  DrawIndexedVertices(device, primitive::kTriangleList, 0, 0, record->face_count * 3);
  return status::kOk;
}

// Returns the count after the increase, or 0 for a null mesh.
uint32_t AddRefMesh(uint32_t mesh) {
  if (mesh == 0) return 0;
  const GuestPtr<MeshRecord> record(mesh);
  record->reference_count += 1;
  return record->reference_count;
}

// Returns the references left. The last one releases both buffers first, as their addresses are
// read from the record that is then freed.
uint32_t ReleaseMesh(uint32_t mesh) {
  if (mesh == 0) return 0;
  const GuestPtr<MeshRecord> record(mesh);
  const uint32_t count = record->reference_count;
  // Stops a count of 0 from wrapping round to 0xFFFFFFFF.
  if (count == 0) return 0;
  record->reference_count = count - 1;
  if (count == 1) {
    Release(record->index_buffer);
    Release(record->vertex_buffer);
    heap::ProcessHeap()->Free(mesh);
  }
  return count - 1;
}

}  // namespace vdk::graphics
