// Effect kind 8, the homing swarm: elements that fly toward one shared target, each steering with
// a random jitter that grows with its distance from the target. No BeginDraw, EndDraw, Update2
// or Update3.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"
#include "effects/classes/kinds/swarm/swarm_records.h"

namespace tavo::effects::classes {

// Setup: raises the caller's position by 1 (written back), makes it the swarm target, refuses
// while a kind-8 instance is counted, then allocates count HomingSwarmElements (80 bytes each)
// scattered around the target. A count whose array could not fit the heap is refused like a
// failed allocation.
inline constexpr vdk::guest::Entry<0x821A7C88, EffectKindSetupSignature> kSetupHomingSwarm;
// Update1: every active element steers toward the target with its jitter and moves.
inline constexpr vdk::guest::Entry<0x821A7FC0, EffectKindRoutineSignature> kUpdateHomingSwarm;
// Draw: the elements through the renderer's swarm element routine.
inline constexpr vdk::guest::Entry<0x821A82B8, EffectKindRoutineSignature> kDrawHomingSwarm;

}  // namespace tavo::effects::classes
