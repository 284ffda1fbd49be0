// Animation: actions (the playable records an object's animation state switches between), their
// accessors and lists, the clip pair lookup, pose buffer set-up, and the control that starts,
// tests and repositions an object's action.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/animation/view_slots/view_slots_api.h"

namespace tavo::motion::animation {

// ---- Accessors of an action (r3 = the action) ------------------------------------------------
// The size of an action record (132) and of an action list node (16).
inline constexpr vdk::guest::Entry<0x8213A0D0, uint32_t()> kGetAnimationActionSize;
inline constexpr vdk::guest::Entry<0x8213A0D8, uint32_t()> kGetActionListNodeSize;
// The action's clip (+84; 0 = none) and its setter.
inline constexpr vdk::guest::Entry<0x8213A0E8, uint32_t(uint32_t action)> kGetActionClip;
inline constexpr vdk::guest::Entry<0x8213A0F0, void(uint32_t action, uint32_t clip)>
    kSetActionClip;
inline constexpr vdk::guest::Entry<0x8213A0F8, uint32_t(uint32_t action)> kGetFollowUpAction;
inline constexpr vdk::guest::Entry<0x8213A100, void(uint32_t action, uint32_t follow_up)>
    kSetFollowUpAction;
// The repeat byte (+128) the object's hold flag starts from.
inline constexpr vdk::guest::Entry<0x8213A108, void(uint32_t action, uint8_t count)>
    kSetActionRepeatCount;
// The default frame rate (+129; the callers read it as a signed rate) and its setter.
inline constexpr vdk::guest::Entry<0x8213A118, uint8_t(uint32_t action)> kGetActionFrameRate;
inline constexpr vdk::guest::Entry<0x8213A120, void(uint32_t action, uint8_t rate)>
    kSetActionFrameRate;
// The action's motion descriptor (+116).
inline constexpr vdk::guest::Entry<0x8213A128, uint32_t(uint32_t action)>
    kGetActionMotionDescriptor;
// The value (+4) of an action list node (+0 next, +4 value).
inline constexpr vdk::guest::Entry<0x8213A148, uint32_t(uint32_t node)> kGetListNodeValue;
// The byte +12 of the record given.
inline constexpr vdk::guest::Entry<0x8213A158, uint8_t(uint32_t record)> kGetRecordByte12;

// ---- Accessors of a pose buffer --------------------------------------------------------------
inline constexpr vdk::guest::Entry<0x8213BB80, uint32_t(uint32_t pose)> kGetPoseElements;
// Bit 1 of the buffer's flags (u16 +14): its channel nodes carry collision zones.
inline constexpr vdk::guest::Entry<0x8213BB70, uint32_t(uint32_t pose)> kGetPoseBufferFlag1;
// The words +44, +48 and +52 of the record given set to 0.
inline constexpr vdk::guest::Entry<0x8213B9B0, void(uint32_t record)> kClearRecordWords44To52;

// ---- Action records, clip pair lookup and pose buffers -----------------------------------------
// A new zero-filled action (second channel) with default frame rate 1, or 0.
inline constexpr vdk::guest::Entry<0x8213A210, uint32_t()> kAllocAnimationAction;
// 1 when one of the first (+108) nodes of the action's refuse list (+100) holds the value.
inline constexpr vdk::guest::Entry<0x8213A1C8, uint32_t(uint32_t action, uint32_t value)>
    kIsInActionRefuseList;
// The current bank's descriptor of the animation id (its low 16 bits).
inline constexpr vdk::guest::Entry<0x8213BC50, uint32_t(uint32_t id)> kGetAnimationDesc;
// The clip's pair record with both keys, or 0 (a binary search in a plain clip's sorted run, a
// scan of a transition clip's run).
inline constexpr vdk::guest::Entry<0x821181D0, uint32_t(uint32_t clip, uint16_t first,
                                                        uint16_t second)>
    kFindClipPairRecord;
// -1, 0 or 1: the order of two key pairs (addresses of two u16 each), unsigned.
inline constexpr vdk::guest::Entry<0x82118188, int32_t(uint32_t p, uint32_t q)> kComparePairKeys;
// Count elements of 20 bytes (first channel), each marked unset; no rest elements.
inline constexpr vdk::guest::Entry<0x8213BAC8, void(uint32_t pose, uint16_t count)>
    kInitPoseBuffer;
// Exchanges current elements i and j of the pose buffer of the node's object (nothing without
// one).
inline constexpr vdk::guest::Entry<0x8213BB88, void(uint32_t node, uint16_t i, uint16_t j)>
    kSwapPoseElements;
// The entry of kind 13 of a mesh's keyed list, or 0.
inline constexpr vdk::guest::Entry<0x821187A0, uint32_t(uint32_t list)> kGetMeshEntryOfKind13;

// ---- Action control (r3 = the object node) ---------------------------------------------------
// Gives the object its first action: 1, or 0 (nothing written) when its description record has
// no word +16.
inline constexpr vdk::guest::Entry<0x82119BD8, uint32_t(uint32_t node, uint32_t action)>
    kSetInitialAnimationAction;
// Asks for the action: 1 when it is (now) requested and started at a random frame, 0 when the
// target action refuses it.
inline constexpr vdk::guest::Entry<0x8211D2F0, uint32_t(uint32_t node, uint32_t action)>
    kPlayAnimationAction;
// Asks the object to play the action as the script built-ins and the object layer do: a repeat
// of the last request is ignored unless forced; unless direct, the target action's admit list may
// redirect it (an entry with keep byte 1 continues at the proportional position), its refuse list
// or refusal flag refuse it (0), and a request that interrupts a near object's plain clip with a
// frame offset blends into it through a transition action; then the request fields are set and
// the object is evaluated at once (skip passed on). The seventh argument is passed to the
// transition as its length.
inline constexpr vdk::guest::Entry<0x8211CDD0,
                                   uint32_t(uint32_t node, uint32_t action, uint8_t force,
                                            uint32_t skip, uint8_t direct, int32_t frame_offset,
                                            uint32_t length, uint8_t remap, float blend)>
    kStartAnimation;
// 1 when PlayAnimationAction may switch to the action (the target's admit list consulted too).
inline constexpr vdk::guest::Entry<0x82119CF0, uint32_t(uint32_t node, uint32_t action)>
    kCanPlayAnimationAction;
// 1 when the action is the requested one.
inline constexpr vdk::guest::Entry<0x82119D70, uint32_t(uint32_t node, uint32_t action)>
    kIsAnimationActionRequested;
// Moves the current action to the frame (below 0: frame 0; at or past the frame count: the
// last; -32768: a random one) and evaluates the object at once; a stopped object stays stopped.
inline constexpr vdk::guest::Entry<0x8211D408, void(uint32_t node, int16_t frame)>
    kSetAnimationFrame;
// The kind byte (+95; 1 = transition) of the current action's clip; 0 without an action.
inline constexpr vdk::guest::Entry<0x8211A438, uint32_t(uint32_t node)> kIsCurrentClipTransition;
// For a game object's node: 1 when the decoded frame has extra entries; 0 for other nodes.
inline constexpr vdk::guest::Entry<0x8211A460, uint32_t(uint32_t node)> kFrameHasExtraEntries;

// ---- Routines of the action lists and the object handle --------------------------------------
// The admit list entry of the action (+88) for the requested action (entry +4), or 0; an entry
// whose next link (+0) points to itself ends the walk before it is compared.
uint32_t FindClipTransition(uint32_t action, uint32_t requested);
// The action played instead (entry +8); the entry's byte +12 is 1 when it keeps the position.
uint32_t GetTransitionReplacement(uint32_t entry);
// 1 when the handle is a game object's node (type 2) whose object has an object state (its
// fifth word).
inline constexpr vdk::guest::Entry<0x8211DA18, uint32_t(uint32_t handle)> kObjectHasCameraSet;
// A counted list (owner words: head, tail, count; a node's first word is its next link): the
// node appended at the tail, and a node's 0-based position (the nodes walked when absent).
void AppendListNode(uint32_t owner, uint32_t node);
uint32_t GetListNodeIndex(uint32_t owner, uint32_t node);
// The fourth word of a record and its setter.
uint32_t GetRecordWord3(uint32_t record);
void SetRecordWord3(uint32_t record, uint32_t value);

// ---- The names other callers give these entries ----------------------------------------------
inline constexpr auto& kGetControllerTrack = kGetActionClip;
inline constexpr auto& kSetControllerTrack = kSetActionClip;
inline constexpr auto& kSetControllerFollowUp = kSetFollowUpAction;
inline constexpr auto& kSetControllerByteA = kSetActionRepeatCount;
inline constexpr auto& kSetControllerByteB = kSetActionFrameRate;
inline constexpr auto& kGetStateRate = kGetActionFrameRate;
inline constexpr auto& kGetControllerWord116 = kGetActionMotionDescriptor;
inline constexpr auto& kGetAnimationMotion = kGetActionMotionDescriptor;
inline constexpr auto& kPoseSetHasCollision = kGetPoseBufferFlag1;
inline constexpr auto& kSwapPoseChannels = kSwapPoseElements;
inline constexpr auto& kApplyAnimationToNode = kSetInitialAnimationAction;
inline constexpr auto& kSwitchObjectAnimation = kPlayAnimationAction;
inline constexpr auto& kStartObjectAnimation = kStartAnimation;
inline constexpr auto& kEvaluateObjectController = kStartAnimation;
inline constexpr auto& kPlayAnimation = kStartAnimation;
inline constexpr auto& kSelectAnimationEntry = kSetAnimationFrame;
inline constexpr auto& kDetachAnimation = kSetInitialAnimationAction;
inline constexpr auto& kGetAnimationSetWord54 = kGetActionClip;
inline constexpr auto& kGetCurrentAnimation = kGetActionClip;

// The clip record's and player's routine names for the same entries.
inline constexpr auto& kGetClipData = kGetActionClip;
inline constexpr auto& kSetClipData = kSetActionClip;
inline constexpr auto& kSetClipLoopCount = kSetActionRepeatCount;
inline constexpr auto& kGetClipSpeed = kGetActionFrameRate;
inline constexpr auto& kGetClipWord = kGetActionMotionDescriptor;
inline constexpr auto& kGetFollowOnClip = kGetFollowUpAction;
inline constexpr auto& kIsClipBlocked = kIsInActionRefuseList;
inline constexpr auto& kGetRecordWord1 = kGetListNodeValue;
inline constexpr auto& kGetClipDescriptor = kGetAnimationDesc;
inline constexpr auto& kFindAttachmentKey = kFindClipPairRecord;
inline constexpr auto& kSeekAnimationFrame = kSetAnimationFrame;
inline constexpr auto& kPlayerHasKeyedTable = kFrameHasExtraEntries;

}  // namespace tavo::motion::animation
