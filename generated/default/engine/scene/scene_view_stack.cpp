// The view transform stack: node-to-view transforms by value, from the view's camera transform
// down through the local transform of each node a drawing walk enters.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/trap.h>

#include "engine/scene/scene_internal.h"
#include "engine/transform/transform_api.h"
#include "render/context/context_records.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/views/view_records.h"

namespace tavo::engine::scene {

namespace {

inline constexpr vdk::guest::EntrySet<kGetCurrentViewTransform, 0x822F7B50>
    kGetCurrentViewTransformSet;

TransformPtr ViewEntry(uint32_t index) {
  return kViewStack + static_cast<int32_t>(index);
}

// entry[count] = below composed with transform; refused on an empty or full stack.
uint32_t PushComposed(TransformPtr transform, bool from_base) {
  const uint32_t count = *kViewStackCount;
  if (count == 0 || count >= kViewStackSlots) return 0;
  const TransformPtr entry = ViewEntry(count);
  transform::MultiplyTransforms(entry, from_base ? ViewEntry(0) : ViewEntry(count - 1), transform);
  *kViewStackCount = count + 1;
  *kCurrentViewTransform = entry;
  return 1;
}

}  // namespace

uint32_t ResetViewTransformStack(uint32_t view) {
  vdk::guest::Enter(kResetViewTransformStack);
  *kViewStackCount = 0;
  const vdk::GuestPtr<render::context::RenderView> record(view);
  const vdk::GuestPtr<vdk::be_ptr<render::context::Camera>> cell = record->camera_cell;
  const vdk::GuestPtr<render::context::Camera> camera = *cell;
  *ViewEntry(0) = camera->transform;  // the 84 bytes as they are
  *kViewStackCount = 1;
  *kCurrentViewTransform = ViewEntry(0);
  return 1;
}
VDK_GUEST_FUNCTION(kResetViewTransformStack, ResetViewTransformStack);

uint32_t PushViewTransform(TransformPtr transform) {
  vdk::guest::Enter(kPushViewTransform);
  return PushComposed(transform, false);
}
VDK_GUEST_FUNCTION(kPushViewTransform, PushViewTransform);

uint32_t PushViewTransformFromBase(TransformPtr transform) {
  vdk::guest::Enter(kPushViewTransformFromBase);
  return PushComposed(transform, true);
}
VDK_GUEST_FUNCTION(kPushViewTransformFromBase, PushViewTransformFromBase);

uint32_t PushNodeLocalOnViewStack(NodePtr node) {
  vdk::guest::Enter(kPushNodeLocalOnViewStack);
  return PushViewTransform(node->local);
}
VDK_GUEST_FUNCTION(kPushNodeLocalOnViewStack, PushNodeLocalOnViewStack);

// Popping the base is an assertion failure; current then stays at entry 0 (not before the
// stack) until the next reset.
uint32_t PopViewTransform() {
  vdk::guest::Enter(kPopViewTransform);
  const uint32_t count = *kViewStackCount;
  if (count == 0) return 0;
  const uint32_t remaining = count - 1;
  *kViewStackCount = remaining;
  if (remaining == 0) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    *kCurrentViewTransform = ViewEntry(0);
    return 1;
  }
  // A count past the entries (never written by these routines) names the last entry.
  const uint32_t top = (remaining > kViewStackSlots ? kViewStackSlots : remaining) - 1;
  *kCurrentViewTransform = ViewEntry(top);
  return 1;
}
VDK_GUEST_FUNCTION(kPopViewTransform, PopViewTransform);

uint32_t GetCurrentViewTransform() {
  vdk::guest::Enter(kGetCurrentViewTransformSet);
  return TransformPtr(*kCurrentViewTransform).address();
}
VDK_GUEST_FUNCTION(kGetCurrentViewTransformSet, GetCurrentViewTransform);

void SetCurrentViewTransform(TransformPtr transform) {
  vdk::guest::Enter(kSetCurrentViewTransform);
  *kCurrentViewTransform = transform;
}
VDK_GUEST_FUNCTION(kSetCurrentViewTransform, SetCurrentViewTransform);

}  // namespace tavo::engine::scene
