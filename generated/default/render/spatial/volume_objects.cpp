// Bounding volumes as objects: sphere meshes (one vertex, one vertex-sphere part of one element),
// boxes and spheres created into a caller's cell and freed, and the module's start-up (its error
// module number, its default material).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/part_geometry_api.h"
#include "render/spatial/spatial_api.h"
#include "script/errors/errors_api.h"

namespace tavo::render::spatial {

namespace {

// Keeps a bounding sphere as a one-vertex mesh, with the centre in the vertex and the radius in
// the sphere element, and converts between that and plain sphere records. The setters and getters
// address part 0 and element 0, so they expect a mesh laid out as CreateSphereMesh makes it. That
// function reads the default material from a shared cell, so CreateDefaultVolumeMaterial has to
// run first. Boxes and spheres are instead allocated into a cell that the caller supplies.
constexpr uint8_t kNoRenderMemoryChannel = 0xFF;

}  // namespace

void InitSpatialModule() {
  vdk::guest::Enter(kRegisterSpatialModule);
  // The error module number is taken once and kept on repeated calls; the memory channel is set
  // each time.
  if (*kSpatialModuleId == script::errors::kUnregisteredModule)
    *kSpatialModuleId = script::errors::kInitErrorRecords();
  core::kSetRenderMemoryChannel(kNoRenderMemoryChannel);
}
VDK_GUEST_FUNCTION(kRegisterSpatialModule, InitSpatialModule);

void CreateDefaultVolumeMaterial() {
  vdk::guest::Enter(kSetUpSpatialRender);
  // There is no guard as in InitSpatialModule, so each call creates a material again.
  geometry::kCreateMaterial(kDefaultVolumeMaterial.address());
}
VDK_GUEST_FUNCTION(kSetUpSpatialRender, CreateDefaultVolumeMaterial);

MeshPtr CreateSphereMesh() {
  vdk::guest::Enter<"CreateSphereMesh">();
  vdk::guest::StackLocal<vdk::be_u32> cell;
  vdk::guest::StackLocal<vdk::be_u16> slot;
  vdk::guest::StackLocal<Vector3> origin;
  CreateDynamicMesh(cell.address(), 1, 1);
  const MeshPtr mesh(*cell);
  // The part must exist before the element calls below, which address it by the slot returned
  // here.
  AddSpherePart(mesh, slot.ptr(), 1);
  const auto s = static_cast<int16_t>(static_cast<uint16_t>(*slot));
  const float zero = *image::kZero;
  origin->x = zero;
  origin->y = zero;
  origin->z = zero;
  SetMeshVertex(mesh, origin.ptr(), 0);
  SetSphereElementVertex(mesh, s, 0, 0);
  // The mesh starts as a point at the origin; SetSphereMeshSphere gives it its real centre and
  // radius.
  SetSphereElementRadius(mesh, s, 0, zero);
  SetSphereElementMaterial(mesh, s, 0, *kDefaultVolumeMaterial);
  return mesh;
}

void SetSphereMeshSphere(Vec3Ptr centre, float radius, MeshPtr mesh) {
  vdk::guest::Enter<"SetSphereMeshSphere">();
  // Writes vertex 0 directly, while GetSphereMeshSphere asks the element for its vertex. The two
  // agree as long as the element still refers to vertex 0, as CreateSphereMesh set it.
  SetMeshVertex(mesh, centre, 0);
  SetSphereElementRadius(mesh, 0, 0, radius);
}

void SetSphereMeshFromSphere(MeshPtr mesh, SpherePtr sphere) {
  vdk::guest::Enter<"SetSphereMeshFromSphere">();
  if (!sphere) {  // the assertion; there is no sphere to copy
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return;
  }
  SetSphereMeshSphere(Vec3Ptr(sphere.address() + offsetof(BoundingSphere, center)), sphere->radius,
                      mesh);
}

void GetSphereMeshSphere(Vec3Ptr out_centre, vdk::GuestPtr<vdk::be_f32> out_radius, MeshPtr mesh) {
  vdk::guest::Enter<"GetSphereMeshSphere">();
  const uint16_t vertex = GetSphereElementVertex(mesh, 0, 0);
  // The centre is the element's vertex; one outside the mesh's vertices leaves it unwritten.
  if (collision::Holds(static_cast<uint16_t>(mesh->vertexCount), static_cast<int16_t>(vertex)))
    GetMeshVertex(mesh, out_centre, static_cast<int16_t>(vertex));
  *out_radius = GetSphereElementRadius(mesh, 0, 0);
}

void CopySphereMeshToSphere(MeshPtr mesh, SpherePtr sphere) {
  vdk::guest::Enter<"CopySphereMeshToSphere">();
  vdk::guest::StackLocal<Vector3> centre;
  vdk::guest::StackLocal<vdk::be_f32> radius;
  GetSphereMeshSphere(centre.ptr(), radius.ptr(), mesh);
  SetBoundingSphereIfAny(sphere, centre.ptr(), *radius);
}

void CreateBoundingSphereAt(uint32_t cell, Vec3Ptr centre, float radius) {
  vdk::guest::Enter<"CreateBoundingSphereAt">();
  AllocBoundingSphere(cell);
  // The allocation leaves the new sphere's address in the caller's cell, so it is read back from
  // there.
  SetBoundingSphereIfAny(SpherePtr(vdk::guest::At<vdk::be_u32>(cell)), centre, radius);
}

// The upper corner comes first. The corners are stored as given, without sorting, so swapped
// arguments produce a box whose max lies below its min.
void CreateBoundingBoxFromCorners(uint32_t cell, Vec3Ptr upper, Vec3Ptr lower) {
  vdk::guest::Enter<"CreateBoundingBoxFromCorners">();
  AllocBoundingBox(cell);
  const BoxPtr box(vdk::guest::At<vdk::be_u32>(cell));
  const auto copy = [&](Vector3& to, const Vector3& from) {
    if (!box) {  // the assertion; nothing to write into
      vdk::guest::Trap(vdk::trap::kDebugBreak);
      return;
    }
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
  };
  copy(box->max, *upper);
  copy(box->min, *lower);
}

void FreeVolumeBlock(uint32_t block) {
  vdk::guest::Enter<"FreeVolumeBlock">();
  vdk::guest::StackLocal<vdk::be_u32> cell;
  *cell = block;
  // The engine's free takes the address of a cell holding the pointer, so the block goes into a
  // local one. The caller's own copies of the pointer are not cleared and must not be used
  // afterwards.
  engine::memory::kEngineFree(cell.ptr(), 0);
}

void BuildMeshRenderResources(MeshPtr mesh) {
  vdk::guest::Enter<"BuildMeshRenderResources">();
  resources::kBuildRenderResourcesFromList(mesh.address(), 0);
}

}  // namespace tavo::render::spatial
