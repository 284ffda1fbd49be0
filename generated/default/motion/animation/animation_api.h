// Animation: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/animation/path_strings_api.h"
#include "motion/animation/rotation_math_api.h"
#include "motion/animation/small_routines_api.h"
#include "motion/animation/sound_block_api.h"
#include "motion/animation/event_track_api.h"
#include "motion/animation/event_track_stream_api.h"
#include "motion/animation/half_transform_api.h"
#include "motion/animation/event_track_player_api.h"
#include "motion/animation/action_control_api.h"
#include "motion/animation/animation_state_api.h"
#include "motion/animation/animation_bank_api.h"
#include "motion/animation/channel_keys_api.h"
#include "motion/animation/transition_clips_api.h"
#include "motion/animation/node_groups_api.h"
#include "motion/animation/node_placement_api.h"
#include "motion/animation/node_pools_api.h"

namespace tavo::motion::animation {

namespace tavo::motion::animation {

// ---- The object layer's calls into the animation layer ---------------------------------------

// Takes every active channel entry out of the object's animation component, notifying the
// node's pose for each when a node (non-zero) is given.
inline constexpr vdk::guest::Entry<0x821198B0, void(uint32_t node, uint32_t object)>
    kReleaseAnimationChannels;
// Re-binds the node to the animation layer after a reset (word: the component's first word).
inline constexpr vdk::guest::Entry<0x82119BD8, void(uint32_t node, uint32_t word)>
    kApplyAnimationToNode;
// The animation layer's handling of an event-bit entry being removed.
inline constexpr vdk::guest::Entry<0x8213EDF0, void(uint32_t node, uint32_t entry)>
    kNotifyAnimationEventRemoved;
// The animation layer's handling of a started or restarted event-bit (track) entry.
inline constexpr vdk::guest::Entry<0x8213ECB8, void(uint32_t node, uint32_t entry)>
    kNotifyAnimationEventStarted;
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

// A pose buffer's u16 channel count (+0x0C); 0 for pose 0.
inline constexpr vdk::guest::Entry<0x8213BAB0, uint16_t(uint32_t pose)> kGetPoseChannelCount;

// Puts the animation layer's view slots back to their start state (level restarts).
inline constexpr vdk::guest::Entry<0x8211D890, void()> kResetAnimationLayer;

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
// Compose a rotation by the angle about one fixed axis (each its own) into the transform, its
// translation row included.
inline constexpr vdk::guest::Entry<0x82140468, void(uint32_t transform, float angle)>
    kApplyAxisRotationA;
inline constexpr vdk::guest::Entry<0x82140688, void(uint32_t transform, float angle)>
    kApplyAxisRotationB;
inline constexpr vdk::guest::Entry<0x82140578, void(uint32_t transform, float angle)>
    kApplyAxisRotationC;




// ---- The script interpreter's calls
// Stores the scene node at +12 of the link record.
inline constexpr vdk::guest::Entry<0x8211DEE8, void(uint32_t link, uint32_t node)> kSetLinkNode;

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
inline constexpr vdk::guest::Entry<0x8213BA48, void(uint32_t destination, uint32_t source,
                                                    uint32_t channel, uint32_t from)>
    kCopyPoseChannel;

// Animation work around the drawing of an object's children.
inline constexpr vdk::guest::Entry<0x82118668, void()> kEndObjectPoseDraw;
inline constexpr vdk::guest::Entry<0x8211B1F8, void(uint32_t node)> kBeginObjectPoseDraw;
// The view's viewport words replaced by the marked-pass parameters, and put back.
inline constexpr vdk::guest::Entry<0x8211D728, void(uint32_t view)> kEnterOverlayViewport;
inline constexpr vdk::guest::Entry<0x8211D790, void(uint32_t view)> kLeaveOverlayViewport;

// The object word of view slot index (0 outside 0 .. 4).
inline constexpr vdk::guest::Entry<0x8211D7F8, uint32_t(uint32_t slot)> kGetViewSlotObject;
// Stores the object word into view slot index and marks the slot changed.
inline constexpr vdk::guest::Entry<0x8211D820, void(uint32_t slot, uint32_t object)>
    kSetViewSlotObject;


// The animation's motion vector (three f32) at the time, or 0.
inline constexpr vdk::guest::Entry<0x82119D90, uint32_t(uint32_t node, float time)>
    kEvaluateMotionVector;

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
// The flag byte +95 of the record at +84 of the animation record's +4 record; 0 when a link on
// the way is 0.
uint32_t IsAnimationRecordFlagSet(uint32_t owner);

// ---- View slot updates

// The per-view update of the slot (its object's camera transform into its view data).
inline constexpr vdk::guest::Entry<0x8211DAA8, void(uint32_t slot)> kUpdateViewSlotCamera;
// The names the scene frame driver calls them by (for the viewer's slot 0).
inline constexpr auto kUpdateViewObjects = kUpdateViewSlotCamera;

}  // namespace tavo::motion::animation

// The topic headers of the animation layer.
#include "motion/animation/channel_nodes_api.h"
#include "motion/animation/deformation_api.h"
#include "motion/animation/skinning_api.h"
