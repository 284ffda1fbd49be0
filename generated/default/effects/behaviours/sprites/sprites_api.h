// The sprite behaviour classes: the fade-in-out sprite (id 17), the scaling sprite (id 18, also
// the size-curve sprite), the material scroll (id 19, also the material UV animation), the segment
// quad (id 20, also the streak), the delayed fade sprite (id 27) and the fading sprite (id 31).
// Their start functions (all of form A; the factory calls them) and other members are declared
// here. The registry reaches them through each class's method table:
// slot 1 the destructor, slot 2 the trigger, slot 3 the update, slot 4 the draw.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/sprites/sprites_records.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// FadeInOutSpriteBehaviour (id 17): form A.
inline constexpr vdk::guest::Entry<0x8219AFE0, StartFormA> kInitFadeInOutSprite;
// ScalingSpriteBehaviour (id 18; the size-curve sprite): form A.
inline constexpr vdk::guest::Entry<0x8219B1B0, StartFormA> kInitScalingSprite;
// MaterialScrollBehaviour (id 19; also SetUpMaterialUvAnimation): form A.
inline constexpr vdk::guest::Entry<0x8219B330, StartFormA> kInitMaterialScroll;
// SegmentQuadBehaviour (id 20; the streak, also SetUpStreak): form A.
inline constexpr vdk::guest::Entry<0x8219B678, StartFormA> kInitSegmentQuad;
// DelayedFadeSpriteBehaviour (id 27; also SetUpDelayedFadeSprite): form A.
inline constexpr vdk::guest::Entry<0x8219E1C0, StartFormA> kInitDelayedFadeSprite;
// FadingSpriteBehaviour (id 31): form A.
inline constexpr vdk::guest::Entry<0x821A10C0, StartFormA> kInitFadingSprite;

using BehaviourUpdateSignature = void(uint32_t object);
using BehaviourDrawSignature = void(uint32_t object, uint32_t view);

// ---- Id 17: FadeInOutSpriteBehaviour ------------------------------------------------------------
// Fades in over the fade-in time, holds at full alpha, fades out linearly; ends in the first draw
// after its fade-out has begun whose alpha is not above 0.0.

inline constexpr vdk::guest::Entry<0x8219AFC0, ConstructorSignature> kConstructFadeInOutSprite;
// Slot 1: the base table back; returns the object.
inline constexpr vdk::guest::Entry<0x8219AFD0, ConstructorSignature> kDestroyFadeInOutSprite;
inline constexpr vdk::guest::Entry<0x8219B080, BehaviourUpdateSignature> kUpdateFadeInOutSprite;
inline constexpr vdk::guest::Entry<0x8219B118, BehaviourDrawSignature> kDrawFadeInOutSprite;

// ---- Id 18: ScalingSpriteBehaviour (also SizeCurveSprite) ---------------------------------------
// Full alpha; its size moves from the start size to end factor times it over the duration.

inline constexpr vdk::guest::Entry<0x8219B190, ConstructorSignature> kConstructScalingSprite;
// Slot 1: the base table back (also EndSizeCurveSprite, the destructor body); returns the object.
inline constexpr vdk::guest::Entry<0x8219B1A0, ConstructorSignature> kDestroyScalingSprite;
inline constexpr auto kEndSizeCurveSprite = kDestroyScalingSprite;
inline constexpr vdk::guest::Entry<0x8219B220, BehaviourUpdateSignature> kUpdateScalingSprite;
inline constexpr vdk::guest::Entry<0x8219B2A8, BehaviourDrawSignature> kDrawScalingSprite;

// ---- Id 19: MaterialScrollBehaviour (also MaterialUvAnimation) ----------------------------------
// Moves the two motion values of the material's stage 0 from their start to their end values,
// each along its easing curve; draws nothing.

inline constexpr vdk::guest::Entry<0x8219B308, ConstructorSignature> kConstructMaterialScroll;
// Slot 4: draws nothing.
inline constexpr vdk::guest::Entry<0x8219B318, BehaviourDrawSignature> kDrawMaterialScroll;
// Slot 1: the base table back; returns the object.
inline constexpr vdk::guest::Entry<0x8219B320, ConstructorSignature> kDestroyMaterialScroll;
// Slot 2: finished := 1 and the saved motion values written back; answers what the motion
// setter leaves in r3.
inline constexpr vdk::guest::Entry<0x8219B4B8, uint32_t(uint32_t object)> kStopMaterialScroll;
inline constexpr auto kStopMaterialUvAnimation = kStopMaterialScroll;
inline constexpr vdk::guest::Entry<0x8219B4D8, BehaviourUpdateSignature> kUpdateMaterialScroll;
inline constexpr auto kUpdateMaterialUvAnimation = kUpdateMaterialScroll;
inline constexpr auto kSetUpMaterialUvAnimation = kInitMaterialScroll;

// The most multiplications of the power easing: a huge power offset would keep the update busy
// for billions of steps (a walk that settles on 0, 1 or infinity stops earlier).
inline constexpr uint32_t kMaxScrollPowerSteps = 65536;
// The eased parameter of a channel at t (the update eases each scroll channel with it).
float EaseScrollChannel(uint32_t easing, float saved, float power_offset, float t);

// ---- Id 20: SegmentQuadBehaviour (also StreakBehaviour) -----------------------------------------
// A band stretched along the segment from the start to the end point, and optionally a second
// band joining it to the previous segment; lives until triggered.

inline constexpr vdk::guest::Entry<0x8219B648, ConstructorSignature> kConstructSegmentQuad;
// Slot 2: finished := 1; returns the object (also TriggerStreak).
inline constexpr vdk::guest::Entry<0x8219B658, uint32_t(uint32_t object)> kStopSegmentQuad;
inline constexpr auto kTriggerStreak = kStopSegmentQuad;
// Slot 1: the base table back; returns the object.
inline constexpr vdk::guest::Entry<0x8219B668, ConstructorSignature> kDestroySegmentQuad;
// Slot 4 (also DrawStreak).
inline constexpr vdk::guest::Entry<0x8219B890, BehaviourDrawSignature> kDrawSegmentQuads;
inline constexpr auto kDrawStreak = kDrawSegmentQuads;
inline constexpr auto kSetUpStreak = kInitSegmentQuad;

// ---- Id 27: DelayedFadeSpriteBehaviour ----------------------------------------------------------
// Full alpha for a delay, then a linear fade; ends in the first draw whose alpha is not above 0.0.

// Stores the class's table only (the factory stores it inline and does not call it).
inline constexpr vdk::guest::Entry<0x8219E1A0, ConstructorSignature> kConstructDelayedFadeSprite;
inline constexpr vdk::guest::Entry<0x8219E280, BehaviourUpdateSignature>
    kUpdateDelayedFadeSprite;
inline constexpr vdk::guest::Entry<0x8219E2E0, BehaviourDrawSignature> kDrawDelayedFadeSprite;
inline constexpr auto kSetUpDelayedFadeSprite = kInitDelayedFadeSprite;

// ---- Id 31: FadingSpriteBehaviour ---------------------------------------------------------------
// A streak from the position down to a lowered point; holds its alpha, fades linearly, ends in the
// first draw whose alpha is not above 0.0.

inline constexpr vdk::guest::Entry<0x821A10A0, ConstructorSignature> kConstructFadingSprite;
// Slot 1: the base table back; returns the object.
inline constexpr vdk::guest::Entry<0x821A10B0, ConstructorSignature> kDestroyFadingSprite;
inline constexpr vdk::guest::Entry<0x821A1168, BehaviourUpdateSignature> kUpdateFadingSprite;
inline constexpr vdk::guest::Entry<0x821A11C8, BehaviourDrawSignature> kDrawFadingSprite;

// ---- Shared by the start functions --------------------------------------------------------------

// The address of a behaviour's position (the draws pass it to the drawing calls).
inline uint32_t PositionAddress(uint32_t object) {
  return object + static_cast<uint32_t>(offsetof(EffectBehaviour, position));
}

}  // namespace tavo::effects::behaviours
