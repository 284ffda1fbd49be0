// Functions of other shares and subsystems the effects reset and the table-reached routines call,
// declared here until their owners' headers declare them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// Share D (screen layer): ClearEffectSlotRecords, alpha 0 in all 200 screen sprites (also
// ClearScreenSprites).
inline constexpr vdk::guest::Entry<0x8218A368, void()> kClearEffectSlotRecords;
// Share B (trails): ClearEffectTrails, the trail count to 0 (also ClearSharedEffectCounter).
inline constexpr vdk::guest::Entry<0x8218ADB0, void()> kClearEffectTrails;
// Share B (strips): ResetEffectStripPoints, the strip list's words (also ResetSharedEffectGlobals).
inline constexpr vdk::guest::Entry<0x8218B128, void()> kResetEffectStripPoints;
// effects/behaviours: ClearEffectBehaviourTable, destroys every behaviour and clears the 8192-byte
// table (also ResetEffectBehaviours).
inline constexpr vdk::guest::Entry<0x821A2DB8, void()> kClearEffectBehaviourTable;
// effects/classes: InitEffectSystem, the live instance count to 0 and the effect heap reset (also
// ResetEffectClasses).
inline constexpr vdk::guest::Entry<0x821A5150, void()> kInitEffectSystem;
// effects/classes: KillTaggedEffectInstances (EndTaggedEffectInstances), ends every live instance
// of the kind whose +8 word is key.
inline constexpr vdk::guest::Entry<0x821A5750, void(uint32_t kind, uint32_t key)>
    kKillTaggedEffectInstances;
// effects/classes: CreateEffectInstance; word84, word124 and word132 are the words the caller
// leaves at r1 + 84, + 124 and + 132 (argument slots 9, 14 and 15). Returns the instance or 0.
inline constexpr vdk::guest::Entry<0x821A5180,
                                   uint32_t(uint32_t kind, uint32_t first, uint32_t second,
                                            uint32_t a4, uint32_t a5, uint32_t a6, uint32_t a7,
                                            uint32_t material, uint32_t word84, float f1, float f2,
                                            float f3, float f4, uint32_t word124,
                                            uint32_t word132)>
    kCreateEffectInstance;

// Share D (decals): ClearDecals, the decal count to 0.
void ClearDecals();
// Share D (screen layer): ResetScreenGauges, hides every gauge.
void ResetScreenGauges();
// Share D (screen layer): ReleaseScreenSurfaces, releases the surfaces unless kept.
void ReleaseScreenSurfaces();
// Share D (frontend/ui): DrawOverlaySlots (UpdateAndDrawOverlaySlots), the overlay pass of a view.
void DrawOverlaySlots(uint32_t view, float step);

}  // namespace tavo::effects::particles
