// The walks with which the drawing visits a subtree: each node's world and node-to-view
// transforms pushed, its visual drawn when its categories and flags allow, its children after it.
// The culled walk prunes children by their visual boxes, the lit walk pushes the lights of game
// objects, the no-draw walk only brings transforms up to date; an attached record draws a node's
// children once per position it lists. Every walk goes through the bounded walker and keeps its
// per-node state on a host stack beside the walker's path.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "effects/particles/particles_api.h"
#include "engine/game/game_api.h"
#include "engine/objects/objects_api.h"
#include "engine/scene/scene_drawing_internal.h"
#include "engine/transform/transform_axes_api.h"
#include "image_constants.h"
#include "render/collision/collision_records.h"
#include "render/context/context_api.h"
#include "render/context/context_records.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::scene {

namespace drawing {

bool PlaceNode(NodePtr node) {
  if (kPushNodeTransform(node) == 0) return false;
  if (kPushNodeLocalOnViewStack(node) == 0) {
    kPopTransformStack();
    return false;
  }
  return true;
}

void UnplaceNode() {
  kPopTransformStack();
  kPopViewTransform();
}

void UpdateBelowUnplaced(NodePtr node, NodePtr parent) {
  UpdateNodeGlobalWithoutStack(node, parent->global);
}

bool PushLight(uint32_t context, uint32_t light) {
  const int32_t before = *render::context::kActiveLightDepth;
  render::context::kPushActiveLight(context, light);
  return *render::context::kActiveLightDepth > before;
}

namespace {

// The state a walk keeps per entered node.
struct DrawFrame {
  uint32_t mask;  // the node's effective categories, handed to its children
  uint32_t cull;  // the culled walks' state for the node's children
  bool placed;    // both transforms pushed (popped on the way up)
  bool light;     // the node's object light pushed
};

// The frames of the walks running on this thread, one run after another: each walk uses the
// part above where it began and gives it back, so that a walk entered inside another (an attached
// record's children) keeps the outer walk's frames, and no walk allocates once the stack has grown.
class Frames {
 public:
  Frames() : frames_(Stack()), begin_(frames_.size()) {}
  ~Frames() { frames_.resize(begin_); }
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;
  const DrawFrame& back() const { return frames_.back(); }
  void push_back(const DrawFrame& frame) { frames_.push_back(frame); }
  DrawFrame pop() {
    const DrawFrame frame = frames_.back();
    frames_.pop_back();
    return frame;
  }

 private:
  static std::vector<DrawFrame>& Stack() {
    thread_local std::vector<DrawFrame> stack;
    return stack;
  }
  std::vector<DrawFrame>& frames_;
  size_t begin_;
};

// Enters a node below parent (null for the walk's root, which counts as below a placed node).
bool PlaceOrUpdate(NodePtr node, const WalkFrame* parent, const Frames& frames) {
  if (!parent || frames.back().placed) return PlaceNode(node);
  UpdateBelowUnplaced(node, parent->node);
  return false;
}

bool MayDrawItself(NodePtr node, uint32_t mask) {
  return PassesVisibility(mask) && (node->flags & kNodeFlagHidden) == 0;
}

void MarkerHook(NodePtr node, uint32_t on) {
  if (node->flags & kNodeFlagMarker) game::kEmptyMarkerHook(on, node->marker_value, *image::kHalf);
}

// The view test of a child's visual box, moved by the translation of its global transform
// (unless that is the identity), from the parent's state.
uint32_t ClassifyChildBox(uint32_t view, NodePtr child, uint32_t state, bool move_identity) {
  const vdk::GuestPtr<render::collision::BoundingBox> volume(child->visual_volume);
  vdk::guest::StackLocal<render::collision::BoundingBox> box;
  *box = *volume;
  const transform::Transform& global = *TransformPtr(child->global);
  if (move_identity || global.kind != transform::kKindIdentity) {
    const float tx = global.matrix.m[12], ty = global.matrix.m[13], tz = global.matrix.m[14];
    box->min.x = box->min.x + tx;
    box->min.y = box->min.y + ty;
    box->min.z = box->min.z + tz;
    box->max.x = box->max.x + tx;
    box->max.y = box->max.y + ty;
    box->max.z = box->max.z + tz;
  }
  return render::spatial::kClassifyAgainstViewVolume(
      render::spatial::ViewPtr(view), box.ptr().Field(&render::collision::BoundingBox::min),
      box.ptr().Field(&render::collision::BoundingBox::max), state);
}

// The lit walk and the no-draw walk: marked nodes and game-object children left out.
void WalkLit(const char* walk, uint32_t context, NodePtr root, uint32_t mask, bool draw) {
  Frames frames;
  WalkSubtree(
      walk, root,
      [&](NodePtr node, const WalkFrame* parent, WalkFrame&) {
        if (node->flags & kNodeFlagMarked) return false;
        if (parent && node->owner_kind == kOwnerGameObject) return false;
        const uint32_t in_mask = parent ? frames.back().mask : mask;
        DrawFrame frame{0, 0, PlaceOrUpdate(node, parent, frames), false};
        if (draw) {
          const uint32_t light = objects::kGetNodeLight(node);
          if (light != 0) frame.light = PushLight(context, light);
        }
        frame.mask = node->category_mask & in_mask;
        if (MayDrawItself(node, frame.mask)) {
          if (draw) {
            if (frame.placed) DrawNodeVisual(context, node, frame.mask);
          } else if (node->owner_kind == kOwnerModel) {
            game::kEmptyOwnerHook(vdk::guest::At<vdk::be_u32>(node->owner));
          }
        }
        frames.push_back(frame);
        return true;
      },
      [&](const WalkFrame&) {
        const DrawFrame frame = frames.pop();
        if (frame.light) render::context::kPopActiveLights(context, 1);
        if (frame.placed) UnplaceNode();
      });
}

}  // namespace

void WalkCulled(const char* walk, uint32_t view, NodePtr root, uint32_t mask, uint32_t cull,
                bool draw) {
  Frames frames;
  WalkSubtree(
      walk, root,
      [&](NodePtr node, const WalkFrame* parent, WalkFrame&) {
        uint32_t in_mask = mask;
        uint32_t state = cull;
        if (parent) {
          in_mask = frames.back().mask;
          if (node->visual_volume == 0) {
            state = kCullUnbounded;
          } else {
            state = ClassifyChildBox(view, node, frames.back().cull, false);
            if (state == 0 && (node->flags & kNodeFlagDescendView) == 0) return false;
          }
        }
        DrawFrame frame{node->category_mask & in_mask, state,
                        PlaceOrUpdate(node, parent, frames), false};
        MarkerHook(node, 1);
        if (draw && frame.placed && state != 0 && MayDrawItself(node, frame.mask))
          DrawNodeVisual(view, node, frame.mask);
        frames.push_back(frame);
        return true;
      },
      [&](const WalkFrame& done) {
        const DrawFrame frame = frames.pop();
        MarkerHook(done.node, 0);
        if (frame.placed) UnplaceNode();
      });
}

}  // namespace drawing

void DrawSubtreeCulled(uint32_t context, NodePtr node, uint32_t mask, uint32_t cull) {
  vdk::guest::Enter(kDrawSubtreeCulled);
  drawing::WalkCulled("DrawSubtreeCulled", context, node, mask, cull, true);
}
VDK_GUEST_FUNCTION(kDrawSubtreeCulled, DrawSubtreeCulled);

void DrawSubtreeLit(uint32_t context, NodePtr node, uint32_t mask) {
  vdk::guest::Enter(kDrawSubtreeLit);
  drawing::WalkLit("DrawSubtreeLit", context, node, mask, true);
}
VDK_GUEST_FUNCTION(kDrawSubtreeLit, DrawSubtreeLit);

void WalkSubtreeNoDraw(uint32_t context, NodePtr node, uint32_t mask) {
  vdk::guest::Enter(kWalkSubtreeNoDraw);
  drawing::WalkLit("WalkSubtreeNoDraw", context, node, mask, false);
}
VDK_GUEST_FUNCTION(kWalkSubtreeNoDraw, WalkSubtreeNoDraw);

namespace {

void SetTranslation(transform::Transform& local, float x, float y, float z) {
  if (local.kind == transform::kKindIdentity) local.kind = transform::kKindTranslation;
  local.matrix.m[12] = x;
  local.matrix.m[13] = y;
  local.matrix.m[14] = z;
  local.matrix.m[15] = *image::kOne;
}

}  // namespace

// A record without a node, or a node without a local transform, draws nothing; an entry count
// past the record's 40 entries draws the 40.
void DrawAttachedRecord(uint32_t context, AttachedPtr record) {
  vdk::guest::Enter(kDrawAttachedRecord);
  const NodePtr node(record->owner);
  if (!node || !node->local) return;
  *kAttachedDrawNode = node;
  *render::context::kDrawItemTagA = 0xFFFFFFFFu;
  *render::context::kDrawItemTagB = 0;
  record->cleared_b = 1;
  const TransformPtr local_ptr = node->local;
  transform::Transform& local = *local_ptr;
  const float x0 = local.matrix.m[12], y0 = local.matrix.m[13], z0 = local.matrix.m[14];
  const uint32_t m0 = node->category_mask;
  if (record->shape == 0 && *effects::particles::kEffectsActiveWord == 0) record->cleared_a = 1;

  uint32_t count = record->point_count;
  if (count > script::builtins::kPathPointCapacity) count = script::builtins::kPathPointCapacity;
  for (uint32_t i = 0; i < count; ++i) {
    const AttachedEntry& entry = record->points[i];
    if (entry.active == 0) continue;
    SetTranslation(local, entry.position[0], entry.position[1], entry.position[2]);
    if (record->mask & kAttachedHeading) {
      const float a = entry.extra[0], b = entry.extra[1];
      const float zero = *image::kZero;
      vdk::guest::StackLocal<transform::Vector3[3]> axes;
      transform::Vector3* v = *axes;
      v[0].x = -b, v[0].y = a, v[0].z = zero;
      v[1].x = -a, v[1].y = -b, v[1].z = zero;
      v[2].x = zero, v[2].y = zero, v[2].z = *image::kOne;
      const vdk::GuestPtr<transform::Vector3> first(axes.address());
      transform::kSetTransformAxes(local_ptr, first, first + 1, first + 2);
    }
    kResetSubtreeStamps(node);
    kUpdateSubtreeTransforms(node);
    const bool pushed = kPushNodeTransform(node) != 0;
    const bool persistent =
        node->owner_kind == kOwnerGameObject &&
        objects::kIsPersistentObject(objects::ObjectPtr(node->owner)) == 1;
    render::context::kSetDrawOwnerClass(persistent ? 2 : 1);
    if (pushed) {
      drawing::ForEachChild("DrawAttachedRecord", node, [&](NodePtr child) {
        if (child->owner_kind != kOwnerGameObject) DrawSubtreeLit(context, child, m0);
      });
    }
    render::context::kSetDrawOwnerClass(0);
    if (pushed) kPopTransformStack();
  }
  SetTranslation(local, x0, y0, z0);
  kResetSubtreeStamps(node);
  *kAttachedDrawNode = NodePtr();
}
VDK_GUEST_FUNCTION(kDrawAttachedRecord, DrawAttachedRecord);

}  // namespace tavo::engine::scene
