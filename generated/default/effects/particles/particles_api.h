// Visual effects and particles core: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::effects::particles {

// Marks the running effect entries of kind 17 and runs the effects' per-frame update.
inline constexpr vdk::guest::Entry<0x8218B0B8, void()> kAdvanceEffectsFrame;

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

// Read by the attached-record drawing (with the record's word +1320 both 0: +1344 becomes 1).
// Also SceneDriverActive.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectsActiveWord{0x82B3CB84};

// The shared effect parameter block (eight floats from 0x82C1D550) and the byte that marks it
// filled for the next spawned effect; the spawn fills them and the effect code reads them.
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffectParameterBlock{0x82C1D550};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEffectParameterActive{0x8288B3E4};

// The frame word the effects time step copies from the engine's frame count each time it advances
// the effects clock; a change marks a new effects frame. Also EffectClockTicks.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectsFrameStamp{0x82C1D540};

// The position of the engine's distinguished object (three floats), copied every frame by the
// effects pass from the translation of that object's transform.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTrackedPoint{0x82C21D70};

// The effects clock: the time base the effect routines read, and the screen fade's clock.
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffectsClock{0x8288B40C};

}  // namespace tavo::effects::particles
