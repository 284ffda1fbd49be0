// The marked-node pass: each listed node of the view slot being drawn, with its subtree, inside
// the overlay viewport, without scene flag B unless scene flag A allows it and without the object
// shader parameters.
#include <cstdint>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "engine/game/game_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_drawing_internal.h"
#include "motion/animation/animation_api.h"
#include "render/collision/collision_records.h"
#include "render/context/context_api.h"
#include "render/context/context_records.h"
#include "render/geometry/geometry_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::scene {

namespace {

namespace ctx = render::context;

struct PassFrame {
  uint32_t mask;    // handed to the children
  uint32_t cull;    // handed to the children
  bool placed;
  bool light;       // the object light pushed
  bool object;      // an object drawn: its override and lights end on the way up
};

// A drawn object's children: the node's lights and variant override in force.
void BeginObject(uint32_t view, NodePtr node, PassFrame& frame) {
  if (node->flags & kNodeFlagUnlit) ctx::kSetActiveLightsObjectByte(0);
  const uint32_t light = objects::kGetNodeLight(node);
  if (light != 0) frame.light = drawing::PushLight(view, light);
  drawing::ApplyObjectVariantOverride(node);
  frame.object = true;
}

void EndObject(uint32_t view, NodePtr node, const PassFrame& frame) {
  if (frame.light) ctx::kPopActiveLights(view, 1);
  if (node->flags & kNodeFlagUnlit) ctx::kSetActiveLightsObjectByte(1);
  SetVariantOverride(0, 0, 0, 0.0f);
}

// Returns false when the node's children are not visited (an object not drawn, or without
// children).
bool EnterObject(uint32_t view, NodePtr node, uint32_t mask, uint32_t cull, PassFrame& frame) {
  if (node->child_count <= 0) return false;
  const objects::ObjectPtr object(node->owner);
  if (!object || object->descriptor == 0) return false;
  const vdk::GuestPtr<objects::ObjectInfo> info(object->descriptor);
  const vdk::GuestPtr<render::collision::BoundingSphere> sphere(node->visual_volume);
  uint32_t result = kCullInside;
  if (cull != kCullInside && sphere) {
    result = render::spatial::kClassifySphereAgainstViewVolume(
        render::spatial::ViewPtr(view), sphere.Field(&render::collision::BoundingSphere::center),
        0, node->global, cull, sphere->radius);
  }
  frame.mask = node->category_mask & (mask | kObjectMaskPassed);
  frame.cull = result;
  uint32_t state = objects::kGetNodeBehaviourFlags(node);
  const bool drawn = PassesVisibility(frame.mask) && (node->flags & kNodeFlagHidden) == 0 &&
                     result != 0;
  drawing::RecordObjectDrawn(info, state, drawn);
  if (!drawn) return false;
  BeginObject(view, node, frame);
  return true;
}

}  // namespace

// A node whose view slot byte is not the current one is left out with its subtree; non-object
// children take the view slot of their parent before they are visited.
void DrawViewSubtree(uint32_t view, NodePtr root, uint32_t mask, uint32_t cull) {
  vdk::guest::Enter(kDrawViewSubtree);
  std::vector<PassFrame> frames;
  WalkSubtree(
      "DrawViewSubtree", root,
      [&](NodePtr node, const WalkFrame* parent, WalkFrame&) {
        uint32_t in_mask = mask;
        uint32_t in_cull = cull;
        bool parent_placed = true;
        if (parent) {
          if (node->owner_kind == kOwnerGameObject) return false;
          node->view_slot = parent->node->view_slot;
          in_mask = frames.back().mask;
          in_cull = frames.back().cull;
          parent_placed = frames.back().placed;
        }
        if (node->view_slot != *game::kCurrentViewSlot) return false;
        PassFrame frame{0, in_cull, false, false, false};
        if (parent_placed) {
          frame.placed = drawing::PlaceNode(node);
        } else {
          drawing::UpdateBelowUnplaced(node, parent->node);
        }
        bool descend = true;
        if (node->owner_kind == kOwnerGameObject) {
          descend = frame.placed && EnterObject(view, node, in_mask, in_cull, frame);
        } else {
          frame.mask = node->category_mask & in_mask;
          if (frame.placed && PassesVisibility(frame.mask) &&
              (node->flags & kNodeFlagHidden) == 0)
            DrawNodeVisual(view, node, frame.mask);
        }
        if (!descend) {
          if (frame.placed) drawing::UnplaceNode();
          return false;
        }
        frames.push_back(frame);
        return true;
      },
      [&](const WalkFrame& done) {
        const PassFrame frame = frames.back();
        frames.pop_back();
        if (frame.object) EndObject(view, done.node, frame);
        if (frame.placed) drawing::UnplaceNode();
      });
}
VDK_GUEST_FUNCTION(kDrawViewSubtree, DrawViewSubtree);

uint32_t DrawMarkedNodes(uint32_t view, uint32_t mask) {
  vdk::guest::Enter(kDrawMarkedNodes);
  const uint8_t saved = *game::kObjectShaderParamsSaved;
  *game::kObjectShaderParamsSaved = 0;
  drawing::kDisableObjectShaderParams();
  const uint8_t flag_b = render::geometry::kGetSceneFlagB();
  if (render::geometry::kGetSceneFlagABit() == 0) render::geometry::kSetSceneFlagB(0);
  kResetViewTransformStack(view);
  for (int32_t i = 0; i < *kMarkedCount && i < static_cast<int32_t>(kMarkedSlots); ++i) {
    const NodePtr node = kMarkedNodes[i];
    if (!node) continue;
    node->flags = node->flags | kNodeFlagPassParams;
    motion::animation::kEnterOverlayViewport(view);
    DrawViewSubtree(view, node, node->category_mask & mask, 0);
    node->flags = node->flags | kNodeFlagPassParams;
    motion::animation::kLeaveOverlayViewport(view);
  }
  render::geometry::kSetSceneFlagB(flag_b);
  *game::kObjectShaderParamsSaved = saved;
  if (saved != 0) drawing::kEnableObjectShaderParams();
  return 1;
}
VDK_GUEST_FUNCTION(kDrawMarkedNodes, DrawMarkedNodes);

}  // namespace tavo::engine::scene
