// Animation: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "motion/animation/event_track/event_track_api.h"
#include "motion/animation/event_track/event_track_stream_api.h"
#include "motion/animation/event_track/half_transform_api.h"

#include "motion/animation/event_track/event_track_player_api.h"

#include "motion/animation/actions/action_control_api.h"
#include "motion/animation/state/animation_state_api.h"

#include "motion/animation/clips/animation_bank_api.h"
#include "motion/animation/evaluation/channel_keys_api.h"
#include "motion/animation/clips/transition_clips_api.h"

#include "motion/animation/node_groups/node_groups_api.h"
#include "motion/animation/placement/node_placement_api.h"
#include "motion/animation/node_pools/node_pools_api.h"

#include "motion/animation/clip_events/clip_events_api.h"
#include "motion/animation/sound/sound_glue_api.h"
#include "motion/animation/view_slots/view_slots_api.h"

#include "motion/animation/paths/path_strings_api.h"
#include "motion/animation/maths/rotation_math_api.h"
#include "motion/animation/small_routines/small_routines_api.h"
#include "motion/animation/sound/sound_block_api.h"

namespace tavo::motion::animation {

// ---- The object layer's calls into the animation layer ---------------------------------------

// A pose buffer's rest elements (+0x08); ResetPoseToRest copies them over the current ones.
inline constexpr vdk::guest::Entry<0x8213BB68, uint32_t(uint32_t pose)> kGetPoseRestElements;
inline constexpr vdk::guest::Entry<0x8213BB48, void(uint32_t pose)> kResetPoseToRest;

// A pose buffer's u16 channel count (+0x0C); 0 for pose 0.
inline constexpr vdk::guest::Entry<0x8213BAB0, uint16_t(uint32_t pose)> kGetPoseChannelCount;




// ---- The script interpreter's calls
// Stores the scene node at +12 of the link record.
inline constexpr vdk::guest::Entry<0x8211DEE8, void(uint32_t link, uint32_t node)> kSetLinkNode;

// ---- Entries the script built-ins call

// The animation code's pose services.
inline constexpr vdk::guest::Entry<0x8213BA48, void(uint32_t destination, uint32_t source,
                                                    uint32_t channel, uint32_t from)>
    kCopyPoseChannel;

// Animation work around the drawing of an object's children.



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

// Called by the game entry module's level loop.
// The first of the animation module's tear-down steps at quit: the sound engine's shutdown
// (ShutDownSoundStep, sound_glue_api.h).
inline constexpr auto& kAnimationTeardownA = kShutDownSoundStep;
// Called by the game entry module's frame step and boot: the replay player's per-frame flag
// cleared (ClearReplayFrameFlag, event_track_api.h).
inline constexpr auto& kResetFrameWordsB = kClearReplayFrameFlag;
// Boot steps of the animation layer: the module's start-up and its in-use marks cleared
// (node_pools_api.h).
inline constexpr auto& kStartAnimationLayer = kStartAnimationModule;
inline constexpr auto& kSetUpAnimationTables = kClearNodeInUseTable;
// Called by the game entry module's level load, set-up and unload.
// The layer's step after the level-data loader has run: a pending replay name applied
// (ApplyPendingReplayName, event_track_api.h).
inline constexpr auto& kAnimationPostLoad = kApplyPendingReplayName;
// Called by the game entry module's object update.
// The step before the object's frame update (PreStepAnimation, animation_state_api.h): 1 when
// there is nothing to advance or pending root motion was taken, else 0.
inline constexpr auto& kAdvanceObjectAnimation = kPreStepAnimation;

}  // namespace tavo::motion::animation

// The topic headers of the animation layer.
#include "motion/animation/evaluation/channel_nodes_api.h"
#include "motion/animation/deformation/deformation_api.h"
#include "motion/animation/deformation/skinning_api.h"
