// Effect kind 18's Draw: 50 pairs of textured triangles about the position, shaped and faded by
// the cosine table and the effect clock (the kind's set-up and expiry are the one-frame ones).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// r3 = the instance: size +0x90, mode +0x94 (on unless exactly the image's zero: the third
// components of the offsets are made non-negative). Leaves the render alpha at the last pair's.
inline constexpr vdk::guest::Entry<0x821AB190, EffectKindRoutineSignature> kDrawSwirlEffect;

}  // namespace tavo::effects::classes
