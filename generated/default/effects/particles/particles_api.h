// Visual effects and particles core: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/decals/decals_api.h"
#include "effects/particles/dispatch/dispatch_api.h"
#include "effects/particles/draw/draw_api.h"
#include "effects/particles/emitters/cluster/cluster_emitters_api.h"
#include "effects/particles/emitters/direct/direct_emitters_api.h"
#include "effects/particles/emitters/pattern/pattern_emitters_api.h"
#include "effects/particles/emitters/shared/shared_emitters_api.h"
#include "effects/particles/emitters/timed/timed_emitters_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/reset/reset_api.h"
#include "effects/particles/screen/screen_api.h"
#include "effects/particles/step/step_api.h"
#include "effects/particles/trails/trails_api.h"
#include "effects/particles/vectors/vectors_api.h"
#include "effects/particles/views/views_api.h"

namespace tavo::effects::particles {

// ---- Entries the script built-ins call: kSpawnEffect (dispatch/dispatch_api.h) and the screen
// setters kSetEffectSlotA and kSetEffectSlotB (screen/screen_api.h).

// The spawning owner the effect emitters read (also SavedRenderWord).
inline constexpr uint32_t kSpawningOwnerCell = 0x82B3CAB0;

// The position of the engine's distinguished object (three floats), copied every frame by the
// effects pass from the translation of that object's transform.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTrackedPoint{0x82C21D70};

// The effect globals and tables (kEffectsActiveWord, kEffectParameterBlock, kEffectParameterActive,
// kEffectsFrameStamp, kEffectsClock ...) are declared in particles_records.h.

}  // namespace tavo::effects::particles
