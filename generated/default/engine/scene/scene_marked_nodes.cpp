// The marked-node list: nodes taken out of the ordinary tree drawing and drawn by a pass of their
// own, with scopes that set the marked set aside and bring it back.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/trap.h>

#include "engine/objects/objects_api.h"
#include "engine/scene/scene_internal.h"
#include "motion/animation/animation_api.h"

namespace tavo::engine::scene {

namespace {

// A count word read as the number of valid slots: outside 0 .. 32 it names none beyond them.
uint32_t Bounded(int16_t count) {
  if (count < 0) return 0;
  return static_cast<uint32_t>(count) > kMarkedSlots ? kMarkedSlots : static_cast<uint32_t>(count);
}

uint32_t ListedCount() {
  return Bounded(*kMarkedCount);
}

void Append(NodePtr node) {
  const uint32_t count = ListedCount();
  kMarkedNodes[static_cast<int32_t>(count)] = node;
  *kMarkedCount = static_cast<int16_t>(count + 1);
}

// Moves the listed nodes onto the saved stack, tagged with the scope level. Those that would
// overrun the 32 saved slots stay listed (moved to the front), and the assertion reports it.
void SaveListed() {
  const uint32_t count = ListedCount();
  if (count == 0) return;
  const uint32_t saved = Bounded(*kSavedMarkedCount);
  const uint32_t room = kMarkedSlots - saved;
  const uint32_t moved = count < room ? count : room;
  const uint8_t level = *kMarkedScopeLevel;
  for (uint32_t i = 0; i < moved; ++i) {
    kSavedMarkedNodes[static_cast<int32_t>(saved + i)] =
        NodePtr(kMarkedNodes[static_cast<int32_t>(i)]);
    kSavedMarkedLevels[static_cast<int32_t>(saved + i)] = level;
  }
  *kSavedMarkedCount = static_cast<int16_t>(saved + moved);
  const uint32_t kept = count - moved;
  for (uint32_t i = 0; i < kept; ++i)
    kMarkedNodes[static_cast<int32_t>(i)] = NodePtr(kMarkedNodes[static_cast<int32_t>(moved + i)]);
  *kMarkedCount = static_cast<int16_t>(kept);
  if (kept != 0) vdk::guest::Trap(vdk::trap::kDebugBreak);
}

// Takes the entries saved at the (lowered) scope level back, from the top of the saved stack,
// relisting those whose owner still has its instance. A node without an owner (a plain node, or
// one whose object is gone) has no instance to ask about: it is dropped.
void RestoreSaved() {
  uint32_t saved = Bounded(*kSavedMarkedCount);
  if (saved == 0) return;
  *kMarkedCount = 0;
  const uint8_t level = *kMarkedScopeLevel;
  while (saved != 0 && kSavedMarkedLevels[static_cast<int32_t>(saved - 1)] == level) {
    const NodePtr node = kSavedMarkedNodes[static_cast<int32_t>(saved - 1)];
    saved -= 1;
    *kSavedMarkedCount = static_cast<int16_t>(saved);
    if (!node || node->owner == 0) continue;
    if (objects::kObjectHasInstance(node) != 0 && ListedCount() < kMarkedSlots) Append(node);
  }
}

}  // namespace

void MarkNodeForList(NodePtr node) {
  vdk::guest::Enter(kMarkNodeForList);
  const uint32_t flags = node->flags;
  if ((flags & kNodeFlagMarked) != 0) return;
  node->flags = flags | kMarkFlags;
  if (ListedCount() < kMarkedSlots) Append(node);
}
VDK_GUEST_FUNCTION(kMarkNodeForList, MarkNodeForList);

// Only the listed slots are searched: a slot past the count may still hold a node set aside by
// a scope or dropped by a clear, and matching it would take a listed node out of the list.
void UnmarkNodeForList(NodePtr node) {
  vdk::guest::Enter(kUnmarkNodeForList);
  const uint32_t flags = node->flags;
  if ((flags & kNodeFlagMarked) == 0) return;
  node->flags = flags & ~kMarkFlags;
  const uint32_t count = ListedCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (NodePtr(kMarkedNodes[static_cast<int32_t>(i)]) != node) continue;
    const uint32_t last = count - 1;
    *kMarkedCount = static_cast<int16_t>(last);
    kMarkedNodes[static_cast<int32_t>(i)] = NodePtr(kMarkedNodes[static_cast<int32_t>(last)]);
    kMarkedNodes[static_cast<int32_t>(last)] = NodePtr();
    return;
  }
}
VDK_GUEST_FUNCTION(kUnmarkNodeForList, UnmarkNodeForList);

void ClearMarkedNodeList() {
  vdk::guest::Enter(kClearMarkedNodeList);
  const uint32_t count = ListedCount();
  for (uint32_t i = 0; i < count; ++i) {
    const NodePtr node = kMarkedNodes[static_cast<int32_t>(i)];
    node->flags = node->flags & ~kMarkFlags;
  }
  *kMarkedCount = 0;
  *kSavedMarkedCount = 0;
  *kMarkedScopeLevel = 0;
}
VDK_GUEST_FUNCTION(kClearMarkedNodeList, ClearMarkedNodeList);

NodePtr GetMarkedNode(int16_t index) {
  vdk::guest::Enter(kGetMarkedNode);
  if (index < 0 || static_cast<uint32_t>(index) >= ListedCount()) return NodePtr();
  return kMarkedNodes[index];
}
VDK_GUEST_FUNCTION(kGetMarkedNode, GetMarkedNode);

void MarkedListScope(uint32_t enter) {
  vdk::guest::Enter(kMarkedListScope);
  if (enter != 0) {
    SaveListed();
    *kMarkedScopeLevel = static_cast<uint8_t>(*kMarkedScopeLevel + 1);
    return;
  }
  *kMarkedScopeLevel = static_cast<uint8_t>(*kMarkedScopeLevel - 1);
  RestoreSaved();
}
VDK_GUEST_FUNCTION(kMarkedListScope, MarkedListScope);

void SetMarkedPassParams(NodePtr node, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  vdk::guest::Enter(kSetMarkedPassParams);
  const uint32_t flags = node->flags;
  if ((flags & kNodeFlagMarked) == 0) return;
  node->flags = flags | kNodeFlagPassParams;
  motion::animation::kStoreMarkedPassWords(a, b, c, d);
}
VDK_GUEST_FUNCTION(kSetMarkedPassParams, SetMarkedPassParams);

void ClearMarkedPassParamsFlag(NodePtr node) {
  vdk::guest::Enter(kClearMarkedPassParamsFlag);
  node->flags = node->flags & ~kNodeFlagPassParams;
}
VDK_GUEST_FUNCTION(kClearMarkedPassParamsFlag, ClearMarkedPassParamsFlag);

}  // namespace tavo::engine::scene
