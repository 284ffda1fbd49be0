// Entries and functions of other shares and subsystems that the screen layer, the decals and the
// shared emitter's screen handlers call, until their owners' headers declare them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// ---- Other subsystems

// engine/game: 1 while the game is paused (IsGamePaused).
inline constexpr vdk::guest::Entry<0x82102528, uint8_t()> kIsGamePaused;
// effects/behaviours: draws the combo display on the sprite target when the selector-1 combo
// handle resolves (DrawComboOverlay, also DrawActiveComboWindow and ScreenSpritesDoneHook).
inline constexpr vdk::guest::Entry<0x821A36A0, void(uint32_t target)> kDrawComboOverlay;
inline constexpr auto kScreenSpritesDoneHook = kDrawComboOverlay;
// sound: the sound number the engine plays next (SetPendingSoundId).
inline constexpr vdk::guest::Entry<0x821437D0, uint32_t(uint32_t id)> kSetPendingSoundId;

// motion/animation (no address): the render view's four viewport words kept and replaced by the
// stored rectangle, and put back (BeginSpriteInsert, EndSpriteInsert).
void BeginSpriteInsert(uint32_t view);
void EndSpriteInsert(uint32_t view);
// frontend/ui (no address): the overlay slots' per-frame pass for the view with the frame step
// (DrawOverlaySlots, also UpdateAndDrawOverlaySlots), and 0 when the slot shows in the current
// view, else 1 (IsOverlaySlotHidden, also IsOverlaySlotHiddenInView).
void DrawOverlaySlots(uint32_t view, float step);
uint32_t IsOverlaySlotHidden(uint32_t slot);

// ---- Other shares of the particles core

// Share F, the pattern emitters of effect ids 104, 158, 1202, 1203 and 1204.
using EmitterEntrySignature = void(uint32_t position, uint32_t direction, uint32_t material,
                                   float scale);
inline constexpr vdk::guest::Entry<0x8218FAC8, EmitterEntrySignature> kEmitEffect104;
inline constexpr vdk::guest::Entry<0x8218F050, EmitterEntrySignature> kEmitEffect158;
inline constexpr vdk::guest::Entry<0x8218FBD8, EmitterEntrySignature> kEmitEffect1202;
inline constexpr vdk::guest::Entry<0x8218FDE0, EmitterEntrySignature> kEmitEffect1203;
inline constexpr vdk::guest::Entry<0x82190010, EmitterEntrySignature> kEmitEffect1204;
// Share G, the emitters the shared emitter reaches directly (ids 72, 83 and 2021).
inline constexpr vdk::guest::Entry<0x8218E7C8, EmitterEntrySignature> kEmitAlongSegment;
inline constexpr vdk::guest::Entry<0x8218F8C0, EmitterEntrySignature> kEmitRateLimitedPuffAlt;
inline constexpr vdk::guest::Entry<0x8218F308, EmitterEntrySignature> kEmitSegmentParticle;

}  // namespace tavo::effects::particles
