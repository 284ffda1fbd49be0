// Effect kind 1, the camera-facing sprite that moves, fades and shrinks, and the routines of its
// family that no kind entry registers: the fade-in, hold and fade-out step, the drawing of an
// array of plain sprite records and two empty steps.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/kinds/kind_forms.h"

namespace tavo::effects::classes {

// The set-up of kind 1: accepts every instance and changes nothing. The creator sets the width
// and height (+0x60, +0x64) on the returned record.
inline constexpr vdk::guest::Entry<0x821A58E8, EffectKindSetupSignature> kAcceptSpriteSetup;
// Draw of kind 1: the render alpha from +0x58, then one material sprite at the position with the
// width, height and start time; a finished sprite marks the instance for removal.
inline constexpr vdk::guest::Entry<0x821A5820, EffectKindRoutineSignature> kDrawSpriteEffect;
// Update1 of kind 1: the pull lowers the z velocity, then the position moves by the velocity.
inline constexpr vdk::guest::Entry<0x821A5888, EffectKindRoutineSignature> kMoveSpriteEffect;
// Update2 of kind 1: alpha falls by the fade rate; below the floor the instance ends, at or above
// the ceiling it is held there.
inline constexpr vdk::guest::Entry<0x821A58F0, EffectKindRoutineSignature> kFadeSpriteEffect;
// Update3 of kind 1: width and height fall by the shrink rate; at or below the floor the
// instance ends (the sizes are not clamped).
inline constexpr vdk::guest::Entry<0x821A5A08, EffectKindRoutineSignature> kShrinkSpriteEffect;
// Fade in to the ceiling, hold for the time at +0x94, fade out to the floor and end (state word
// +0x90: 0 in, 1 hold, 2 or more out; hold start +0x98).
inline constexpr vdk::guest::Entry<0x821A5948, EffectKindRoutineSignature> kFadeInHoldOutSprite;
// count sprite records from first, stride bytes apart, each drawn with its own alpha, size and
// start time and the material; a finished one gets bit 0 of its flags. Records already finished
// are drawn too.
inline constexpr vdk::guest::Entry<0x821A57A0, void(uint32_t count, uint32_t first,
                                                    uint32_t stride, uint32_t material)>
    kDrawSpriteRecords;
// Two empty steps: nothing taken, nothing done.
inline constexpr vdk::guest::Entry<0x821A5818, void()> kNoOpEffectStepA;
inline constexpr vdk::guest::Entry<0x821A5D88, void()> kNoOpEffectStepB;

}  // namespace tavo::effects::classes
