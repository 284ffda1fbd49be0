// The scene object hierarchy: what other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/held.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_records.h"

namespace tavo::engine::scene {

using vdk::guest::Entry;
using TransformPtr = vdk::GuestPtr<transform::Transform>;

// The global transform of a node named by level data or a script: 0 when the node, or the
// transform its global word names, does not lie whole in the game's memory.
inline uint32_t PlacedGlobalTransform(uint32_t node) {
  if (!vdk::guest::Holds<SceneNode>(node)) return 0;
  const uint32_t global = vdk::guest::At<SceneNode>(node).global.get().address();
  return vdk::guest::Holds<transform::Transform>(global) ? global : 0;
}

// ---- Creation --------------------------------------------------------------------------------

// Allocates an 84-byte transform from the engine allocator (first channel) and makes it the
// identity; returns its address (the allocation's result is not tested).
inline constexpr Entry<0x822F6748, uint32_t()> kNewTransform;
// One zero-filled 128-byte node from the first channel, initialised: detached, unowned (kind 1),
// identity global transform, no local transform, a stale stamp, every category, no flags.
inline constexpr Entry<0x822F7838, NodePtr()> kNewSceneNode;
// One block of count initialised nodes (node i at block + 128 i); a count of 0 or less
// initialises none. A count whose block would not fit in 32 bits allocates nothing and gives 0.
inline constexpr Entry<0x822F7920, NodePtr(int32_t count)> kCreateSceneNodes;
inline constexpr uint32_t kMaxNodesPerBlock = 0xFFFFFFFFu / sizeof(SceneNode);
// A new unlinked node with the source's contents (CopyNodeContents).
inline constexpr Entry<0x822F7A30, NodePtr(NodePtr source)> kCloneSceneNode;
// Owner and kind, category mask, the local transform POINTER (shared afterwards) and the 84
// bytes of the global transform; links, flags, stamp, volumes and visual values stay.
inline constexpr Entry<0x822F77A0, void(NodePtr destination, NodePtr source)> kCopyNodeContents;
// owner (+4) = owner; kind (+0) = kind, or kOwnerNone when owner is 0.
inline constexpr Entry<0x822F6DA0, void(NodePtr node, uint32_t owner, uint32_t kind)> kSetNodeOwner;

// ---- Links -----------------------------------------------------------------------------------

// Detach the node, then append it to (prepend it to) parent's children; also moves a node within
// its own parent.
inline constexpr Entry<0x822F6B60, void(NodePtr parent, NodePtr node)> kLinkNodeAsLastChild;
inline constexpr Entry<0x822F6C30, void(NodePtr parent, NodePtr node)> kLinkNodeAsFirstChild;
// The move every link operation makes (these two, ReparentNode, the world sequencing's and the
// object layer's child appends): refused, logged under operation's name and false, when parent
// or node is 0 or parent is the node or lies in its subtree; otherwise the node is detached as
// UnlinkNode does and linked as parent's first child (first) or last child.
bool MoveNodeUnderParent(const char* operation, NodePtr parent, NodePtr node, bool first);
// Joins the siblings, fixes the parent's count and first and last child, clears next, previous
// and parent. A detached node is left unchanged.
inline constexpr Entry<0x822F7170, void(NodePtr node)> kUnlinkNode;
// The same, but the node keeps its next link, so that a loop over siblings can move on.
inline constexpr Entry<0x822F71F8, void(NodePtr node)> kUnlinkNodeKeepNext;
// Relinks the node under parent (first child when first's low byte is not 0, else last) and
// rewrites its local transform so that its global transform keeps its world placement.
inline constexpr Entry<0x822F75A0, void(NodePtr node, NodePtr parent, uint8_t first)> kReparentNode;
// local = inverse(parent's global) composed with the node's global; stamps are not looked at.
inline constexpr Entry<0x822F7558, void(NodePtr node)> kDeriveLocalTransform;
// The same for a node that has a parent and a local transform to write; a node without either
// is a root or not yet placed, and is left unchanged.
void DeriveLocalWhenLinked(NodePtr node);
// A node moved by its global transform: stamped with the global update stamp, its local transform
// derived again.
void StampAndDeriveLocal(NodePtr node);

// ---- Navigation ------------------------------------------------------------------------------

// The node's next (previous) sibling, or 0 for node 0.
inline constexpr Entry<0x822F7280, NodePtr(NodePtr node)> kGetNextSiblingNode;
// Also known as GetPreviousSiblingNode.
inline constexpr Entry<0x822F72C8, NodePtr(NodePtr node)> kGetPrevSiblingNode;
// The first child followed n times along next (n <= 0: the first child); 0 past the last child.
inline constexpr Entry<0x822F73C8, NodePtr(NodePtr node, int32_t n)> kGetNthChild;
inline constexpr Entry<0x822F6D90, uint32_t(uint32_t node)> kIsNodeValid;
inline constexpr Entry<0x822F7A78, uint32_t(NodePtr node)> kIsNodeUnowned;
// Calls routine(node, routine) for the node, then for each child's subtree in list order
// (pre-order); the children are read after the routine returns. Also known as WalkSceneTree.
inline constexpr Entry<0x822F7708, void(NodePtr node, uint32_t routine)> kForEachNodeInSubtree;

// ---- Update stamps ---------------------------------------------------------------------------

// The global stamp + 1, skipping -1 (-2 is followed by 0). Once per frame.
inline constexpr Entry<0x822F73F8, void()> kAdvanceTransformStamp;
// The global stamp = value, or 0 for -1.
inline constexpr Entry<0x822F7490, void(int32_t value)> kSetTransformStamp;
// A stale stamp (the one before the global stamp in its sequence); a pinned node stays pinned.
inline constexpr Entry<0x822F7420, void(NodePtr node)> kInvalidateNodeStamp;
inline constexpr Entry<0x822F6D78, void(NodePtr node)> kStampNode;
inline constexpr Entry<0x822F6D88, void(NodePtr node, int32_t stamp)> kSetNodeStamp;
// 1 when the stamp is the global stamp or pinned.
inline constexpr Entry<0x822F6D50, uint32_t(NodePtr node)> kIsNodeTransformCurrent;
// Copies the transform into the node's global transform and pins it (stamp -1).
inline constexpr Entry<0x822F7450, void(NodePtr node, TransformPtr transform)>
    kPinNodeGlobalTransform;

// ---- Flags -----------------------------------------------------------------------------------

inline constexpr Entry<0x822F7150, void(NodePtr node, uint8_t on)> kSetNodeFlag20000;
// marker value = value; flag 0x80000 set when on is not 0, else cleared. Returns the new flag
// word. Also known as SetNodeColour.
inline constexpr Entry<0x822F6F50, uint32_t(NodePtr node, uint8_t on, uint32_t value)>
    kSetNodeMarkerValue;
// Sets or clears the drawn bit (0x20) of an object info's flag byte.
inline constexpr Entry<0x822F7B20, void(uint32_t info, uint8_t on)> kSetInstanceDrawnBit;

// ---- The world transform stack ---------------------------------------------------------------

// Slot 0 = a new identity transform, depth 1; nothing published. Also known as
// ResetTransformStackBase.
inline constexpr Entry<0x822F6788, void()> kInitTransformStack;
// Depth 1 with slot 0 made the identity and published.
inline constexpr Entry<0x822F67C0, void()> kResetTransformStack;
inline constexpr Entry<0x822F6A98, void()> kClearTransformStack;
// Pushes the base (slot 0) again; 1, or 0 without change when the stack is full.
inline constexpr Entry<0x822F6830, uint32_t()> kPushTransformStack;
// Pushes the pointer and publishes it; 1, or 0 without change when the stack is full.
inline constexpr Entry<0x822F68D8, uint32_t(TransformPtr transform)> kPushTransformPointer;
// The same at its second entry.
inline constexpr Entry<0x822F6A90, uint32_t(TransformPtr transform)> kPushTransformPointerB;
// 1, or 0 without change when the stack is empty; publishes the new top.
inline constexpr Entry<0x822F6888, uint32_t()> kPopTransformStack;
// Recomputes a stale node's global = top composed with local and stamps it, then pushes the
// global; returns the push's result (the node is recomputed even when the push is refused).
inline constexpr Entry<0x822F74B0, uint32_t(NodePtr node)> kPushNodeTransform;
// The node's global from the world frame through every ancestor (each ancestor rewritten);
// neither the stack nor a stamp is used or changed.
inline constexpr Entry<0x822F7370, void(NodePtr node)> kComputeNodeGlobalTransform;
inline constexpr Entry<0x822F7310, void(NodePtr node)> kComputeAncestorGlobals;
// Every node of the subtree ends current; the stack ends as it began, however deep the subtree.
inline constexpr Entry<0x822F7668, void(NodePtr node)> kUpdateSubtreeTransforms;
// The step of a walk below a node whose push the full stack refused: a stale node's global =
// the parent's global composed with the node's local, stamped current (a current one is kept).
void UpdateNodeGlobalWithoutStack(NodePtr node, TransformPtr parent_global);
// InvalidateNodeStamp on the subtree, pre-order.
inline constexpr Entry<0x822F76B8, void(NodePtr node)> kInvalidateSubtreeStamps;
// A stale stamp on the node (unpinning it) and, recursively, on children not owned by game
// objects.
inline constexpr Entry<0x822F7F50, void(NodePtr node)> kResetSubtreeStamps;

// ---- The view transform stack ----------------------------------------------------------------

// Entry 0 = a copy of the view's camera transform, count 1, current = entry 0; returns 1. Also
// known as RunSceneTreePass.
inline constexpr Entry<0x822F6930, uint32_t(uint32_t view)> kResetViewTransformStack;
// entry[count] = entry[count - 1] composed with the transform (FromBase: entry 0 instead); 0
// without change when the stack is empty or full.
inline constexpr Entry<0x822F69A0, uint32_t(TransformPtr transform)> kPushViewTransform;
inline constexpr Entry<0x822F6AA8, uint32_t(TransformPtr transform)> kPushViewTransformFromBase;
inline constexpr Entry<0x822F7550, uint32_t(NodePtr node)> kPushNodeLocalOnViewStack;
// 0 when empty; popping the base raises the engine assertion and leaves current at entry 0.
inline constexpr Entry<0x822F6A30, uint32_t()> kPopViewTransform;
inline constexpr Entry<0x822F6B48, uint32_t()> kGetCurrentViewTransform;
inline constexpr Entry<0x822F6B38, void(TransformPtr transform)> kSetCurrentViewTransform;

// ---- The marked-node list --------------------------------------------------------------------

// Sets flags 0x21 and lists the node (while fewer than 32 are listed); nothing when marked.
inline constexpr Entry<0x822F6E70, void(NodePtr node)> kMarkNodeForList;
// Clears flags 0x21 and removes the node from the listed entries (the last one fills the hole).
inline constexpr Entry<0x822F6EB8, void(NodePtr node)> kUnmarkNodeForList;
// Unmarks the listed nodes; count, saved count and scope level 0 (saved nodes stay marked).
inline constexpr Entry<0x822F6DC0, void()> kClearMarkedNodeList;
// The listed node at index, 0 outside 0 .. count - 1. Also known as GetSceneTableEntry.
inline constexpr Entry<0x822F6E38, NodePtr(int16_t index)> kGetMarkedNode;
// Not 0: set the listed nodes aside (tagged with the scope level) and enter a scope; 0: leave
// it and bring back the nodes set aside at that level whose objects still exist. Also known as
// ProcessMarkedNodes.
inline constexpr Entry<0x822F6FC0, void(uint32_t enter)> kMarkedListScope;
// On a marked node: flag 0x40000 and the four words to the marked pass. Also known as
// SetMarkedNodeRect.
inline constexpr Entry<0x822F6F78,
                       void(NodePtr node, uint32_t a, uint32_t b, uint32_t c, uint32_t d)>
    kSetMarkedPassParams;
// Also known as ClearNodeFlag40000.
inline constexpr Entry<0x822F6FB0, void(NodePtr node)> kClearMarkedPassParamsFlag;

// ---- Segment queries -------------------------------------------------------------------------

// Casts the segment start .. start + delta (world space) through node and its subtree. Mode 0
// stops at the first collision mesh hit (hits[0], count 1); any other mode collects the meshes hit,
// in visiting order, into hits, at most 50, counting them in count (set to 0 first). Returns 1 or
// 2 (first hit by the mesh or the part test), 3 (collect mode) or 0.
inline constexpr vdk::guest::Entry<0x822FA638, uint32_t(vdk::GuestPtr<transform::Vector3> start,
                                                        vdk::GuestPtr<transform::Vector3> delta,
                                                        vdk::GuestPtr<SceneNode> node, uint8_t mode,
                                                        vdk::GuestPtr<vdk::be_u32> hits,
                                                        vdk::GuestPtr<vdk::be_u16> count)>
    kCollectSegmentHitsInSubtree;
inline constexpr uint32_t kSegmentHitCapacity = 50;

// The working model of blend slot index (0 .. 49); 0 for any other index.
inline constexpr Entry<0x82238DA8, uint32_t(uint16_t slot)> kGetBlendSlotModel;

// ---- The level variant morph (more in scene_morph_api.h) ---------------------------------------

// Hold flag (the byte 0x828392E5): while set, a start during a running transition is ignored.
// Also known as SetRampChannelsEnabled.
inline constexpr vdk::guest::Entry<0x82231740, void(uint8_t on)> kSetMorphHold;
// Walks the ring of variant states to the state (signed byte; relative non-zero: that many
// states on from the current one) over the duration in clock units. Also known as
// SwitchRampChannel.
inline constexpr vdk::guest::Entry<0x82231750,
                                   void(uint8_t state, int32_t duration, uint8_t relative)>
    kStartMorphWalk;
// Adds the variant (signed byte) with a weight moving to the target weight over the duration.
// Also known as RampChannelLevel.
inline constexpr vdk::guest::Entry<0x82231950, void(uint8_t variant, int32_t duration, float weight)>
    kStartMorphTargetBlend;

// ---- Attached records of objects

// The word in the object's second field: the record attached to it (for a drawn node, the owner
// of its vertex colours). No checks.
uint32_t GetAttachedRecord(uint32_t object);

// ---- Model blends (more in scene_blend_api.h) --------------------------------------------------

// Stops the owner's mode-5 blends: their nodes show the base model again, their keys go, their
// working models stay cached. Also known as RefreshPoseDependentsB.
inline constexpr vdk::guest::Entry<0x82238E08, void(uint32_t owner)> kStopMode5BlendsOfOwner;

}  // namespace tavo::engine::scene
