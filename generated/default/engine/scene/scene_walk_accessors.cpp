// The accessor sets of the table-driven walks: the draw set (what the drawing reads of a node)
// and the hit set (what the segment queries read). Only the console image's data holds them.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/scene/scene_internal.h"

namespace tavo::engine::scene {

namespace {

using Getter = uint32_t(NodePtr node);

// Every entry ties a fixed guest address to a signature. An accessor names its entry twice, in its
// Enter call and in the macro after its body, so a copied accessor has to change both.
inline constexpr vdk::guest::Entry<0x822F91E0, Getter> kDrawViewOwnerKind;
inline constexpr vdk::guest::Entry<0x822F91E8, Getter> kDrawViewOwner;
inline constexpr vdk::guest::Entry<0x822F91F0, Getter> kDrawViewGlobalTransform;
inline constexpr vdk::guest::Entry<0x822F91F8, Getter> kDrawViewCategoryMask;
inline constexpr vdk::guest::Entry<0x822F9200, Getter> kDrawViewHideBit;
inline constexpr vdk::guest::Entry<0x822F9210, Getter> kDrawViewDescendBit;
inline constexpr vdk::guest::Entry<0x822F9220, Getter> kDrawViewBoxBit;
inline constexpr vdk::guest::Entry<0x822F9230, Getter> kDrawViewVolume;
// Opacity is the one read that returns a float, so it spells out its signature instead of using
// Getter.
inline constexpr vdk::guest::Entry<0x822F9238, float(NodePtr node)> kDrawViewOpacity;

// The hit set repeats several draw reads, such as owner kind, owner and hidden bit, under
// addresses of its own. Equal bodies therefore stay separate functions, one for each address.
inline constexpr vdk::guest::Entry<0x822F9ED8, Getter> kHitViewOwnerKind;
inline constexpr vdk::guest::Entry<0x822F9EE0, Getter> kHitViewOwner;
inline constexpr vdk::guest::Entry<0x822F9EE8, Getter> kHitViewGlobalTransform;
inline constexpr vdk::guest::Entry<0x822F9EF0, Getter> kHitViewSkipBit;
inline constexpr vdk::guest::Entry<0x822F9F00, Getter> kHitViewHideBit;
inline constexpr vdk::guest::Entry<0x822F9F10, Getter> kHitViewDescendBit;
inline constexpr vdk::guest::Entry<0x822F9F20, Getter> kHitViewBoxBit;
inline constexpr vdk::guest::Entry<0x822F9F30, Getter> kHitViewTranslationBit;
inline constexpr vdk::guest::Entry<0x822F9F40, Getter> kHitViewVisualVolume;
inline constexpr vdk::guest::Entry<0x822F9F48, Getter> kHitViewCollisionVolume;

inline constexpr vdk::guest::Entry<0x822F81E0, void()> kEmptyDisplayHook;

// Returns the bit in its place, not 0 or 1: flags 0x13 tested with bit 0x10 give 0x10. Compare the
// result with zero, never with 1. The node is read without a null check, here and in the accessors
// below.
uint32_t FlagBit(NodePtr node, uint32_t bit) {
  return node->flags & bit;
}
// Unlike FlagBit, a set bit comes back as kFlagTestSet wherever it lies in the flags, so both
// descend accessors give the same non-zero value although they test different bits.
uint32_t DescendResult(NodePtr node, uint32_t bit) {
  return (node->flags & bit) != 0 ? kFlagTestSet : 0;
}

uint32_t DrawViewOwnerKind(NodePtr node) {
  vdk::guest::Enter(kDrawViewOwnerKind);
  return node->owner_kind;
}
VDK_GUEST_FUNCTION(kDrawViewOwnerKind, DrawViewOwnerKind);

uint32_t DrawViewOwner(NodePtr node) {
  vdk::guest::Enter(kDrawViewOwner);
  return node->owner;
}
VDK_GUEST_FUNCTION(kDrawViewOwner, DrawViewOwner);

uint32_t DrawViewGlobalTransform(NodePtr node) {
  vdk::guest::Enter(kDrawViewGlobalTransform);
  // Hands out the guest address of the global transform, not a copy of the matrix, so the caller
  // reads the transform through it.
  return TransformPtr(node->global).address();
}
VDK_GUEST_FUNCTION(kDrawViewGlobalTransform, DrawViewGlobalTransform);

uint32_t DrawViewCategoryMask(NodePtr node) {
  vdk::guest::Enter(kDrawViewCategoryMask);
  // The whole mask is returned; matching it against a category is left to the caller.
  return node->category_mask;
}
VDK_GUEST_FUNCTION(kDrawViewCategoryMask, DrawViewCategoryMask);

uint32_t DrawViewHideBit(NodePtr node) {
  vdk::guest::Enter(kDrawViewHideBit);
  return FlagBit(node, kNodeFlagHidden);
}
VDK_GUEST_FUNCTION(kDrawViewHideBit, DrawViewHideBit);

uint32_t DrawViewDescendBit(NodePtr node) {
  vdk::guest::Enter(kDrawViewDescendBit);
  // Drawing and hit queries have separate descend flags, so a node can open its children to one
  // walk and not to the other.
  return DescendResult(node, kNodeFlagDescendView);
}
VDK_GUEST_FUNCTION(kDrawViewDescendBit, DrawViewDescendBit);

uint32_t DrawViewBoxBit(NodePtr node) {
  vdk::guest::Enter(kDrawViewBoxBit);
  return FlagBit(node, kNodeFlagBoxVolumes);
}
VDK_GUEST_FUNCTION(kDrawViewBoxBit, DrawViewBoxBit);

uint32_t DrawViewVolume(NodePtr node) {
  vdk::guest::Enter(kDrawViewVolume);
  return node->visual_volume;
}
VDK_GUEST_FUNCTION(kDrawViewVolume, DrawViewVolume);

float DrawViewOpacity(NodePtr node) {
  vdk::guest::Enter(kDrawViewOpacity);
  return node->opacity;
}
VDK_GUEST_FUNCTION(kDrawViewOpacity, DrawViewOpacity);

uint32_t HitViewOwnerKind(NodePtr node) {
  vdk::guest::Enter(kHitViewOwnerKind);
  return node->owner_kind;
}
VDK_GUEST_FUNCTION(kHitViewOwnerKind, HitViewOwnerKind);

uint32_t HitViewOwner(NodePtr node) {
  vdk::guest::Enter(kHitViewOwner);
  return node->owner;
}
VDK_GUEST_FUNCTION(kHitViewOwner, HitViewOwner);

uint32_t HitViewGlobalTransform(NodePtr node) {
  vdk::guest::Enter(kHitViewGlobalTransform);
  return TransformPtr(node->global).address();
}
VDK_GUEST_FUNCTION(kHitViewGlobalTransform, HitViewGlobalTransform);

uint32_t HitViewSkipBit(NodePtr node) {
  vdk::guest::Enter(kHitViewSkipBit);
  // The sense is inverted compared with the descend bit: non-zero means the node takes no hits.
  // The draw set has no such accessor.
  return FlagBit(node, kNodeFlagNoHits);
}
VDK_GUEST_FUNCTION(kHitViewSkipBit, HitViewSkipBit);

uint32_t HitViewHideBit(NodePtr node) {
  vdk::guest::Enter(kHitViewHideBit);
  // The same flag as in the draw set, so changing it on a node shows in both views.
  return FlagBit(node, kNodeFlagHidden);
}
VDK_GUEST_FUNCTION(kHitViewHideBit, HitViewHideBit);

uint32_t HitViewDescendBit(NodePtr node) {
  vdk::guest::Enter(kHitViewDescendBit);
  return DescendResult(node, kNodeFlagDescendHits);
}
VDK_GUEST_FUNCTION(kHitViewDescendBit, HitViewDescendBit);

uint32_t HitViewBoxBit(NodePtr node) {
  vdk::guest::Enter(kHitViewBoxBit);
  return FlagBit(node, kNodeFlagBoxVolumes);
}
VDK_GUEST_FUNCTION(kHitViewBoxBit, HitViewBoxBit);

uint32_t HitViewTranslationBit(NodePtr node) {
  vdk::guest::Enter(kHitViewTranslationBit);
  return FlagBit(node, kNodeFlagTranslationOnly);
}
VDK_GUEST_FUNCTION(kHitViewTranslationBit, HitViewTranslationBit);

uint32_t HitViewVisualVolume(NodePtr node) {
  vdk::guest::Enter(kHitViewVisualVolume);
  // Same field as DrawViewVolume. This set also offers the collision volume below, and the choice
  // between the two is the caller's.
  return node->visual_volume;
}
VDK_GUEST_FUNCTION(kHitViewVisualVolume, HitViewVisualVolume);

uint32_t HitViewCollisionVolume(NodePtr node) {
  vdk::guest::Enter(kHitViewCollisionVolume);
  return node->collision_volume;
}
VDK_GUEST_FUNCTION(kHitViewCollisionVolume, HitViewCollisionVolume);

// Takes no node and touches no scene state; the Enter call is its whole body. It belongs to
// neither accessor set.
void EmptyDisplayHook() {
  vdk::guest::Enter(kEmptyDisplayHook);
}
VDK_GUEST_FUNCTION(kEmptyDisplayHook, EmptyDisplayHook);

}  // namespace

}  // namespace tavo::engine::scene
