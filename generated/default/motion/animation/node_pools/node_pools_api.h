// The animation node pool (1024 scene nodes with their local transforms and one spare node that
// every requester shares once the pool is exhausted), the pools' set-up and level reset, the
// per-frame vector scratch and copy queue, and the module's hooks.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// ---- Pools

// The pool's 1025 transforms (86100 bytes, first memory channel). Also AllocNodeTransforms.
inline constexpr vdk::guest::Entry<0x821182D8, void()> kAllocAnimationTransformPool;
inline constexpr auto& kAllocNodeTransforms = kAllocAnimationTransformPool;
// The pool's 1025 scene nodes; the statistics word cleared. Also CreatePoolNodes.
inline constexpr vdk::guest::Entry<0x82118368, void()> kAllocAnimationNodePool;
inline constexpr auto& kCreatePoolNodes = kAllocAnimationNodePool;
// Each of the 1025 pool transforms made the identity. Also ResetNodeTransforms.
inline constexpr vdk::guest::Entry<0x82118298, void()> kResetAnimationTransformPool;
inline constexpr auto& kResetNodeTransforms = kResetAnimationTransformPool;
// Node i takes pool transform i as its local transform and loses its parent; the use count and
// the search start become 0 (the in-use table stays). Also InitAnimationNodePool.
inline constexpr vdk::guest::Entry<0x82118310, void()> kLinkAnimationNodePool;
inline constexpr auto& kInitAnimationNodePool = kLinkAnimationNodePool;
// The level-load reset: ResetAnimationTransformPool, then LinkAnimationNodePool. Also
// AnimationLevelStep.
inline constexpr vdk::guest::Entry<0x821183A0, void()> kResetAnimationPools;
inline constexpr auto& kAnimationLevelStep = kResetAnimationPools;
// The module's start-up: both pools allocated, reset and linked, the peak count and statistics
// word cleared, then the first hook run when its done flag is 0. The boot's first step of the
// layer; also StartAnimationLayer.
inline constexpr vdk::guest::Entry<0x82118420, void()> kStartAnimationModule;
void StartAnimationModule();
// Every in-use mark cleared (the boot, after StartAnimationModule). Also SetUpAnimationTables.
inline constexpr vdk::guest::Entry<0x82118170, void()> kClearNodeInUseTable;
void ClearNodeInUseTable();

// A pool node, detached and re-initialised (kind 1, no owner, +44 = -1, no flags); the spare node
// when 1024 are out. Never 0. Also AllocAnimationNode, CreateGlyphNode.
inline constexpr vdk::guest::Entry<0x82119238, uint32_t()> kAllocAnimationSceneNode;
inline constexpr auto& kAllocAnimationNode = kAllocAnimationSceneNode;
inline constexpr auto& kCreateGlyphNode = kAllocAnimationSceneNode;
// Clears the node's in-use mark (not the spare's) and lowers the use count; the node keeps its
// links and fields. Also FreeAnimationNode.
inline constexpr vdk::guest::Entry<0x82119370, void(uint32_t node)> kFreeAnimationSceneNode;
inline constexpr auto& kFreeAnimationNode = kFreeAnimationSceneNode;
// Detaches the child and appends it as the parent's last child; the parent's new child count.
// A child that is the parent or one of its ancestors is left in place (no loop is made). Also
// AppendChildNode.
inline constexpr vdk::guest::Entry<0x821188D0, int32_t(uint32_t parent, uint32_t child)>
    kAppendChildSceneNode;
inline constexpr auto& kAppendChildNode = kAppendChildSceneNode;

// ---- Hooks

// Runs each of the two hook records' routines whose done flag is 0.
inline constexpr vdk::guest::Entry<0x821183C8, void()> kRunAnimationHooks;
// Empty routines (the object layer calls the second with an object). Also
// NotifyAnimationLayerObject, ReleaseSlotAnimation.
inline constexpr vdk::guest::Entry<0x82118488, void(uint32_t object)> kAnimationHookNoOpA;
inline constexpr vdk::guest::Entry<0x82118490, void(uint32_t object)> kAnimationHookNoOpB;
inline constexpr auto& kNotifyAnimationLayerObject = kAnimationHookNoOpB;
inline constexpr auto& kReleaseSlotAnimation = kAnimationHookNoOpB;

// ---- Per-frame scratch

// Empties the vector scratch and the copy queue (start of every frame). Also ResetFrameWordsA.
inline constexpr vdk::guest::Entry<0x82118780, void()> kResetAnimationFrameScratch;
inline constexpr auto& kResetFrameWordsA = kResetAnimationFrameScratch;
// Reserves n vectors of 12 bytes (2n when second is non-zero, the second half's address into
// out2); their address into out1. A reservation that does not fit the scratch is dropped: the
// cells receive 0 and the count stays.
inline constexpr vdk::guest::Entry<0x821185D8, void(uint32_t count, uint32_t out1, uint32_t out2,
                                                    uint32_t second)>
    kReserveFrameVectors;
// Copies n vectors from the record's source into its reserved vectors (+0, and +4 when second is
// non-zero); a destination outside the scratch is not written.
inline constexpr vdk::guest::Entry<0x82118568, void(uint32_t record, uint32_t count,
                                                    uint32_t second)>
    kCopyFrameVectors;
// Applies the queued copies (three fields, or two for the short form) and stores each entry's
// value into its cell. Also EndObjectPoseDraw.
inline constexpr vdk::guest::Entry<0x82118668, void()> kApplyFrameCopyQueue;
inline constexpr auto& kEndObjectPoseDraw = kApplyFrameCopyQueue;
inline constexpr vdk::guest::Entry<0x82118700, void()> kApplyFrameCopyQueueShort;

}  // namespace tavo::motion::animation
