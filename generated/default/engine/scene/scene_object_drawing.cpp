// The drawing of one game-object node in the current view: whether the object is drawn (its
// shown bit, its hiding flags, its own distance limits, its sphere against the view), the answer
// recorded on the object, and then what applies to the object as a whole (material frames, the
// variant override, its light, the node lights, which lights reach it) around the lit walk over
// its non-object children. Objects with an active attached record are drawn without culling and
// their records after them.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_drawing_internal.h"
#include "engine/transform/lighting/lighting_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/animation/animation_api.h"
#include "render/collision/collision_records.h"
#include "render/context/context_api.h"
#include "render/context/context_records.h"
#include "render/geometry/geometry_api.h"
#include "render/scene_driver/ground_quads/ground_quads_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::scene {

namespace {

namespace ctx = render::context;
namespace spatial = render::spatial;
using objects::kInfoDrawn;

inline constexpr uint32_t kStateOwnLimits = 0x200000;  // ObjectInfo +32: own distance limits
inline constexpr uint32_t kLightingModeHidden = 4;     // hidden unless frame bit 0 is set
inline constexpr uint32_t kLightingModeNoSlots = 2;    // no light slots; object byte 0
inline constexpr uint32_t kMaterialPairs = 4;

// The view test's far distance and fade length, changed for an object with its own limits.
struct Limits {
  bool changed = false;
  float far0 = 0.0f;
  float fade0 = 0.0f;
  uint32_t flags = 0;
  uint32_t mask = 0;
};

Limits ApplyOwnLimits(NodePtr node, uint32_t& cull) {
  Limits saved;
  saved.far0 = spatial::kGetViewCullFloat();
  saved.fade0 = spatial::kGetDistanceScale();
  const float far_own = static_cast<float>(objects::kGetNodeSceneSettingB(node));
  const float fade_own = static_cast<float>(objects::kGetNodeSceneSettingA(node));
  if (saved.far0 == 0.0f) {
    spatial::kSetViewCullFloat(far_own);
    spatial::kSetDistanceScale(far_own - fade_own);
  } else if (fade_own < saved.far0) {
    spatial::kSetViewCullFloat(far_own <= saved.far0 ? far_own : saved.far0);
    spatial::kSetDistanceScale(spatial::kGetViewCullFloat() - fade_own);
  }
  saved.changed = true;
  saved.flags = node->flags;
  saved.mask = node->category_mask;
  cull &= ~kCullRetestLimits;
  node->flags = saved.flags | kNodeFlagDrawing;
  node->category_mask = saved.mask & ~kCategoryAnyOpacity;
  return saved;
}

void RestoreLimits(NodePtr node, const Limits& saved) {
  if (!saved.changed) return;
  spatial::kSetViewCullFloat(saved.far0);
  spatial::kSetDistanceScale(saved.fade0);
  node->flags = saved.flags;
  node->category_mask = saved.mask;
}

// Which active lights reach the object's sphere (world centre and radius); without a sphere
// every light does. Positions past the stack's 50 slots are never read.
void SetLightSlots(NodePtr node, vdk::GuestPtr<render::collision::BoundingSphere> sphere) {
  if (!sphere) {
    ctx::kFillLightSlotBytes(objects::kObjectUsesAllLights(node) != 0 ? 1 : 0);
    return;
  }
  const TransformPtr global = node->global;
  vdk::guest::StackLocal<transform::Vector3> centre;
  transform::TransformPoint(centre.ptr(), global,
                            sphere.Field(&render::collision::BoundingSphere::center));
  const float radius = transform::GetTransformMaxScale(global) * sphere->radius;
  for (uint32_t i = 0; i < ctx::kActiveLightSlots; ++i) {
    const int32_t depth = *ctx::kActiveLightDepth;
    if (depth < 0 || i >= static_cast<uint32_t>(depth)) break;
    const uint32_t light = vdk::GuestPtr<ctx::Light>(ctx::kActiveLightStack[static_cast<int32_t>(i)]).address();
    ctx::kSetLightSlotByte(i, ctx::kLightReachesSphere(light, centre.address(), radius) ? 1 : 0);
  }
}

// Steps 9a to 9k: the object's children through the lit walk with everything that applies to the
// object as a whole in force.
void DrawChildren(uint32_t view, NodePtr node, objects::ObjectPtr object, uint32_t mask,
                  vdk::GuestPtr<render::collision::BoundingSphere> sphere) {
  const uint8_t mode = drawing::ApplyObjectVariantOverride(node);
  objects::kAdvanceWalkStepCounter(node);

  bool light_pushed = false;
  const bool unlit = (node->flags & kNodeFlagUnlit) != 0;
  if (mode != kVariantNone) {
    ctx::kSetActiveLightsObjectByte(0);
  } else {
    if (unlit) ctx::kSetActiveLightsObjectByte(0);
    const uint32_t light = objects::kGetNodeLight(node);
    if (light != 0) light_pushed = drawing::PushLight(view, light);
  }
  const uint32_t lighting = node->lighting_mode;
  if (lighting != 0) {
    ctx::kSetActiveLightsObjectByte(lighting != kLightingModeNoSlots ? 1 : 0);
    const vdk::GuestPtr<transform::Vector3> vectors(node.address() + offsetof(SceneNode, lighting));
    transform::lighting::kPushNodeLights(view, vectors, vectors + 1, vectors + 2);
  } else if (mode == kVariantNone) {
    ctx::kSetActiveLightsObjectByte(1);
  }
  if (lighting != kLightingModeNoSlots) SetLightSlots(node, sphere);

  drawing::kPushDrawContext(node.address());
  motion::animation::kBeginObjectPoseDraw(node.address());
  drawing::kPopDrawContext();
  const objects::ObjectPtr persistent_of =
      node->owner_kind == kOwnerGameObject ? object : objects::ObjectPtr();
  ctx::kSetDrawOwnerClass(objects::kIsPersistentObject(persistent_of) == 1 ? 2 : 1);
  drawing::kPushDrawContext(node.address());
  drawing::ForEachChild("DrawObjectNode", node, [&](NodePtr child) {
    if (child->owner_kind != kOwnerGameObject) DrawSubtreeLit(view, child, mask);
  });
  drawing::kPopDrawContext();
  ctx::kSetDrawOwnerClass(0);

  if (mode == kVariantNone) {
    if (light_pushed) ctx::kPopActiveLights(view, 1);
    if (node->flags & kNodeFlagUnlit) ctx::kSetActiveLightsObjectByte(1);
  } else {
    ctx::kSetActiveLightsObjectByte(1);
  }
  SetVariantOverride(0, 0, 0, 0.0f);
  motion::animation::kEndObjectPoseDraw();
}

}  // namespace

namespace drawing {

uint8_t ApplyObjectVariantOverride(NodePtr node) {
  // The override's three values as the light component hands them out.
  struct Cells {
    vdk::be_u8 first;
    vdk::be_u8 second;
    vdk::Pad<2> unused;
    vdk::be_f32 weight;
  };
  vdk::guest::StackLocal<Cells> cells;
  const uint8_t mode = objects::kGetNodeLightEffect(node, cells.ptr().Field(&Cells::first),
                                                    cells.ptr().Field(&Cells::second),
                                                    cells.ptr().Field(&Cells::weight));
  SetVariantOverride(mode, cells->first, cells->second, cells->weight);
  return mode;
}

void RecordObjectDrawn(vdk::GuestPtr<objects::ObjectInfo> info, uint32_t state, bool drawn) {
  if (drawn) {
    state &= ~kStateNotDrawn;
    kInfoDrawn.Set(info->flags, true);
  } else {
    if (*game::kCurrentViewSlot == 0) state |= kStateNotDrawn;
    kInfoDrawn.Set(info->flags, false);
  }
  info->behaviour_flags = state;
}

}  // namespace drawing

// A node that is no game-object node with an object and an object info has nothing to draw
// beyond its subtree's transforms.
void DrawObjectNode(uint32_t view, NodePtr node, uint32_t mask, uint32_t cull) {
  vdk::guest::Enter(kDrawObjectNode);
  const uint32_t draw_flags = mask;  // as handed in: the ground effect's draw flags
  const bool attached = kHasActiveAttachedRecord(view, node.address(), mask) != 0;
  drawing::kPushDrawContext(node.address());
  kUpdateSubtreeTransforms(node);
  drawing::kPopDrawContext();

  const objects::ObjectPtr object(node->owner);
  if (node->owner_kind != kOwnerGameObject || !object || object->descriptor == 0) return;
  const vdk::GuestPtr<objects::ObjectInfo> info(object->descriptor);
  const vdk::GuestPtr<objects::ObjectCore> core(object->animation);
  uint32_t state = objects::kGetNodeBehaviourFlags(node);
  if (!attached) {
    if (node->flags & kNodeFlagMarked) return;
    if (!objects::kStatePlaced.Get(info->flags)) return;  // not shown
    if ((node->flags & kNodeFlagHidden) != 0 ||
        (node->lighting_mode == kLightingModeHidden && (*game::kEngineFrameCounter & 1) == 0)) {
      info->behaviour_flags = state | drawing::kStateNotDrawn;
      kInfoDrawn.Set(info->flags, false);
      return;
    }
  }

  // The parent object's transforms first when the object asks for them; a refused push places
  // nothing below it.
  const NodePtr parent = node->parent;
  bool parent_placed = false;
  bool placed = true;
  if (parent && parent->owner_kind == kOwnerGameObject && parent->owner != 0) {
    const objects::ObjectPtr parent_object(parent->owner);
    if (parent_object->descriptor != 0 &&
        vdk::GuestPtr<objects::ObjectInfo>(parent_object->descriptor)->first_child != 0) {
      parent_placed = drawing::PlaceNode(parent);
      placed = parent_placed;
    }
  }
  const bool node_placed = placed && drawing::PlaceNode(node);

  *ctx::kDrawItemTagA = 0xFFFFFFFFu;
  *ctx::kDrawItemTagB = 0;
  const bool forced = core && core->advance_held != 0;
  if (core) {
    uint32_t pairs = core->word_1a8;
    if (pairs > kMaterialPairs) pairs = kMaterialPairs;
    for (uint32_t i = 0; i < pairs; ++i) {
      const uint32_t material = core->materials[i];
      render::geometry::kSelectMaterialFrame(
          material, static_cast<int16_t>(static_cast<uint16_t>(core->material_frames[i])));
      render::geometry::kSetMaterialFlag1(material);
    }
  }

  const vdk::GuestPtr<render::collision::BoundingSphere> sphere(node->visual_volume);
  uint32_t result = kCullInside;
  Limits limits;
  if (!attached) {
    if (state & kStateOwnLimits) limits = ApplyOwnLimits(node, cull);
    if (cull != kCullInside && sphere) {
      result = spatial::kClassifySphereAgainstViewVolume(
          spatial::ViewPtr(view), sphere.Field(&render::collision::BoundingSphere::center), 0,
          node->global, cull, sphere->radius);
    }
    mask = node->category_mask & (mask | kObjectMaskPassed);
  }

  const bool drawn = PassesVisibility(mask) && (node->flags & kNodeFlagHidden) == 0 &&
                     (result != 0 || forced);
  drawing::RecordObjectDrawn(info, state, drawn);

  if (drawn && node_placed && node->child_count > 0) DrawChildren(view, node, object, mask, sphere);

  RestoreLimits(node, limits);
  if (node_placed) drawing::UnplaceNode();
  if (parent_placed) drawing::UnplaceNode();
  // The drawn object's ground effect (its height value or its ground quad), in world space once
  // the object's own transforms are off the stacks, for the volume node it stands in.
  if (drawn)
    render::scene_driver::ObjectGroundQuadHook(view, node.address(),
                                               objects::GetHandleSceneNode(node.address()),
                                               draw_flags);
  if (attached) {
    drawing::kPushDrawContext(node.address());
    kDrawNodeAttachedRecords(view, node.address(), mask);
    drawing::kPopDrawContext();
  }
  *ctx::kDrawItemTagA = 0xFFFFFFFFu;
  *ctx::kDrawItemTagB = 0;
}
VDK_GUEST_FUNCTION(kDrawObjectNode, DrawObjectNode);

}  // namespace tavo::engine::scene
