// Animation: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/animation/clip_events_api.h"
#include "motion/animation/sound_glue_api.h"
#include "motion/animation/view_slots_api.h"

namespace tavo::motion::animation {

// Stores the four parameters of the marked-node pass (at 0x82885F98 .. 0x82885FA4).
inline constexpr vdk::guest::Entry<0x8211D700, void(uint32_t a, uint32_t b, uint32_t c, uint32_t d)>
    kStoreMarkedPassWords;

// ---- The object layer's calls into the animation layer ---------------------------------------

// Takes every active channel entry out of the object's animation component, notifying the
// node's pose for each when a node (non-zero) is given.
inline constexpr vdk::guest::Entry<0x821198B0, void(uint32_t node, uint32_t object)>
    kReleaseAnimationChannels;
// Re-binds the node to the animation layer after a reset (word: the component's first word).
inline constexpr vdk::guest::Entry<0x82119BD8, void(uint32_t node, uint32_t word)>
    kApplyAnimationToNode;
// The current track data of an animation controller (its word +84; the data begins with the
// track's name).
inline constexpr vdk::guest::Entry<0x8213A0E8, uint32_t(uint32_t controller)> kGetControllerTrack;
// The controller setters a sequence start calls: the track data (+84), the follow-up value
// (+112), and the bytes A (+128) and B (+129).
inline constexpr vdk::guest::Entry<0x8213A0F0, void(uint32_t controller, uint32_t track)>
    kSetControllerTrack;
inline constexpr vdk::guest::Entry<0x8213A100, void(uint32_t controller, uint32_t value)>
    kSetControllerFollowUp;
inline constexpr vdk::guest::Entry<0x8213A108, void(uint32_t controller, uint8_t value)>
    kSetControllerByteA;
inline constexpr vdk::guest::Entry<0x8213A120, void(uint32_t controller, uint8_t value)>
    kSetControllerByteB;
// The words +0 and +4 of a sound-source record (component kind 10), the object's animation
// words. Also known as LoadAnimationWord0 (the first) and GetSoundRecordWord0.
inline constexpr vdk::guest::Entry<0x8211DEC0, uint32_t(uint32_t record)> kLoadAnimationWord0;
inline constexpr vdk::guest::Entry<0x8211DED0, uint32_t(uint32_t record)> kLoadAnimationWord4;
// The scene node a sound-source record (component kind 10) names, or 0.
inline constexpr vdk::guest::Entry<0x8211DEE0, uint32_t(uint32_t record)> kGetComponent10Node;
// An empty routine.
inline constexpr vdk::guest::Entry<0x82118490, void(uint32_t object)> kNotifyAnimationLayerObject;
// The byte +0x81 of an animation-state record (read as a signed base rate).
inline constexpr vdk::guest::Entry<0x8213A118, uint8_t(uint32_t state)> kGetStateRate;
// The animation action's word +0x74, its motion descriptor (also GetAnimationMotion,
// GetActionMotionDescriptor).
inline constexpr vdk::guest::Entry<0x8213A128, uint32_t(uint32_t state)> kGetControllerWord116;
// A pose buffer's rest elements (+0x08); ResetPoseToRest copies them over the current ones.
inline constexpr vdk::guest::Entry<0x8213BB68, uint32_t(uint32_t pose)> kGetPoseRestElements;
inline constexpr vdk::guest::Entry<0x8213BB48, void(uint32_t pose)> kResetPoseToRest;
// 1 when the node's object's animation is active and its current animation is its end one.
inline constexpr vdk::guest::Entry<0x8211A3F0, uint32_t(uint32_t node)> kIsAnimationAtEnd;

// Moves the node's animation to the frame (clamped to the state's frames; -32768 picks a random
// one) and evaluates the object's animation.
inline constexpr vdk::guest::Entry<0x8211D408, void(uint32_t node, int16_t frame)>
    kSetAnimationFrame;

// Fills the 8192 16-bit entries of the animation layer's lookup table.
inline constexpr vdk::guest::Entry<0x8213F860, void()> kFillLookupTable16;

// A pose buffer's u16 channel count (+0x0C); 0 for pose 0.
inline constexpr vdk::guest::Entry<0x8213BAB0, uint16_t(uint32_t pose)> kGetPoseChannelCount;
// Creates the scene node of one character channel of a text object (the owner's node) and
// returns it.
inline constexpr vdk::guest::Entry<0x82119238, uint32_t(uint32_t owner)> kCreateGlyphNode;

// Compose a rotation by the angle about one fixed axis (each its own) into the transform, its
// translation row included.
inline constexpr vdk::guest::Entry<0x82140468, void(uint32_t transform, float angle)>
    kApplyAxisRotationA;
inline constexpr vdk::guest::Entry<0x82140688, void(uint32_t transform, float angle)>
    kApplyAxisRotationB;
inline constexpr vdk::guest::Entry<0x82140578, void(uint32_t transform, float angle)>
    kApplyAxisRotationC;

// Starts the animation on the node's object: the restart flag (0: an animation already current
// is not restarted), two words, a value, a mode (0, 1 or 2) and a float as the caller gives
// them. The low byte of the result is 0 when the animation was refused. Also
// StartObjectAnimation.
inline constexpr vdk::guest::Entry<0x8211CDD0,
                                   uint32_t(uint32_t node, uint32_t animation, uint32_t flag,
                                            uint32_t a, uint32_t b, uint32_t c, uint32_t mode,
                                            float f)>
    kStartAnimation;
// 1 when the animation is, or has now become, the object's current one; else 0. Also
// PlayAnimationAction.
inline constexpr vdk::guest::Entry<0x8211D2F0, uint32_t(uint32_t node, uint32_t animation)>
    kSwitchObjectAnimation;

// Gives each node of the object's part list (the model record's +0x9C list) the node's level
// (+72) unless the part keeps its own (bit 0x10000 of its +48), and bit 8 of +44 when the node
// has it.
inline constexpr vdk::guest::Entry<0x821193B0, void(uint32_t node)> kPropagateNodeLevel;

// Prepares the animation state of the level's pool slots (once, before the slots are made).
inline constexpr vdk::guest::Entry<0x82114C98, void()> kPrepareLevelAnimation;
// Initialises the animation state of one pool slot's node.
inline constexpr vdk::guest::Entry<0x82117A98, void(uint32_t node)> kInitSlotNodeAnimation;

// Unless the motion record ignores outside changes (bit 0x80 of its word +12), stores the three
// axes into the record's transforms for the node (two more when bit 0x4 is set). Also known as
// MotionOrientTransforms.
inline constexpr vdk::guest::Entry<0x8213A728, void(uint32_t motion, uint32_t node, uint32_t x,
                                                    uint32_t y, uint32_t z)>
    kSetMotionRecordAxes;

// ---- The script interpreter's calls
// Stores the scene node at +12 of the link record.
inline constexpr vdk::guest::Entry<0x8211DEE8, void(uint32_t link, uint32_t node)> kSetLinkNode;
// Applies a pair of integers (the address of two words) to the animation layer's current record.
inline constexpr vdk::guest::Entry<0x82140E00, void(uint32_t pair)> kApplyAnimationPair;

// ---- Entries the script built-ins call

inline constexpr vdk::guest::Entry<0x82114888, void()> kAllocateWorkBuffer;
inline constexpr vdk::guest::Entry<0x821149F0, void(uint32_t name)> kComposeTrackPath;
// Also SetTrackPlayerState.
inline constexpr vdk::guest::Entry<0x82114918, void(uint16_t state)> kStartEventTrack;
// Also SetTrackReturnName.
inline constexpr vdk::guest::Entry<0x82114AA8, void(uint32_t name)> kSetEventTrackName;
// Also SetTrackWord.
inline constexpr vdk::guest::Entry<0x82114B30, void(uint32_t word)> kSetEventTrackSkippable;
// Also SetTrackLevelName.
inline constexpr vdk::guest::Entry<0x82114B40, void(uint32_t name)> kSetEventTrackNextLevel;
// Also SetTextFlag.
inline constexpr vdk::guest::Entry<0x8211D6E8, void(uint32_t text)> kSetScriptSwitch;
// The animation code's pose services.
// Also SwapPoseChannels.
inline constexpr vdk::guest::Entry<0x8213BB88, void(uint32_t owner, uint32_t a, uint32_t b)>
    kSwapPoseElements;
inline constexpr vdk::guest::Entry<0x8213BA48, void(uint32_t destination, uint32_t source,
                                                    uint32_t channel, uint32_t from)>
    kCopyPoseChannel;
inline constexpr vdk::guest::Entry<0x82118C48, void(uint32_t owner)> kRefreshPoseDependentsA;

// Animation work around the drawing of an object's children.
inline constexpr vdk::guest::Entry<0x8211B1F8, void(uint32_t node)> kBeginObjectPoseDraw;
inline constexpr vdk::guest::Entry<0x82118668, void()> kEndObjectPoseDraw;
// The view's viewport words replaced by the marked-pass parameters, and put back.
inline constexpr vdk::guest::Entry<0x8211D728, void(uint32_t view)> kEnterOverlayViewport;
inline constexpr vdk::guest::Entry<0x8211D790, void(uint32_t view)> kLeaveOverlayViewport;

// Bit 1 of the pose set's u16 at +0x0E: the set's channel nodes carry collision zones.
inline constexpr vdk::guest::Entry<0x8213BB70, uint32_t(uint32_t pose_set)> kPoseSetHasCollision;

// The animation's motion vector (three f32) and rotation record at the time, or 0.
inline constexpr vdk::guest::Entry<0x82119D90, uint32_t(uint32_t node, float time)>
    kEvaluateMotionVector;
inline constexpr vdk::guest::Entry<0x8211A1F8, uint32_t(uint32_t node, float time)>
    kEvaluateMotionRotation;

// ---- Movers of scene nodes, object nodes and position records

// A game object's node moved by the delta (three floats): through its motion when the object has
// a motion cell, else the node's global translation. Also TranslateObjectNode.
inline constexpr vdk::guest::Entry<0x8213B500, void(uint32_t node, uint32_t delta)>
    kMoveNodeOrObjectBy;
inline constexpr auto kTranslateObjectNode = kMoveNodeOrObjectBy;
// The same choice with a transform applied.
inline constexpr vdk::guest::Entry<0x8213B518, void(uint32_t node, uint32_t transform)>
    kTransformObjectNode;
// The record's world position moved by the delta. Also TranslatePositionRecord.
inline constexpr vdk::guest::Entry<0x8213AF10, void(uint32_t record, uint32_t delta)>
    kMovePositionRecordBy;
inline constexpr auto kTranslatePositionRecord = kMovePositionRecordBy;
// The node's global translation moved by the delta, its local transform re-derived. Also
// TranslateSceneNode.
inline constexpr vdk::guest::Entry<0x8213AE38, void(uint32_t node, uint32_t delta)> kMoveNodeBy;
inline constexpr auto kTranslateSceneNode = kMoveNodeBy;
// The record's world position transformed, stored back in its reference node's frame.
void TransformPositionRecord(uint32_t record, uint32_t transform);
// The node's global transform = transform applied after it, orthonormalised and stamped, its
// local transform re-derived.
void TransformSceneNode(uint32_t node, uint32_t transform);
// ---- Node groups: an object node and the items (scene nodes, object nodes, position records)
// that move with it, with a saved transform for each.
// The first registered group whose node is the object node, or 0.
inline constexpr vdk::guest::Entry<0x8213A698, uint32_t(uint32_t node)> kFindNodeGroup;
// The 1-based position of the item among the group's items, 0 when absent.
inline constexpr vdk::guest::Entry<0x8213A4D8, uint32_t(uint32_t group, uint32_t item)>
    kFindNodeGroupItem;
// Adds the item (kind 1 scene node, 2 object, 3 position record) with a copy of the 84-byte
// transform and the mode word, unless present; mode 2 only below the group's capacity.
inline constexpr vdk::guest::Entry<0x8213AAE8, void(uint32_t group, uint32_t item, uint32_t kind,
                                                    uint32_t transform, uint32_t mode)>
    kAddNodeGroupItem;
// Removes the item at the 1-based position (0: nothing). Also RemoveNodeGroupItem.
inline constexpr vdk::guest::Entry<0x8213ABB8, void(uint32_t group, uint32_t position)>
    kRemoveNodeGroupMember;
inline constexpr auto kRemoveNodeGroupItem = kRemoveNodeGroupMember;
// Moves the group's node and its items by the 3-float delta. Also TranslateNodeGroup.
inline constexpr vdk::guest::Entry<0x8213B530, void(uint32_t group, uint32_t delta)>
    kMoveNodeGroupBy;
inline constexpr auto kTranslateNodeGroup = kMoveNodeGroupBy;
// Puts the node and every item back to their saved transforms.
inline constexpr vdk::guest::Entry<0x8213B938, void(uint32_t group)> kRestoreNodeGroup;
// True when the address is one of the registered groups (a group a script names is used only
// then). The walk reads at most kMaxNodeGroupWalk entries of the registry.
bool IsRegisteredNodeGroup(uint32_t group);
inline constexpr uint32_t kMaxNodeGroupWalk = 0x10000;
// Logs a node's move: while fewer than 150 moves are logged, the node and its 3-float delta
// (address) are appended to the move log.
inline constexpr vdk::guest::Entry<0x8213A2D8, void(uint32_t node, uint32_t delta)>
    kLogNodeTranslation;

// The 16-bit word at +80 of the record reached through object +4, its word +0, that record's +4
// and then +84; 0 when a link on the way is 0 or leads out of guest memory.
uint16_t GetObjectAnimationWord(uint32_t object);

// ---- Animation state queries of an owner (its game object's first word is the animation
// record); each answers 0 for a missing record.
// 1 when the owner's animation record's current animation (+8) is the identifier; 0 otherwise
// and for an owner without an animation record.
uint32_t IsCurrentAnimation(uint32_t owner, uint32_t animation);
// 1 when the owner's animation record's flag byte (+145) is non-zero.
uint32_t IsAnimationFlagSet(uint32_t owner);
// 1 when the owner's range (the float +384 of its animation record) exceeds its distance to the
// nearest object of the active views' slots (starting from the image's far distance).
uint32_t IsInViewRange(uint32_t owner);
// The flag byte +95 of the record at +84 of the animation record's +4 record; 0 when a link on
// the way is 0.
uint32_t IsAnimationRecordFlagSet(uint32_t owner);

// The distance between the global translations of two scene nodes (single precision: the x
// difference squared, then fused multiply-adds of the y and z differences, then the root).
inline constexpr vdk::guest::Entry<0x82118A10, float(uint32_t a, uint32_t b)> kNodeDistance;
float NodeDistance(uint32_t a, uint32_t b);

// Makes x, y and z (three floats each) the axis rows of the node's global transform and derives
// its local transform again from it.
void SetNodeAxes(uint32_t node, uint32_t x, uint32_t y, uint32_t z);

}  // namespace tavo::motion::animation
