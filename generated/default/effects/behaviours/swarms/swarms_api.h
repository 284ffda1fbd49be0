// The swarm classes: the sprite swarm (id 30; also the motion emitter), a ring of 64 billboard
// sprites seeded around its position, and the sprite stream (id 32), a row of up to 64 flat quads
// flowing along a line. Their start functions and constructors are the factory's kInitSpriteSwarm,
// kConstructSpriteSwarm, kInitSpriteStream and kConstructSpriteStream (declared first here); the
// swarm's destructor body is kEndMotionEmitter (teardown/teardown_api.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/swarms/swarms_records.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// SpriteSwarmBehaviour (id 30; the motion emitter): form A.
inline constexpr vdk::guest::Entry<0x821A0628, StartFormA> kInitSpriteSwarm;
// SpriteStreamBehaviour (id 32): form A.
inline constexpr vdk::guest::Entry<0x821A1320, StartFormA> kInitSpriteStream;
// SpriteSwarmBehaviour (id 30; also ConstructMotionEmitter).
inline constexpr vdk::guest::Entry<0x821A0598, BehaviourConstructor> kConstructSpriteSwarm;
// SpriteStreamBehaviour (id 32).
inline constexpr vdk::guest::Entry<0x821A1250, BehaviourConstructor> kConstructSpriteStream;

// ---- Sprite swarm ------------------------------------------------------------------------------

// The set-up (r3 object, r4 position, r5 direction, r6 material word, f1 mode value): measures the
// motion since the previous set-up, stores the unit direction and picks the mode.
inline constexpr auto kSetUpMotionEmitter = kInitSpriteSwarm;
inline constexpr auto kConstructMotionEmitter = kConstructSpriteSwarm;
// Release (slot 1): clears kSwarmReleaseWord and sets finished; returns the object.
inline constexpr vdk::guest::Entry<0x821A0600, uint32_t(uint32_t object)> kFinishSpriteSwarm;
// Update (slot 3): the step of the mode (stream, spray, fill, finish; others idle).
inline constexpr vdk::guest::Entry<0x821A0FA0, void(uint32_t object)> kUpdateSpriteSwarm;
inline constexpr auto kStepMotionEmitter = kUpdateSpriteSwarm;
// Draw (slot 4): one rotated billboard per live sprite while the draw switch is set.
inline constexpr vdk::guest::Entry<0x821A0FE0, void(uint32_t object, uint32_t view)>
    kDrawSpriteSwarm;
// Mode 0: up to 32 sprites seeded, then every live sprite moved.
inline constexpr vdk::guest::Entry<0x821A08A8, void(uint32_t object)> kUpdateSwarmStream;
// Mode 2: the shared spray alpha faded, every live sprite moved, then 16 seeded.
inline constexpr vdk::guest::Entry<0x821A0B58, void(uint32_t object)> kUpdateSwarmSpray;
// Mode 3: all 64 sprites scattered in a box around the position.
inline constexpr vdk::guest::Entry<0x821A0E28, void(uint32_t object)> kFillSpriteSwarm;
inline constexpr auto kRefillMotionEmitter = kFillSpriteSwarm;

// ---- Sprite stream -----------------------------------------------------------------------------

// Slot 0: the base table back, the object handed to operator delete by the base rule when bit 0
// of flags is set; returns the object.
inline constexpr vdk::guest::Entry<0x821A12D8, uint32_t(uint32_t object, uint32_t flags)>
    kDeleteSpriteStream;
// The destructor: the base table back; returns the object.
inline constexpr vdk::guest::Entry<0x821A12C8, uint32_t(uint32_t object)> kDestroySpriteStream;
// Update (slot 3): clocks, lifetime, the layout of the row and one emission per interval.
inline constexpr vdk::guest::Entry<0x821A1648, void(uint32_t object)> kUpdateSpriteStream;
// Draw (slot 4): one axis quad per record, in ring order from the head.
inline constexpr vdk::guest::Entry<0x821A1928, void(uint32_t object, uint32_t view)>
    kDrawSpriteStream;

}  // namespace tavo::effects::behaviours
