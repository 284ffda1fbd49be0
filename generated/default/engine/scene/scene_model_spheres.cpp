// The bounding spheres of the models below a node, children first: the visual sphere around the
// most detailed mesh's vertices, the collision sphere around the collision mesh's points seeded
// with the visual sphere's start and radius.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/scene/scene_blend_records.h"
#include "engine/scene/scene_queries_internal.h"
#include "engine/scene/scene_walks.h"
#include "frontend/ui/ui_api.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/context/context_api.h"
#include "render/spatial/spatial_api.h"
#include "script/parser/tables/entry_lists.h"

namespace tavo::engine::scene {

namespace {

namespace collision = render::collision;

// The model of a node: the owner of kinds 8 and 16 (prepared first), the owner's first word for
// kinds 32 and 64; 0 for other kinds.
uint32_t NodeModel(NodePtr node) {
  const uint32_t kind = node->owner_kind;
  const uint32_t owner = node->owner;
  if (owner == 0) return 0;
  if ((kind & kOwnerModelKinds) != 0) {
    frontend::ui::kPrepareModelSpheres(owner);
    return owner;
  }
  if ((kind & kOwnerModelFirstKinds) != 0) return kGetNodeOwnerFirstWord(owner);
  return 0;
}

uint32_t NewSphere() {
  vdk::guest::StackLocal<vdk::be_u32> cell;
  collision::kCreateBoundingSphere(cell.address());
  return *cell;
}

void ComputeSpheresOf(uint32_t model) {
  vdk::guest::StackLocal<transform::Vector3> centre;
  vdk::guest::StackLocal<vdk::be_f32> radius;
  *radius = 0.0f;
  const uint32_t visual = NewSphere();
  *kLevelTableValue = 0;  // an out-of-range entry writes nothing
  render::context::kGetKeyedTableEntry(vdk::GuestPtr<render::context::KeyedTable>(vdk::GuestPtr<ModelRecord>(model)->levels).address(), 0,
                                       kLevelTableKey.address(), kLevelTableValue.address());
  const render::spatial::MeshPtr mesh(*kLevelTableValue);
  const Vec3Ptr vertices = mesh ? mesh->positions.get() : Vec3Ptr();
  if (vertices) {
    *centre = *vertices;
    render::spatial::kComputeEnclosingSphere(mesh, centre.ptr(), radius.ptr());
    if (visual != 0) collision::kSetBoundingSphere(visual, centre.address(), *radius);
  }
  // Without room for a sphere the model keeps the one it has.
  if (visual != 0) frontend::ui::kSetModelVisualSphere(model, visual);

  const uint32_t holder = vdk::GuestPtr<ModelRecord>(model)->collision_holder;
  if (holder == 0) return;
  const uint32_t collision_mesh =
      script::parser::kGetEntryWord3(vdk::GuestPtr<script::parser::EntryRecord>(holder));
  if (collision_mesh == 0) return;
  const Vec3Ptr points = vdk::GuestPtr<collision::CollisionMesh>(collision_mesh)->vertices.get();
  if (!points) return;
  const uint32_t sphere = NewSphere();
  if (sphere == 0) return;
  // Seeded from the visual mesh's first vertex and the visual radius (0.0 without a visual
  // mesh, which then starts from the collision mesh's first point).
  *centre = vertices ? *vertices : *points;
  if (!vertices) *radius = 0.0f;
  collision::kBoundingSphereFromPoints(collision_mesh, centre.address(), radius.address());
  collision::kSetBoundingSphere(sphere, centre.address(), *radius);
  frontend::ui::kSetModelCollisionSphere(model, sphere);
}

}  // namespace

void ComputeModelSpheres(NodePtr root) {
  vdk::guest::Enter(kComputeModelSpheres);
  if (!root) return;
  std::vector<bool> phases;
  WalkSubtree(
      "ComputeModelSpheres", root,
      [&](NodePtr node, const WalkFrame* parent, WalkFrame& frame) {
        // Only a push the stack took is popped (a full stack refuses one).
        if (parent != nullptr) frame.pushed = kPushNodeTransform(node) != 0;
        phases.push_back(node->memory_phase != 0);
        if (phases.back()) game::kEnterMemoryPhase2();
        return true;
      },
      [&](const WalkFrame& frame) {
        const uint32_t model = NodeModel(frame.node);
        if (model != 0) ComputeSpheresOf(model);
        if (phases.back()) game::kEnterMemoryPhase1();
        phases.pop_back();
        if (frame.pushed) kPopTransformStack();
      });
}
VDK_GUEST_FUNCTION(kComputeModelSpheres, ComputeModelSpheres);

}  // namespace tavo::engine::scene
