// The line-of-sight test of the view being drawn: a segment from the viewer to the target through
// the scene of the current view slot's object and through each further root its list names.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_queries_internal.h"
#include "engine/transform/transform_api.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::scene {

namespace {

// Further roots a list may name (a real list holds a few).
constexpr uint32_t kMaxListedRoots = 4096;

// Further roots: element +4 the root node, +8 the next element.
struct RootListElement {
  vdk::be_u32 word_00;
  vdk::be_ptr<SceneNode> root;
  vdk::be_u32 next;
};

// The segment of the query: D = A - B, set again before each query (a hit shortens it).
void SetDirection(Vec3Ptr direction, Vec3Ptr target, Vec3Ptr viewer) {
  direction->x = target->x - viewer->x;
  direction->y = target->y - viewer->y;
  direction->z = target->z - viewer->z;
}

}  // namespace

uint32_t SegmentBlockedInView(TransformPtr viewer, TransformPtr target) {
  vdk::guest::Enter(kSegmentBlockedInView);
  const uint32_t object = motion::animation::kGetViewSlotObject(*kCurrentViewSlot);
  vdk::guest::StackLocal<transform::Transform> inverse;
  transform::kInvertRigidTransform(inverse.ptr(), viewer);
  const Vec3Ptr from(inverse.address() + offsetof(transform::Transform, matrix) + 48);
  const Vec3Ptr to(target.address() + offsetof(transform::Transform, matrix) + 48);
  vdk::guest::StackLocal<transform::Vector3> direction;
  vdk::guest::StackLocal<transform::Vector3> point;
  vdk::guest::StackLocal<transform::Vector3> normal;
  vdk::guest::StackLocal<vdk::be_u32> node;
  // R: word +0 of the record at word +32 of the record at the object's word +4.
  const uint32_t first = vdk::guest::At<vdk::be_u32>(object + 4);
  const uint32_t second = vdk::guest::At<vdk::be_u32>(first + 32);
  const NodePtr root(vdk::guest::At<vdk::be_u32>(second));
  SetDirection(direction.ptr(), to, from);
  if (TraceSceneSegment(from, direction.ptr(), root, point.ptr(), normal.ptr(), node.ptr(),
                        vdk::GuestPtr<vdk::be_u32>()) != 0)
    return 1;
  if (!root) return 0;
  const uint32_t holder = root->owner;
  if (holder == 0) return 0;
  uint32_t element = vdk::guest::At<vdk::be_u32>(holder + 36);
  // A list element that links to itself ends the list; the bound ends a longer loop.
  for (uint32_t visits = 0; element != 0 && visits < kMaxListedRoots; ++visits) {
    const vdk::GuestPtr<RootListElement> e(element);
    if (e->next == element) return 0;
    SetDirection(direction.ptr(), to, from);
    if (TraceSceneSegment(from, direction.ptr(), e->root.get(), point.ptr(), normal.ptr(),
                          node.ptr(), vdk::GuestPtr<vdk::be_u32>()) != 0)
      return 1;
    element = e->next;
  }
  return 0;
}
VDK_GUEST_FUNCTION(kSegmentBlockedInView, SegmentBlockedInView);

}  // namespace tavo::engine::scene
