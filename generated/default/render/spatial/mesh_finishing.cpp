// The finishing routines that bring a built or changed mesh to its usable state: normals and/or
// used-vertex lists, the group boxes, and the bounding sphere.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "render/spatial/spatial_api.h"
#include "render/spatial/spatial_internal.h"

namespace tavo::render::spatial {

namespace {

// The sphere seeded at vertex 0 (moved as words) with the zero constant as radius, grown over
// the mesh in place. A mesh without a vertex has no seed and keeps its sphere.
void FinishSphere(MeshPtr mesh) {
  if (mesh->vertexCount <= 0 || !mesh->positions) return;
  detail::CopyRecord(mesh.Field(&DynamicMesh::sphereCenter), mesh->positions.get());
  mesh.Field(&DynamicMesh::sphereRadius).As<vdk::be_u32>()[0] =
      static_cast<uint32_t>(*image::kZero.As<vdk::be_u32>());
  kComputeEnclosingSphere(mesh, mesh.Field(&DynamicMesh::sphereCenter),
                          mesh.Field(&DynamicMesh::sphereRadius));
}

}  // namespace

void FinishMeshWithNormals(MeshPtr mesh) {
  vdk::guest::Enter<"FinishMeshWithNormals">();
  EnsureMeshNormals(mesh);
  SetMeshGroupCount(mesh, mesh->groupCount);
  RefreshMeshNormals(mesh);
  BuildMeshGroupBoxes(mesh);
  FinishSphere(mesh);
}

void FinishMeshRebuildNormals(MeshPtr mesh) {
  vdk::guest::Enter<"FinishMeshRebuildNormals">();
  ComputeMeshNormals(mesh);
  BuildMeshGroupBoxes(mesh);
  FinishSphere(mesh);
}

void FinishMeshWithVertexLists(MeshPtr mesh) {
  vdk::guest::Enter<"FinishMeshWithVertexLists">();
  BuildPartVertexLists(mesh);
  BuildMeshGroupBoxes(mesh);
  FinishSphere(mesh);
}

void FinishMeshShape(MeshPtr mesh) {
  vdk::guest::Enter(kFinishDynamicMesh);
  ComputeMeshNormals(mesh);
  BuildPartVertexLists(mesh);
  BuildMeshGroupBoxes(mesh);
  FinishSphere(mesh);
}
VDK_GUEST_FUNCTION(kFinishDynamicMesh, FinishMeshShape);

void RefreshMeshShape(MeshPtr mesh) {
  vdk::guest::Enter<"RefreshMeshShape">();
  RefreshMeshNormals(mesh);
  BuildMeshGroupBoxes(mesh);
  FinishSphere(mesh);
}

}  // namespace tavo::render::spatial
