// Update stamps: the global stamp of the frame and each node's stamp against it. The arithmetic
// is signed 32-bit and wraps; the global stamp's sequence skips -1, the pinned stamp.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_internal.h"

namespace tavo::engine::scene {

namespace {

// The sum is made unsigned because signed overflow is undefined in C++; 2147483647 plus 1 comes
// out as -2147483648.
int32_t WrappingAdd(int32_t value, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(delta));
}

}  // namespace

// Gives the value just before the global stamp: 5 gives 4. For 0 that would be -1, which would pin
// the node instead of making it stale, so -2 is used.
int32_t StaleStamp() {
  const int32_t global = *kGlobalUpdateStamp;
  return global == 0 ? -2 : WrappingAdd(global, -1);
}

void AdvanceTransformStamp() {
  vdk::guest::Enter(kAdvanceTransformStamp);
  // From -2 the next value would be -1, so the step goes straight to 0; StaleStamp makes the same
  // jump backwards.
  const int32_t old = *kGlobalUpdateStamp;
  *kGlobalUpdateStamp = old == -2 ? 0 : WrappingAdd(old, 1);
}
VDK_GUEST_FUNCTION(kAdvanceTransformStamp, AdvanceTransformStamp);

void SetTransformStamp(int32_t value) {
  vdk::guest::Enter(kSetTransformStamp);
  *kGlobalUpdateStamp = value == kPinnedStamp ? 0 : value;
}
VDK_GUEST_FUNCTION(kSetTransformStamp, SetTransformStamp);

void InvalidateNodeStamp(NodePtr node) {
  vdk::guest::Enter(kInvalidateNodeStamp);
  // A pinned node keeps the global transform it was given, so invalidating passes it by.
  if (node->stamp == kPinnedStamp) return;
  node->stamp = StaleStamp();
}
VDK_GUEST_FUNCTION(kInvalidateNodeStamp, InvalidateNodeStamp);

// Unlike InvalidateNodeStamp this overwrites a pinned stamp too, which ends the pin.
void StampNode(NodePtr node) {
  vdk::guest::Enter(kStampNode);
  node->stamp = *kGlobalUpdateStamp;
}
VDK_GUEST_FUNCTION(kStampNode, StampNode);

// The value is stored unfiltered, so passing kPinnedStamp pins the node.
void SetNodeStamp(NodePtr node, int32_t stamp) {
  vdk::guest::Enter(kSetNodeStamp);
  node->stamp = stamp;
}
VDK_GUEST_FUNCTION(kSetNodeStamp, SetNodeStamp);

uint32_t IsNodeTransformCurrent(NodePtr node) {
  vdk::guest::Enter(kIsNodeTransformCurrent);
  return IsStampCurrent(node->stamp, *kGlobalUpdateStamp) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsNodeTransformCurrent, IsNodeTransformCurrent);

void PinNodeGlobalTransform(NodePtr node, TransformPtr transform) {
  vdk::guest::Enter(kPinNodeGlobalTransform);
  // The contents are copied into the node's existing global transform, so pointers to it stay
  // valid and the caller keeps its own transform.
  const TransformPtr global = node->global;
  *global = *transform;
  node->stamp = kPinnedStamp;
}
VDK_GUEST_FUNCTION(kPinNodeGlobalTransform, PinNodeGlobalTransform);

}  // namespace tavo::engine::scene
