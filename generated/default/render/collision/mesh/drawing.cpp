// Collision mesh drawing: a collision mesh shown by lending its arrays to one shared dynamic mesh
// (and one pooled triangle part per triangle part) that the renderer draws; nothing is copied.
//
// The shared mesh holds 25 part slots and the pool 25 parts: a mesh of more part slots, or of
// more triangle parts than the pool, is not drawn (logged), so nothing is written past either.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "render/collision/collision_api.h"
#include "render/collision/mesh/mesh_internal.h"
#include "render/context/context_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::collision {

namespace {

using spatial::DynamicMesh;
using spatial::TriangleListPart;

constexpr int16_t kDrawMeshVertices = 5000;
constexpr int16_t kDrawMeshSlots = 25;
constexpr int16_t kLentPartTriangles = 3000;

inline constexpr vdk::GuestPtr<vdk::be_ptr<DynamicMesh>> kCollisionDrawMesh{0x82B3CC0C};
inline constexpr vdk::GuestPtr<vdk::be_ptr<TriangleListPart>> kCollisionDrawParts{0x82B3CBA8};

}  // namespace

void CreateCollisionDrawMesh() {
  vdk::guest::Enter(kCreateCollisionDrawMesh);
  const spatial::MeshPtr mesh = spatial::AllocDynamicMesh(kDrawMeshVertices, kDrawMeshSlots);
  *kCollisionDrawMesh = mesh;
  if (!mesh) return;  // no memory (the allocator reports it): the next draw tries again
  spatial::InitDynamicMesh(mesh, kDrawMeshVertices, kDrawMeshSlots);
  for (int32_t i = 0; i < kDrawMeshSlots; ++i)
    kCollisionDrawParts[i] =
        vdk::GuestPtr<TriangleListPart>(spatial::CreateTrianglePart(kLentPartTriangles, 0, 0));
}
VDK_GUEST_FUNCTION(kCreateCollisionDrawMesh, CreateCollisionDrawMesh);

void DrawCollisionMesh(uint32_t instance, uint32_t mesh_address, uint32_t /*unused*/,
                       uint32_t draw) {
  vdk::guest::Enter(kDrawCollisionMesh);
  if (!vdk::GuestPtr<DynamicMesh>(*kCollisionDrawMesh)) CreateCollisionDrawMesh();
  const vdk::GuestPtr<DynamicMesh> shared = *kCollisionDrawMesh;
  if (!shared) return;  // it could not be made: nothing is drawn
  const CollisionMesh& mesh = vdk::guest::At<CollisionMesh>(mesh_address);
  const int32_t slots = PartCountOf(mesh);
  if (slots > kDrawMeshSlots) {
    VDK_LOG_WARN(CollisionLog(), "Collision mesh {:08X} of {} part slots not drawn (at most {})",
                 mesh_address, slots, kDrawMeshSlots);
    return;
  }

  shared->positions = mesh.vertices;
  shared->normals = vdk::GuestPtr<engine::transform::Vector3>();
  shared->kinds = mesh.partKinds;
  shared->vertexCount = static_cast<int16_t>(mesh.vertexCount);
  shared->partSlotCount = static_cast<int16_t>(mesh.partCount);
  shared->sphereRadius = mesh.boundRadius;
  shared->sphereCenter.x = mesh.boundCenter.x;
  shared->sphereCenter.y = mesh.boundCenter.y;
  shared->sphereCenter.z = mesh.boundCenter.z;

  const vdk::GuestPtr<vdk::be_u32> parts = mesh.parts;
  const vdk::GuestPtr<vdk::be_u32> shared_parts = shared->parts;
  int32_t lent = 0;
  for (int32_t i = 0; i < slots; ++i) {
    // A used slot without a part record is a free slot.
    const uint16_t kind = PartKindAt(MeshAt(mesh_address), i);
    if (kind == kPartTriangles) {
      // slots <= 25, so the pool never runs out
      const vdk::GuestPtr<TriangleListPart> part = kCollisionDrawParts[lent];
      const TrianglePart& source = vdk::guest::At<TrianglePart>(parts[i]);
      part->material = *spatial::kDefaultVolumeMaterial;
      part->triangleCount = source.triangleCount;
      part->texCoordCount = 0;
      part->triangles = source.triangles;
      part->texIndices = vdk::GuestPtr<spatial::IndexTriple>();
      part->faceNormals = source.faceNormals;
      part->texCoords = vdk::GuestPtr<spatial::TexPair>();
      part->word36 = 0;
      part->word40 = 0;
      part->groupId = static_cast<uint16_t>(source.section);
      shared_parts[i] = part.address();
      ++lent;
    } else if (kind == kPartSpheres || kind == kPartBoxes) {
      shared_parts[i] = parts[i];
    } else {
      return;  // a free slot or another kind: not drawn
    }
  }
  context::kDrawMeshInstance(instance, shared.address(), draw);
}
VDK_GUEST_FUNCTION(kDrawCollisionMesh, DrawCollisionMesh);

}  // namespace tavo::render::collision
