// Effect kind 7, the flutter fountain: flat quads with their own axes that drift, sway and tilt in
// front of the fountain emitter and are thrown back in front of it when they fall below the floor
// or leave its cone. The kind's Draw is the particle array draw of the fountains; its BeginDraw
// and EndDraw are the renderer's particle quad batch routines.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// Setup: moves the fountain emitter to the request, refuses while a kind-7 instance is counted,
// allocates count FlutterQuads (144 bytes each) and places them in front of the emitter. A count
// whose array could not fit the heap is refused like a failed allocation.
inline constexpr vdk::guest::Entry<0x821A6EC0, EffectKindSetupSignature> kSetupFlutterFountain;
// Update1: fall, drift, sway and tilt of every active quad; a quad below the floor or outside the
// emitter's cone is respawned in front of the emitter.
inline constexpr vdk::guest::Entry<0x821A7488, EffectKindRoutineSignature> kUpdateFlutterFountain;

}  // namespace tavo::effects::classes
