// Effect kind 9, the ballistic cloud: elements thrown out around the spawn position that fall
// under a constant pull along z and fade out while the whole cloud shrinks. Its elements are
// SparkParticles (64 bytes); its Draw is the spark burst's, its BeginDraw and EndDraw the
// renderer's particle quad batch routines.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// Setup: 2 x count elements (128 x count bytes) around the position, each with a random offset,
// velocity and the full alpha. A count whose array could not fit the heap is refused like a
// failed allocation.
inline constexpr vdk::guest::Entry<0x821A8320, EffectKindSetupSignature> kCreateBallisticCloud;
// Update1: every live element falls and moves (the step capped).
inline constexpr vdk::guest::Entry<0x821A8518, EffectKindRoutineSignature> kMoveBallisticCloud;
// Update2: every live element fades; the instance ends when none kept a visible alpha.
inline constexpr vdk::guest::Entry<0x821A8618, EffectKindRoutineSignature> kFadeBallisticCloud;
// Update3: the cloud's two sizes shrink; the instance ends below the smallest size.
inline constexpr vdk::guest::Entry<0x821A8710, EffectKindRoutineSignature> kShrinkBallisticCloud;

}  // namespace tavo::effects::classes
