// Visual effects and particles core: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/clock/clock_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/reset/reset_api.h"
#include "effects/particles/vectors/vectors_api.h"

namespace tavo::effects::particles {

// ---- Entries the script built-ins call

inline constexpr vdk::guest::Entry<0x821949C0, void(int32_t id, uint32_t position,
                                                    uint32_t direction, int32_t extra, float scale)>
    kSpawnEffect;
// The spawning owner the effect emitters read (also SavedRenderWord).
inline constexpr uint32_t kSpawningOwnerCell = 0x82B3CAB0;
inline constexpr vdk::guest::Entry<0x8218A3F8,
                                   void(int32_t a, int32_t slot, uint32_t v1, uint32_t v2, float f1,
                                        float f2, int32_t c, int32_t d)>
    kSetEffectSlotA;
inline constexpr vdk::guest::Entry<0x8218A520, void(int32_t a, int32_t slot, uint32_t v1,
                                                    uint32_t v2, float f, int32_t b)>
    kSetEffectSlotB;
// The screen-quad form of the second slot filler: (view number, quad slot, corner A, corner B,
// size, sprite). Also WriteOverlayQuad.
inline constexpr auto kWriteOverlayQuad = kSetEffectSlotB;

// The position of the engine's distinguished object (three floats), copied every frame by the
// effects pass from the translation of that object's transform.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTrackedPoint{0x82C21D70};

// The effect globals and tables (kEffectsActiveWord, kEffectParameterBlock, kEffectParameterActive,
// kEffectsFrameStamp, kEffectsClock ...) are declared in particles_records.h.

}  // namespace tavo::effects::particles
