// The light component's marker meshes (a line for line lights, a point otherwise), their
// material, and the component's event handler that builds the marker and places the renderer
// light at the object's node.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/components/checks.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "render/context/context_api.h"
#include "render/geometry/geometry_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::objects {

namespace {

namespace mesh = render::spatial;
namespace material = render::geometry;

struct Colour {
  vdk::be_f32 rgba[4];
};

// Four words copied from image floats (moved as words, as the guest loads and stores them).
void SetColour(vdk::guest::StackLocal<Colour>& colour, vdk::GuestPtr<vdk::be_f32> rgb,
               vdk::GuestPtr<vdk::be_f32> alpha) {
  const vdk::GuestPtr<vdk::be_u32> words = colour.ptr().As<vdk::be_u32>();
  for (int i = 0; i < 3; ++i)
    words[i] = static_cast<uint32_t>(*rgb.As<vdk::be_u32>());
  words[3] = static_cast<uint32_t>(*alpha.As<vdk::be_u32>());
}

uint32_t NewMesh(uint32_t vertices, uint32_t parts) {
  vdk::guest::StackLocal<vdk::be_u32> out;
  *out = 0;
  mesh::kCreateDynamicMesh(out.address(), static_cast<int16_t>(vertices),
                           static_cast<int16_t>(parts));
  return *out;
}

void SetVertex(uint32_t m, uint32_t index, float x, float y, float z) {
  vdk::guest::StackLocal<transform::Vector3> v;
  v->x = x;
  v->y = y;
  v->z = z;
  mesh::kSetMeshVertex(mesh::MeshPtr(m), v.ptr(), static_cast<int16_t>(index));
}

uint32_t NewMaterial() {
  vdk::guest::StackLocal<vdk::be_u32> out;
  *out = 0;
  material::kCreateMaterial(out.address());
  return *out;
}

// The line marker's material: every colour zero.
uint32_t LineMarkerMaterial() {
  const uint32_t m = NewMaterial();
  vdk::guest::StackLocal<Colour> zero;
  SetColour(zero, image::kZero, image::kZero);
  material::kSetMaterialColor(m, zero.address());
  material::kSetMaterialColor2(m, zero.address());
  material::kSetMaterialColor3(m, zero.address());
  material::kEmptyMaterialSetterA(m, 0, zero.address());
  material::kSetMaterialFrameNumber(m, kMarkerFrameNumber);
  return m;
}

// The point marker's material: grey colours of three image constants.
uint32_t PointMarkerMaterial() {
  const uint32_t m = NewMaterial();
  vdk::guest::StackLocal<Colour> colour;
  SetColour(colour, image::kImageFloat56A4, image::kZero);
  material::kSetMaterialColor(m, colour.address());
  SetColour(colour, image::kImageFloat56A0, image::kZero);
  material::kSetMaterialColor2(m, colour.address());
  material::kEmptyMaterialSetterA(m, 0, colour.address());
  SetColour(colour, image::kImageFloat9388, kPointMarkerAlpha);
  material::kSetMaterialColor3(m, colour.address());
  material::kSetMaterialFrameNumber(m, kMarkerFrameNumber);
  return m;
}

}  // namespace

uint32_t BuildLightLineMesh(float x, float y, float z, float width) {
  vdk::guest::Enter(kBuildLightLineMesh);
  const uint32_t m = NewMesh(2, 1);
  SetVertex(m, 0, x, y, z);
  SetVertex(m, 1, x - *image::kImageFloat56A4, y, z);
  vdk::guest::StackLocal<vdk::be_u16> part;
  *part = 0;
  mesh::kAddPairPart(mesh::MeshPtr(m), part.ptr(), 1);
  mesh::kSetPairElementIndices(mesh::MeshPtr(m), *part, 0, 1, 0);
  mesh::kSetPairElementFloat(mesh::MeshPtr(m), *part, 0, width);
  mesh::kSetPairElementWord(mesh::MeshPtr(m), *part, 0, LineMarkerMaterial());
  mesh::kFinishDynamicMesh(mesh::MeshPtr(m));
  return m;
}
VDK_GUEST_FUNCTION(kBuildLightLineMesh, BuildLightLineMesh);

uint32_t CreatePointMarkerMesh(float x, float y, float z, float size) {
  vdk::guest::Enter(kCreatePointMarkerMesh);
  const uint32_t m = NewMesh(1, 1);
  SetVertex(m, 0, x, y, z);
  vdk::guest::StackLocal<vdk::be_u16> part;
  *part = 0;
  mesh::kAddSpherePart(mesh::MeshPtr(m), part.ptr(), 1);
  mesh::kSetSphereElementVertex(mesh::MeshPtr(m), *part, 0, 0);
  mesh::kSetSphereElementRadius(mesh::MeshPtr(m), *part, 0, size);
  mesh::kSetSphereElementMaterial(mesh::MeshPtr(m), *part, 0, PointMarkerMaterial());
  mesh::kFinishDynamicMesh(mesh::MeshPtr(m));
  return m;
}
VDK_GUEST_FUNCTION(kCreatePointMarkerMesh, CreatePointMarkerMesh);

// Events above 5 do nothing after the checks. A marker built earlier is overwritten, not released.
void UpdateLightRecord(ObjectPtr object, uint32_t event) {
  vdk::guest::Enter(kUpdateLightRecord);
  if (!ComponentPresent(object, kKindLight)) return;
  if (event > 5) return;
  const LightPtr light(object->light);
  if (event == 1) kSaveLightComponentState(light);
  if (event <= 1) {
    light->marker_mesh =
        render::context::kGetLightKind(light->light) == kLineLightKind
            ? BuildLightLineMesh(light->offset.x, light->offset.y, light->offset.z, *image::kOne)
            : CreatePointMarkerMesh(light->offset.x, light->offset.y, light->offset.z,
                                    *image::kImageFloat5D9C);
  }
  const NodePtr node = kGetDescriptorNode(vdk::GuestPtr<DescriptorComponent>(object->descriptor));
  // Without a node, or before its owner gave it a local transform, there is nothing to place by.
  if (node.address() == 0 || !vdk::GuestPtr<transform::Transform>(node->local)) return;
  vdk::guest::StackLocal<transform::Transform> placement;
  transform::kInvertRigidTransform(placement.ptr(), node->local);
  transform::kOrthonormalizeTransform(placement.ptr());
  render::context::kSetLightTransform(light->light, placement.address());
}
VDK_GUEST_FUNCTION(kUpdateLightRecord, UpdateLightRecord);

}  // namespace tavo::engine::objects
