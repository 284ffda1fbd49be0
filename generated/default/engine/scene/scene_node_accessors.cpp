// Flag setters and the one-line field accessors the console image reaches through its data:
// the node's own accessors, and the draw set (what the drawing reads of a node) and the hit set
// (what the segment queries read) of the table-driven walks. Many exist at several addresses
// with one body.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_records.h"
#include "engine/scene/scene_internal.h"

namespace tavo::engine::scene {

using vdk::guest::EntrySet;

// Rewrites the flags word with one bit changed, so every other flag survives. Any non-zero on sets
// the bit. InitSceneNode calls it with 0 just after zeroing the flags, which leaves them at 0.
void SetNodeFlag20000(NodePtr node, uint8_t on) {
  vdk::guest::Enter(kSetNodeFlag20000);
  const uint32_t flags = node->flags;
  node->flags = on != 0 ? flags | kNodeFlagUnlit : flags & ~kNodeFlagUnlit;
}
VDK_GUEST_FUNCTION(kSetNodeFlag20000, SetNodeFlag20000);

// The value is stored whether the marker is turned on or off, so a caller that clears the marker
// also replaces the old value. The result is the whole new flags word, not the marker bit and not
// the previous flags.
uint32_t SetNodeMarkerValue(NodePtr node, uint8_t on, uint32_t value) {
  vdk::guest::Enter(kSetNodeMarkerValue);
  node->marker_value = value;
  const uint32_t flags = node->flags;
  const uint32_t updated = on != 0 ? flags | kNodeFlagMarker : flags & ~kNodeFlagMarker;
  node->flags = updated;
  return updated;
}
VDK_GUEST_FUNCTION(kSetNodeMarkerValue, SetNodeMarkerValue);

// Takes the raw address of an object's info record, not of a scene node, and changes the drawn bit
// there. The address is used without a null test, so it must name a live record.
void SetInstanceDrawnBit(uint32_t info, uint8_t on) {
  vdk::guest::Enter(kSetInstanceDrawnBit);
  const vdk::GuestPtr<objects::ObjectInfo> record(info);
  objects::kInfoDrawn.Set(record->flags, on != 0);
}
VDK_GUEST_FUNCTION(kSetInstanceDrawnBit, SetInstanceDrawnBit);

namespace {

using Getter = uint32_t(NodePtr node);
using Setter = void(NodePtr node, uint32_t value);

// The walks' names for entries that share a body with a node accessor.
inline constexpr vdk::guest::Entry<0x822F91E0, Getter> kDrawViewOwnerKind;
// These names get no body of their own. Each is listed in one EntrySet below, and the function
// registered for that set answers at its address.
inline constexpr vdk::guest::Entry<0x822F91E8, Getter> kDrawViewOwner;
inline constexpr vdk::guest::Entry<0x822F91F0, Getter> kDrawViewGlobalTransform;
inline constexpr vdk::guest::Entry<0x822F91F8, Getter> kDrawViewCategoryMask;
inline constexpr vdk::guest::Entry<0x822F9200, Getter> kDrawViewHideBit;
inline constexpr vdk::guest::Entry<0x822F9210, Getter> kDrawViewDescendBit;
inline constexpr vdk::guest::Entry<0x822F9220, Getter> kDrawViewBoxBit;
inline constexpr vdk::guest::Entry<0x822F9230, Getter> kDrawViewVolume;
inline constexpr vdk::guest::Entry<0x822F9ED8, Getter> kHitViewOwnerKind;
inline constexpr vdk::guest::Entry<0x822F9EE0, Getter> kHitViewOwner;
inline constexpr vdk::guest::Entry<0x822F9EE8, Getter> kHitViewGlobalTransform;
inline constexpr vdk::guest::Entry<0x822F9F00, Getter> kHitViewHideBit;
inline constexpr vdk::guest::Entry<0x822F9F20, Getter> kHitViewBoxBit;
inline constexpr vdk::guest::Entry<0x822F9F40, Getter> kHitViewVisualVolume;
// Not a field read: this entry takes no node and belongs to the empty routines further down.
inline constexpr vdk::guest::Entry<0x822F81E0, void()> kEmptyDisplayHook;

// Getters and setters of single fields (the entries at 0x822F91E0 .. 0x822F9238 form the draw
// set, those at 0x822F9ED8 .. 0x822F9F48 the hit set).
inline constexpr vdk::guest::Entry<0x822F6D00, Getter> kGetOwnerKind;
// One body serves the node's own accessor, the draw walk and the hit walk. A change to
// GetOwnerKind therefore reaches all of them; behaviour wanted in one walk alone needs its entry
// taken out of the set and given its own function.
inline constexpr EntrySet<kGetOwnerKind, 0x822F7A90, kDrawViewOwnerKind, kHitViewOwnerKind>
    kGetOwnerKindSet;
inline constexpr vdk::guest::Entry<0x822F6D08, Getter> kGetOwner;
inline constexpr EntrySet<kGetOwner, 0x822F7A98, kDrawViewOwner, kHitViewOwner> kGetOwnerSet;
inline constexpr vdk::guest::Entry<0x822F7808, Getter> kGetLastChild;
inline constexpr vdk::guest::Entry<0x822F7810, Setter> kSetLastChild;
inline constexpr vdk::guest::Entry<0x822F7818, Setter> kSetNextSibling;
inline constexpr vdk::guest::Entry<0x822F7800, Getter> kGetPrevSibling;
inline constexpr vdk::guest::Entry<0x822F7820, Setter> kSetPrevSibling;
inline constexpr vdk::guest::Entry<0x822F6B58, Getter> kGetParent;
inline constexpr vdk::guest::Entry<0x822F7828, Setter> kSetParent;
inline constexpr vdk::guest::Entry<0x822F6D18, Getter> kGetLocal;
inline constexpr vdk::guest::Entry<0x822F6D20, Setter> kSetLocal;
inline constexpr vdk::guest::Entry<0x822F6D10, Getter> kGetGlobal;
inline constexpr EntrySet<kGetGlobal, 0x822F7AA0, kDrawViewGlobalTransform, kHitViewGlobalTransform>
    kGetGlobalSet;
inline constexpr vdk::guest::Entry<0x822F6D28, Getter> kGetCategoryMask;
// Only the draw walk has a category mask entry; the hit set lists none.
inline constexpr EntrySet<kGetCategoryMask, 0x822F7AA8, kDrawViewCategoryMask> kGetCategoryMaskSet;
inline constexpr vdk::guest::Entry<0x822F6D30, Setter> kSetCategoryMask;
inline constexpr EntrySet<kSetCategoryMask, 0x822F7AB0> kSetCategoryMaskSet;
inline constexpr vdk::guest::Entry<0x822F7AC0, Getter> kGetFlags;
inline constexpr vdk::guest::Entry<0x822F6D38, Setter> kSetFlags;
inline constexpr EntrySet<kSetFlags, 0x822F7AB8> kSetFlagsSet;
inline constexpr vdk::guest::Entry<0x822F7B08, Getter> kGetVisualVolume;
inline constexpr EntrySet<kGetVisualVolume, kDrawViewVolume, kHitViewVisualVolume>
    kGetVisualVolumeSet;
// Kept apart from the visual volume set because it reads a different field. The hit walk can reach
// both volumes, the draw walk only the visual one.
inline constexpr vdk::guest::Entry<0x822F9F48, Getter> kHitViewCollisionVolume;
inline constexpr vdk::guest::Entry<0x822F6D40, Setter> kSetVisualVolume;
inline constexpr vdk::guest::Entry<0x822F6D48, Setter> kSetCollisionVolume;
inline constexpr vdk::guest::Entry<0x822F7830, Getter> kGetOffsetAddress;

// Flag tests: the masked bit, or 2 for a set descend-type bit.
inline constexpr vdk::guest::Entry<0x822F7AC8, Getter> kHiddenBit;
inline constexpr EntrySet<kHiddenBit, kDrawViewHideBit, kHitViewHideBit> kHiddenBitSet;
inline constexpr vdk::guest::Entry<0x822F7AF8, Getter> kBoxBit;
inline constexpr EntrySet<kBoxBit, kDrawViewBoxBit, kHitViewBoxBit> kBoxBitSet;
inline constexpr vdk::guest::Entry<0x822F7AD8, Getter> kMarkedBit;
inline constexpr vdk::guest::Entry<0x822F7AE8, Getter> kDescendViewBit;
inline constexpr EntrySet<kDescendViewBit, kDrawViewDescendBit> kDescendViewBitSet;
// Cannot join kDescendViewBitSet although both answer whether to descend: the two walks test
// different flags, so a node may open its children to drawing and not to segment queries, or the
// reverse.
inline constexpr vdk::guest::Entry<0x822F9F10, Getter> kHitViewDescendBit;
inline constexpr vdk::guest::Entry<0x822F9EF0, Getter> kHitViewSkipBit;
inline constexpr vdk::guest::Entry<0x822F9F30, Getter> kHitViewTranslationBit;
inline constexpr vdk::guest::Entry<0x822F9238, float(NodePtr node)> kDrawViewOpacity;
inline constexpr vdk::guest::Entry<0x822F7B10, Getter> kUnlitBit;

// GetBoundsArgument hands back its third argument; another one passes the global transform to
// an empty routine; three are empty.
inline constexpr vdk::guest::Entry<0x822F7768, uint32_t(uint32_t a, uint32_t b, uint32_t bounds)>
    kGetBoundsArgument;
inline constexpr vdk::guest::Entry<0x822F77F0, void(NodePtr node)> kGlobalToEmptyRoutine;
inline constexpr vdk::guest::Entry<0x822F6A80, void()> kEmptyRoutine;
inline constexpr EntrySet<kEmptyRoutine, 0x822F6A88, 0x822F6FA8, kEmptyDisplayHook> kEmptyRoutines;

// Tells how the word from GetOwner is to be read, for instance as a model, a morph instance or a
// mesh. SetNodeOwner stores kOwnerNone whenever the owner is 0, whatever kind it was given.
uint32_t GetOwnerKind(NodePtr node) {
  vdk::guest::Enter(kGetOwnerKindSet);
  return node->owner_kind;
}
VDK_GUEST_FUNCTION(kGetOwnerKindSet, GetOwnerKind);

uint32_t GetOwner(NodePtr node) {
  vdk::guest::Enter(kGetOwnerSet);
  return node->owner;
}
VDK_GUEST_FUNCTION(kGetOwnerSet, GetOwner);

uint32_t GetLastChild(NodePtr node) {
  vdk::guest::Enter(kGetLastChild);
  return NodePtr(node->last_child).address();
}
VDK_GUEST_FUNCTION(kGetLastChild, GetLastChild);

// Writes this one link only. The first child, the child count and the links of the children stay
// as they were, so the caller has to bring them into step.
void SetLastChild(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetLastChild);
  node->last_child = NodePtr(value);
}
VDK_GUEST_FUNCTION(kSetLastChild, SetLastChild);

// The neighbour's back link is not touched. To put B after A, the caller sets A's next sibling to
// B here and B's previous sibling to A through SetPrevSibling.
void SetNextSibling(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetNextSibling);
  node->next_sibling = NodePtr(value);
}
VDK_GUEST_FUNCTION(kSetNextSibling, SetNextSibling);

uint32_t GetPrevSibling(NodePtr node) {
  vdk::guest::Enter(kGetPrevSibling);
  return NodePtr(node->prev_sibling).address();
}
VDK_GUEST_FUNCTION(kGetPrevSibling, GetPrevSibling);

void SetPrevSibling(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetPrevSibling);
  node->prev_sibling = NodePtr(value);
}
VDK_GUEST_FUNCTION(kSetPrevSibling, SetPrevSibling);

uint32_t GetParent(NodePtr node) {
  vdk::guest::Enter(kGetParent);
  return NodePtr(node->parent).address();
}
VDK_GUEST_FUNCTION(kGetParent, GetParent);

// Does not enter the node in the new parent's child list or take it out of the old one; only the
// upward link changes.
void SetParent(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetParent);
  node->parent = NodePtr(value);
}
VDK_GUEST_FUNCTION(kSetParent, SetParent);

// Gives 0 for a freshly created node: creation allocates a global transform but leaves the local
// pointer at the allocator's zero.
uint32_t GetLocal(NodePtr node) {
  vdk::guest::Enter(kGetLocal);
  return TransformPtr(node->local).address();
}
VDK_GUEST_FUNCTION(kGetLocal, GetLocal);

// Stores the pointer without copying the transform or freeing the one it replaces. A local
// transform can be shared, since CopyNodeContents hands the same pointer to the copy.
void SetLocal(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetLocal);
  node->local = TransformPtr(value);
}
VDK_GUEST_FUNCTION(kSetLocal, SetLocal);

// The address is that of the node's live transform, so a write through it moves the node itself.
// InitSceneNode fails when this block is refused, so a node it accepted starts with a non-zero
// pointer.
uint32_t GetGlobal(NodePtr node) {
  vdk::guest::Enter(kGetGlobalSet);
  return TransformPtr(node->global).address();
}
VDK_GUEST_FUNCTION(kGetGlobalSet, GetGlobal);

uint32_t GetCategoryMask(NodePtr node) {
  vdk::guest::Enter(kGetCategoryMaskSet);
  return node->category_mask;
}
VDK_GUEST_FUNCTION(kGetCategoryMaskSet, GetCategoryMask);

// Replaces all 32 bits without merging. A new node starts with every category set.
void SetCategoryMask(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetCategoryMaskSet);
  node->category_mask = value;
}
VDK_GUEST_FUNCTION(kSetCategoryMaskSet, SetCategoryMask);

uint32_t GetFlags(NodePtr node) {
  vdk::guest::Enter(kGetFlags);
  return node->flags;
}
VDK_GUEST_FUNCTION(kGetFlags, GetFlags);

// Overwrites every flag at once. To change one bit, start from GetFlags: with marker and box set,
// storing box alone drops the marker bit while marker_value keeps its old value.
void SetFlags(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetFlagsSet);
  node->flags = value;
}
VDK_GUEST_FUNCTION(kSetFlagsSet, SetFlags);

uint32_t GetVisualVolume(NodePtr node) {
  vdk::guest::Enter(kGetVisualVolumeSet);
  return node->visual_volume;
}
VDK_GUEST_FUNCTION(kGetVisualVolumeSet, GetVisualVolume);

uint32_t GetCollisionVolume(NodePtr node) {
  vdk::guest::Enter(kHitViewCollisionVolume);
  return node->collision_volume;
}
VDK_GUEST_FUNCTION(kHitViewCollisionVolume, GetCollisionVolume);

// The node's own opacity, before any fade. DrawNodeVisual multiplies it by the distance fade:
// opacity 0.5 at fade 0.5 draws with alpha 0.25.
float GetOpacity(NodePtr node) {
  vdk::guest::Enter(kDrawViewOpacity);
  return node->opacity;
}
VDK_GUEST_FUNCTION(kDrawViewOpacity, GetOpacity);

void SetVisualVolume(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetVisualVolume);
  node->visual_volume = value;
}
VDK_GUEST_FUNCTION(kSetVisualVolume, SetVisualVolume);

// Leaves the flags alone. TestNode takes this address for a box or a sphere by
// kNodeFlagBoxVolumes, so a change of shape needs that flag changed as well.
void SetCollisionVolume(NodePtr node, uint32_t value) {
  vdk::guest::Enter(kSetCollisionVolume);
  node->collision_volume = value;
}
VDK_GUEST_FUNCTION(kSetCollisionVolume, SetCollisionVolume);

// The address of a field inside the node, not a pointer read from it. It holds only as long as the
// node's block does, and writes through it change the node directly.
uint32_t GetOffsetAddress(NodePtr node) {
  vdk::guest::Enter(kGetOffsetAddress);
  return node.Field(&SceneNode::offset).address();
}
VDK_GUEST_FUNCTION(kGetOffsetAddress, GetOffsetAddress);

// The bit comes back in its own position, so a set flag is non-zero but not necessarily 1; test it
// against 0.
uint32_t HiddenBit(NodePtr node) {
  vdk::guest::Enter(kHiddenBitSet);
  return node->flags & kNodeFlagHidden;
}
VDK_GUEST_FUNCTION(kHiddenBitSet, HiddenBit);

uint32_t BoxBit(NodePtr node) {
  vdk::guest::Enter(kBoxBitSet);
  return node->flags & kNodeFlagBoxVolumes;
}
VDK_GUEST_FUNCTION(kBoxBitSet, BoxBit);

uint32_t MarkedBit(NodePtr node) {
  vdk::guest::Enter(kMarkedBit);
  return node->flags & kNodeFlagMarked;
}
VDK_GUEST_FUNCTION(kMarkedBit, MarkedBit);

uint32_t DescendViewBit(NodePtr node) {
  vdk::guest::Enter(kDescendViewBitSet);
  // The flag's position is dropped here: a set flag gives kFlagTestSet, so comparing the result
  // with the flag constant would not work.
  return (node->flags & kNodeFlagDescendView) != 0 ? kFlagTestSet : 0;
}
VDK_GUEST_FUNCTION(kDescendViewBitSet, DescendViewBit);

// TestNode heeds this flag only while kIncludeHiddenNodes is 0; it then leaves out the node and
// its whole subtree.
uint32_t NoHitsBit(NodePtr node) {
  vdk::guest::Enter(kHitViewSkipBit);
  return node->flags & kNodeFlagNoHits;
}
VDK_GUEST_FUNCTION(kHitViewSkipBit, NoHitsBit);

uint32_t TranslationBit(NodePtr node) {
  vdk::guest::Enter(kHitViewTranslationBit);
  return node->flags & kNodeFlagTranslationOnly;
}
VDK_GUEST_FUNCTION(kHitViewTranslationBit, TranslationBit);

// When set, TestNode visits the children even if the segment misses this node's own volume.
uint32_t DescendHitsBit(NodePtr node) {
  vdk::guest::Enter(kHitViewDescendBit);
  return (node->flags & kNodeFlagDescendHits) != 0 ? kFlagTestSet : 0;
}
VDK_GUEST_FUNCTION(kHitViewDescendBit, DescendHitsBit);

uint32_t UnlitBit(NodePtr node) {
  vdk::guest::Enter(kUnlitBit);
  return (node->flags & kNodeFlagUnlit) != 0 ? kFlagTestSet : 0;
}
VDK_GUEST_FUNCTION(kUnlitBit, UnlitBit);

// The first two arguments are ignored and no memory is read, so the third comes back unchanged
// whatever it holds.
uint32_t GetBoundsArgument(uint32_t, uint32_t, uint32_t bounds) {
  vdk::guest::Enter(kGetBoundsArgument);
  return bounds;
}
VDK_GUEST_FUNCTION(kGetBoundsArgument, GetBoundsArgument);

void EmptyRoutine() {
  vdk::guest::Enter(kEmptyRoutines);
}
VDK_GUEST_FUNCTION(kEmptyRoutines, EmptyRoutine);

// Reads the global transform pointer and hands it to an empty routine: nothing changes.
void GlobalToEmptyRoutine(NodePtr node) {
  vdk::guest::Enter(kGlobalToEmptyRoutine);
  // The pointer is read and dropped, never followed, so a null global transform does no harm here;
  // the node itself must still be readable.
  static_cast<void>(TransformPtr(node->global));
  EmptyRoutine();
}
VDK_GUEST_FUNCTION(kGlobalToEmptyRoutine, GlobalToEmptyRoutine);

}  // namespace

}  // namespace tavo::engine::scene
