// The view surfaces (mirrors and windows): each frame the first one met from the viewer's volume
// node and its seam-linked volume nodes; at level load the marks of the volume nodes that hold
// one and the destination geometry of the window surfaces.
#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/scene/scene_drawing_api.h"
#include "render/context/context_records.h"
#include "render/scene_driver/scene_frame_internal.h"
#include "render/spatial/spatial_api.h"

namespace tavo::render::scene_driver {

namespace {

using frame::SelfLinked;

// The surface walk of one volume node, unless the node is marked as holding no surface; the
// entries it adds are marked as found in that node.
void CollectFromVolumeNode(ViewPtr view, SceneNodePtr node, vdk::GuestPtr<SurfaceTable> table) {
  const uint16_t first = table->count;
  if ((GetNodeDrawFlags(node) & kDrawFlagNoSurfaceBelow) == 0) {
    engine::scene::kCollectVisibleModelNodes(
        view.address(), node, table.Field(&SurfaceTable::nodes).As<vdk::be_u32>(),
        table.Field(&SurfaceTable::meshes).As<vdk::be_u32>(), table.Field(&SurfaceTable::count),
        kSurfaceTableCapacity);
  }
  const uint16_t count = table->count;
  for (uint16_t i = first; i < count && i < kSurfaceTableCapacity; ++i)
    table->volume_nodes[i] = node.address();
}

// The first word of the first word of a geometry node's payload: its level-of-detail table.
vdk::GuestPtr<context::KeyedTable> GeometryTable(SceneNodePtr node) {
  const uint32_t record = node->owner;
  if (record == 0) return {};
  const uint32_t model = vdk::guest::At<vdk::be_u32>(record);
  if (model == 0) return {};
  return vdk::GuestPtr<context::KeyedTable>(vdk::guest::At<vdk::be_u32>(model));
}

// Raises the flag of every triangle part of the mesh with a triangle whose first vertex lies in
// front of the plane through at along facing; the other triangle parts get 0.
void MarkPartsInFront(spatial::MeshPtr mesh, const engine::transform::Vector3& at,
                      const engine::transform::Vector3& facing) {
  const int16_t parts = mesh->partSlotCount;
  const int16_t vertices = mesh->vertexCount;
  for (int16_t j = 0; j < parts; ++j) {
    if (mesh->kinds.get()[j] != 1) continue;
    spatial::SetMeshPartByte(mesh, j, 0);
    const uint16_t triangles = spatial::GetMeshPartCount(mesh, j);
    for (uint16_t k = 0; k < triangles; ++k) {
      vdk::guest::StackLocal<vdk::be_u16> a, b, c;
      spatial::GetMeshTriangle(mesh, j, static_cast<int16_t>(k), a.ptr(), b.ptr(),
                               c.ptr());
      // A vertex index past the mesh's vertices names nothing to test.
      if (static_cast<int32_t>(a->get()) >= vertices) continue;
      vdk::guest::StackLocal<engine::transform::Vector3> v;
      spatial::kGetMeshVertex(mesh, v.ptr(), static_cast<int16_t>(a->get()));
      float s = (at.x - v->x) * facing.x;
      s = s + (at.y - v->y) * facing.y;
      s = s + (at.z - v->z) * facing.z;
      if (s > 0.0f) {
        spatial::SetMeshPartByte(mesh, j, 1);
        break;
      }
    }
  }
}

void PrepareSubtree(SceneNodePtr node, uint32_t depth, uint32_t& budget);

}  // namespace

void CollectViewSurfaces(ViewPtr view, SceneNodePtr volume_node, vdk::GuestPtr<SurfaceTable> table) {
  vdk::guest::Enter<"CollectViewSurfaces">();
  table->count = 0;
  if (frame::LoadingScreenActive() != 0) return;
  // A viewer that stands in no volume has no surfaces to see (its volume scene draws nothing
  // either).
  if (volume_node.address() == 0) return;
  CollectFromVolumeNode(view, volume_node, table);
  if (!frame::HoldsVolume(volume_node)) return;
  const int16_t n = static_cast<int16_t>(GetVolumeSeamLinkWord(volume_node) & 0xFFFF);
  if (n <= 0) return;
  for (const vdk::GuestPtr<SeamLink> link :
       frame::SeamChain(volume_node, static_cast<uint32_t>(n), SelfLinked::kHandledLast)) {
    const SceneNodePtr linked(link->link_target);
    if (linked.address() != 0) CollectFromVolumeNode(view, linked, table);
  }
}

void PrepareViewSurfaces(SceneNodePtr root) {
  vdk::guest::Enter(kPrepareViewSurfaces);
  if (root.address() == 0) return;  // a level whose data did not load has no scene
  frame::ForEachChild(root, [](SceneNodePtr child) {
    if (engine::scene::kSubtreeHasModelNode(child) == 0) return;
    SetNodeDrawFlags(child, GetNodeDrawFlags(child) & ~kDrawFlagNoSurfaceBelow);
    PrepareWindowSurfacesInSubtree(child);
  });
}
VDK_GUEST_FUNCTION(kPrepareViewSurfaces, PrepareViewSurfaces);

namespace {

// Scene trees from level data are walked no deeper than this, and one walk visits no more than
// kMaxListWalk nodes in all (a child list that leads back to an ancestor would otherwise be
// walked again at every depth).
constexpr uint32_t kMaxSubtreeDepth = 64;

void PrepareSubtree(SceneNodePtr node, uint32_t depth, uint32_t& budget) {
  if (depth >= kMaxSubtreeDepth) return;
  for (SceneNodePtr child = node->first_child.get(); child.address() != 0 && budget != 0;
       child = child->next_sibling.get()) {
    --budget;
    if ((child->owner_kind & kSurfaceWindowNodeType) != 0)
      PrepareWindowSurface(child);
    else
      PrepareSubtree(child, depth + 1, budget);
  }
}

}  // namespace

void PrepareWindowSurfacesInSubtree(SceneNodePtr node) {
  vdk::guest::Enter<"PrepareWindowSurfacesInSubtree">();
  uint32_t budget = kMaxListWalk;
  PrepareSubtree(node, 0, budget);
}

void PrepareWindowSurface(SceneNodePtr node) {
  vdk::guest::Enter<"PrepareWindowSurface">();
  const uint32_t payload = node->owner;
  if (payload == 0) return;
  const uint32_t dest = vdk::guest::At<vdk::be_u32>(payload + 12);
  if (dest == 0) return;
  const engine::transform::Transform placement = *SceneNodePtr(dest)->global.get();
  const engine::transform::Vector3 facing{placement.matrix.m[4], placement.matrix.m[5],
                                          placement.matrix.m[6]};
  const engine::transform::Vector3 at{placement.matrix.m[12], placement.matrix.m[13],
                                      placement.matrix.m[14]};
  const SceneNodePtr target(engine::objects::GetHandleSceneNode(dest));
  if (target.address() == 0) return;
  bool stop = false;
  frame::ForEachChild(target, [&](SceneNodePtr child) {
    if (stop || (child->owner_kind & kDestinationGeometryType) == 0) return;
    const vdk::GuestPtr<context::KeyedTable> table = GeometryTable(child);
    if (table.address() == 0 || table->indirect != 0) {
      stop = true;  // the rest of this window is left as it is
      return;
    }
    const uint32_t values = table->values;
    const spatial::MeshPtr mesh(values != 0 ? vdk::guest::At<vdk::be_u32>(values).get() : 0);
    if (mesh.address() != 0) MarkPartsInFront(mesh, at, facing);
  });
}

}  // namespace tavo::render::scene_driver
