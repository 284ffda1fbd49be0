// Effect kinds 17 and 18, the one-frame effects: each instance is drawn in the draw passes that
// follow its creation and removed at the next update pass but one. Their shared set-up and
// expiry, and the tube drawn by kind 17 around the line from the position to a second point.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// The set-up of kinds 17 and 18: keeps f1 (+0x90) and f2 (+0x94); accepts every instance.
inline constexpr vdk::guest::Entry<0x821AAE98, EffectKindSetupSignature> kSetupOneFrameEffect;
// Update1 of kinds 17 and 18: marks the instance for removal.
inline constexpr vdk::guest::Entry<0x821AAEA8, EffectKindRoutineSignature> kExpireOneFrameEffect;
// Draw of kind 17: a tube of textured quads of radius +0x90 around the axis from the position
// to the point in the direction field, in the render alpha the draw pass has. A tube whose two
// points coincide (or whose length is not a finite positive number) draws nothing.
inline constexpr vdk::guest::Entry<0x821AAEB8, EffectKindRoutineSignature> kDrawTubeEffect;

}  // namespace tavo::effects::classes
