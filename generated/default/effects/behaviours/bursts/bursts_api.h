// The sprite burst (id 26, SpriteBurstBehaviour, vtable 0x8200FB8C): its members by address. The
// constructor and start function the factory calls are kConstructSpriteBurst and
// kStartSpriteBurst; the destructor body is kEndKind26Behaviour (teardown); the trigger (slot 2)
// is the base class's.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/behaviours/bursts/bursts_records.h"
#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/teardown/teardown_api.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// SpriteBurstBehaviour (id 26): form A.
inline constexpr vdk::guest::Entry<0x8219D658, StartFormA> kStartSpriteBurst;
// SpriteBurstBehaviour (id 26).
inline constexpr vdk::guest::Entry<0x8219D610, BehaviourConstructor> kConstructSpriteBurst;

// The 10-entry curve at the burst's age over the span, clamped to the curve and interpolated.
inline constexpr vdk::guest::Entry<0x8219D588, float(uint32_t object, uint32_t curve, float span)>
    kSampleBurstCurve;
// Slot 1: finished := 1; returns the object (the class holds nothing to give back).
inline constexpr vdk::guest::Entry<0x8219D638, uint32_t(uint32_t object)> kFinishSpriteBurst;
// Slot 3: ages the burst, places and fades the puffs, flies the sparks; finishes at age 1.0.
inline constexpr vdk::guest::Entry<0x8219DAB8, void(uint32_t object)> kUpdateSpriteBurst;
// Slot 4: every visible puff as a turned billboard of the frame, every visible spark as a
// billboard of its variant.
inline constexpr vdk::guest::Entry<0x8219E098, void(uint32_t object, uint32_t view)>
    kDrawSpriteBurst;

// The curve at position x (0..9 after the clamp): entry int(x) stepped toward the next by the
// fraction, fused.
float SampleBurstCurveAt(uint32_t curve, float x);

}  // namespace tavo::effects::behaviours
