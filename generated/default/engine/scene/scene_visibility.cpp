// Visibility without drawing: the per-node visit routine the image's data runs over a subtree
// (a game object recorded as seen, any other node's visual drawn), the collection of the visible
// model and mesh nodes with the mesh that stands for each, the test whether a subtree holds any,
// and the culled walk without the drawing.
#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_drawing_internal.h"
#include "frontend/ui/ui_api.h"
#include "image_constants.h"
#include "render/collision/collision_records.h"
#include "render/context/context_api.h"
#include "render/passes/passes_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::scene {

namespace {

namespace ctx = render::context;
using render::collision::BoundingBox;
using render::collision::BoundingSphere;
using Vec3 = transform::Vector3;

// Elements 12 to 14 are the matrix's translation. Rotation and scale are left out, so boxes moved
// by this keep their size and axes.
const Vec3 Translation(NodePtr node) {
  const transform::Transform& global = *TransformPtr(node->global);
  return Vec3{global.matrix.m[12], global.matrix.m[13], global.matrix.m[14]};
}

Vec3 Moved(const Vec3& v, const Vec3& t) {
  Vec3 out;
  out.x = v.x + t.x;
  out.y = v.y + t.y;
  out.z = v.z + t.z;
  return out;
}

// What the visit routine read of a node's visual volume.
struct VisitVolume {
  // At most one of box and sphere is set. With both false the corners, centre and radius hold
  // nothing to use, and ModelPoint falls back to the model's own sphere.
  bool box = false;
  bool sphere = false;
  Vec3 lo, hi, centre;
  float radius = 0.0f;
};

// The two shapes come back in different spaces: box corners moved by the node's global
// translation, a sphere as stored, in node space. ModelPoint depends on this difference.
VisitVolume ReadVolume(NodePtr node, uint32_t cull) {
  VisitVolume v;
  // Under kCullInside the node's volume is not read at all, even when it has one.
  if (cull == kCullInside || node->visual_volume == 0) return v;
  if (node->flags & kNodeFlagBoxVolumes) {
    const BoundingBox& box = *vdk::GuestPtr<BoundingBox>(node->visual_volume);
    const Vec3 t = Translation(node);
    v.lo = Moved(box.min, t);
    v.hi = Moved(box.max, t);
    v.box = true;
  } else {
    const BoundingSphere& sphere = *vdk::GuestPtr<BoundingSphere>(node->visual_volume);
    v.centre = sphere.center;
    v.radius = sphere.radius;
    v.sphere = true;
  }
  return v;
}

// The point a model is drawn about: the box centre in node space, the sphere read, or the model's
// visual sphere. False when no volume gives one (the level is then chosen by the point alone).
bool ModelPoint(NodePtr node, const VisitVolume& v, uint32_t model, Vec3& c, float& radius) {
  // The corners already include the translation, so it is taken off again to get back to node
  // space: x from 9 to 13 at translation 10 has its middle at 11 and gives 1. A box reports radius
  // 0.
  if (v.box) {
    const Vec3 t = Translation(node);
    const float half = *image::kHalf;
    c.x = (v.lo.x + v.hi.x) * half - t.x;
    c.y = (v.lo.y + v.hi.y) * half - t.y;
    c.z = (v.lo.z + v.hi.z) * half - t.z;
    radius = 0.0f;
    return true;
  }
  if (v.sphere) {
    c = v.centre;
    radius = v.radius;
    return true;
  }
  // Reached when ReadVolume found nothing to read. On a null sphere c and radius are left as the
  // caller set them, and the result tells VisitModel to draw without a radius.
  const vdk::GuestPtr<BoundingSphere> sphere(frontend::ui::kGetModelVisualSphere(model));
  if (!sphere) return false;
  c = sphere->center;
  radius = sphere->radius;
  return true;
}

// Picks one draw call by the global variant mode. The point c lives in guest memory because the
// draw routines take its address.
void VisitModel(uint32_t view, NodePtr node, uint32_t mask, const VisitVolume& v) {
  const uint32_t model = node->owner;
  vdk::guest::StackLocal<Vec3> c;
  float radius = 0.0f;
  const bool bounded = ModelPoint(node, v, model, *c, radius);
  const uint32_t table = frontend::ui::kReadFirstWord(model);
  const uint8_t mode = *kVariantMode;
  // A single variant is looked up in this model's own table and drawn directly; the radius plays
  // no part here.
  if (mode == kVariantOne) {
    ctx::kDrawLevelModel(view, table, c.address(), mask,
                         ctx::kGetLevelVariant(table, *kVariantFirst));
    return;
  }
  if (mode == kVariantBlend) {
    // Mixes the first and second variant by the global weight into a new set, which this routine
    // then owns. A result of 0 falls through to the plain draws below, so the model still appears.
    const uint32_t blended =
        ctx::kBlendLevelVariants(table, *kVariantFirst, *kVariantSecond, 0, *kVariantWeight);
    if (blended != 0) {
      ctx::kDrawLevelModel(view, table, c.address(), mask, blended);
      // The blended set is needed only for the draw above, so it is released right after it and
      // not before.
      helpers::kFreeVertexLightSet(blended);
      return;
    }
  }
  // The mode is neither of the two above, or the blend gave nothing. The radius is passed only
  // when ModelPoint found a volume to take it from.
  if (!bounded) {
    ctx::kDrawLevelModelAtPoint(view, table, c.address(), mask);
  } else {
    ctx::kDrawLevelModelInRadius(view, table, c.address(), 0, mask, radius);
  }
}

// An instance carries its own variant in its second word, so the global variant mode is not
// consulted. The result of ModelPoint is not needed, since the draw takes the point but no radius.
void VisitInstance(uint32_t view, NodePtr node, uint32_t mask, const VisitVolume& v) {
  const uint32_t instance = node->owner;
  const uint32_t model = kGetNodeOwnerFirstWord(instance);
  vdk::guest::StackLocal<Vec3> c;
  float radius = 0.0f;
  ModelPoint(node, v, model, *c, radius);
  const uint32_t variant = kGetNodeOwnerSecondWord(instance);
  // The animation is updated before the draw, so the draw comes after this visit's update.
  kUpdateOwnerAnimation(MorphInstancePtr{instance});
  ctx::kDrawLevelModel(view, frontend::ui::kReadFirstWord(model), c.address(), mask, variant);
}

}  // namespace

// Returns 1 on every path, including hidden nodes and empty owners. The mask word is both input
// and output: it is narrowed by the node's category mask before any early return, so the caller
// sees the narrowed value even when nothing is drawn.
uint32_t DrawNodeCallback(uint32_t view, NodePtr node, vdk::GuestPtr<vdk::be_u32> mask_word,
                          uint32_t cull) {
  vdk::guest::Enter(kDrawNodeCallback);
  const VisitVolume volume = ReadVolume(node, cull);
  if (node->owner_kind == kOwnerGameObject) {
    // The kObjectMaskPassed bits are added before the narrowing, so they survive wherever the
    // node's own category mask has them, even if the incoming word had lost them.
    const uint32_t mask = node->category_mask & (*mask_word | kObjectMaskPassed);
    *mask_word = mask;
    const objects::ObjectPtr object(node->owner);
    // An owner without a descriptor has no record to mark; the mask word has been updated by then.
    if (!object || object->descriptor == 0) return 1;
    const vdk::GuestPtr<objects::ObjectInfo> info(object->descriptor);
    uint32_t state = objects::kGetNodeBehaviourFlags(node);
    // The state starts from the node's behaviour flags, and kStateNotDrawn is taken out only for a
    // node that passes the mask and is not hidden. The drawn flag further down is set in either
    // case, so the two must be read separately.
    if (PassesVisibility(mask) && (node->flags & kNodeFlagHidden) == 0)
      state &= ~drawing::kStateNotDrawn;
    info->behaviour_flags = state;
    objects::kInfoDrawn.Set(info->flags, true);
    return 1;
  }
  const uint32_t mask = node->category_mask & *mask_word;
  *mask_word = mask;
  if (!PassesVisibility(mask) || (node->flags & kNodeFlagHidden) != 0) return 1;
  // The render alpha is global state. It is saved here and put back after the draw, so this node's
  // opacity does not leak into the next one; a new return in between would have to restore it as
  // well.
  const float alpha = render::passes::kGetRenderAlpha();
  // Opacity and the distance value multiply: 0.5 and 0.5 draw at 0.25.
  render::passes::kSetRenderAlpha(node->opacity * render::spatial::kGetDistanceValue());
  const uint32_t kind = node->owner_kind;
  // The first two kinds are compared exactly, while the mesh test accepts any bit of its group. An
  // unmatched kind draws nothing and still reaches the restore of the alpha.
  if (kind == kOwnerModel) {
    VisitModel(view, node, mask, volume);
  } else if (kind == kOwnerMorphInstance) {
    VisitInstance(view, node, mask, volume);
  } else if (kind & kOwnerMeshBits) {
    ctx::kDrawMeshInstance(view, node->owner, mask);
  }
  render::passes::kSetRenderAlpha(alpha);
  return 1;
}
VDK_GUEST_FUNCTION(kDrawNodeCallback, DrawNodeCallback);

// A negative count (as a signed 16-bit number) stores nothing, as a full array does; a kind-16 or
// kind-64 node whose level table has no entry gets the value 0.
void CollectVisibleModelNodes(uint32_t view, NodePtr root, vdk::GuestPtr<vdk::be_u32> nodes,
                              vdk::GuestPtr<vdk::be_u32> values, vdk::GuestPtr<vdk::be_u16> count,
                              int16_t capacity) {
  vdk::guest::Enter(kCollectVisibleModelNodes);
  WalkSubtree(
      "CollectVisibleModelNodes", root,
      [&](NodePtr node, const WalkFrame*, WalkFrame&) {
        // A node without a volume can't be culled, so it passes on to the collection. A node
        // classified as outside returns false, which drops its whole subtree.
        if (node->visual_volume != 0) {
          if (node->flags & kNodeFlagBoxVolumes) {
            const BoundingBox& box = *vdk::GuestPtr<BoundingBox>(node->visual_volume);
            const Vec3 t = Translation(node);
            // The classifier takes guest pointers, so the moved corners need a guest-side copy;
            // the stored box must stay unmoved for later queries.
            vdk::guest::StackLocal<BoundingBox> moved;
            moved->min = Moved(box.min, t);
            moved->max = Moved(box.max, t);
            if (render::spatial::kClassifyAgainstViewVolume(
                    render::spatial::ViewPtr(view), moved.ptr().Field(&BoundingBox::min),
                    moved.ptr().Field(&BoundingBox::max), 0) == 0)
              return false;
          } else {
            const vdk::GuestPtr<BoundingSphere> sphere(node->visual_volume);
            // The sphere is passed unmoved together with the node's global transform, in contrast
            // to the box, whose corners are moved first.
            if (helpers::kClassifyNodeSphereInView(render::spatial::ViewPtr(view), sphere.address(), 0,
                                                   TransformPtr(node->global).address(), 0,
                                                   sphere->radius) == 0)
              return false;
          }
        }
        const uint32_t kind = node->owner_kind;
        if ((kind & kCollectedOwnerBits) == 0) return true;
        // The 16-bit count is read as signed, so 0xFFFF becomes -1 and is refused by the range
        // check.
        const int16_t index = static_cast<int16_t>(static_cast<uint16_t>(*count));
        // A full array stops the storing but not the walk, so the count ends at capacity and gives
        // no sign that nodes were left out.
        if (index < 0 || index >= capacity) return true;
        nodes[index] = node.address();
        // A listed mesh stands for itself. The model kinds go through entry 0 of their level
        // table, using shared cells that are cleared first, so a failed lookup can't return the
        // previous node's mesh.
        if (kind == kOwnerListedMesh) {
          values[index] = node->owner;
        } else if (kind == kOwnerListedModel || kind == kOwnerAltMorphInstance) {
          const uint32_t model = kind == kOwnerListedModel
                                     ? static_cast<uint32_t>(node->owner)
                                     : kGetNodeOwnerFirstWord(node->owner);
          *kCollectValueCell = 0;
          ctx::kGetKeyedTableEntry(frontend::ui::kReadFirstWord(model), 0, kCollectKeyCell.address(),
                                   kCollectValueCell.address());
          values[index] = *kCollectValueCell;
        }
        *count = static_cast<uint16_t>(index + 1);
        return true;
      },
      [](const WalkFrame&) {});
}
VDK_GUEST_FUNCTION(kCollectVisibleModelNodes, CollectVisibleModelNodes);

uint32_t SubtreeHasModelNode(NodePtr root) {
  vdk::guest::Enter(kSubtreeHasModelNode);
  bool found = false;
  WalkSubtree(
      "SubtreeHasModelNode", root,
      [&found](NodePtr node, const WalkFrame*, WalkFrame&) {
        // Once a node is found, each further visit is refused, so the walk runs out without
        // descending again. The root counts as well: a root of a collected kind gives 1.
        if (found) return false;
        if (node->owner_kind & kCollectedOwnerBits) found = true;
        return !found;
      },
      [](const WalkFrame&) {});
  return found ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSubtreeHasModelNode, SubtreeHasModelNode);

void WalkSubtreeCulledNoDraw(uint32_t view, NodePtr node, uint32_t mask, uint32_t cull) {
  vdk::guest::Enter(kWalkSubtreeCulledNoDraw);
  // The mask and cull state go to the shared walk unchanged; the last argument, false, leaves out
  // the drawing.
  drawing::WalkCulled("WalkSubtreeCulledNoDraw", view, node, mask, cull, false);
}
VDK_GUEST_FUNCTION(kWalkSubtreeCulledNoDraw, WalkSubtreeCulledNoDraw);

}  // namespace tavo::engine::scene
